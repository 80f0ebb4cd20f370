/*
 * Reads and writes property lists: XML is written and parsed here, while data that starts with the
 * binary magic goes to BinaryPropertyList. Values are first brought to a plain form (maps, lists,
 * text, bytes, booleans, 64-bit integers, doubles, whole-second UTC dates) by plainValue, which
 * both the writer and the date reader use; anything else is refused with a message naming its key
 * path, tracked by KeyPath while nesting. File reads go through Paths with a size cap and writes
 * go through its atomic write; readStoredFile sorts a failed read into missing, damaged or
 * unreadable for the stores built on it.
 */
#include "platform/foundation/PropertyList.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/foundation/BinaryPropertyList.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyListValue.h"
#include "platform/foundation/Text.h"

namespace kit {

namespace plist_detail {

// Fills the error only when a pointer is given, always under the property-list error domain.
void setError(Error* error, int code, const QString& text) {
  if (error) {
    *error = Error(QString::fromLatin1(PropertyList::kErrorDomain), code, text);
  }
}

// An empty key path means the value itself, so messages read "at the top level".
QString pathText(const QString& path) { return path.isEmpty() ? QStringLiteral("the top level") : path; }

// Steps key "items", index 2, key "name" give "items[2].name"; a key is dotted only when text
// precedes it, so index 0 then key "id" gives "[0].id".
QString KeyPath::text() const {
  QString out;
  for (const Step& step : steps_) {
    if (step.index >= 0) {
      out += QStringLiteral("[%1]").arg(step.index);
    } else {
      out += out.isEmpty() ? step.key : QLatin1Char('.') + step.key;
    }
  }
  return out;
}

// The year is judged in UTC, so a local time just after midnight of the first of January counts in
// the year before when its zone is ahead of UTC.
bool isWritableDate(const QDateTime& date) {
  if (!date.isValid()) {
    return false;
  }
  const int year = date.toUTC().date().year();
  return year >= 1 && year <= 9999;
}

// Answers an invalid QVariant for any value with no property-list form; the writer refuses that,
// and the date reader uses it as its range check.
QVariant plainValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double: return value;
    // Copied into a map, so the keys are written in sorted order whatever order the hash holds
    // them in.
    case QMetaType::QVariantHash: {
      const QVariantHash hash = value.toHash();
      QVariantMap map;
      for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
        map.insert(it.key(), it.value());
      }
      return map;
    }
    case QMetaType::QStringList: return value.toList();
    case QMetaType::QJsonObject: return value.toJsonObject().toVariantMap();
    case QMetaType::QJsonArray: return value.toJsonArray().toVariantList();
    case QMetaType::QJsonValue: {
      const QJsonValue json = value.toJsonValue();
      // JSON null and undefined have no form; other JSON values are converted and passed through
      // plainValue again to reach the plain kinds.
      return json.isNull() || json.isUndefined() ? QVariant() : plainValue(json.toVariant());
    }
    case QMetaType::QJsonDocument: {
      const QJsonDocument doc = value.toJsonDocument();
      return doc.isNull() ? QVariant() : plainValue(doc.toVariant());
    }
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    // Every signed integer kind widens to LongLong.
    case QMetaType::SChar: return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
      const qulonglong number = value.toULongLong();
      // Unsigned values that fit in qint64 become LongLong, so 5u is written like 5; only values
      // above 9223372036854775807 stay ULongLong.
      if (number <= static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
        return static_cast<qlonglong>(number);
      }
      return number;
    }
    // A float widens to double.
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QDateTime: {
      const QDateTime date = value.toDateTime();
      if (!isWritableDate(date)) {
        return {};
      }
      // Both forms carry whole seconds; the fraction is dropped towards the past.
      const qint64 ms = date.toMSecsSinceEpoch();
      // The ms value is rounded down to whole seconds: 2500 ms gives 2 s, and -1500 ms gives -1 -
      // 1 = -2 s, because the remainder -500 is negative.
      return QDateTime::fromSecsSinceEpoch(ms / 1000 - (ms % 1000 < 0 ? 1 : 0), Qt::UTC);
    }
    default: return {};
  }
}

