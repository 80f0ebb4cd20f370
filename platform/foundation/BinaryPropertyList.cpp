/*
 * Reads and writes binary property lists, converting between "bplist00" bytes and QVariant trees.
 * Reader first checks the 32-byte trailer. It then walks objects from the root through the offset
 * table, keeping a state, value and weight per object, so a shared object is parsed once, a cycle
 * is refused and total expansion stays within a budget. Writer flattens the tree depth-first into
 * a list of objects, with the root at index 0 and equal scalars shared by their encoded bytes. It
 * then emits the objects, the offset table and the trailer using the narrowest widths. Both entry
 * points accept only a dictionary or an array as the root.
 */
#include "platform/foundation/BinaryPropertyList.h"

#include <QDateTime>
#include <QHash>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListValue.h"

namespace kit {

namespace {

using namespace plist_detail;

// The full eight-byte header; hasMagic compares only its first six bytes, while read requires all
// eight.
constexpr char kMagic[] = "bplist00";
constexpr qsizetype kMagicSize = 8;
// The trailer as read: six unused bytes, the offset width at byte 6 and the reference width at
// byte 7, then three big-endian eight-byte fields: object count, root index and offset table
// position.
constexpr qsizetype kTrailerSize = 32;
// Dates count seconds from 2001-01-01T00:00:00Z.
constexpr qint64 kDateEpoch = 978307200;
// How many values a file may expand to, per byte of it.
constexpr quint64 kValuesPerByte = 8;

// The high nibble of each marker byte. The low nibble holds a size or count, where 0x0F means an
// integer object follows with the count; for kSimple it holds the value itself.
enum Kind : uchar {
  kSimple = 0x0,
  kInteger = 0x1,
  kReal = 0x2,
  kDate = 0x3,
  kData = 0x4,
  kAsciiString = 0x5,
  kUtf16String = 0x6,
  kUid = 0x8,
  kArray = 0xA,
  kDict = 0xD,
};

// Reads `size` bytes, most significant first, zero-extended; callers keep size at most 8 so no
// byte is shifted out. Example: bytes 01 02 give 0x0102 = 258.
quint64 bigEndian(const uchar* p, int size) {
  quint64 value = 0;
  for (int i = 0; i < size; ++i) {
    value = (value << 8) | p[i];
  }
  return value;
}

// Writes the low `size` bytes of value, most significant first, and drops any higher bytes, so
// callers take the width from bytesFor or fix it at 8.
void appendBigEndian(QByteArray& out, quint64 value, int size) {
  for (int i = size - 1; i >= 0; --i) {
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

// The fewest of 1, 2, 4 or 8 bytes that hold the value.
int bytesFor(quint64 value) {
  // Examples: 255 takes 1 byte, 256 takes 2 and 70000 takes 4.
  if (value <= 0xFF) return 1;
  if (value <= 0xFFFF) return 2;
  if (value <= 0xFFFFFFFFULL) return 4;
  return 8;
}

// Seconds from kDateEpoch for a UTC calendar time; used only to fix the accepted date range.
qint64 dateSeconds(int year, int month, int day, int hour, int minute, int second) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch() - kDateEpoch;
}

// ---- reading ----

class Reader {
public:
  // Keeps a raw pointer into data, so the array must outlive the Reader, as it does within
  // BinaryPropertyList::read's single expression.
  explicit Reader(const QByteArray& data)
      : d_(reinterpret_cast<const uchar*>(data.constData())), size_(static_cast<quint64>(data.size())) {}

  // trailer() must succeed before offsetOf may index the table. The root's kind is checked from
  // its marker before any recursion, so a scalar root is refused with its own reason.
  std::optional<QVariant> read(Error* error) {
    if (!trailer()) {
      return failed(error);
    }
    const quint64 rootOffset = offsetOf(top_);
    // offsetOf returns 0 for an out-of-range offset after storing the reason in why_.
    if (rootOffset == 0) {
      return failed(error);
    }
    const uchar kind = d_[rootOffset] >> 4;
    if (kind != kArray && kind != kDict) {
      why_ = QStringLiteral("the root is not a dictionary or an array");
      return failed(error);
    }
    QVariant value;
    quint64 weight = 0;
    if (!object(top_, 0, &value, &weight)) {
      return failed(error);
    }
    return value;
  }

private:
  // Reading marks an object on the current descent, so meeting it again is a cycle; Read means
  // values_ and weights_ hold its result.
  enum class State : uchar { Unread, Reading, Read };

  // Turns the reason stored by the last fail() into the caller's Error.
  std::optional<QVariant> failed(Error* error) {
    setError(error, kNotAPropertyList, QStringLiteral("not a binary property list: %1").arg(why_));
    return std::nullopt;
  }

  bool fail(const QString& why) {
    why_ = why;
    return false;
  }

  bool trailer() {
    // The smallest file accepted is 8 + 2 + 32 = 42 bytes: the header, room for at least one
    // object and one table entry, and the trailer.
    if (size_ < kMagicSize + 2 + kTrailerSize) {
      return fail(QStringLiteral("too short"));
    }
    const uchar* t = d_ + size_ - kTrailerSize;
    offsetSize_ = t[6];
    refSize_ = t[7];
    count_ = bigEndian(t + 8, 8);
    top_ = bigEndian(t + 16, 8);
    tableOffset_ = bigEndian(t + 24, 8);
    // Widths of 1 to 8 keep every bigEndian call within eight bytes.
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) {
      return fail(QStringLiteral("offset or reference size out of range"));
    }
    if (count_ == 0 || top_ >= count_) {
      return fail(QStringLiteral("no root object"));
    }
    const quint64 tableEnd = size_ - kTrailerSize;
    // The table must start after the header and at least one object byte, and its count_ entries
    // must end before the trailer. Dividing avoids overflowing count_ * offsetSize_. Example:
    // tableEnd 100, tableOffset_ 60 and offsetSize_ 2 allow at most 20 objects.
    if (tableOffset_ < kMagicSize + 1 || tableOffset_ > tableEnd ||
        count_ > (tableEnd - tableOffset_) / static_cast<quint64>(offsetSize_)) {
      return fail(QStringLiteral("the offset table does not fit"));
    }
    // Example: a 100-byte file may expand to 800 values, with a shared object counted each time it
    // is referenced.
    budget_ = size_ * kValuesPerByte;
    // Sized by count_, which the table check above bounds by the file size.
    state_.assign(count_, State::Unread);
    values_.resize(count_);
    weights_.assign(count_, 0);
    return true;
  }

  // The object's offset, or 0 (never a valid one) when it lies outside the object area.
  quint64 offsetOf(quint64 index) {
    // Each caller passes index < count_, since top_ is checked in trailer and references in
    // reference(), so the entry lies inside the table.
    const quint64 offset = bigEndian(d_ + tableOffset_ + index * offsetSize_, offsetSize_);
    // Objects lie between the header and the table, so 0, which falls inside the header, can serve
    // as the failure value.
    if (offset < kMagicSize || offset >= tableOffset_) {
      fail(QStringLiteral("object %1 lies outside the object area").arg(index));
      return 0;
    }
    return offset;
  }

  // The element count of a sized object whose marker is at `at`, and where its content begins.
  bool length(quint64 at, quint64* count, quint64* content) {
    // A low nibble below 15 is the count itself.
    const uchar info = d_[at] & 0x0F;
    if (info != 0x0F) {
      *count = info;
      *content = at + 1;
      return true;
    }
    // The marker of the length integer must itself lie inside the object area before it is read.
    if (at + 2 > tableOffset_ || (d_[at + 1] >> 4) != kInteger) {
      return fail(QStringLiteral("a length that is not an integer"));
    }
    // Size nibble n means 2^n bytes; nibble 4, or 16 bytes, and above are refused by the bytes > 8
    // check.
    const int bytes = 1 << (d_[at + 1] & 0x0F);
    if (bytes > 8 || at + 2 + bytes > tableOffset_) {
      return fail(QStringLiteral("a length that does not fit"));
    }
    *count = bigEndian(d_ + at + 2, bytes);
    *content = at + 2 + bytes;
    return true;
  }

  // Whether `count` items of `unit` bytes from `content` stay inside the object area.
  bool fits(quint64 content, quint64 count, quint64 unit) {
    // Dividing instead of multiplying count * unit avoids overflow; every caller passes content no
    // greater than tableOffset_, so the subtraction cannot wrap.
    if (count > (tableOffset_ - content) / unit) {
      return fail(QStringLiteral("an object runs past the object area"));
    }
    return true;
  }

  bool object(quint64 index, int depth, QVariant* out, quint64* weight) {
    // A shared object is returned from the memo with its stored weight, so each reference still
    // counts toward the budget without being parsed again.
    if (state_[index] == State::Read) {
      *out = values_[index];
      *weight = weights_[index];
      return true;
    }
    // An object still being read is its own ancestor.
    if (state_[index] == State::Reading) {
      return fail(QStringLiteral("a container holds itself"));
    }
    if (depth > kMaxDepth) {
      return fail(QStringLiteral("nested too deeply"));
    }
    const quint64 at = offsetOf(index);
    if (at == 0) {
      return false;
    }
    // Marked before descending so a path back to it is caught; after a failure the whole read is
    // abandoned, so the stale mark is never consulted.
    state_[index] = State::Reading;
    *weight = 1;
    const uchar kind = d_[at] >> 4;
    const bool ok = kind == kArray || kind == kDict ? container(at, depth, out, weight) : scalar(at, out);
    if (!ok) {
      return false;
    }
    state_[index] = State::Read;
    values_[index] = *out;
    weights_[index] = *weight;
    return true;
  }

  bool scalar(quint64 at, QVariant* out) {
    const uchar kind = d_[at] >> 4;
    const uchar info = d_[at] & 0x0F;
    switch (kind) {
      case kSimple:
        // 0x8 reads as false and 0x9 as true; null and any other simple value are refused.
        if (info == 0x8 || info == 0x9) {
          *out = info == 0x9;
          return true;
        }
        return fail(QStringLiteral("a null or an unknown simple value"));
      case kInteger: return integer(at, out);
      case kReal: {
        // Only 4-byte reals (info 2) and 8-byte reals (info 3) are accepted.
        if (info != 2 && info != 3) {
          return fail(QStringLiteral("a real of an unknown size"));
        }
        const int bytes = 1 << info;
        if (!fits(at + 1, bytes, 1)) return false;
        const quint64 bits = bigEndian(d_ + at + 1, bytes);
        // The bit pattern is reinterpreted, and a float is widened to double.
        if (bytes == 4) {
          float number = 0;
          const auto narrow = static_cast<quint32>(bits);
          std::memcpy(&number, &narrow, sizeof number);
          *out = static_cast<double>(number);
        } else {
          double number = 0;
          std::memcpy(&number, &bits, sizeof number);
          *out = number;
        }
        return true;
      }
      case kDate: {
        // Dates are always eight-byte doubles.
        if (info != 3) {
          return fail(QStringLiteral("a date of an unknown size"));
        }
        if (!fits(at + 1, 8, 1)) return false;
        double seconds = 0;
        const quint64 bits = bigEndian(d_ + at + 1, 8);
        std::memcpy(&seconds, &bits, sizeof seconds);
        static const qint64 earliest = dateSeconds(1, 1, 1, 0, 0, 0);
        static const qint64 latest = dateSeconds(9999, 12, 31, 23, 59, 59);
        // The fraction is dropped, so a date reads at whole seconds. NaN fails the negated
        // comparison below and is refused. Example: -0.5 floors to -1, which is
        // 2000-12-31T23:59:59Z.
        const double whole = std::floor(seconds);
        if (!(whole >= static_cast<double>(earliest) && whole <= static_cast<double>(latest))) {
          return fail(QStringLiteral("a date outside the years 1 to 9999"));
        }
        *out = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(whole) + kDateEpoch, Qt::UTC);
        return true;
      }
      case kData: {
        quint64 count = 0;
        quint64 content = 0;
        // length() keeps the count header inside the area and fits() keeps the content inside it.
        if (!length(at, &count, &content) || !fits(content, count, 1)) return false;
        *out = QByteArray(reinterpret_cast<const char*>(d_ + content), static_cast<qsizetype>(count));
        return true;
      }
      case kAsciiString: {
        quint64 count = 0;
        quint64 content = 0;
        if (!length(at, &count, &content) || !fits(content, count, 1)) return false;
        for (quint64 i = 0; i < count; ++i) {
          // Only 7-bit bytes are allowed, so fromLatin1 yields exactly those characters.
          if (d_[content + i] >= 0x80) {
            return fail(QStringLiteral("an ASCII string with a byte above 0x7F"));
          }
        }
        // An empty string stays an empty (not a null) text, as in the XML form.
        *out = count == 0
                   ? QString(QLatin1String(""))
                   : QString::fromLatin1(reinterpret_cast<const char*>(d_ + content), static_cast<qsizetype>(count));
        return true;
      }
      case kUtf16String: {
        quint64 count = 0;
        quint64 content = 0;
        // The count is in UTF-16 units of two bytes each.
        if (!length(at, &count, &content) || !fits(content, count, 2)) return false;
        QString text(static_cast<qsizetype>(count), Qt::Uninitialized);
        char16_t* units = reinterpret_cast<char16_t*>(text.data());
        for (quint64 i = 0; i < count; ++i) {
          // Units are copied as they are, so unpaired surrogates reach the QString unchanged.
          units[i] = static_cast<char16_t>(bigEndian(d_ + content + 2 * i, 2));
        }
        *out = count == 0 ? QString(QLatin1String("")) : text;
        return true;
      }
      case kUid: {
        // Info n means n + 1 bytes, so 1 to 16.
        const int bytes = info + 1;
        if (!fits(at + 1, bytes, 1)) return false;
        // Any bytes before the last eight must be zero; for example, a 10-byte uid needs its first
        // two bytes to be zero.
        for (int i = 0; i + 8 < bytes; ++i) {
          if (d_[at + 1 + i] != 0) {
            return fail(QStringLiteral("a uid beyond 64 bits"));
          }
        }
        // Keeps at most the last eight bytes.
        const int low = bytes > 8 ? 8 : bytes;
        const quint64 uid = bigEndian(d_ + at + 1 + (bytes - low), low);
        *out = QVariantMap{{QString::fromLatin1(PropertyList::kUidKey), unsignedValue(uid)}};
        return true;
      }
      default: return fail(QStringLiteral("an object of unknown kind 0x%1").arg(kind, 0, 16));
    }
  }

