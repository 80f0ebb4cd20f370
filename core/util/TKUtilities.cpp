/*
 * Case-insensitive containment through the platform text helper, and a telephone clean-up that
 * strips separator marks.
 */
#include "core/util/TKUtilities.h"

#include "platform/foundation/Text.h"

namespace TKUtilities {

bool containsString(const QString& receiver, const QString& other) {
  return kit::text::containsIgnoringCase(receiver, other);
}

QString telephoneWithReformat(const QString& receiver) {
  QString number = receiver;
  for (const QString mark : {QStringLiteral("-"), QStringLiteral(" "), QStringLiteral("("), QStringLiteral(")")}) {
    // remove drops every occurrence: "(010) 123-4567" becomes "0101234567".
    if (containsString(number, mark)) number.remove(mark);
  }
  return number;
}

}  // namespace TKUtilities
