#pragma once

#include <QString>
#include <QVariantMap>

#include <mutex>

namespace kit {

// The platform's side of notifications for the app: the alert kinds the app asked to use,
// whether it is registered for remote (push) notifications, the number on its icon and the local
// notifications it has scheduled. The push service that delivers payloads builds on this. Any
// thread.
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
  void registerForRemoteNotifications();
  void unregisterForRemoteNotifications();
  [[nodiscard]] bool isRegisteredForRemoteNotifications() const;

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
};

}  // namespace kit