// A valid date lands here only when it failed the year range; any other value is named by its
// type, or "none" when invalid or null.
QString refusal(const QVariant& value, const QString& path) {
  if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid()) {
    return QStringLiteral("the date at %1 lies outside the years 1 to 9999").arg(pathText(path));
  }
  return QStringLiteral("a value of kind %1 at %2 has no property-list form")
      .arg(value.isValid() && !value.isNull() ? QString::fromLatin1(value.typeName()) : QStringLiteral("none"),
           pathText(path));
}

}  // namespace plist_detail

namespace {

using namespace plist_detail;

// ---- writing XML ----

class XmlWriter {
public:
  explicit XmlWriter(Error* error) : error_(error) {}

  // The document is built in out_ and copied to *out only on success, so a failed write leaves the
  // caller's buffer untouched.
  bool write(const QVariant& value, QByteArray* out) {
    out_.clear();
    out_ +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    if (!value_(value, 0)) {
      return false;
    }
    out_ += "</plist>\n";
    *out = out_;
    return true;
  }

private:
  void indent(int depth) { out_.append(depth, '\t'); }

  bool fail(int code, const QString& text) {
    setError(error_, code, text);
    return false;
  }

  // XML 1.0 cannot carry most control characters, and UTF-8 no half of a surrogate pair; a
  // carriage return is written as a reference because readers turn a raw one into a line feed.
  bool escaped(const QString& text, QByteArray* out) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      const char16_t u = c.unicode();
      // Tab, line feed and carriage return pass; every other character below 0x20 and the two
      // noncharacters U+FFFE and U+FFFF are refused.
      if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF) {
        return fail(
            kUnsupportedValue,
            QStringLiteral("text at %1 holds a control character XML cannot carry").arg(pathText(path_.text())));
      }
      if (c.isSurrogate()) {
        // Only a high surrogate directly followed by a low one is kept, both copied together; the
        // ++i steps over the low half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
          result += c;
          result += text[++i];
          continue;
        }
        return fail(kUnsupportedValue,
                    QStringLiteral("text at %1 holds half of a surrogate pair").arg(pathText(path_.text())));
      }
      switch (u) {
        case '&': result += QLatin1String("&amp;"); break;
        case '<': result += QLatin1String("&lt;"); break;
        case '>': result += QLatin1String("&gt;"); break;
        case '\r': result += QLatin1String("&#13;"); break;
        default: result += c; break;
      }
    }
    *out = result.toUtf8();
    return true;
  }

  // The text must already be escaped; answers true so it can end an && chain.
  bool element(const char* name, const QByteArray& text, int depth) {
    indent(depth);
    out_ += '<';
    out_ += name;
    out_ += '>';
    out_ += text;
    out_ += "</";
    out_ += name;
    out_ += ">\n";
    return true;
  }

  bool map_(const QVariantMap& map, int depth) {
    if (map.isEmpty()) {
      indent(depth);
      out_ += "<dict/>\n";
      return true;
    }
    indent(depth);
    out_ += "<dict>\n";
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
      path_.pushKey(it.key());
      QByteArray key;
      // Keys go through the same escaping as string values, so a bad character in a key is refused
      // with the key's path.
      if (!escaped(it.key(), &key)) {
        return false;
      }
      element("key", key, depth + 1);
      // On failure the pushed step stays on the path; the writer in toXml is dropped after a
      // failed write.
      if (!value_(it.value(), depth + 1)) {
        return false;
      }
      path_.pop();
    }
    indent(depth);
    out_ += "</dict>\n";
    return true;
  }

  bool list_(const QVariantList& list, int depth) {
    if (list.isEmpty()) {
      indent(depth);
      out_ += "<array/>\n";
      return true;
    }
    indent(depth);
    out_ += "<array>\n";
    for (qsizetype i = 0; i < list.size(); ++i) {
      path_.pushIndex(i);
      if (!value_(list.at(i), depth + 1)) {
        return false;
      }
      path_.pop();
    }
    indent(depth);
    out_ += "</array>\n";
    return true;
  }

  bool value_(const QVariant& original, int depth) {
    // Nesting deeper than kMaxDepth levels is refused instead of recursing further.
    if (depth > kMaxDepth) {
      return fail(kTooDeep, QStringLiteral("value nested too deeply at %1").arg(pathText(path_.text())));
    }
    // The original is kept for the refusal text, so the message names the caller's own type rather
    // than the converted one.
    const QVariant value = plainValue(original);
    switch (value.typeId()) {
      case QMetaType::QVariantMap: return map_(value.toMap(), depth);
      case QMetaType::QVariantList: return list_(value.toList(), depth);
      case QMetaType::QString: {
        QByteArray text;
        return escaped(value.toString(), &text) && element("string", text, depth);
      }
      case QMetaType::QByteArray: {
        const QByteArray base64 = value.toByteArray().toBase64();
        indent(depth);
        out_ += "<data>\n";
        // Base64 is written in lines of 76 characters: 100 bytes make 136 characters, written as
        // lines of 76 and 60.
        for (qsizetype at = 0; at < base64.size(); at += 76) {
          indent(depth);
          out_ += base64.mid(at, 76);
          out_ += '\n';
        }
        indent(depth);
        out_ += "</data>\n";
        return true;
      }
      case QMetaType::Bool:
        indent(depth);
        out_ += value.toBool() ? "<true/>\n" : "<false/>\n";
        return true;
      case QMetaType::LongLong: return element("integer", QByteArray::number(value.toLongLong()), depth);
      // Reached only for values above the qint64 range, since plainValue turns all smaller
      // unsigned values into LongLong.
      case QMetaType::ULongLong: return element("integer", QByteArray::number(value.toULongLong()), depth);
      case QMetaType::Double: {
        const double number = value.toDouble();
        QByteArray text;
        if (std::isnan(number)) {
          text = "nan";
        } else if (std::isinf(number)) {
          text = number > 0 ? "+infinity" : "-infinity";
        } else {
          // The shortest text that reads back as the same bits (the sign of a zero included).
          char buffer[32];
          // Any double's shortest form fits well within 32 characters.
          const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
          text = QByteArray(buffer, result.ptr - buffer);
        }
        return element("real", text, depth);
      }
      // The date is already whole-second UTC from plainValue, so its ISO text ends in Z.
      case QMetaType::QDateTime: return element("date", value.toDateTime().toString(Qt::ISODate).toLatin1(), depth);
      default: return fail(kUnsupportedValue, refusal(original, path_.text()));
    }
  }

  Error* error_;
  QByteArray out_;
  KeyPath path_;
};

