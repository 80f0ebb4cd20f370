/*
 * Each test hands the text and a fixed pattern to one helper. The helper rejects empty text,
 * compiles the pattern anew and searches once. The phone and number tests add a length check
 * without a pattern.
 */
#include "core/util/RegExHelper.h"

#include "core/util/CommonHelper.h"
#include "platform/foundation/Regex.h"

namespace {

// Compiled on every call, searched once over the whole text.
bool matchesSomewhere(const QVariant& text, const QString& pattern) {
  if (CommonHelper::stringIsEmpty(text)) return false;
  return kit::Regex(pattern).search(text.toString());
}

bool elevenNotStartingWithZero(const QVariant& text) {
  if (CommonHelper::stringIsEmpty(text)) return false;
  const QString value = text.toString();
  // "13812345678" passes, "01234567890" fails; letters are not examined, so "abcdefghijk" passes.
  return value.size() == 11 && !value.startsWith(u'0');
}

}  // namespace

bool RegExHelper::isMatchMobile(const QVariant& text) {
  return matchesSomewhere(text, QStringLiteral("^1(3[4-9]|5[012789]|8[78])\\d{8}$"));
}

bool RegExHelper::isMatchUnicome(const QVariant& text) {
  return matchesSomewhere(text, QStringLiteral("^1(3[0-2]|5[56]|8[56])\\d{8}$"));
}

bool RegExHelper::isMatchChengchuan(const QVariant& text) {
  return matchesSomewhere(text, QStringLiteral("^18[09]\\d{8}$"));
}

bool RegExHelper::isMatchCDMA(const QVariant& text) { return matchesSomewhere(text, QStringLiteral("^1[35]3\\d{8}$")); }

bool RegExHelper::isMatchPhone(const QVariant& text) {
  return elevenNotStartingWithZero(text) && text.toString().startsWith(u'1');
}

bool RegExHelper::isMatchNumString(const QVariant& text) {
  // Both checks must hold: "12345678901" is true, while "1234567890a" fails the digit pattern.
  return elevenNotStartingWithZero(text) && matchesSomewhere(text, QStringLiteral("^[0-9]\\d*$"));
}

bool RegExHelper::isMatchEmail(const QVariant& text) {
  return matchesSomewhere(text, QStringLiteral("\\w+([-+.]\\w+)*@\\w+([-.]\\w+)*\\.\\w+([-.]\\w+)*"));
}

bool RegExHelper::isMatchQQ(const QVariant& text) { return matchesSomewhere(text, QStringLiteral("^[1-9]\\d{4,14}$")); }

bool RegExHelper::isMatchChinese(const QVariant& text) {
  // Unanchored, so one Chinese character anywhere suffices: "abc中" is true.
  return matchesSomewhere(text, QStringLiteral("[\\u4e00-\\u9fa5]{1,14}"));
}

bool RegExHelper::isMatchCharacter(const QVariant& text) {
  return matchesSomewhere(text, QStringLiteral("^[A-Za-z]+$"));
}

bool RegExHelper::isMatchNormalCharacter(const QVariant& text) {
  return matchesSomewhere(text, QStringLiteral("^[\\dA-Za-z]+$"));
}

bool RegExHelper::isMatchChi_cha_num_line(const QVariant& text) {
  return matchesSomewhere(text, QStringLiteral("^[一-龥\\dA-Za-z_]+$"));
}

bool RegExHelper::isMatchChi_cha(const QVariant& text) {
  return matchesSomewhere(text, QStringLiteral("^[一-龥A-Za-z_]+$"));
}

bool RegExHelper::isMatchZipCode(const QVariant& text) {
  // Six digits led by 1 to 9 and not followed by a digit: "x123456" is true, "1000000" false,
  // since no six-digit run starting 1 to 9 ends it.
  return matchesSomewhere(text, QStringLiteral("[1-9]\\d{5}(?!\\d)"));
}

bool RegExHelper::isMatchCharacterAndNumer(const QVariant& text) {
  // No pattern is used; only the length counts.
  return !CommonHelper::stringIsEmpty(text) && text.toString().size() >= 6;
}

bool RegExHelper::isMatchAct_num_Code(const QVariant& text) {
  // "0" and "0123" fail, because the first digit must be 1 to 9.
  return matchesSomewhere(text, QStringLiteral("^[1-9]\\d*$"));
}

bool RegExHelper::isMatch_num_Code(const QVariant& text) {
  // Leading zeros are allowed, so "007" is true.
  return matchesSomewhere(text, QStringLiteral("^[0-9]\\d*$"));
}
