/*
 * Helpers for text: reading leading numbers from text and QVariants with saturation, cutting and
 * trimming text, and describing QVariants as text, with nested lists and maps indented. format()
 * is a printf-like formatter. It parses each % directive into a Directive, and formatOne() handles
 * text conversions itself through describe(). Integer and floating conversions are rebuilt as a C
 * format and handed to snprintf under the C locale. describe() and describeNested() call each
 * other: containers recurse, and leaf values fall back to describe().
 */
#include "platform/foundation/Text.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTimeZone>
#include <QVariantHash>
#include <QVariantMap>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>

#include "platform/foundation/DecimalParse.h"

namespace kit::text {
namespace {

qsizetype skipLeadingSpace(const QString& text) {
  // Returns the index of the first character that is neither whitespace nor a newline, or
  // text.size() if there is none.
  qsizetype i = 0;
  while (i < text.size() && (isWhitespace(text[i]) || isNewline(text[i]))) {
    ++i;
  }
  return i;
}

// Only ASCII digits count, so digits of other scripts end a number.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Truncates toward zero and saturates, as a conversion of a floating number to an integer should.
qlonglong saturatingInteger(double value) {
  // NaN gives 0, 1e19 gives the maximum, and -2.7 gives -2.
  if (std::isnan(value)) {
    return 0;
  }
  // As a double this literal is exactly 2^63, so >= catches every value too large for qlonglong.
  if (value >= 9223372036854775807.0) {
    return std::numeric_limits<qlonglong>::max();
  }
  if (value <= -9223372036854775808.0) {
    return std::numeric_limits<qlonglong>::min();
  }
  return static_cast<qlonglong>(value);
}

int saturatingInt(qlonglong value) {
  // 3000000000 gives 2147483647.
  if (value > std::numeric_limits<int>::max()) {
    return std::numeric_limits<int>::max();
  }
  if (value < std::numeric_limits<int>::min()) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(value);
}

QString shortestNumber(double value) {
  // With no format given, to_chars writes the shortest text that reads back as the same double:
  // 0.1 gives "0.1" and 100.0 gives "100".
  if (std::isnan(value)) {
    return QStringLiteral("nan");
  }
  if (std::isinf(value)) {
    return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
  }
  // 64 bytes holds any shortest form of a double.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

bool isIntegerType(int typeId) {
  switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
  }
}

bool isUnsignedType(int typeId) {
  return typeId == QMetaType::UInt || typeId == QMetaType::ULong || typeId == QMetaType::ULongLong ||
         typeId == QMetaType::UShort || typeId == QMetaType::UChar;
}

// Texts inside a list or map are quoted unless they are a plain word, so that the structure
// stays readable.
QString quotedIfNeeded(const QString& text) {
  // Empty text is never plain, so it is written as "".
  bool plain = !text.isEmpty();
  for (QChar c : text) {
    // "file.txt" stays bare, while "a b" is quoted because of the space.
    if (!(c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'/' || c == u':')) {
      plain = false;
      break;
    }
  }
  if (plain) {
    return text;
  }
  QString out = QStringLiteral("\"");
  for (QChar c : text) {
    switch (c.unicode()) {
      case u'"': out += QStringLiteral("\\\""); break;
      case u'\\': out += QStringLiteral("\\\\"); break;
      case u'\n': out += QStringLiteral("\\n"); break;
      case u'\r': out += QStringLiteral("\\r"); break;
      case u'\t': out += QStringLiteral("\\t"); break;
      default: out += c;
    }
  }
  out += u'"';
  return out;
}

QString describeNested(const QVariant& value, int depth);

QString describeMapEntries(const QList<std::pair<QString, QVariant>>& entries, int depth) {
  // Four spaces per nesting level. Entries sit one level deeper than their braces.
  const QString indent(4 * (depth + 1), u' ');
  QString out = QStringLiteral("{\n");
  for (const auto& [key, item] : entries) {
    out +=
        indent + quotedIfNeeded(key) + QStringLiteral(" = ") + describeNested(item, depth + 1) + QStringLiteral(";\n");
  }
  out += QString(4 * depth, u' ') + u'}';
  return out;
}

QString describeNested(const QVariant& value, int depth) {
  const int type = value.typeId();
  if (type == QMetaType::QString) {
    // Only top-level text is left unquoted.
    return depth == 0 ? value.toString() : quotedIfNeeded(value.toString());
  }
  if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
    const QVariantList list = value.toList();
    const QString indent(4 * (depth + 1), u' ');
    QString out = QStringLiteral("(\n");
    for (qsizetype i = 0; i < list.size(); ++i) {
      out += indent + describeNested(list[i], depth + 1);
      // Items are separated by commas, with none after the last.
      out += i + 1 < list.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
    }
    out += QString(4 * depth, u' ') + u')';
    return out;
  }
  if (type == QMetaType::QVariantMap) {
    const QVariantMap map = value.toMap();
    QList<std::pair<QString, QVariant>> entries;
    // A QVariantMap already iterates in key order. Hash keys are sorted below to give the same
    // stable output.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
      entries.append({it.key(), it.value()});
    }
    return describeMapEntries(entries, depth);
  }
  if (type == QMetaType::QVariantHash) {
    const QVariantHash hash = value.toHash();
    QStringList keys = hash.keys();
    keys.sort();
    QList<std::pair<QString, QVariant>> entries;
    for (const QString& key : keys) {
      entries.append({key, hash.value(key)});
    }
    return describeMapEntries(entries, depth);
  }
  // Leaves fall back to describe(), which sends containers back here at depth 0.
  return describe(value);
}

