#include "platform/graphics/Image.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/DecoderFootprint.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/Screen.h"

namespace kit {

namespace {

std::mutex& cacheMutex() {
  static std::mutex mutex;
  return mutex;
}

// Keyed by name and device scale: an SVG is drawn at the scale it was asked for.
QHash<QString, Image>& namedCache() {
  static QHash<QString, Image> cache;
  return cache;
}

QSet<QString>& reportedMissing() {
  static QSet<QString> names;
  return names;
}

// In place where the depth allows (32-bit formats): no second buffer of the picture's size.
QImage premultiplied(QImage image) {
  if (image.isNull() || image.format() == QImage::Format_ARGB32_Premultiplied) return image;
  return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// What servers send as pictures, by the reader's name ("jpg" read as "jpeg").
bool isServerFormat(const QByteArray& format) { return format == "png" || format == "jpeg" || format == "gif"; }

bool looksLikeSvg(const QByteArray& data) {
  const QByteArray head = data.left(512);
  return head.contains("<svg") || (head.contains("<?xml") && data.contains("<svg"));
}

// Whether a picture of that many pixels stays within what Qt's reader allows a raster picture
// (QImageReader::allocationLimit, in megabytes, 4 bytes a pixel); 0 allows any.
bool withinAllocationLimit(double width, double height) {
  const int megabytes = QImageReader::allocationLimit();
  if (megabytes <= 0) return width < 32768 && height < 32768;
  return width < 32768 && height < 32768 && width * height * 4 <= double(megabytes) * 1024 * 1024;
}

// ---- Decoding ----

// The app's own resources: decoded whole (they are made for the screens that show them).
QImage decodeResource(const QByteArray& data) {
  if (data.isEmpty() || looksLikeSvg(data)) return {};
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QByteArray format = reader.format().toLower();
  if (format.isEmpty() || format.startsWith("svg")) return {};
  QImage pixels;
  if (!reader.read(&pixels)) return {};
  return pixels;
}

// The size within `most`, keeping the proportions; the size itself when it fits.
QSize fitWithin(const QSize& size, const QSize& most) {
  if (most.isEmpty() || (size.width() <= most.width() && size.height() <= most.height())) return size;
  const double k = std::min(double(most.width()) / size.width(), double(most.height()) / size.height());
  return {std::clamp(int(std::lround(size.width() * k)), 1, most.width()),
          std::clamp(int(std::lround(size.height() * k)), 1, most.height())};
}

qint64 bytesOf(QImage::Format format, const QSize& size) {
  // A format the reader does not name is counted at the widest common one.
  const int bits =
      format == QImage::Format_Invalid ? 32 : std::max(1, int(QImage::toPixelFormat(format).bitsPerPixel()));
  const qint64 line = (qint64(size.width()) * bits + 31) / 32 * 4;
  return line * size.height();
}

QSize mostShownPixels() {
  const Size pixels = Screen::main().pixelSize();
  return {std::max(1, int(pixels.width)), std::max(1, int(pixels.height))};
}

// A picture scaled down is cut into bands of about this many rows of the original, each turned
// into 32-bit pixels and scaled on its own: the picture is never held at 32 bits in whole.
constexpr int kBandRows = 32;

int bandOutputRows(int height, int targetHeight) { return std::max(1, int(qint64(kBandRows) * targetHeight / height)); }

// Working memory of scaledInBands: the widest band in the reader's format, again at 32 bits, and
// the band scaled.
qint64 bandBytes(QImage::Format format, const QSize& source, const QSize& target) {
  const int rows = bandOutputRows(source.height(), target.height());
  const int sourceRows = int((qint64(rows) * source.height() + target.height() - 1) / target.height()) + 1;
  return bytesOf(format, QSize(source.width(), sourceRows)) +
         bytesOf(QImage::Format_ARGB32_Premultiplied, QSize(source.width(), sourceRows)) +
         bytesOf(QImage::Format_ARGB32_Premultiplied, QSize(target.width(), rows));
}

// The picture at `target` (smaller), premultiplied, scaled band by band.
QImage scaledInBands(const QImage& source, const QSize& target) {
  QImage out(target, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return {};
  const int width = source.width();
  const int height = source.height();
  const int rowsPerBand = bandOutputRows(height, target.height());
  const QList<QRgb> colours = source.colorTable();
  for (int y = 0; y < target.height(); y += rowsPerBand) {
    const int rows = std::min(rowsPerBand, target.height() - y);
    const int top = int(qint64(y) * height / target.height());
    const int bottom = y + rows >= target.height() ? height : int(qint64(y + rows) * height / target.height());
    // The band's rows where they are, read only.
    QImage band(source.constScanLine(top), width, bottom - top, source.bytesPerLine(), source.format());
    if (!colours.isEmpty()) band.setColorTable(colours);
    QImage small = band.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                       .scaled(target.width(), rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (small.format() != QImage::Format_ARGB32_Premultiplied) {
      small = std::move(small).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (small.size() != QSize(target.width(), rows)) return {};
    for (int r = 0; r < rows; ++r) {
      std::memcpy(out.scanLine(y + r), small.constScanLine(r), size_t(target.width()) * 4);
    }
  }
  return out;
}

// The JPEG reader decodes at a half, a quarter or an eighth of the size when asked for a smaller
// picture (the largest that is not below it), then scales that.
QSize jpegReducedSize(const QSize& source, const QSize& target) {
  for (int d = 8; d > 1; d /= 2) {
    const QSize reduced((source.width() + d - 1) / d, (source.height() + d - 1) / d);
    if (reduced.width() >= target.width() && reduced.height() >= target.height()) return reduced;
  }
  return source;
}

bool turnsSideways(QImageIOHandler::Transformations turn) {
  return turn.testFlag(QImageIOHandler::TransformationRotate90);
}

// As a file's orientation mark asks: mirrored and flipped first, then turned a quarter.
QImage turned(QImage image, QImageIOHandler::Transformations turn) {
  if (turn == QImageIOHandler::TransformationNone) return image;
  if (turn == QImageIOHandler::TransformationRotate270) return image.transformed(QTransform().rotate(270));
  const bool mirror = turn.testFlag(QImageIOHandler::TransformationMirror);
  const bool flip = turn.testFlag(QImageIOHandler::TransformationFlip);
  if (mirror || flip) image = std::move(image).mirrored(mirror, flip);
  if (turnsSideways(turn)) image = image.transformed(QTransform().rotate(90));
  return image;
}

PictureBudget& budgetOf(const DecodeLimits& limits) { return limits.budget ? *limits.budget : PictureBudget::shared(); }

QImage renderSvg(QSvgRenderer& renderer, double scale) {
  if (!renderer.isValid()) return {};
  QSizeF points = renderer.defaultSize();
  if (points.isEmpty()) points = renderer.viewBoxF().size();
  if (points.isEmpty()) return {};
  const double width = std::max(1.0, std::round(points.width() * scale));
  const double height = std::max(1.0, std::round(points.height() * scale));
  // A few bytes of text may ask for any size: drawn only within the bound rasters have.
  if (!std::isfinite(width) || !std::isfinite(height) || !withinAllocationLimit(width, height)) {
    log(QStringLiteral("image: an SVG picture of %1 x %2 pixels is too large to draw").arg(width).arg(height));
    return {};
  }
  const QSize pixels{int(width), int(height)};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
  return image;
}

// "@2x" or "@3x" at the end of a file's base name.
double scaleFromFileName(const QString& path) {
  static const QRegularExpression suffix(QStringLiteral("@([1-9])x$"));
  const auto match = suffix.match(QFileInfo(path).completeBaseName());
  return match.hasMatch() ? match.captured(1).toDouble() : 1.0;
}

// Names come from code and sometimes from server data: nothing may step out of the folder.
bool isSafeName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         !name.startsWith(QLatin1Char('.')) && !name.contains(QChar(0));
}

QStringList candidateFiles(const QString& name, int deviceScale) {
  static const QStringList kTypes = {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("jpg"),
                                     QStringLiteral("jpeg")};
  QString base = name;
  QStringList types = kTypes;
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) {
    const QString ext = name.mid(dot + 1).toLower();
    if (kTypes.contains(ext) || ext == QLatin1String("gif")) {
      base = name.left(dot);
      types.removeAll(ext);
      types.prepend(ext);
    }
  }
  QStringList files;
  for (const QString& type : types) {
    if (type == QLatin1String("svg")) {
      files << base + QStringLiteral(".svg");
      continue;
    }
    files << QStringLiteral("%1@%2x.%3").arg(base, QString::number(deviceScale), type)
          << base + QLatin1Char('.') + type;
    for (int s = 2; s <= 3; ++s) {
      if (s != deviceScale) files << QStringLiteral("%1@%2x.%3").arg(base, QString::number(s), type);
    }
  }
  if (dot > 0) files.prepend(name);
  files.removeDuplicates();
  return files;
}

// ---- Drawn pictures kept between runs ----
// One file per SVG resource and scale: a 16-byte header ("FLPX", width, height, zero) and the
// premultiplied ARGB pixels, row after row. Mapped, not read: the pages come from the system's
// file cache as the picture is drawn, without new memory to fill.

QString& drawnFolder() {
  static QString folder;
  return folder;
}

constexpr char kDrawnMagic[4] = {'F', 'L', 'P', 'X'};
constexpr qsizetype kDrawnHeader = 16;
// Pictures of a whole screen (the first run's guide) are drawn once in the app's life: they are
// not worth their megabytes on disk.
constexpr qsizetype kMostKeptBytes = qsizetype(2) * 1024 * 1024;

// "Home_bg@2x-<sha1>.pixels": the picture's own name keeps older versions findable, to remove.
QString drawnFileName(const QString& baseName, double scale, const QByteArray& content) {
  const QByteArray hash = QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex();
  return QStringLiteral("%1@%2x-%3.pixels").arg(baseName, QString::number(scale), QString::fromLatin1(hash));
}

struct Mapping {
  void* base;
  size_t length;
};

void unmapDrawn(void* info) {
  auto* mapping = static_cast<Mapping*>(info);
  ::munmap(mapping->base, mapping->length);
  delete mapping;
}

// The kept pixels, or a null image when the file is missing or not a whole picture.
QImage mapDrawn(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size < kDrawnHeader) {
    ::close(fd);
    return {};
  }
  const auto length = size_t(info.st_size);
  void* base = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (base == MAP_FAILED) return {};
  const auto* bytes = static_cast<const uchar*>(base);
  quint32 size[2];
  std::memcpy(size, bytes + 4, sizeof size);
  const bool whole = std::memcmp(bytes, kDrawnMagic, 4) == 0 && size[0] > 0 && size[1] > 0 &&
                     withinAllocationLimit(size[0], size[1]) &&
                     length == size_t(kDrawnHeader) + size_t(size[0]) * size[1] * 4;
  if (!whole) {
    ::munmap(base, length);
    return {};
  }
  return QImage(bytes + kDrawnHeader, int(size[0]), int(size[1]), qsizetype(size[0]) * 4,
                QImage::Format_ARGB32_Premultiplied, unmapDrawn, new Mapping{base, length});
}

// Written beside its final name and renamed into place, so that a reader (another start of the
// app among them) maps either nothing or the whole picture; older versions of it go.
void keepDrawn(const QString& folder, const QString& fileName, const QString& olderPrefix, const QImage& pixels) {
  if (!Paths::ensurePrivateDirectory(folder)) return;
  static std::atomic<int> counter{0};
  const QDir dir(folder);
  const QString path = dir.filePath(fileName);
  const QString temporary =
      dir.filePath(QStringLiteral(".%1.%2-%3.tmp").arg(fileName).arg(::getpid()).arg(counter.fetch_add(1)));
  QFile file(temporary);
  // Owner-only, as everything in the app's home, whatever the umask.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      ::fchmod(file.handle(), 0600) != 0) {
    return;
  }
  QByteArray header(kDrawnHeader, '\0');
  const quint32 size[2] = {quint32(pixels.width()), quint32(pixels.height())};
  std::memcpy(header.data(), kDrawnMagic, 4);
  std::memcpy(header.data() + 4, size, sizeof size);
  bool written = file.write(header) == header.size();
  for (int y = 0; written && y < pixels.height(); ++y) {
    const auto row = qint64(pixels.width()) * 4;
    written = file.write(reinterpret_cast<const char*>(pixels.constScanLine(y)), row) == row;
  }
  file.close();
  if (!written || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
    QFile::remove(temporary);
    return;
  }
  for (const QString& older : dir.entryList(QDir::Files)) {
    if (older != fileName && older.startsWith(olderPrefix) && older.endsWith(QLatin1String(".pixels"))) {
      QFile::remove(dir.filePath(older));
    }
  }
}

// An SVG resource at the device scale: the kept pixels when the folder holds them for this very
// content, else drawn (and kept).
QImage drawResourceSvg(const QString& path, double scale) {
  QByteArray content;
  QString why;
  if (!Paths::readFile(path, &content, &why)) {
    log(QStringLiteral("image: %1").arg(why));
    return {};
  }
  QString folder;
  {
    std::lock_guard lock(cacheMutex());
    folder = drawnFolder();
  }
  QString fileName;
  if (!folder.isEmpty()) {
    fileName = drawnFileName(QFileInfo(path).completeBaseName(), scale, content);
    QImage kept = mapDrawn(QDir(folder).filePath(fileName));
    if (!kept.isNull()) return kept;
  }
  QSvgRenderer renderer(content);
  QImage pixels = renderSvg(renderer, scale);
  if (!pixels.isNull() && !folder.isEmpty() && pixels.sizeInBytes() <= kMostKeptBytes) {
    const QString prefix = QStringLiteral("%1@%2x-").arg(QFileInfo(path).completeBaseName(), QString::number(scale));
    keepDrawn(folder, fileName, prefix, pixels);
  }
  return pixels;
}

Image loadNamed(const QString& name, double deviceScale) {
  if (!isSafeName(name)) return {};
  const QString root = Bundle::resourcesPath();
  if (root.isEmpty()) return {};
  const QDir folder(QDir(root).filePath(QStringLiteral("images")));
  const int wholeScale = std::max(1, int(std::lround(deviceScale)));
  for (const QString& file : candidateFiles(name, wholeScale)) {
    const QString path = folder.filePath(file);
    if (!QFileInfo(path).isFile()) continue;
    if (file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
      QImage pixels = drawResourceSvg(path, deviceScale);
      if (!pixels.isNull()) return Image(pixels, deviceScale);
      continue;
    }
    QByteArray bytes;
    QString why;
    if (!Paths::readFile(path, &bytes, &why)) {
      log(QStringLiteral("image: %1").arg(why));
      continue;
    }
    QImage pixels = decodeResource(bytes);
    if (!pixels.isNull()) return Image(std::move(pixels), scaleFromFileName(path));
  }
  return {};
}

}  // namespace

Image::Image(QImage pixels, double scale) : pixels_(premultiplied(std::move(pixels))), scale_(scale > 0 ? scale : 1) {}

Image Image::named(const QString& name) {
  const double deviceScale = Screen::main().scale();
  const QString key = name + QLatin1Char('\n') + QString::number(deviceScale);
  {
    std::lock_guard lock(cacheMutex());
    auto it = namedCache().constFind(key);
    if (it != namedCache().constEnd()) return *it;
  }
  Image image = loadNamed(name, deviceScale);
  image.name_ = name;
  std::lock_guard lock(cacheMutex());
  if (image.isNull() && !reportedMissing().contains(name)) {
    reportedMissing().insert(name);
    log(QStringLiteral("image not found: %1").arg(name));
  }
  namedCache().insert(key, image);
  return image;
}

bool Image::isWithinDecodeBounds(double width, double height) { return withinAllocationLimit(width, height); }

DecodedImage Image::decode(const QByteArray& data, double scale, const DecodeLimits& limits) {
  DecodedImage result;
  if (data.isEmpty() || looksLikeSvg(data)) return result;
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);  // turned here, after scaling, when asked
  // Raster formats only (an image format plugin may read SVG as well). The JPEG reader may go by
  // either of its names.
  QByteArray format = reader.format().toLower();
  if (format.isEmpty() || format.startsWith("svg")) return result;
  if (format == "jpg") format = "jpeg";
  if (limits.origin == PictureOrigin::Network && !isServerFormat(format)) {
    log(QStringLiteral("image: a %1 picture from the network is not read").arg(QString::fromLatin1(format)));
    return result;
  }
  // Everything below is known from the header alone: nothing is allocated for a picture that
  // cannot be had.
  const std::optional<DecoderFootprint> footprint =
      DecoderFootprint::of(format, data, reader.size(), reader.imageFormat());
  if (!footprint) return result;
  const QSize source = footprint->pixels;
  if (source.isEmpty()) return result;
  if (!withinAllocationLimit(source.width(), source.height())) {
    log(QStringLiteral("image: a picture of %1 x %2 pixels is too large to read")
            .arg(source.width())
            .arg(source.height()));
    result.tooLarge = true;
    return result;
  }
  const QImageIOHandler::Transformations turn =
      limits.upright ? reader.transformation() : QImageIOHandler::TransformationNone;
  const bool sideways = turnsSideways(turn);
  QSize most = limits.mostPixels.isEmpty() ? mostShownPixels() : limits.mostPixels;
  if (sideways) most.transpose();
  const QSize target = fitWithin(source, most);
  const QImage::Format native = footprint->format;
  const bool jpeg = format == "jpeg";

