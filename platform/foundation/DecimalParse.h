#pragma once

#include <charconv>
#include <limits>
#include <system_error>

// Internal: locale-independent decimal-to-double conversion that tells overflow from underflow
// (std::from_chars reports both alike, and strtod follows the process locale, which Qt sets).
namespace kit::detail {

struct DecimalResult {
  double value = 0;
  bool overflow = false;  // the value is +/- infinity
  bool valid = false;     // the text was a whole decimal number
};

// text: optional sign, digits with an optional fraction, optional exponent.
inline DecimalResult parseDecimal(const char* begin, const char* end) {
  DecimalResult result;
  const char* digits = begin;
  if (digits < end && *digits == '+') {
    ++digits;  // from_chars takes no plus sign
  }
  const auto [ptr, ec] = std::from_chars(digits, end, result.value);
  if (ptr != end) {
    return result;
  }
  result.valid = true;
  if (ec != std::errc::result_out_of_range) {
    return result;
  }
  // Out of range: the decimal magnitude (position of the first significant digit plus the
  // exponent) tells a huge value from a tiny one.
  const bool negative = *digits == '-';
  const char* p = negative ? digits + 1 : digits;
  long long magnitude = 0;
  bool seenSignificant = false;
  bool afterPoint = false;
  for (; p < end && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      afterPoint = true;
    } else if (!seenSignificant && *p == '0') {
      if (afterPoint) --magnitude;
    } else {
      if (!seenSignificant) {
        seenSignificant = true;
        magnitude += afterPoint ? 0 : 1;
      } else if (!afterPoint) {
        ++magnitude;
      }
    }
  }
  long long exponent = 0;
  if (p < end) {
    ++p;
    bool negativeExponent = false;
    if (p < end && (*p == '+' || *p == '-')) {
      negativeExponent = *p == '-';
      ++p;
    }
    for (; p < end; ++p) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (*p - '0');
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (magnitude + exponent > 0) {
    result.overflow = true;
    result.value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  } else {
    result.value = negative ? -0.0 : 0.0;
  }
  return result;
}

}  // namespace kit::detail