// --- format() ---

struct Directive {
  // Each field keeps the text as written, so cFormat() can rebuild the directive.
  QString flags;
  QString width;      // digits, or empty
  QString precision;  // with the dot, or empty
  QString length;     // h, hh, l, ll, q, z, j, t, L
  QChar conversion;
};

QString pad(const QString& text, const Directive& directive) {
  bool ok = false;
  const int width = directive.width.toInt(&ok);
  // An empty or non-numeric width means no padding. Padding never cuts text that is already wider.
  if (!ok || text.size() >= width) {
    return text;
  }
  const QString fill(width - text.size(), u' ');
  return directive.flags.contains(u'-') ? text + fill : fill + text;
}

QString applyPrecisionToText(const QString& text, const Directive& directive) {
  if (directive.precision.isEmpty()) {
    return text;
  }
  // ".5" gives 5. A lone "." gives 0, which cuts the text to nothing.
  const int precision = directive.precision.mid(1).toInt();
  // cutToLength() never splits a grapheme cluster.
  return cutToLength(text, precision);
}

QString cFormat(const Directive& directive, const char* lengthModifier, auto value) {
  // Flags "-", width "8", precision ".2", conversion 'f' and no modifier give "%-8.2f". The
  // directive's own length letters are left out; the caller passes the modifier that matches the
  // value's C type.
  const QByteArray format = QByteArray("%") + directive.flags.toLatin1() + directive.width.toLatin1() +
                            directive.precision.toLatin1() + lengthModifier + QString(directive.conversion).toLatin1();
  // The fixed locale: Qt sets the process locale from the environment, which would turn the
  // decimal point into a comma in some languages.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  // uselocale() switches only this thread's locale, and it is restored before returning.
  const locale_t previous = uselocale(cLocale);
  char small[128];
  // The 128-byte stack buffer is tried first. A longer result is formatted again into a buffer of
  // exactly the needed size, and an encoding error (negative result) gives empty text.
  const int needed = std::snprintf(small, sizeof small, format.constData(), value);
  QString out;
  if (needed >= 0 && static_cast<size_t>(needed) < sizeof small) {
    out = QString::fromLatin1(small, needed);
  } else if (needed >= 0) {
    QByteArray big(needed + 1, '\0');
    std::snprintf(big.data(), static_cast<size_t>(big.size()), format.constData(), value);
    out = QString::fromLatin1(big.constData(), needed);
  }
  uselocale(previous);
  return out;
}

qulonglong unsignedBits(const QVariant& value) {
  // Unsigned types keep all 64 bits. Other types go through integerValue() and are reinterpreted,
  // so -1 has every bit set.
  if (isUnsignedType(value.typeId())) {
    return value.toULongLong();
  }
  return static_cast<qulonglong>(integerValue(value));
}

