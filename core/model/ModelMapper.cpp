/*
 * Builds the mapper's errors and reads single JSON values into member types for ModelCodec.
 * jsonKindOf sorts a QVariant into one JSON kind, and every reader switches on that kind, so a
 * value of kind Other fails in each of them. The readers convert across kinds: numbers and
 * booleans read as text, decimal text reads as an integer or number, and doubles truncate to
 * integers. Failures leave here without a key path; field read lambdas and the record-array walk
 * add keys and indices as the error rises.
 */
#include "core/model/ModelMapper.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

// ---- errors ----

ModelError ModelError::noInput() {
  ModelError error;
  error.domain = kDomain;
  error.code = kNoInput;
  error.description = QStringLiteral("Initializing model with nil input object.");
  return error;
}

ModelError ModelError::notAnObject(const QString& gotKind) {
  ModelError error;
  error.domain = kDomain;
  error.code = kInvalidData;
  error.detail = QStringLiteral("Expected a JSON object but got %1").arg(gotKind);
  error.description = QStringLiteral("Invalid JSON data: %1").arg(error.detail);
  return error;
}

// The keys arrive in schema field order from fillObject's first pass. With "id" and "doType"
// missing, the detail reads "missing: id, doType" and missingKeys keeps both.
ModelError ModelError::requiredKeysMissing(QStringList keys) {
  ModelError error;
  error.domain = kDomain;
  error.code = kInvalidData;
  error.description = QStringLiteral(
      "Invalid JSON data. Required JSON keys are missing from the input. Check the error user information.");
  error.detail = QStringLiteral("missing: %1").arg(keys.join(QStringLiteral(", ")));
  error.missingKeys = std::move(keys);
  return error;
}

// The key path starts at the null member itself, because fillObject returns this directly rather
// than through a field read lambda. Enclosing fields then prepend their names, so a null token
// inside adInfo ends as "adInfo.token".
ModelError ModelError::requiredValueNull(const QString& key) {
  ModelError error;
  error.domain = kDomain;
  error.code = kInvalidData;
  error.detail = QStringLiteral("Value of required model key %1 is null").arg(key);
  error.description = QStringLiteral("Invalid JSON data: %1").arg(error.detail);
  error.keyPath = key;
  return error;
}

ModelError ModelError::typeMismatch(const QString& expected, const QString& gotKind) {
  ModelError error;
  error.domain = kDomain;
  error.code = kInvalidData;
  error.description = QStringLiteral(
      "Invalid JSON data. The JSON type mismatches the expected type. Check the error user information.");
  error.detail = QStringLiteral("expected %1, got %2").arg(expected, gotKind);
  return error;
}

// A path that starts with an index takes the key with no dot. "[1].token" under "adInfoList"
// becomes "adInfoList[1].token", and under "adInfo" that becomes "adInfo.adInfoList[1].token".
void ModelError::prependKey(const QString& key) {
  if (keyPath.isEmpty()) {
    keyPath = key;
  } else if (keyPath.startsWith(QLatin1Char('['))) {
    keyPath = key + keyPath;
  } else {
    keyPath = key + QLatin1Char('.') + keyPath;
  }
}

// An index joins another index without a dot and a key with one. Nested arrays give "[0][2]",
// while a bad field of element 1 gives "[1].token".
void ModelError::prependIndex(qsizetype index) {
  const QString step = QStringLiteral("[%1]").arg(index);
  if (keyPath.isEmpty() || keyPath.startsWith(QLatin1Char('['))) {
    keyPath = step + keyPath;
  } else {
    keyPath = step + QLatin1Char('.') + keyPath;
  }
}

// ---- values ----

