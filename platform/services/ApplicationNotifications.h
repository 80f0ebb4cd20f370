#pragma once

#include <QString>

namespace kit {

// Names of the notifications the host posts (on the default centre, main thread) when the app
// goes to the background and comes back; screens that hold a camera or a timer watch them.
inline const QString ApplicationDidEnterBackgroundNotification =
    QStringLiteral("ApplicationDidEnterBackgroundNotification");
inline const QString ApplicationWillEnterForegroundNotification =
    QStringLiteral("ApplicationWillEnterForegroundNotification");
// The app is active again (the host window became the active window; layer animations dropped
// meanwhile are started again), or is about to stop being it. ApplicationState follows.
inline const QString ApplicationDidBecomeActiveNotification = QStringLiteral("ApplicationDidBecomeActiveNotification");
inline const QString ApplicationWillResignActiveNotification =
    QStringLiteral("ApplicationWillResignActiveNotification");

}  // namespace kit