  const qint64 kept = bytesOf(QImage::Format_ARGB32_Premultiplied, target);
  qint64 needed = kept + (turn != QImageIOHandler::TransformationNone ? kept : 0) + footprint->workingBytes;
  if (target == source) {
    // Decoded whole; a 32-bit one turns premultiplied in place, others take a second buffer.
    const bool inPlace = native != QImage::Format_Invalid && QImage::toPixelFormat(native).bitsPerPixel() == 32;
    needed += inPlace ? 0 : bytesOf(native, source);
  } else if (jpeg) {
    needed += bytesOf(native, jpegReducedSize(source, target)) + bytesOf(native, target);
  } else {
    // Other readers decode the whole picture before any scaling: in their own format (one bit a
    // pixel for a black-and-white PNG), then scaled here in bands.
    needed += bytesOf(native, source) + bandBytes(native, source, target);
  }
  result.sourcePixels = sideways ? source.transposed() : source;
  std::optional<PictureBudget::Reservation> reservation = budgetOf(limits).reserve(needed);
  if (!reservation) {
    log(QStringLiteral("image: no room for a picture of %1 x %2 pixels").arg(source.width()).arg(source.height()));
    result.noRoom = true;
    result.tooLarge = needed > budgetOf(limits).limitBytes();
    return result;
  }

