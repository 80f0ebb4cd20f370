#include "platform/services/ImageFileFrameSource.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/services/CodeReader.h"

namespace kit {
namespace {

const QStringList kPictureFilters = {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                     QStringLiteral("*.bmp"), QStringLiteral("*.gif"), QStringLiteral("*.svg")};
// Decoded pictures kept; a folder of many large pictures must not pile up in memory.
constexpr size_t kCacheLimit = 8;
// A dim room behind the picture.
const QColor kScene(48, 48, 48);

}  // namespace

ImageFileFrameSource::ImageFileFrameSource(QString path) : ImageFileFrameSource(std::move(path), Options()) {}

ImageFileFrameSource::ImageFileFrameSource(QString path, Options options) : path_(std::move(path)), options_(options) {
  if (options_.frameSize.width < 16 || options_.frameSize.height < 16) options_.frameSize = Options().frameSize;
  if (!(options_.frameInterval > 0)) options_.frameInterval = Options().frameInterval;
  if (!(options_.secondsPerPicture > 0)) options_.secondsPerPicture = Options().secondsPerPicture;
  if (!(options_.maxZoom >= 1)) options_.maxZoom = 1;
}

ImageFileFrameSource::~ImageFileFrameSource() {
  if (timer_) timer_->invalidate();
}

std::shared_ptr<ImageFileFrameSource> ImageFileFrameSource::make(const QString& path) {
  return std::make_shared<ImageFileFrameSource>(path);
}

std::shared_ptr<ImageFileFrameSource> ImageFileFrameSource::make(const QString& path, Options options) {
  return std::make_shared<ImageFileFrameSource>(path, options);
}

QString ImageFileFrameSource::noPicturesText() const {
  const QFileInfo info(path_);
  // A path that names one picture (by its kind) is a file to save; anything else a folder. Either
  // is named where the user can find it.
  const bool picture = QDir::match(kPictureFilters, info.fileName()) && !info.isDir();
  return Paths::requestNamingPath(picture ? QStringLiteral("没有可用的摄像头\n请把二维码图片保存为这个文件后再试")
                                          : QStringLiteral("没有可用的摄像头\n请把二维码图片放入这个文件夹后再试"),
                                  path_);
}

QString ImageFileFrameSource::localizedName() const {
  return QStringLiteral("Pictures (%1)").arg(QFileInfo(path_).fileName());
}

bool ImageFileFrameSource::isFocusModeSupported(FocusMode mode) const {
  // Pictures are always sharp: any mode does.
  return true;
}

QStringList ImageFileFrameSource::pictureFiles() const {
  const QFileInfo info(path_);
  if (info.isDir()) {
    const QDir dir(path_);
    QStringList files;
    // Unreadable files count too, so that they are reported rather than silently skipped.
    for (const QString& name : dir.entryList(kPictureFilters, QDir::Files | QDir::Hidden, QDir::Name)) {
      files << dir.filePath(name);
    }
    files.sort();
    return files;
  }
  if (info.exists()) return {path_};
  return {};
}

QImage ImageFileFrameSource::composeFrame(const QImage& picture) const {
  const int width = int(options_.frameSize.width);
  const int height = int(options_.frameSize.height);
  QImage frame(width, height, QImage::Format_RGB32);
  frame.fill(kScene);
  if (picture.isNull()) return frame;
  const double side = options_.pictureShare * width * videoZoomFactor();
  const double k = std::min(side / picture.width(), side / picture.height());
  const QSizeF shown(picture.width() * k, picture.height() * k);
  const QRectF target((width - shown.width()) / 2, (height - shown.height()) / 2, shown.width(), shown.height());
  QPainter painter(&frame);
  // Transparent parts of a picture are paper, not the room behind it.
  painter.fillRect(target, Qt::white);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(target, picture);
  return frame;
}

bool ImageFileFrameSource::openInput(Error* error) {
  // A missing or empty folder is not a missing camera: it is reported while running, when the
  // user can still put pictures there.
  return true;
}

void ImageFileFrameSource::startDelivering(FrameSink frames, ErrorSink errors) {
  frames_ = std::move(frames);
  errors_ = std::move(errors);
  if (delivering_) return;
  delivering_ = true;
  ++generation_;
  reported_.clear();
  startedAt_ = RunLoop::main().now();
  std::weak_ptr<ImageFileFrameSource> weakSelf = std::static_pointer_cast<ImageFileFrameSource>(shared_from_this());
  timer_ = Timer::make(options_.frameInterval, true, [weakSelf](Timer&) {
    if (auto self = weakSelf.lock()) self->tick();
  });
  // Common mode: a camera does not stop while the user drags something.
  RunLoop::main().addTimer(timer_, RunLoopMode::Common);
  // The first frame comes at once, as a camera's picture appears when it starts.
  const unsigned long long generation = generation_;
  mainQueue().async([weakSelf, generation] {
    auto self = weakSelf.lock();
    if (self && self->delivering_ && self->generation_ == generation) self->tick();
  });
}

void ImageFileFrameSource::stopDelivering() {
  if (!delivering_) return;
  delivering_ = false;
  ++generation_;
  if (timer_) timer_->invalidate();
  timer_.reset();
  frames_ = nullptr;
  errors_ = nullptr;
  composed_ = QImage();
  composedKey_.clear();
}

void ImageFileFrameSource::report(const QString& key, const Error& error) {
  if (reported_.contains(key)) return;
  reported_.insert(key);
  log(QStringLiteral("picture source: %1").arg(error.description));
  const ErrorSink errors = errors_;  // a copy: the sink may stop the delivery, which lets it go
  if (errors) errors(error);
}

const ImageFileFrameSource::Cached& ImageFileFrameSource::load(const QString& file) {
  const QFileInfo info(file);
  const QDateTime modified = info.lastModified();
  const qint64 size = info.size();
  auto found = cache_.find(file);
  if (found != cache_.end() && found->second.modified == modified && found->second.size == size) return found->second;
  if (found == cache_.end() && cache_.size() >= kCacheLimit) cache_.clear();
  Cached entry;
  entry.modified = modified;
  entry.size = size;
  Error error;
  entry.picture = CodeReader::loadPicture(file, &error);
  if (entry.picture.isNull()) {
    entry.error = Error(ErrorDomain, PictureUnreadable, error.description);
  } else if (entry.picture.format() != QImage::Format_ARGB32_Premultiplied) {
    entry.picture = entry.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  return cache_[file] = std::move(entry);
}

void ImageFileFrameSource::tick() {
  if (!delivering_) return;
  const QStringList files = pictureFiles();
  if (files.isEmpty()) {
    const QString key = QStringLiteral("none:") + path_;
    if (reported_.contains(key)) return;
    // The user is told what to do instead of a camera, by the folder's name; the log keeps the
    // path. The folder the message names is made, so that the user finds it.
    log(QStringLiteral("picture source: no pictures at %1").arg(path_));
    const QFileInfo info(path_);
    if (!info.exists() && !QDir::match(kPictureFilters, info.fileName()) && !Paths::ensurePrivateDirectory(path_)) {
      log(QStringLiteral("picture source: the folder %1 cannot be made").arg(path_));
    }
    report(key, Error(ErrorDomain, NoPictures, noPicturesText()));
    return;
  }
  const double elapsed = std::max(0.0, RunLoop::main().now() - startedAt_);
  const auto turn = static_cast<long long>(std::floor(elapsed / options_.secondsPerPicture + 1e-9));
  const QString file = files.at(int(turn % files.size()));
  const Cached& entry = load(file);
  if (entry.picture.isNull()) {
    report(file + QLatin1Char('@') + entry.modified.toString(Qt::ISODateWithMs), entry.error);
    return;
  }
  const QString key =
      QStringLiteral("%1@%2@%3")
          .arg(file, entry.modified.toString(Qt::ISODateWithMs), QString::number(videoZoomFactor(), 'g', 17));
  if (key != composedKey_) {
    composed_ = composeFrame(entry.picture);
    composedKey_ = key;
  }
  VideoFrame frame{composed_, QFileInfo(file).fileName()};
  // The sink may stop this source; keep it alive through the call.
  FrameSink sink = frames_;
  if (sink) sink(frame);
}

}  // namespace kit