namespace model_detail {

// An invalid QVariant counts as null just like an explicit null, so fillObject treats both alike.
// Hashes count as objects and string lists count as arrays.
JsonKind jsonKindOf(const QVariant& value) {
  if (!value.isValid()) return JsonKind::Null;
  switch (value.typeId()) {
    case QMetaType::Nullptr: return JsonKind::Null;
    case QMetaType::Bool: return JsonKind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: return JsonKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return JsonKind::Double;
    case QMetaType::QString: return JsonKind::Text;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: return JsonKind::Object;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: return JsonKind::Array;
    default: return JsonKind::Other;
  }
}

QString describeKind(const QVariant& value) {
  switch (jsonKindOf(value)) {
    case JsonKind::Null: return QStringLiteral("null");
    case JsonKind::Boolean: return QStringLiteral("a boolean");
    case JsonKind::Integer: return QStringLiteral("an integer");
    case JsonKind::Double: return QStringLiteral("a number");
    case JsonKind::Text: return QStringLiteral("a text");
    case JsonKind::Object: return QStringLiteral("an object");
    case JsonKind::Array: return QStringLiteral("an array");
    case JsonKind::Other: break;
  }
  return QStringLiteral("a value of type %1").arg(QString::fromLatin1(value.typeName()));
}

// Only an invalid QVariant gives code 5. A valid QVariant holding null is simply not an object, so
// it gives code 1 with "got null".
std::optional<ModelError> asObject(const QVariant& value, QVariantMap& out) {
  if (!value.isValid()) return ModelError::noInput();
  if (jsonKindOf(value) != JsonKind::Object) return ModelError::notAnObject(describeKind(value));
  out = value.toMap();
  return std::nullopt;
}

namespace {

// A signed 64-bit value of a JSON integer, refusing unsigned values beyond its range.
bool integerOf(const QVariant& value, qint64& out) {
  // Only unsigned types can exceed qint64, so only they are range-checked. An unsigned 2^63 is
  // refused, while every signed width converts through toLongLong.
  if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
    const qulonglong u = value.toULongLong();
    if (u > qulonglong(std::numeric_limits<qint64>::max())) return false;
    out = qint64(u);
    return true;
  }
  out = value.toLongLong();
  return true;
}

// The integer part of a double, refusing values no 64-bit integer can hold.
bool truncatedOf(double d, qint64& out) {
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  // NaN and infinities fail. -2^63 itself passes, since it is exactly the lower bound. std::trunc
  // rounds toward zero: 3.9 gives 3 and -3.9 gives -3.
  if (!std::isfinite(d) || d >= kLimit || d < -kLimit) return false;
  out = qint64(std::trunc(d));
  return true;
}

// Text holding a decimal integer: optional blanks around, an optional sign, digits only.
bool decimalOf(const QString& text, qint64& out) {
  // A sign is allowed only as the first trimmed character. " 42 " gives 42 and "+7" gives 7, while
  // "1.0", "1e3" and "4-2" fail. A lone "-" passes the scan, but toLongLong then reports failure,
  // as it does for digits beyond the qint64 range.
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  for (qsizetype i = 0; i < trimmed.size(); ++i) {
    const QChar c = trimmed.at(i);
    const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'));
    if (!sign && (c < QLatin1Char('0') || c > QLatin1Char('9'))) return false;
  }
  bool ok = false;
  out = trimmed.toLongLong(&ok, 10);
  return ok;
}

// A number as text that reads back as the same value: the fewest significant digits that do,
// written out in full from a millionth up to 1e21 (as the pages and screens write numbers: 1000000,
// 0.0001, 12345678901234567000), with an exponent only beyond; a whole number has no fraction, and
// -0 is "0".
QString textOfDouble(double d) {
  // Both 0 and -0 compare equal to zero, so both return "0" before a sign could be printed.
  // Without a precision, std::to_chars writes the shortest digits that round-trip.
  if (d == 0) return QStringLiteral("0");
  char buffer[64];
  const auto [end, failed] = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific);
  if (failed != std::errc()) return QString::number(d, 'g', QLocale::FloatingPointShortest);
  const std::string scientific(buffer, end);
  const double magnitude = std::fabs(d);
  // Outside a millionth to 1e21, the scientific form is returned as it is, e.g. "1e+21" or
  // "1e-07".
  if (!(magnitude >= 1e-6 && magnitude < 1e21)) return QString::fromStdString(scientific);
  // "-d.ddde+x": the sign, the digits and where the point goes among them.
  const size_t e = scientific.find('e');
  const bool negative = scientific.front() == '-';
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i) {
    if (scientific[i] != '.') digits += scientific[i];
  }
  // point counts the digits before the decimal point: the exponent plus one. 1234.5 is
  // "1.2345e+03", giving digits "12345" and point 4.
  const long point = std::strtol(scientific.c_str() + e + 1, nullptr, 10) + 1;
  const long count = long(digits.size());
  std::string text = negative ? "-" : "";
  // There are three placements. 1e6 (digits "1", point 7) is padded with six zeros to "1000000".
  // 1234.5 (point 4 of 5 digits) splits into "1234.5". 0.0001 (point -3) becomes "0." plus three
  // zeros and "1".
  if (point >= count) {
    text += digits + std::string(size_t(point - count), '0');
  } else if (point > 0) {
    text += digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
  } else {
    text += "0." + std::string(size_t(-point), '0') + digits;
  }
  return QString::fromStdString(text);
}

}  // namespace

