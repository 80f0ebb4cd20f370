#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <functional>

namespace kit {

// What the app hears of remote notifications from the platform (its application delegate's part):
// the device token after registering, and each push received. Main thread.
class RemoteNotificationsDelegate {
public:
  using FetchCompletion = std::function<void(int result)>;
  virtual ~RemoteNotificationsDelegate() = default;
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken) = 0;
  // Called in every application state; the app calls completion with its fetch result.
  virtual void didReceiveRemoteNotification(const QVariantMap& payload, FetchCompletion completion) = 0;
};

}  // namespace kit
