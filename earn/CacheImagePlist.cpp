#include "earn/CacheImagePlist.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageContext.h"

QString CacheImagePlist::path() { return kit::Paths::documents() + QLatin1Char('/') + kFileName; }

QString CacheImagePlist::keyFor(qint64 taskId) { return QStringLiteral("%1.png").arg(taskId); }

QVariantMap CacheImagePlist::read() {
  const auto value = kit::PropertyList::readFile(path());
  if (!value || value->typeId() != QMetaType::QVariantMap) return {};
  return value->toMap();
}

QString CacheImagePlist::encode(const QByteArray& png) {
  const QByteArray text = png.toBase64();
  QByteArray lines;
  lines.reserve(text.size() + text.size() / kLineLength * 2);
  for (qsizetype at = 0; at < text.size(); at += kLineLength) {
    if (at > 0) lines += "\r\n";
    lines += text.mid(at, kLineLength);
  }
  return QString::fromLatin1(lines);
}

QByteArray CacheImagePlist::decode(const QString& text) {
  QByteArray alphabet;
  alphabet.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' || u == '/' ||
        u == '=') {
      alphabet += char(u);
    }
  }
  return QByteArray::fromBase64(alphabet);
}

kit::Image CacheImagePlist::fitted(const kit::Image& picture) {
  kit::ImageContext context(kit::Size(kPictureWidth, kPictureHeight), false, 1);
  context.context().drawImage(picture, kit::Rect(0, 0, kPictureWidth, kPictureHeight));
  return context.image();
}

std::optional<kit::Image> CacheImagePlist::pictureFor(const QVariantMap& entries, qint64 taskId) {
  const QVariant value = entries.value(keyFor(taskId));
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  const kit::Image picture = kit::Image::fromData(decode(value.toString()));
  // An entry that is no picture must not hide the server's picture for good.
  if (picture.isNull()) return std::nullopt;
  return picture;
}

std::optional<QVariantMap> CacheImagePlist::store(qint64 taskId, const kit::Image& picture) {
  const QByteArray png = picture.pngData();
  if (png.isEmpty()) return std::nullopt;
  QVariantMap entries = read();
  entries.insert(keyFor(taskId), encode(png));
  kit::Error error;
  if (!kit::PropertyList::writeFile(path(), entries, &error)) {
    kit::log(QStringLiteral("CacheImagePlist: not written: %1").arg(error.description));
    return std::nullopt;
  }
  return entries;
}
