#pragma once

#include <QString>
#include <QVariant>

// Tests of one text against a fixed pattern: mobile numbers by carrier, an 11-digit number,
// e-mail, QQ number, Chinese text, letters, digits and postal codes. Every test answers false at
// once for a text that is empty by CommonHelper::stringIsEmpty; otherwise it answers whether the
// pattern matches somewhere in the text (patterns framed by "^" and "$" must cover all of it).
class RegExHelper {
public:
  [[nodiscard]] static bool isMatchMobile(const QVariant& text);
  [[nodiscard]] static bool isMatchUnicome(const QVariant& text);
  [[nodiscard]] static bool isMatchChengchuan(const QVariant& text);
  [[nodiscard]] static bool isMatchCDMA(const QVariant& text);
  // Exactly 11 characters, beginning with "1" (the others are not examined).
  [[nodiscard]] static bool isMatchPhone(const QVariant& text);
  // 11 digits not beginning with 0.
  [[nodiscard]] static bool isMatchNumString(const QVariant& text);
  [[nodiscard]] static bool isMatchEmail(const QVariant& text);
  [[nodiscard]] static bool isMatchQQ(const QVariant& text);
  [[nodiscard]] static bool isMatchChinese(const QVariant& text);
  [[nodiscard]] static bool isMatchCharacter(const QVariant& text);
  [[nodiscard]] static bool isMatchNormalCharacter(const QVariant& text);
  [[nodiscard]] static bool isMatchChi_cha_num_line(const QVariant& text);
  [[nodiscard]] static bool isMatchChi_cha(const QVariant& text);
  [[nodiscard]] static bool isMatchZipCode(const QVariant& text);
  // Any text of at least 6 characters.
  [[nodiscard]] static bool isMatchCharacterAndNumer(const QVariant& text);
  [[nodiscard]] static bool isMatchAct_num_Code(const QVariant& text);
  [[nodiscard]] static bool isMatch_num_Code(const QVariant& text);
};
