#pragma once

#include <QString>

// A plain one-button notice titled with the application's display name.
namespace UIAlertView_Common {

// Shows the message at once under the application's display name with a single "好" button;
// the tap only closes it. Main thread.
void alertMsg(const QString& message);

// The application's display name (the title of the notice).
[[nodiscard]] QString applicationDisplayName();

}  // namespace UIAlertView_Common