  static QVariant unsignedValue(quint64 value) {
    // Values up to 2^63 - 1 become qlonglong and only larger ones become qulonglong, so every
    // value in the signed range has the same type.
    if (value <= static_cast<quint64>(std::numeric_limits<qint64>::max())) {
      return static_cast<qlonglong>(value);
    }
    return static_cast<qulonglong>(value);
  }

  bool integer(quint64 at, QVariant* out) {
    const uchar info = d_[at] & 0x0F;
    // Info 0 to 4 gives 1, 2, 4, 8 or 16 bytes.
    if (info > 4) {
      return fail(QStringLiteral("an integer of an unknown size"));
    }
    const int bytes = 1 << info;
    if (!fits(at + 1, bytes, 1)) return false;
    const uchar* p = d_ + at + 1;
    // Fewer than eight bytes are zero-extended, so a one-byte FF reads as 255; eight bytes are
    // taken as a two's complement signed value.
    if (bytes < 8) {
      *out = static_cast<qlonglong>(bigEndian(p, bytes));
    } else if (bytes == 8) {
      *out = static_cast<qlonglong>(bigEndian(p, 8));
    } else {
      // Sixteen bytes: an unsigned value above the signed range, or a sign-extended negative one.
      const quint64 high = bigEndian(p, 8);
      const quint64 low = bigEndian(p + 8, 8);
      // A zero high half gives the unsigned low half. An all-ones high half with the low sign bit
      // set gives a negative 64-bit value; for example, FF..FF followed by FF..FE reads as -2.
      if (high == 0) {
        *out = unsignedValue(low);
      } else if (high == ~quint64{0} && (low >> 63) != 0) {
        *out = static_cast<qlonglong>(low);
      } else {
        return fail(QStringLiteral("an integer beyond 64 bits"));
      }
    }
    return true;
  }

