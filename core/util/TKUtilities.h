#pragma once

#include <QString>

// Text operations every string of the app shares: the containment test that ignores case (the
// one the sign-in screen and the web view's address rewriting rely on) and a telephone-number
// clean-up.
namespace TKUtilities {

// The receiver contains the other text, both lower-cased; never true for an empty text.
[[nodiscard]] bool containsString(const QString& receiver, const QString& other);
// The receiver without "-", " ", "(" and ")".
[[nodiscard]] QString telephoneWithReformat(const QString& receiver);

}  // namespace TKUtilities