QString formatOne(const Directive& directive, const QVariant& arg) {
  const bool wide = directive.length == u"l" || directive.length == u"ll" || directive.length == u"q" ||
                    directive.length == u"z" || directive.length == u"j" || directive.length == u"t";
  switch (directive.conversion.unicode()) {
    case u'@': return pad(applyPrecisionToText(describe(arg), directive), directive);
    case u's':
    case u'S':
      return pad(applyPrecisionToText(arg.isValid() ? describe(arg) : QStringLiteral("(null)"), directive), directive);
    case u'c':
    case u'C': {
      // Masked to 21 bits. Code 0 gives empty text rather than a NUL character.
      const auto code = static_cast<char32_t>(unsignedBits(arg) & 0x1FFFFF);
      return pad(code == 0 ? QString() : QString::fromUcs4(&code, 1), directive);
    }
    case u'd':
    case u'i': {
      const qlonglong v = integerValue(arg);
      if (wide) return cFormat(directive, "ll", static_cast<long long>(v));
      // Casts to the C type the length letter names: %hhd of 300 prints 44.
      if (directive.length == u"hh") return cFormat(directive, "", static_cast<int>(static_cast<signed char>(v)));
      if (directive.length == u"h") return cFormat(directive, "", static_cast<int>(static_cast<short>(v)));
      // With no length letter the value wraps to 32 bits: 4294967296 prints 0.
      return cFormat(directive, "", static_cast<int>(v));  // 32 bits, as the C type would hold it
    }
    case u'u':
    case u'o':
    case u'x':
    case u'X': {
      const qulonglong v = unsignedBits(arg);
      if (wide) return cFormat(directive, "ll", static_cast<unsigned long long>(v));
      if (directive.length == u"hh")
        return cFormat(directive, "", static_cast<unsigned>(static_cast<unsigned char>(v)));
      if (directive.length == u"h")
        return cFormat(directive, "", static_cast<unsigned>(static_cast<unsigned short>(v)));
      return cFormat(directive, "", static_cast<unsigned>(v));
    }
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
    case u'a':
    // Always passed as a double with no modifier, so an 'L' length is dropped.
    case u'A': return cFormat(directive, "", doubleValue(arg));
    default: return {};
  }
}

}  // namespace

// --- Cutting ---

QString cutToLength(const QString& text, qsizetype maxLength) {
  // maxLength counts UTF-16 units. A cut inside a grapheme backs up to the previous boundary: "e"
  // plus a combining accent cut to 1 gives empty text.
  if (text.size() <= maxLength) return text;
  if (maxLength <= 0) return QString();
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  characters.setPosition(maxLength);
  if (characters.isAtBoundary()) return text.left(maxLength);
  const qsizetype end = characters.toPreviousBoundary();
  return end <= 0 ? QString() : text.left(end);
}

QString withoutLoneSurrogates(const QString& text) {
  const auto paired = [&](qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate()) return i + 1 < text.size() && text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate()) return i > 0 && text[i - 1].isHighSurrogate();
    return true;
  };
  qsizetype i = 0;
  while (i < text.size() && paired(i)) ++i;
  if (i == text.size()) return text;
  QString kept = text.left(i);
  for (; i < text.size(); ++i) {
    // Pairing is checked against the original text, so both halves of a valid pair are kept.
    if (paired(i)) kept.append(text[i]);
  }
  return kept;
}

// --- Leading numbers ---

qlonglong integerValue(const QString& text) {
  // Reads optional leading whitespace and newlines, an optional sign, then ASCII digits, stopping
  // at the first other character. With no digits the value is 0.
  qsizetype i = skipLeadingSpace(text);
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  // Accumulate negatively so that the minimum value is reachable without overflow.
  qlonglong value = 0;
  bool saturated = false;
  constexpr qlonglong kMin = std::numeric_limits<qlonglong>::min();
  for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
    const int digit = text[i].unicode() - u'0';
    if (!saturated) {
      // Tests that value * 10 - digit would stay at or above kMin before computing it (the
      // division truncates toward zero). "-9223372036854775808" reaches kMin exactly, and
      // "9223372036854775808" reaches it too, which the positive path turns into the maximum.
      if (value < (kMin + digit) / 10) {
        saturated = true;
      } else {
        value = value * 10 - digit;
      }
    }
  }
  // Once saturated, the remaining digits are still consumed, but they no longer change the value.
  if (saturated) {
    return negative ? kMin : std::numeric_limits<qlonglong>::max();
  }
  if (negative) {
    return value;
  }
  return value == kMin ? std::numeric_limits<qlonglong>::max() : -value;
}

qlonglong longLongValue(const QString& text) { return integerValue(text); }

int intValue(const QString& text) { return saturatingInt(integerValue(text)); }