  if (target != source && jpeg) reader.setScaledSize(target);
  QImage pixels;
  if (!reader.read(&pixels)) {
    result.sourcePixels = QSize();
    return result;
  }
  if (jpeg ? pixels.size() != target && pixels.size() != source : pixels.size() != source) {
    // Not the picture that was counted: its decoder went by something else than its header.
    log(QStringLiteral("image: a %1 picture decoded to %2 x %3 pixels, not the %4 x %5 counted")
            .arg(QString::fromLatin1(format))
            .arg(pixels.width())
            .arg(pixels.height())
            .arg(source.width())
            .arg(source.height()));
    result.sourcePixels = QSize();
    return result;
  }
  if (pixels.size() != target) {
    pixels = scaledInBands(pixels, target);
  } else {
    pixels = premultiplied(std::move(pixels));
  }
  pixels = turned(std::move(pixels), turn);
  if (pixels.isNull()) {
    result.sourcePixels = QSize();
    return result;
  }
  // Fewer pixels for the same points: the size in points stays the picture's own (to the rounding
  // of the shorter side).
  const double factor = double(std::max(pixels.width(), pixels.height())) /
                        std::max(result.sourcePixels.width(), result.sourcePixels.height());
  result.image = Image(PictureBudget::keep(std::move(pixels), std::move(*reservation)), scale * factor);
  return result;
}

