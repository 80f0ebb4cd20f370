#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "platform/ui/TextInputTraits.h"

namespace kit {
class TextField;
}

// Typed text fields and checks of what they hold: a field's type (mobile number, password,
// repeated password) sets its keyboard and secure entry, a mobile field groups its digits as
// "3 4 4" while typed, and checks answer whether the text is empty, a mobile number, a password
// of the right length, digits, a positive integer, or letters and digits.
namespace UITextField_InputCheck {

inline const QString kMobile = QStringLiteral("ZP_tftype_mobile");
inline const QString kPwd = QStringLiteral("ZP_tftype_pwd");
inline const QString kConfirmPwd = QStringLiteral("ZP_tftype_confirmPwd");

void setTextFiledType(const kit::TextField& field, const QString& type);
[[nodiscard]] QString textFiledType(const kit::TextField& field);
// Stores the type, sets the keyboard and secure entry for it and installs the grouping of
// mobile numbers as the field's should-change decision.
void settingWithType(const std::shared_ptr<kit::TextField>& field, const QString& type);

// The text without leading and trailing spaces and tabs.
[[nodiscard]] QString trimString(const kit::TextField& field);
[[nodiscard]] QString clearStringWithWhiteSpace(const kit::TextField& field);
[[nodiscard]] bool isEmpty(const kit::TextField& field);
[[nodiscard]] bool isMobile(const kit::TextField& field);
[[nodiscard]] bool isPwd(const kit::TextField& field);
[[nodiscard]] bool is_Number(const kit::TextField& field);
[[nodiscard]] bool is_Pos_Number(const kit::TextField& field);
[[nodiscard]] bool is_charactor_Number(const kit::TextField& field);
// 6 to 20 characters once spaces and tabs round it are trimmed.
[[nodiscard]] bool checkPwd(const QString& text);
// "" for an empty field; else the trimmed text with every occurrence of each text removed.
[[nodiscard]] QString clearStringWithFormats(const kit::TextField& field, const QStringList& formats);
// Applies or refuses one edit of a mobile field, grouping the digits; answers yes only when the
// grouped text would reach 14 characters (the edit is then left to the caller and not applied).
bool mobileTF_changeCharactersInRangeWithReplacementString(kit::TextField& field, kit::TextRange range,
                                                           const QString& replacement);

}  // namespace UITextField_InputCheck
