#include "platform/services/ImageFileFrameSource.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/services/PictureFile.h"

namespace kit {
namespace {

const QStringList kPictureFilters = {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                     QStringLiteral("*.bmp"), QStringLiteral("*.gif"), QStringLiteral("*.svg")};
// Decoded pictures kept, by count and by bytes: a folder of many large pictures must not pile up
// in memory, nor take the shared picture budget from the screens (a few pictures of a small
// folder taking turns are not decoded again each turn).
constexpr size_t kKeptPictures = 4;
constexpr qint64 kKeptBytes = 12LL * 1024 * 1024;
// A dim room behind the picture.
const QColor kScene(48, 48, 48);

QStringList listPictures(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) {
    const QDir dir(path);
    QStringList files;
    // Unreadable files count too, so that they are reported rather than silently skipped.
    for (const QString& name : dir.entryList(kPictureFilters, QDir::Files | QDir::Hidden, QDir::Name)) {
      files << dir.filePath(name);
    }
    files.sort();
    return files;
  }
  if (info.exists()) return {path};
  return {};
}

// Which of the pictures shows after this many seconds of a start.
qsizetype turnOf(double elapsed, double secondsPerPicture, qsizetype count) {
  const auto turn = static_cast<long long>(std::floor(std::max(0.0, elapsed) / secondsPerPicture + 1e-9));
  return qsizetype(turn % count);
}

QImage compose(const QImage& picture, const ImageFileFrameSource::Options& options, double zoom) {
  const int width = int(options.frameSize.width);
  const int height = int(options.frameSize.height);
  QImage frame(width, height, QImage::Format_RGB32);
  frame.fill(kScene);
  if (picture.isNull()) return frame;
  const double side = options.pictureShare * width * zoom;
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

}  // namespace

// What the worker keeps between frames. Touched on its queue only.
struct ImageFileFrameSource::Worker {
  struct Kept {
    QString file;
    QDateTime modified;
    qint64 size = -1;
    // The most pixels a side it was decoded to.
    QSize limit;
    QImage picture;
    Error error;
  };
  std::shared_ptr<Queue> queue = makeSerialQueue();
  // Oldest first.
  std::deque<Kept> kept;
  // The last frame drawn, by picture and zoom: a still picture need not be drawn ten times a second.
  QString composedKey;
  QImage composed;

  const Kept& load(const QString& file, const QSize& limit);
  void forget() {
    kept.clear();
    composedKey.clear();
    composed = QImage();
  }
};

// What one round of the worker made: the folder as read, the picture whose turn it was, and its
// frame or why there is none.
struct ImageFileFrameSource::Made {
  unsigned long long generation = 0;
  QStringList files;
  QString file;
  QString reportKey;
  Error error;
  VideoFrame frame;
};

const ImageFileFrameSource::Worker::Kept& ImageFileFrameSource::Worker::load(const QString& file, const QSize& limit) {
  const QFileInfo info(file);
  const QDateTime modified = info.lastModified();
  const qint64 size = info.size();
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->file != file) continue;
    // A picture smaller than its limit is whole: no zoom needs more of it.
    const bool whole = it->picture.width() < it->limit.width() && it->picture.height() < it->limit.height();
    const bool enough = it->limit.width() >= limit.width() || whole;
    if (it->modified == modified && it->size == size && enough) return *it;
    kept.erase(it);  // changed since, or zoomed in beyond it: read again
    break;
  }
  Kept entry;
  entry.file = file;
  entry.modified = modified;
  entry.size = size;
  entry.limit = limit;
  DecodeLimits limits;
  limits.mostPixels = limit;
  limits.origin = PictureOrigin::Device;
  Error error;
  const Image picture = PictureFile::load(file, limits, &error);
  if (picture.isNull()) {
    entry.error = Error(ErrorDomain, PictureUnreadable, error.description);
  } else {
    entry.picture = picture.qimage();
    if (entry.picture.format() != QImage::Format_ARGB32_Premultiplied) {
      entry.picture = entry.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
  }
  // Room for the new one: the oldest go first.
  const auto bytesOf = [](const Kept& k) { return qint64(k.picture.sizeInBytes()); };
  qint64 bytes = bytesOf(entry);
  for (const Kept& k : kept) bytes += bytesOf(k);
  while (!kept.empty() && (kept.size() >= kKeptPictures || bytes > kKeptBytes)) {
    bytes -= bytesOf(kept.front());
    kept.pop_front();
  }
  kept.push_back(std::move(entry));
  return kept.back();
}

ImageFileFrameSource::ImageFileFrameSource(QString path) : ImageFileFrameSource(std::move(path), Options()) {}