// ---- reading XML ----

class XmlReader {
public:
  XmlReader(const QByteArray& data, Error* error) : xml_(data), error_(error) {}

  std::optional<QVariant> read() {
    // The first element may be a plist wrapper or, accepted too, a bare value.
    if (!xml_.readNextStartElement()) {
      return failed(QStringLiteral("no property-list element"));
    }
    QVariant value;
    if (xml_.name() == QLatin1String("plist")) {
      if (!xml_.readNextStartElement()) {
        return failed(QStringLiteral("an empty property list"));
      }
      if (!value_(0, &value)) {
        return std::nullopt;
      }
      // Inside the wrapper, a second start element is refused; false here means the plist end tag
      // was reached.
      if (xml_.readNextStartElement()) {
        return failed(QStringLiteral("more than one value at the top level"));
      }
    } else if (!value_(0, &value)) {
      return std::nullopt;
    }
    // Read to the end so that a document cut short is refused rather than half taken.
    while (!xml_.atEnd()) {
      xml_.readNext();
    }
    // A cut-off or malformed tail shows up only here, after reading to the end.
    if (xml_.hasError()) {
      return failed(xml_.errorString());
    }
    return value;
  }

private:
  std::optional<QVariant> failed(const QString& why) {
    fail(why);
    return std::nullopt;
  }

  bool fail(const QString& why) {
    // The parser's own error text is preferred over why when it has one; the line number is always
    // appended.
    const QString where = QStringLiteral(" (line %1)").arg(xml_.lineNumber());
    setError(error_, kNotAPropertyList,
             QStringLiteral("not a property list: %1%2").arg(xml_.hasError() ? xml_.errorString() : why, where));
    return false;
  }