std::optional<ModelError> readText(const QVariant& value, QString& out) {
  switch (jsonKindOf(value)) {
    case JsonKind::Text:
      out = value.toString();
      // A present text value never reads as a null QString, so an empty JSON string fills the
      // member with an empty, non-null string.
      if (out.isNull()) out = QString(QLatin1String(""));
      return std::nullopt;
    case JsonKind::Integer:
      out = value.typeId() == QMetaType::ULongLong ? QString::number(value.toULongLong())
                                                   : QString::number(value.toLongLong());
      return std::nullopt;
    case JsonKind::Double: out = textOfDouble(value.toDouble()); return std::nullopt;
    case JsonKind::Boolean:
      // A JSON boolean reads as the number it stands for.
      out = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
      return std::nullopt;
    default: return ModelError::typeMismatch(QStringLiteral("a text"), describeKind(value));
  }
}

std::optional<ModelError> readInteger(const QVariant& value, qint64& out) {
  bool fits = false;
  switch (jsonKindOf(value)) {
    // 7, "7", 7.9 and true read as 7, 7, 7 and 1. "7.5", an empty text or an array fail with
    // "expected an integer".
    case JsonKind::Integer: fits = integerOf(value, out); break;
    case JsonKind::Double: fits = truncatedOf(value.toDouble(), out); break;
    case JsonKind::Boolean:
      out = value.toBool() ? 1 : 0;
      fits = true;
      break;
    case JsonKind::Text: fits = decimalOf(value.toString(), out); break;
    default: break;
  }
  if (fits) return std::nullopt;
  return ModelError::typeMismatch(QStringLiteral("an integer"), describeKind(value));
}

std::optional<ModelError> readInteger32(const QVariant& value, qint32& out) {
  qint64 wide = 0;
  if (auto error = readInteger(value, wide)) return error;
  // The low 32 bits, as a 32-bit integer property takes a wider number.
  out = qint32(quint32(quint64(wide) & 0xFFFFFFFFu));
  return std::nullopt;
}

std::optional<ModelError> readNumber(const QVariant& value, double& out) {
  switch (jsonKindOf(value)) {
    case JsonKind::Integer:
    case JsonKind::Double:
    case JsonKind::Boolean: out = value.toDouble(); return std::nullopt;
    case JsonKind::Text: {
      bool ok = false;
      // The text is trimmed first, so " 2.5 " reads as 2.5. The finiteness check refuses text that
      // parses to an infinity or NaN.
      const double d = value.toString().trimmed().toDouble(&ok);
      if (ok && std::isfinite(d)) {
        out = d;
        return std::nullopt;
      }
      break;
    }
    default: break;
  }
  return ModelError::typeMismatch(QStringLiteral("a number"), describeKind(value));
}

std::optional<ModelError> readBoolean(const QVariant& value, bool& out) {
  switch (jsonKindOf(value)) {
    case JsonKind::Boolean: out = value.toBool(); return std::nullopt;
    case JsonKind::Integer:
    // Any nonzero number is true, so 0.5 and -1 both read as true. Text fails, even "true".
    case JsonKind::Double: out = value.toDouble() != 0.0; return std::nullopt;
    default: return ModelError::typeMismatch(QStringLiteral("a boolean"), describeKind(value));
  }
}

std::optional<ModelError> readValueArray(const QVariant& value, QVariantList& out) {
  if (jsonKindOf(value) != JsonKind::Array) {
    return ModelError::typeMismatch(QStringLiteral("an array"), describeKind(value));
  }
  out = value.toList();
  return std::nullopt;
}

std::optional<ModelError> readDictionary(const QVariant& value, QVariantMap& out) {
  if (jsonKindOf(value) != JsonKind::Object) {
    return ModelError::typeMismatch(QStringLiteral("an object"), describeKind(value));
  }
  out = value.toMap();
  return std::nullopt;
}

}  // namespace model_detail