ImageFileFrameSource::ImageFileFrameSource(QString path, Options options)
    : path_(std::move(path)), options_(options), worker_(std::make_shared<Worker>()) {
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

QStringList ImageFileFrameSource::pictureFiles() const { return listPictures(path_); }

QImage ImageFileFrameSource::composeFrame(const QImage& picture) const {
  return compose(picture, options_, videoZoomFactor());
}

QSize ImageFileFrameSource::pictureSizeLimit(double zoom) const {
  // More pixels than the frame shows would only be scaled away again (and a photo decoded at its
  // size in the frame takes a fraction of the memory): a larger zoom decodes it again, larger.
  const double longer = std::max(options_.frameSize.width, options_.frameSize.height);
  const double at = std::isfinite(zoom) ? std::clamp(zoom, 1.0, options_.maxZoom) : 1.0;
  const double side = options_.pictureShare * options_.frameSize.width * at;
  const int pixels = std::isfinite(side) ? int(std::ceil(std::clamp(side, 16.0, longer * at))) : int(longer);
  return {pixels, pixels};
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
  making_ = false;
  frame_ = VideoFrame();
  deliveredSinceStart_ = false;
  startedAt_ = RunLoop::main().now();
  std::weak_ptr<ImageFileFrameSource> weakSelf = std::static_pointer_cast<ImageFileFrameSource>(shared_from_this());
  timer_ = Timer::make(options_.frameInterval, true, [weakSelf](Timer&) {
    if (auto self = weakSelf.lock()) self->tick();
  });
  // Common mode: a camera does not stop while the user drags something.
  RunLoop::main().addTimer(timer_, RunLoopMode::Common);
  // The first frame comes as soon as it is made, as a camera's picture appears when it starts.
  request();
}

void ImageFileFrameSource::stopDelivering() {
  if (!delivering_) return;
  delivering_ = false;
  ++generation_;
  if (timer_) timer_->invalidate();
  timer_.reset();
  frames_ = nullptr;
  errors_ = nullptr;
  making_ = false;
  frame_ = VideoFrame();
  // What the worker keeps goes too, after whatever it is making now.
  worker_->queue->async([worker = worker_] { worker->forget(); });
}

void ImageFileFrameSource::report(const QString& key, const Error& error) {
  if (reported_.contains(key)) return;
  reported_.insert(key);
  log(QStringLiteral("picture source: %1").arg(error.description));
  const ErrorSink errors = errors_;  // a copy: the sink may stop the delivery, which lets it go
  if (errors) errors(error);
}

void ImageFileFrameSource::tick() {
  if (!delivering_) return;
  request();
  deliver();
}

void ImageFileFrameSource::deliver() {
  if (frame_.image.isNull()) return;
  deliveredSinceStart_ = true;
  const VideoFrame frame = frame_;
  // The sink may stop this source; keep it alive through the call.
  FrameSink sink = frames_;
  if (sink) sink(frame);
}

void ImageFileFrameSource::request() {
  if (making_) return;
  making_ = true;
  const QString noneKey = QStringLiteral("none:") + path_;
  // Everything the worker needs is copied: it never reads the source, which the main thread changes.
  auto job = [worker = worker_,
              weakSelf = std::weak_ptr<ImageFileFrameSource>(
                  std::static_pointer_cast<ImageFileFrameSource>(shared_from_this())),
              generation = generation_, path = path_, options = options_, zoom = videoZoomFactor(),
              limit = pictureSizeLimit(videoZoomFactor()), elapsed = std::max(0.0, RunLoop::main().now() - startedAt_),
              noneKey, firstNone = !reported_.contains(noneKey)] {
    Made result;
    result.generation = generation;
    result.files = listPictures(path);
    if (result.files.isEmpty()) {
      worker->forget();
      result.reportKey = noneKey;
      if (firstNone) {
        // The user is told what to do instead of a camera, by the folder's name; the log keeps
        // the path. The folder the message names is made, so that the user finds it.
        log(QStringLiteral("picture source: no pictures at %1").arg(path));
        const QFileInfo info(path);
        if (!info.exists() && !QDir::match(kPictureFilters, info.fileName()) && !Paths::ensurePrivateDirectory(path)) {
          log(QStringLiteral("picture source: the folder %1 cannot be made").arg(path));
        }
      }
    } else {
      result.file = result.files.at(turnOf(elapsed, options.secondsPerPicture, result.files.size()));
      const Worker::Kept& entry = worker->load(result.file, limit);
      const QString stamp = entry.modified.toString(Qt::ISODateWithMs);
      if (entry.picture.isNull()) {
        result.reportKey = result.file + QLatin1Char('@') + stamp;
        result.error = entry.error;
      } else {
        const QString key = QStringLiteral("%1@%2@%3").arg(result.file, stamp, QString::number(zoom, 'g', 17));
        if (key != worker->composedKey) {
          worker->composed = compose(entry.picture, options, zoom);
          worker->composedKey = key;
        }
        result.frame = VideoFrame{worker->composed, QFileInfo(result.file).fileName()};
      }
    }
    mainQueue().async([weakSelf, result = std::move(result)]() mutable {
      if (auto self = weakSelf.lock()) self->made(std::move(result));
    });
  };
  worker_->queue->async(std::move(job));
}

void ImageFileFrameSource::made(Made result) {
  // A round of an earlier start, or of one that stopped since: it says nothing about this one.
  if (!delivering_ || result.generation != generation_) return;
  making_ = false;
  if (result.files.isEmpty()) {
    frame_ = VideoFrame();
    if (!reported_.contains(result.reportKey)) {
      report(result.reportKey, Error(ErrorDomain, NoPictures, noPicturesText()));
    }
    return;
  }
  // The turn moved on while the picture was being made: the next round makes the current one.
  const double elapsed = RunLoop::main().now() - startedAt_;
  if (result.files.at(turnOf(elapsed, options_.secondsPerPicture, result.files.size())) != result.file) return;
  if (result.frame.image.isNull()) {
    // Not the picture before it either: what shows now cannot be read.
    frame_ = VideoFrame();
    report(result.reportKey, result.error);
    return;
  }
  frame_ = std::move(result.frame);
  if (!deliveredSinceStart_) deliver();
}

}  // namespace kit