  bool reference(quint64 at, quint64* index) {
    *index = bigEndian(d_ + at, refSize_);
    // Only the index is checked here; offsetOf later checks where that object lies.
    if (*index >= count_) {
      return fail(QStringLiteral("a reference to a missing object"));
    }
    return true;
  }

  bool container(quint64 at, int depth, QVariant* out, quint64* weight) {
    // A dictionary stores count key references first, then count value references.
    const bool dict = (d_[at] >> 4) == kDict;
    quint64 count = 0;
    quint64 content = 0;
    // The unit is one entry's width: a single reference for arrays, a key reference plus a value
    // reference for dictionaries.
    if (!length(at, &count, &content) || !fits(content, count, dict ? 2 * refSize_ : refSize_)) {
      return false;
    }
    QVariantList list;
    QVariantMap map;
    if (!dict) {
      // count has passed fits(), so the reservation is bounded by the file size.
      list.reserve(static_cast<qsizetype>(count));
    }
    for (quint64 i = 0; i < count; ++i) {
      quint64 valueIndex = 0;
      // Value i lies after all the keys, at content + (count + i) * refSize_.
      if (!reference(content + (dict ? count + i : i) * refSize_, &valueIndex)) return false;
      QVariant child;
      quint64 childWeight = 0;
      if (!object(valueIndex, depth + 1, &child, &childWeight)) return false;
      *weight += childWeight;
      // Checked after every child, so a wide fan-out of shared containers stops early.
      if (*weight > budget_) {
        return fail(QStringLiteral("shared containers expand to too many values"));
      }
      if (!dict) {
        list.append(child);
        continue;
      }
      quint64 keyIndex = 0;
      if (!reference(content + i * refSize_, &keyIndex)) return false;
      // The key's kind is checked from its marker before it is read, so non-string keys are
      // refused without being parsed; key weights are not added to the budget.
      const quint64 keyAt = offsetOf(keyIndex);
      if (keyAt == 0) return false;
      const uchar keyKind = d_[keyAt] >> 4;
      if (keyKind != kAsciiString && keyKind != kUtf16String) {
        return fail(QStringLiteral("a dictionary key that is not a string"));
      }
      QVariant key;
      quint64 keyWeight = 0;
      if (!object(keyIndex, depth + 1, &key, &keyWeight)) return false;
      // A key repeated in the file keeps the value read last.
      map.insert(key.toString(), child);
    }
    if (dict) {
      *out = map;
    } else {
      *out = list;
    }
    return true;
  }