Image Image::fromData(const QByteArray& data, double scale) { return decode(data, scale).image; }

DecodedImage Image::decodeFile(const QString& path, const DecodeLimits& limits) {
  DecodedImage result;
  QByteArray data;
  QString why;
  Paths::ReadFailure failure = Paths::ReadFailure::None;
  if (!Paths::readFile(path, &data, &why, kMostFileBytes, &failure)) {
    log(QStringLiteral("image: %1").arg(why));
    result.tooLarge = failure == Paths::ReadFailure::TooLarge;
    result.unreadable = !result.tooLarge;
    return result;
  }
  const double scale = scaleFromFileName(path);
  if (!looksLikeSvg(data)) {
    DecodeLimits own = limits;
    own.origin = PictureOrigin::Device;
    return decode(data, scale, own);
  }
  // A file of the device's own (a picked photo, a camera frame): SVG is drawn, within bounds.
  QSvgRenderer renderer(data);
  QSizeF points = renderer.isValid() ? renderer.defaultSize() : QSizeF();
  if (renderer.isValid() && points.isEmpty()) points = renderer.viewBoxF().size();
  const double width = std::round(points.width() * scale);
  const double height = std::round(points.height() * scale);
  if (!(width >= 1 && height >= 1)) return result;
  if (!withinAllocationLimit(width, height)) {
    result.tooLarge = true;
    return result;
  }
  result.sourcePixels = QSize(int(width), int(height));
  const QSize target =
      fitWithin(result.sourcePixels, limits.mostPixels.isEmpty() ? mostShownPixels() : limits.mostPixels);
  std::optional<PictureBudget::Reservation> reservation =
      budgetOf(limits).reserve(bytesOf(QImage::Format_ARGB32_Premultiplied, target));
  if (!reservation) {
    result.noRoom = true;
    return result;
  }
  QImage pixels(target, QImage::Format_ARGB32_Premultiplied);
  if (pixels.isNull()) return result;
  pixels.fill(Qt::transparent);
  {
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(target)));
  }
  const double factor = double(std::max(target.width(), target.height())) /
                        std::max(result.sourcePixels.width(), result.sourcePixels.height());
  result.image = Image(PictureBudget::keep(std::move(pixels), std::move(*reservation)), scale * factor);
  return result;
}