double doubleValue(const QString& text) {
  // Copies only the recognizable prefix (sign, digits, an optional fraction) into ASCII bytes, so
  // trailing text is ignored. ".5" gives 0.5, while "+" or "." gives 0.
  qsizetype i = skipLeadingSpace(text);
  QByteArray number;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    number += static_cast<char>(text[i].unicode());
    ++i;
  }
  bool digits = false;
  for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
    number += static_cast<char>(text[i].unicode());
    digits = true;
  }
  if (i < text.size() && text[i] == u'.') {
    number += '.';
    ++i;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
      number += static_cast<char>(text[i].unicode());
      digits = true;
    }
  }
  if (!digits) {
    return 0.0;
  }
  // An exponent counts only when digits follow it ("1e" reads as 1).
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    // "2e+x" reads as 2.
    qsizetype j = i + 1;
    QByteArray exponent = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
      exponent += static_cast<char>(text[j].unicode());
      ++j;
    }
    bool exponentDigits = false;
    for (; j < text.size() && isAsciiDigit(text[j]); ++j) {
      exponent += static_cast<char>(text[j].unicode());
      exponentDigits = true;
    }
    if (exponentDigits) {
      number += exponent;
    }
  }
  // Overflow gives +/- infinity and underflow 0, whatever the process locale.
  return detail::parseDecimal(number.constData(), number.constData() + number.size()).value;
}

float floatValue(const QString& text) { return static_cast<float>(doubleValue(text)); }

qlonglong integerValue(const QVariant& value) {
  // Text and byte arrays are parsed, bools give 1 or 0, and floating values truncate and saturate.
  // Any other type, an invalid value, or a list gives 0.
  const int type = value.typeId();
  if (type == QMetaType::QString) {
    return integerValue(value.toString());
  }
  if (type == QMetaType::QByteArray) {
    return integerValue(QString::fromUtf8(value.toByteArray()));
  }
  if (type == QMetaType::Bool) {
    return value.toBool() ? 1 : 0;
  }
  if (type == QMetaType::Double || type == QMetaType::Float) {
    return saturatingInteger(value.toDouble());
  }
  if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
    const qulonglong v = value.toULongLong();
    // 18446744073709551615 clamps to 9223372036854775807.
    return v > static_cast<qulonglong>(std::numeric_limits<qlonglong>::max()) ? std::numeric_limits<qlonglong>::max()
                                                                              : static_cast<qlonglong>(v);
  }
  if (isIntegerType(type)) {
    return value.toLongLong();
  }
  return 0;
}

int intValue(const QVariant& value) { return saturatingInt(integerValue(value)); }

double doubleValue(const QVariant& value) {
  // Same type rules as integerValue(), without truncation. Unknown types give 0.0.
  const int type = value.typeId();
  if (type == QMetaType::QString) {
    return doubleValue(value.toString());
  }
  if (type == QMetaType::QByteArray) {
    return doubleValue(QString::fromUtf8(value.toByteArray()));
  }
  if (type == QMetaType::Bool) {
    return value.toBool() ? 1.0 : 0.0;
  }
  if (type == QMetaType::Double || type == QMetaType::Float || isIntegerType(type)) {
    return value.toDouble();
  }
  return 0.0;
}

// --- Searching and trimming ---

bool containsIgnoringCase(const QString& haystack, const QString& needle) {
  // An empty needle gives false, although QString::contains() would answer true.
  if (needle.isEmpty()) {
    return false;
  }
  // Both sides are lowercased before the search.
  return haystack.toLower().contains(needle.toLower());
}

// Tab and Unicode space separators only. Line breaks belong to isNewline().
bool isWhitespace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

bool isNewline(QChar c) {
  // LF, VT, FF, CR, NEL, and the Unicode line and paragraph separators.
  switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
  }
}

namespace {
template <typename Pred>
QString trimBy(const QString& text, Pred trimmed) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && trimmed(text[begin])) {
    ++begin;
  }
  // end never passes begin, so text that is all trimmable gives empty text.
  while (end > begin && trimmed(text[end - 1])) {
    --end;
  }
  return text.mid(begin, end - begin);
}
}  // namespace

QString trimWhitespace(const QString& text) {
  // Line breaks are kept.
  return trimBy(text, [](QChar c) { return isWhitespace(c); });
}

QString trimWhitespaceAndNewlines(const QString& text) {
  return trimBy(text, [](QChar c) { return isWhitespace(c) || isNewline(c); });
}

// --- Describing values ---

