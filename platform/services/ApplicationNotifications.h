#pragma once

#include <QString>

namespace kit {

// Names of the notifications the host posts (on the default centre, main thread) when the app
// goes to the background and comes back; screens that hold a camera or a timer watch them.
inline const QString ApplicationDidEnterBackgroundNotification =
    QStringLiteral("ApplicationDidEnterBackgroundNotification");
inline const QString ApplicationWillEnterForegroundNotification =
    QStringLiteral("ApplicationWillEnterForegroundNotification");
// After coming back, once the app is active again (layer animations dropped in the background
// are started again on it).
inline const QString ApplicationDidBecomeActiveNotification = QStringLiteral("ApplicationDidBecomeActiveNotification");

}  // namespace kit
