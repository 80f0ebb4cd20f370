#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <string>
#include <string_view>
#include <type_traits>

// Text helpers with the semantics the app's code expects of its platform: lengths in UTF-16
// units, lenient leading-number parsing, "(null)" for absent values, printf-like formats with "%@".
namespace kit::text {

// --- Lengths ---
// Length in UTF-16 code units (a character outside the basic plane counts 2).
[[nodiscard]] inline qsizetype length(const QString& text) { return text.size(); }

// --- Cutting ---
// The longest start of `text` that is at most `maxLength` UTF-16 units long and ends between two
// whole characters: never inside a surrogate pair, nor between a letter and its marks or an emoji
// and its modifiers. Every cut of a text to a length goes through this.
[[nodiscard]] QString cutToLength(const QString& text, qsizetype maxLength);
// The text without the halves of surrogate pairs that stand alone (from a damaged clipboard or a
// page's script), which no font can draw and no server can read.
[[nodiscard]] QString withoutLoneSurrogates(const QString& text);

// --- Leading numbers ---
// Skip leading white space and line ends, take an optional sign and the decimal digits up to the
// first non-digit; 0 when there are none. Out-of-range values saturate at the type's limits.
[[nodiscard]] qlonglong integerValue(const QString& text);
[[nodiscard]] qlonglong longLongValue(const QString& text);
[[nodiscard]] int intValue(const QString& text);
// The same for a decimal number with an optional fraction and exponent ("1.5e3"); overflow
// gives +/- infinity, no digits give 0.
[[nodiscard]] double doubleValue(const QString& text);
[[nodiscard]] float floatValue(const QString& text);
// Values of any kind: numbers (doubles truncated toward zero, saturating; true is 1), texts as
// above; anything else (absent, null, lists, maps) is 0.
[[nodiscard]] qlonglong integerValue(const QVariant& value);
[[nodiscard]] int intValue(const QVariant& value);
[[nodiscard]] double doubleValue(const QVariant& value);

// --- Searching and trimming ---
// True when needle occurs in haystack, both lower-cased; never true for an empty needle.
[[nodiscard]] bool containsIgnoringCase(const QString& haystack, const QString& needle);
// Space, tab and the other Unicode space separators; line ends are not white space.
[[nodiscard]] bool isWhitespace(QChar c);
// Line feed, carriage return, vertical tab, form feed, next line, line and paragraph separators.
[[nodiscard]] bool isNewline(QChar c);
[[nodiscard]] QString trimWhitespace(const QString& text);
[[nodiscard]] QString trimWhitespaceAndNewlines(const QString& text);

// --- Describing values ---
// The text a "%@" format gives: "(null)" for an absent value, "<null>" for a JSON null, texts
// unchanged, numbers in their shortest form, true/false as 1/0, lists as "(a, b)" and maps as
// "{ key = value; }" spread over lines.
[[nodiscard]] QString describe(const QVariant& value);

// --- Formats ---
// printf-like: flags, width, precision and length modifiers (h, hh, l, ll, q, z, j, t) with the
// conversions d i u o x X c f F e E g G a A s S @ and %%. Arguments are converted to what the
// conversion wants (a text for "%d" by its integer value); a missing argument counts as absent.
// Integer conversions without "l" work on 32 bits as the C types would.
[[nodiscard]] QString format(const QString& fmt, const QVariantList& args);

// One format argument from a C++ value: texts, numbers, booleans and QVariants.
template <typename T>
QVariant argument(T&& value) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, QVariant>) {
    return value;
  } else if constexpr (std::is_same_v<D, QString>) {
    return QVariant(value);
  } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
    return value ? QVariant(QString::fromUtf8(value)) : QVariant();
  } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
    return QVariant(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
  } else if constexpr (std::is_same_v<D, bool>) {
    return QVariant(value);
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    return QVariant(static_cast<qlonglong>(value));
  } else if constexpr (std::is_integral_v<D>) {
    return QVariant(static_cast<qulonglong>(value));
  } else if constexpr (std::is_floating_point_v<D>) {
    return QVariant(static_cast<double>(value));
  } else if constexpr (std::is_enum_v<D>) {
    return QVariant(static_cast<qlonglong>(value));
  } else {
    return QVariant::fromValue(std::forward<T>(value));
  }
}

template <typename... Args>
requires(!(sizeof...(Args) == 1 && (std::is_same_v<std::decay_t<Args>, QVariantList> && ...))) [[nodiscard]] QString
    format(const QString& fmt, Args&&... args) {
  return format(fmt, QVariantList{argument(std::forward<Args>(args))...});
}

}  // namespace kit::text
