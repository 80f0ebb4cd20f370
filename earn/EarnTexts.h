#pragma once

#include <QString>

// Texts the earning screens share.
namespace EarnTexts {

// The product's display name, as shares and the gift page name it.
inline const QString kProductName = QStringLiteral("雾岚星语站");
// The empty-list text of most earning lists.
inline const QString kNothingHere = QStringLiteral("这里什么都没有,去别的地方看看吧");

}  // namespace EarnTexts
