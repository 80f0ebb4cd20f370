#pragma once

#include <QString>

namespace kit {

// Names and payload keys of the notifications the window posts on the default notification
// centre as the on-screen keyboard comes and goes. The payload holds the keyboard's frame at
// the end (a QRectF in window points), the animation's duration (seconds) and its curve (the
// view-animation curve option bits).
namespace keyboard {

inline const QString WillShowNotification = QStringLiteral("KeyboardWillShowNotification");
inline const QString DidShowNotification = QStringLiteral("KeyboardDidShowNotification");
inline const QString WillHideNotification = QStringLiteral("KeyboardWillHideNotification");
inline const QString DidHideNotification = QStringLiteral("KeyboardDidHideNotification");

inline const QString FrameEndKey = QStringLiteral("KeyboardFrameEndUserInfoKey");
inline const QString AnimationDurationKey = QStringLiteral("KeyboardAnimationDurationUserInfoKey");
inline const QString AnimationCurveKey = QStringLiteral("KeyboardAnimationCurveUserInfoKey");

// The keyboard's height in points and how long it takes to come and go.
constexpr double Height = 216;
constexpr double AnimationDuration = 0.25;

}  // namespace keyboard

}  // namespace kit