QString describe(const QVariant& value) {
  // An invalid value gives "(null)" and a null pointer gives "<null>".
  if (!value.isValid()) {
    return QStringLiteral("(null)");
  }
  const int type = value.typeId();
  switch (type) {
    case QMetaType::Nullptr: return QStringLiteral("<null>");
    case QMetaType::QString: return value.toString();
    // Bools print as 1 or 0.
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: return shortestNumber(value.toDouble());
    case QMetaType::QByteArray: {
      // Hex in groups of 8 digits (4 bytes): bytes 01 02 03 0a 0b give "<0102030a 0b>".
      const QByteArray hex = value.toByteArray().toHex();
      QString out = QStringLiteral("<");
      for (qsizetype i = 0; i < hex.size(); i += 8) {
        if (i > 0) {
          out += u' ';
        }
        out += QString::fromLatin1(hex.mid(i, 8));
      }
      return out + u'>';
    }
    // Converted to UTC, so the fixed +0000 suffix is true.
    case QMetaType::QDateTime: return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: return describeNested(value, 0);
    default: break;
  }
  // Integer types the switch did not name.
  if (isIntegerType(type)) {
    return isUnsignedType(type) ? QString::number(value.toULongLong()) : QString::number(value.toLongLong());
  }
  // Any other type Qt can turn into text; otherwise its type name in angle brackets.
  if (value.canConvert<QString>()) {
    return value.toString();
  }
  return QStringLiteral("<%1>").arg(QString::fromLatin1(value.typeName()));
}

// --- Formats ---

QString format(const QString& fmt, const QVariantList& args) {
  // Walks fmt, copying literal characters. Each % directive is read in order: flags, width or *,
  // precision or .*, length letters, conversion. Directives take arguments in order.
  QString out;
  out.reserve(fmt.size() + 16);
  qsizetype next = 0;
  // When the arguments run out, an invalid QVariant is used: %s prints "(null)" and numbers print
  // 0. Extra arguments are ignored.
  auto takeArg = [&]() -> QVariant { return next < args.size() ? args[next++] : QVariant(); };
  for (qsizetype i = 0; i < fmt.size(); ++i) {
    const QChar c = fmt[i];
    if (c != u'%') {
      out += c;
      continue;
    }
    const qsizetype start = i;
    ++i;
    // "%%" prints one percent sign.
    if (i < fmt.size() && fmt[i] == u'%') {
      out += u'%';
      continue;
    }
    Directive directive;
    while (i < fmt.size() && QStringView(u"-+ 0#'").contains(fmt[i])) {
      if (fmt[i] != u'\'') {  // grouping is locale-dependent; the fixed locale has none
        directive.flags += fmt[i];
      }
      ++i;
    }
    if (i < fmt.size() && fmt[i] == u'*') {
      // A * width takes the next argument. A negative width means left alignment, as in printf,
      // and the width is capped at 4096: with -5 the flags get "-" and the width is "5".
      const qlonglong w = integerValue(takeArg());
      if (w < 0) {
        directive.flags += u'-';
      }
      directive.width = QString::number(std::min<qlonglong>(std::llabs(w), 4096));
      ++i;
    } else {
      while (i < fmt.size() && isAsciiDigit(fmt[i])) {
        directive.width += fmt[i++];
      }
    }
    if (i < fmt.size() && fmt[i] == u'.') {
      directive.precision = QStringLiteral(".");
      ++i;
      if (i < fmt.size() && fmt[i] == u'*') {
        // A * precision is clamped to 0..4096.
        directive.precision += QString::number(std::clamp<qlonglong>(integerValue(takeArg()), 0, 4096));
        ++i;
      } else {
        while (i < fmt.size() && isAsciiDigit(fmt[i])) {
          directive.precision += fmt[i++];
        }
      }
    }
    // Absurd widths would only allocate; printf has the same practical cap.
    if (directive.width.size() > 4 || directive.precision.size() > 5) {
      // The directive so far is copied as written, and --i lets the loop resume at the character
      // after it: "%12345d" prints as "%12345d".
      out += fmt.mid(start, i - start);
      --i;
      continue;
    }
    // Length letters are collected in any combination; formatOne() decides which ones it
    // recognizes.
    while (i < fmt.size() && QStringView(u"hlqzjtL").contains(fmt[i])) {
      directive.length += fmt[i++];
    }
    if (i >= fmt.size()) {
      // A directive cut off by the end of fmt is copied as written.
      out += fmt.mid(start);
      break;
    }
    directive.conversion = fmt[i];
    if (!QStringView(u"@sScCdiuoxXfFeEgGaA").contains(directive.conversion)) {
      // Not a conversion: keep the text as written.
      out += fmt.mid(start, i - start + 1);
      continue;
    }
    // Each conversion consumes exactly one argument, beyond any taken by * above.
    out += formatOne(directive, takeArg());
  }
  return out;
}

}  // namespace kit::text
