#include "platform/services/RemoteNotifications.h"

namespace kit {

RemoteNotifications& RemoteNotifications::shared() {
  static RemoteNotifications* instance = new RemoteNotifications;  // for the whole process
  return *instance;
}

void RemoteNotifications::registerUserNotificationSettings(unsigned types) {
  std::lock_guard lock(mutex_);
  types_ = types & (TypeBadge | TypeSound | TypeAlert);
}

unsigned RemoteNotifications::userNotificationTypes() const {
  std::lock_guard lock(mutex_);
  return types_;
}

void RemoteNotifications::registerForRemoteNotifications() {
  std::lock_guard lock(mutex_);
  registered_ = true;
}

void RemoteNotifications::unregisterForRemoteNotifications() {
  std::lock_guard lock(mutex_);
  registered_ = false;
}

bool RemoteNotifications::isRegisteredForRemoteNotifications() const {
  std::lock_guard lock(mutex_);
  return registered_;
}

long RemoteNotifications::applicationIconBadgeNumber() const {
  std::lock_guard lock(mutex_);
  return badge_;
}

void RemoteNotifications::setApplicationIconBadgeNumber(long number) {
  std::lock_guard lock(mutex_);
  badge_ = number < 0 ? 0 : number;
}

void RemoteNotifications::scheduleLocalNotification(const QVariantMap& notification) {
  std::lock_guard lock(mutex_);
  scheduled_.append(notification);
}

int RemoteNotifications::scheduledLocalNotificationCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(scheduled_.size());
}

void RemoteNotifications::cancelAllLocalNotifications() {
  std::lock_guard lock(mutex_);
  scheduled_.clear();
}

void RemoteNotifications::resetForTesting() {
  std::lock_guard lock(mutex_);
  types_ = TypeNone;
  registered_ = false;
  badge_ = 0;
  scheduled_.clear();
}

}  // namespace kit
