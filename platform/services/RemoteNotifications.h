#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <optional>

#include "platform/services/RemoteNotificationsDelegate.h"

namespace kit {

// The platform's side of notifications for the app: the alert kinds the app asked to use,
// whether it is registered for remote (push) notifications and this installation's device token,
// the number on its icon and the local notifications it has scheduled; and what the system does
// when a push arrives (the badge, the desktop's notification list while the app is not in front,
// then the app's delegate). The push service that delivers payloads builds on this. Any thread,
// except where a comment says otherwise.
class RemoteNotifications {
public:
  // Kinds of user notification (the platform's bits): 7 is all three.
  enum Type : unsigned { TypeNone = 0, TypeBadge = 1u << 0, TypeSound = 1u << 1, TypeAlert = 1u << 2 };
  // The launch option that carries the payload of a push the app was started from.
  static inline const QString kLaunchOptionsRemoteNotificationKey = QStringLiteral("remoteNotification");

  static RemoteNotifications& shared();

  // --- Registration ---
  void registerUserNotificationSettings(unsigned types);
  [[nodiscard]] unsigned userNotificationTypes() const;
  // Also hands this installation's device token to the delegate, on a later turn of the main queue.
  void registerForRemoteNotifications();
  void unregisterForRemoteNotifications();
  [[nodiscard]] bool isRegisteredForRemoteNotifications() const;

  // 32 random bytes made on first use and kept in the app home (owner-only), so that the push
  // service sees one device across launches. A damaged file is moved aside and a new token made;
  // empty when the file cannot be read now (it is kept) or no token can be written.
  [[nodiscard]] QByteArray deviceToken();

  // --- The app's delegate (main thread) ---
  // Who hears of the device token and of pushes; null clears it. Not owned.
  void setDelegate(RemoteNotificationsDelegate* delegate);
  [[nodiscard]] RemoteNotificationsDelegate* delegate() const;
  // A push arrived (main thread); ignored unless registered for remote notifications. Else
  // "aps"."badge", when it is a number, becomes the icon's number;
  // while the app is not active its alert text (alertText) goes to the desktop's notification
  // list, under the alert's title; then the delegate gets the payload in every state, with a
  // completion that takes the fetch result.
  void receiveRemoteNotification(const QVariantMap& payload);
  // The text a payload's "aps"."alert" shows: the text itself, or the "body" of an alert
  // dictionary, else its "title"; empty for anything else.
  [[nodiscard]] static QString alertText(const QVariantMap& payload);
  // A payload's "aps"."badge" when it is a number (negative ones count as 0); none for anything else.
  [[nodiscard]] static std::optional<long> badgeNumber(const QVariantMap& payload);

  // --- The icon badge ---
  [[nodiscard]] long applicationIconBadgeNumber() const;
  // Negative numbers count as 0.
  void setApplicationIconBadgeNumber(long number);

  // --- Local notifications ---
  void scheduleLocalNotification(const QVariantMap& notification);
  [[nodiscard]] int scheduledLocalNotificationCount() const;
  void cancelAllLocalNotifications();

  // Back to the state of a fresh process (tests).
  void resetForTesting();

private:
  RemoteNotifications() = default;

  mutable std::mutex mutex_;
  unsigned types_ = TypeNone;
  bool registered_ = false;
  long badge_ = 0;
  QList<QVariantMap> scheduled_;
  RemoteNotificationsDelegate* delegate_ = nullptr;
};

}  // namespace kit