  // Text content of the current element; false on a malformed document or a nested element.
  bool text(QString* out) {
    *out = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    // fail(QString()) suffices because fail then takes the parser's error text.
    return !xml_.hasError() || fail(QString());
  }

  bool value_(int depth, QVariant* out) {
    if (depth > kMaxDepth) {
      return fail(QStringLiteral("nested too deeply"));
    }
    const QStringView name = xml_.name();
    if (name == QLatin1String("dict")) {
      QVariantMap map;
      // Returns false at the dictionary's end tag, ending the loop, and also on a parse error,
      // hence the check at the end.
      while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("key")) {
          return fail(QStringLiteral("a dictionary entry without a key"));
        }
        QString key;
        if (!text(&key)) {
          return false;
        }
        if (!xml_.readNextStartElement()) {
          return fail(QStringLiteral("the key \"%1\" has no value").arg(key));
        }
        QVariant child;
        if (!value_(depth + 1, &child)) {
          return false;
        }
        // A repeated key keeps its last value, since QMap::insert replaces.
        map.insert(key, child);
      }
      *out = map;
      return !xml_.hasError() || fail(QString());
    }
    if (name == QLatin1String("array")) {
      QVariantList list;
      while (xml_.readNextStartElement()) {
        QVariant child;
        if (!value_(depth + 1, &child)) {
          return false;
        }
        list.append(child);
      }
      *out = list;
      return !xml_.hasError() || fail(QString());
    }
    QString content;
    if (name == QLatin1String("string")) {
      if (!text(&content)) {
        return false;
      }
      // An empty string stays an empty (not a null) text: callers tell "absent" from "empty".
      *out = content.isNull() ? QString(QLatin1String("")) : content;
      return true;
    }
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
      const bool flag = name == QLatin1String("true");
      // The text is read only to leave the element; text inside <true> is ignored, so
      // <true>x</true> still reads as true.
      if (!text(&content)) {
        return false;
      }
      *out = flag;
      return true;
    }
    if (name == QLatin1String("integer")) {
      if (!text(&content)) {
        return false;
      }
      bool ok = false;
      // Signed first, so "-1" is a LongLong; "18446744073709551615" overflows that and is read as
      // unsigned. Surrounding whitespace is allowed.
      const qlonglong number = content.trimmed().toLongLong(&ok);
      if (ok) {
        *out = number;
        return true;
      }
      const qulonglong big = content.trimmed().toULongLong(&ok);
      if (ok) {
        *out = big;
        return true;
      }
      return fail(QStringLiteral("\"%1\" is not an integer").arg(text::cutToLength(content, 40)));
    }
    if (name == QLatin1String("real")) {
      if (!text(&content)) {
        return false;
      }
      // Lowercased, so "NaN", "Infinity" and "INF" are taken, along with the writer's own "nan"
      // and "+infinity".
      const QString trimmed = content.trimmed().toLower();
      if (trimmed == QLatin1String("nan")) {
        *out = std::numeric_limits<double>::quiet_NaN();
        return true;
      }
      if (trimmed == QLatin1String("+infinity") || trimmed == QLatin1String("infinity") ||
          trimmed == QLatin1String("inf")) {
        *out = std::numeric_limits<double>::infinity();
        return true;
      }
      if (trimmed == QLatin1String("-infinity") || trimmed == QLatin1String("-inf")) {
        *out = -std::numeric_limits<double>::infinity();
        return true;
      }
      bool ok = false;
      const double number = trimmed.toDouble(&ok);
      if (!ok) {
        return fail(QStringLiteral("\"%1\" is not a real number").arg(text::cutToLength(content, 40)));
      }
      *out = number;
      return true;
    }
    if (name == QLatin1String("data")) {
      if (!text(&content)) {
        return false;
      }
      QByteArray base64 = content.toLatin1();
      // Whitespace is dropped so the writer's 76-character lines and tab indentation decode.
      base64.replace(' ', "").replace('\t', "").replace('\n', "").replace('\r', "");
      // Aborting on errors makes any character outside Base64 fail instead of being skipped.
      auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
      if (!decoded) {
        return fail(QStringLiteral("data that is not Base64"));
      }
      *out = *decoded;
      return true;
    }
    if (name == QLatin1String("date")) {
      if (!text(&content)) {
        return false;
      }
      QDateTime date = QDateTime::fromString(content.trimmed(), Qt::ISODate);
      if (!date.isValid()) {
        return fail(QStringLiteral("\"%1\" is not a date").arg(text::cutToLength(content, 40)));
      }
      // Property-list dates are UTC; one written without a zone is taken as UTC, not local time.
      if (date.timeSpec() == Qt::LocalTime) {
        date.setTimeSpec(Qt::UTC);
      }
      // Also drops the millisecond fraction and converts to UTC; invalid when the UTC year is
      // outside 1 to 9999.
      const QVariant plain = plainValue(date);
      if (!plain.isValid()) {
        return fail(
            QStringLiteral("the date \"%1\" lies outside the years 1 to 9999").arg(text::cutToLength(content, 40)));
      }
      *out = plain;
      return true;
    }
    // Also catches a stray <key> inside an array, or an unknown tag.
    return fail(QStringLiteral("unknown element <%1>").arg(name));
  }

  QXmlStreamReader xml_;
  Error* error_;
};

}  // namespace

