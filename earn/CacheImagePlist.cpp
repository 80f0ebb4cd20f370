/*
 * Keeps per-number QR pictures in one property-list file. load reads the file and splits the root
 * into per-number dictionaries; it only flags other entries, as device-wide. read cleans the
 * device-wide entries out of the file and returns one number's dictionary. store reloads the file,
 * merges one picture into one number's dictionary and rewrites the whole file. encode and decode
 * convert PNG bytes to and from line-wrapped Base64, and pictureFor turns an entry back into an
 * image.
 */
#include "earn/CacheImagePlist.h"

#include <QFile>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageContext.h"

namespace {

// What the file holds for the numbers, and whether it held pictures of the whole device too.
struct Stored {
  kit::PropertyList::StoredFile::State state = kit::PropertyList::StoredFile::State::Missing;
  QString reason;
  QVariantMap numbers;
  bool deviceWide = false;
};

Stored load() {
  using State = kit::PropertyList::StoredFile::State;
  const kit::PropertyList::StoredFile file = kit::PropertyList::readStoredFile(CacheImagePlist::path());
  Stored stored{file.state, file.reason, {}, false};
  // Any state other than Loaded returns no numbers, so read answers empty and store starts from an
  // empty map.
  if (file.state != State::Loaded) return stored;
  // A non-dictionary root counts as Damaged, so store moves the file aside rather than losing it
  // silently.
  if (file.value.typeId() != QMetaType::QVariantMap) {
    stored.state = State::Damaged;
    stored.reason = QStringLiteral("its root is no dictionary");
    return stored;
  }
  const QVariantMap root = file.value.toMap();
  for (auto it = root.cbegin(); it != root.cend(); ++it) {
    // A number's pictures are a dictionary; anything else is of the list the whole device kept.
    if (it.value().typeId() == QMetaType::QVariantMap) {
      stored.numbers.insert(it.key(), it.value());
    } else {
      // Only the flag is kept, not the entry, so the next write leaves it out.
      stored.deviceWide = true;
    }
  }
  return stored;
}

bool write(const QVariantMap& numbers) {
  kit::Error error;
  if (kit::PropertyList::writeFile(CacheImagePlist::path(), numbers, &error)) return true;
  kit::log(QStringLiteral("CacheImagePlist: not written: %1").arg(error.description));
  return false;
}

}  // namespace

QString CacheImagePlist::path() { return kit::Paths::documents() + QLatin1Char('/') + kFileName; }

QString CacheImagePlist::keyFor(qint64 taskId) { return QStringLiteral("%1.png").arg(taskId); }

QVariantMap CacheImagePlist::read(const QString& account) {
  const Stored stored = load();
  if (stored.deviceWide) {
    kit::log(QStringLiteral("CacheImagePlist: the pictures of the whole device are dropped"));
    // Only the per-number dictionaries are written back; with none left, the file is removed
    // rather than written empty. A failed write is only logged.
    if (!stored.numbers.isEmpty()) {
      write(stored.numbers);
    } else if (!QFile::remove(path())) {
      kit::log(QStringLiteral("CacheImagePlist: not removed"));
    }
  }
  // The device-wide cleanup above runs even when no number is given.
  if (account.isEmpty()) return {};
  return stored.numbers.value(account).toMap();
}

QString CacheImagePlist::encode(const QByteArray& png) {
  const QByteArray text = png.toBase64();
  QByteArray lines;
  // Room for 2 bytes of CR LF per 64 characters: 130 Base64 characters reserve 134, matching its 3
  // lines and 2 separators.
  lines.reserve(text.size() + text.size() / kLineLength * 2);
  for (qsizetype at = 0; at < text.size(); at += kLineLength) {
    // The separator goes before each line but the first, so the text never ends in a line break.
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
    // Only Base64 alphabet characters survive, so CR LF and any other stray characters are dropped
    // before decoding.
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
  // A missing key gives an invalid variant, which fails this check the same way a non-string entry
  // does.
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  const kit::Image picture = kit::Image::fromData(decode(value.toString()));
  // An entry that is no picture must not hide the server's picture for good.
  if (picture.isNull()) return std::nullopt;
  return picture;
}

std::optional<QVariantMap> CacheImagePlist::store(const QString& account, qint64 taskId, const kit::Image& picture) {
  using State = kit::PropertyList::StoredFile::State;
  if (account.isEmpty()) return std::nullopt;
  const QByteArray png = picture.pngData();
  // A picture with no PNG form is refused before the file is touched.
  if (png.isEmpty()) return std::nullopt;
  Stored stored = load();
  if (stored.state == State::Unreadable) {
    // It may read well the next time: the other numbers' pictures in it must not go.
    kit::log(QStringLiteral("CacheImagePlist: not written, the file cannot be read now: %1").arg(stored.reason));
    return std::nullopt;
  }
  // After the move, numbers is empty, so the new file holds only this number's picture.
  if (stored.state == State::Damaged) {
    kit::log(QStringLiteral("CacheImagePlist: the file is damaged (%1); moved to %2")
                 .arg(stored.reason, kit::Paths::moveAside(path())));
  }
  // The number's other entries stay; a picture for the same task id replaces the old one.
  QVariantMap entries = stored.numbers.value(account).toMap();
  entries.insert(keyFor(taskId), encode(png));
  stored.numbers.insert(account, entries);
  if (!write(stored.numbers)) return std::nullopt;
  // The caller gets the number's updated dictionary without reading the file again.
  return entries;
}