  const uchar* d_;
  quint64 size_;
  int offsetSize_ = 0;
  int refSize_ = 0;
  quint64 count_ = 0;
  quint64 top_ = 0;
  quint64 tableOffset_ = 0;
  // The total number of values the expanded tree may hold; set in trailer().
  quint64 budget_ = 0;
  // The vectors indexed by object number: read state, memoized value and weight.
  std::vector<State> state_;
  std::vector<QVariant> values_;
  std::vector<quint64> weights_;
  // The reason for the latest failure, reported by failed().
  QString why_;
};

// ---- writing ----

class Writer {
public:
  explicit Writer(Error* error) : error_(error) {}

  // The first object add pushes is the root container, which is why the trailer writes root index
  // 0.
  std::optional<QByteArray> write(const QVariant& value) {
    if (!add(value, 0)) {
      return std::nullopt;
    }
    const quint64 count = objects_.size();
    // References must reach the highest index, count - 1; for example, 300 objects give index 299,
    // which takes 2 bytes.
    const int refSize = bytesFor(count - 1);
    QByteArray out(kMagic, kMagicSize);
    std::vector<quint64> offsets;
    offsets.reserve(objects_.size());
    // Objects are written in index order, so offsets[i] is the position of object i.
    for (const Object& object : objects_) {
      offsets.push_back(static_cast<quint64>(out.size()));
      out += object.head;
      for (const quint64 ref : object.refs) {
        appendBigEndian(out, ref, refSize);
      }
    }
    const auto tableOffset = static_cast<quint64>(out.size());
    // The last offset is the largest, so it sets the width of the whole table.
    const int offsetSize = bytesFor(offsets.back());
    for (const quint64 offset : offsets) {
      appendBigEndian(out, offset, offsetSize);
    }
    // Six zero bytes, two widths, then the count, root 0 and table position in eight bytes each
    // make the 32 bytes Reader::trailer expects.
    out.append(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(refSize);
    appendBigEndian(out, count, 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
  }

private:
  // One object: its marker and content, then (for containers) the references to its members.
  struct Object {
    // The marker, any length integer and any scalar content.
    QByteArray head;
    // Object indexes; for a dictionary, all keys followed by all values.
    std::vector<quint64> refs;
  };

  bool fail(int code, const QString& text) {
    setError(error_, code, text);
    return false;
  }

  static QByteArray sized(uchar kind, quint64 count) {
    QByteArray head;
    // Counts below 15 fit in the marker. Larger counts use nibble 0x0F plus an integer object; for
    // example, a 20-item array is written as AF 10 14.
    if (count < 0x0F) {
      head += static_cast<char>((kind << 4) | count);
    } else {
      head += static_cast<char>((kind << 4) | 0x0F);
      head += integer(static_cast<qint64>(count));
    }
    return head;
  }

  static QByteArray integer(qint64 value) {
    QByteArray bytes;
    // Negative values take eight bytes, as every reader expects.
    const int size = value < 0 ? 8 : bytesFor(static_cast<quint64>(value));
    // Widths of 1, 2, 4 and 8 bytes map to nibbles 0 to 3.
    bytes += static_cast<char>((kInteger << 4) | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3));
    // A negative value keeps its two's complement bits in all eight bytes, which the reader's
    // eight-byte branch reads back as the same signed value.
    appendBigEndian(bytes, static_cast<quint64>(value), size);
    return bytes;
  }

  // Equal scalars are written once and referred to wherever they occur.
  quint64 scalar(const QByteArray& encoded) {
    // Lookup is by encoded bytes, so an integer 1 and a real 1.0 stay separate objects, while
    // equal strings, including keys, share one.
    const auto it = scalars_.constFind(encoded);
    if (it != scalars_.cend()) {
      return *it;
    }
    const quint64 index = objects_.size();
    objects_.push_back({encoded, {}});
    scalars_.insert(encoded, index);
    return index;
  }

  static QByteArray string(const QString& text) {
    bool ascii = true;
    for (const QChar c : text) {
      if (c.unicode() >= 0x80) {
        ascii = false;
        break;
      }
    }
    if (ascii) {
      // Every unit is below 0x80, so toLatin1 is byte for byte, and the count is in characters.
      return sized(kAsciiString, text.size()) + text.toLatin1();
    }
    QByteArray bytes = sized(kUtf16String, text.size());
    for (const QChar c : text) {
      // Each UTF-16 unit becomes two big-endian bytes, matching the count in units.
      appendBigEndian(bytes, c.unicode(), 2);
    }
    return bytes;
  }

  bool add(const QVariant& original, int depth, quint64* index = nullptr) {
    // Checked before converting, so the error names the path where the depth ran out.
    if (depth > kMaxDepth) {
      return fail(kTooDeep, QStringLiteral("value nested too deeply at %1").arg(pathText(path_.text())));
    }
    // The converted value chooses the case; the original is kept for the refusal text.
    const QVariant value = plainValue(original);
    quint64 at = 0;
    switch (value.typeId()) {
      case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        // The container takes its index before any children are added, so a parent always precedes
        // its children.
        at = objects_.size();
        objects_.push_back({sized(kDict, map.size()), {}});
        std::vector<quint64> keys;
        std::vector<quint64> values;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
          keys.push_back(scalar(string(it.key())));
          quint64 child = 0;
          path_.pushKey(it.key());
          if (!add(it.value(), depth + 1, &child)) {
            return false;
          }
          path_.pop();
          values.push_back(child);
        }
        // Refs become all keys followed by all values, the layout Reader::container reads.
        keys.insert(keys.end(), values.begin(), values.end());
        objects_[at].refs = std::move(keys);
        break;
      }
      case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        at = objects_.size();
        objects_.push_back({sized(kArray, list.size()), {}});
        std::vector<quint64> members;
        members.reserve(static_cast<size_t>(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i) {
          quint64 child = 0;
          path_.pushIndex(i);
          if (!add(list.at(i), depth + 1, &child)) {
            return false;
          }
          path_.pop();
          members.push_back(child);
        }
        objects_[at].refs = std::move(members);
        break;
      }
      case QMetaType::QString: at = scalar(string(value.toString())); break;
      case QMetaType::LongLong: at = scalar(integer(value.toLongLong())); break;
      case QMetaType::ULongLong: {
        // Above the signed range: sixteen bytes, the high eight zero.
        QByteArray bytes(1, static_cast<char>((kInteger << 4) | 4));
        // Info 4 means sixteen bytes; a zero high half makes the reader take the value as
        // unsigned.
        appendBigEndian(bytes, 0, 8);
        appendBigEndian(bytes, value.toULongLong(), 8);
        at = scalar(bytes);
        break;
      }
      case QMetaType::Double: {
        QByteArray bytes(1, static_cast<char>((kReal << 4) | 3));
        const double number = value.toDouble();
        quint64 bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        appendBigEndian(bytes, bits, 8);
        at = scalar(bytes);
        break;
      }
      case QMetaType::Bool: at = scalar(QByteArray(1, static_cast<char>(value.toBool() ? 0x09 : 0x08))); break;
      case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        at = scalar(sized(kData, data.size()) + data);
        break;
      }
      case QMetaType::QDateTime: {
        QByteArray bytes(1, static_cast<char>((kDate << 4) | 3));
        // Whole seconds since kDateEpoch, stored as a double; sub-second parts are not kept.
        const auto seconds = static_cast<double>(value.toDateTime().toSecsSinceEpoch() - kDateEpoch);
        quint64 bits = 0;
        std::memcpy(&bits, &seconds, sizeof bits);
        appendBigEndian(bytes, bits, 8);
        at = scalar(bytes);
        break;
      }
      // Any other type is refused, with a message built from the original value and the current
      // path.
      default: return fail(kUnsupportedValue, refusal(original, path_.text()));
    }
    // Only the root call passes no index.
    if (index) {
      *index = at;
    }
    return true;
  }

  Error* error_;
  KeyPath path_;
  std::vector<Object> objects_;
  QHash<QByteArray, quint64> scalars_;
};

}  // namespace

// Compares only the six bytes "bplist", so this accepts headers that read() refuses when the last
// two bytes differ from "00".
bool BinaryPropertyList::hasMagic(const QByteArray& data) { return data.startsWith(QByteArrayView(kMagic, 6)); }

std::optional<QVariant> BinaryPropertyList::read(const QByteArray& data, Error* error) {
  if (!data.startsWith(QByteArrayView(kMagic, kMagicSize))) {
    setError(error, kNotAPropertyList, QStringLiteral("not a binary property list: no \"bplist00\" header"));
    return std::nullopt;
  }
  return Reader(data).read(error);
}

std::optional<QByteArray> BinaryPropertyList::write(const QVariant& value, Error* error) {
  // Only a dictionary or an array after plainValue may be the root, matching the reader's refusal
  // of scalar roots.
  const int kind = plainValue(value).typeId();
  if (kind != QMetaType::QVariantMap && kind != QMetaType::QVariantList) {
    setError(error, kUnsupportedValue, QStringLiteral("a binary property list holds a dictionary or an array"));
    return std::nullopt;
  }
  return Writer(error).write(value);
}

}  // namespace kit