std::optional<QVariant> PropertyList::fromData(const QByteArray& data, Error* error) {
  // Empty data is refused before the format is sniffed.
  if (data.isEmpty()) {
    setError(error, kNotAPropertyList, QStringLiteral("empty data is not a property list"));
    return std::nullopt;
  }
  if (BinaryPropertyList::hasMagic(data)) {
    return BinaryPropertyList::read(data, error);
  }
  return XmlReader(data, error).read();
}

std::optional<QByteArray> PropertyList::toXml(const QVariant& value, Error* error) {
  QByteArray xml;
  if (!XmlWriter(error).write(value, &xml)) {
    return std::nullopt;
  }
  return xml;
}

std::optional<QByteArray> PropertyList::toBinary(const QVariant& value, Error* error) {
  return BinaryPropertyList::write(value, error);
}

std::optional<QVariant> PropertyList::readFile(const QString& path, Error* error) {
  QByteArray data;
  QString reason;
  // Uses the default 64 MiB cap; every kind of read failure is reported as kReadFailed with Paths'
  // text.
  if (!Paths::readFile(path, &data, &reason)) {
    setError(error, kReadFailed, reason);
    return std::nullopt;
  }
  return fromData(data, error);
}

PropertyList::StoredFile PropertyList::readStoredFile(const QString& path) {
  using State = StoredFile::State;
  QByteArray data;
  QString reason;
  Paths::ReadFailure failure = Paths::ReadFailure::None;
  if (!Paths::readFile(path, &data, &reason, Paths::kDefaultMostReadBytes, &failure)) {
    // Only a missing file counts as an empty store; a file too large is treated as damaged rather
    // than unreadable.
    switch (failure) {
      case Paths::ReadFailure::Missing: return {State::Missing, {}, reason};
      // More than any store of ours ever holds: not one of ours, or grown without end.
      case Paths::ReadFailure::TooLarge: return {State::Damaged, {}, reason};
      // CannotOpen, NotAFile and ReadError land here: the file is there but cannot be read now, so
      // nothing may start over it.
      default: return {State::Unreadable, {}, reason};
    }
  }
  Error error;
  std::optional<QVariant> value = fromData(data, &error);
  // Bytes that were read but do not parse count as damaged, with the parser's message.
  if (!value) return {State::Damaged, {}, error.description};
  return {State::Loaded, std::move(*value), {}};
}

bool PropertyList::writeFile(const QString& path, const QVariant& value, Error* error) {
  // The XML is made before any file is touched, so an unsupported value fails with the old file
  // left as it was.
  const std::optional<QByteArray> xml = toXml(value, error);
  if (!xml) {
    return false;
  }
  QString reason;
  if (!Paths::writeAtomically(path, *xml, &reason)) {
    // A failed write is reported as kWriteFailed with the reason Paths gave.
    setError(error, kWriteFailed, reason);
    return false;
  }
  return true;
}

}  // namespace kit