Image Image::fromFile(const QString& path) { return decodeFile(path).image; }

void Image::setDrawnPicturesFolder(const QString& folder) {
  std::lock_guard lock(cacheMutex());
  drawnFolder() = folder;
}

void Image::clearNamedCache() {
  std::lock_guard lock(cacheMutex());
  namedCache().clear();
  reportedMissing().clear();
}

Size Image::size() const {
  if (isNull()) return {};
  return Size(pixels_.width() / scale_, pixels_.height() / scale_);
}

QRgb Image::pixelAt(int x, int y) const {
  if (isNull() || x < 0 || y < 0 || x >= pixels_.width() || y >= pixels_.height()) return 0;
  return qUnpremultiply(pixels_.pixel(x, y));
}

QByteArray Image::pngData() const {
  if (isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  pixels_.save(&buffer, "PNG");
  return bytes;
}

QByteArray Image::jpegData(double quality) const {
  if (isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const int q = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  // JPEG has no alpha: flatten onto white, which is how a transparent picture reads on screen.
  QImage flat(pixels_.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    QPainter painter(&flat);
    painter.drawImage(0, 0, pixels_);
  }
  flat.save(&buffer, "JPEG", q);
  return bytes;
}

Image Image::resizable(const EdgeInsets& capInsets) const {
  Image copy = *this;
  copy.resizable_ = true;
  copy.capInsets_ = capInsets;
  return copy;
}

Image Image::withScale(double scale) const {
  Image copy = *this;
  copy.scale_ = scale > 0 ? scale : 1;
  return copy;
}

Image Image::scaledWithoutSmoothing(double factor) const {
  if (isNull() || !(factor > 0)) return {};
  const double width = double(pixels_.width()) * factor;
  const double height = double(pixels_.height()) * factor;
  if (!(width >= 1 && height >= 1 && width <= 16384 && height <= 16384)) return {};
  QImage out(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.scale(factor, factor);
  painter.drawImage(QPointF(0, 0), pixels_);
  painter.end();
  return Image(out, scale_);
}

Image Image::tintedBelow(quint32 below, const Color& tint) const {
  if (isNull()) return {};
  const QImage pixels = pixels_.convertToFormat(QImage::Format_RGB32);
  QImage out(pixels.size(), QImage::Format_ARGB32);
  const QRgb colour = tint.toQColor().rgb() | 0xFF000000u;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      const QRgb word = in[x] & 0xFFFFFF;
      row[x] = word < below ? colour : word;  // the others: alpha 0
    }
  }
  return Image(out, scale_);
}

}  // namespace kit
