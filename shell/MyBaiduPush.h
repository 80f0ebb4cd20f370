#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <condition_variable>
#include <mutex>

#include "platform/foundation/ObserverHandle.h"
#include "platform/foundation/StoredDictionary.h"

// The app's one point of contact with the push service: starts it at launch (when the user allows
// push), hands it the device token, binds the push channel after each sign-in and reports the
// channel id and push user id to the interface server ("CustomerPushAccountPost"), so that the
// server can address pushes to this subscriber. Both ids are kept in "baiduPush.plist" in the
// documents folder, written whole after every change; only "channelId" is read back at start.
// Any thread: the service's bind report and the server's answer come on workers, and one lock
// serialises the file's changes. A sign-out, however it comes, gives up the binding at once (the
// connection closes, the banner goes and nothing more of the account shows) until the next sign-in
// binds again.
class MyBaiduPush {
public:
  static inline const QString kFileName = QStringLiteral("baiduPush.plist");
  static inline const QString kChannelIdKey = QStringLiteral("channelId");
  static inline const QString kUserIdKey = QStringLiteral("userid");
  // The settings' platform key of the service's API key, and of its address when it is not the
  // interface server's.
  static inline const QString kApiKeySetting = QStringLiteral("pushApiKey");
  static inline const QString kAddressSetting = QStringLiteral("pushServiceAddress");
  static constexpr int kPushMode = 1;

  static MyBaiduPush& sharedInstance();

  // Keeps a channel id that differs from the current one (text comparison; none always differs)
  // and writes the file; an equal one changes nothing.
  void setChannelId(const QString& channelId);
  // Registers with the push service: the API key from the settings, mode 1, debug off.
  void setupWithLaunchOption(const QVariantMap& launchOptions);
  // The user switched push off: the service stops at once (its connection closes); a later
  // setupWithLaunchOption and bind start it again.
  void stop();
  // Asks the service to bind; its report stores both ids and tells the server.
  void innerBind();
  // After each completed sign-in.
  void bind();
  void registerDeviceToken(const QByteArray& deviceToken);
  // Reports the binding to the interface server; on success stores both ids again.
  void checkToBindWithChannelId(const QString& channelId, const QString& userid);

  [[nodiscard]] QString channelId() const;
  [[nodiscard]] QString userId() const;
  void setUserId(const QString& userId);
  // The binding file's full path (in the current app home).
  [[nodiscard]] QString plistFile() const;

  // The service's bind report: an error, or the ids it gave. Public for the tests of its rules.
  void handleBindResult(bool failed, const QString& channelId, const QString& userId);

  // Reads the file again as a new process would (tests give each case its own home).
  void reloadForTesting();
  // Returns once every report sent so far has been answered (a barrier for tests).
  void waitForReports();

  MyBaiduPush(const MyBaiduPush&) = delete;
  MyBaiduPush& operator=(const MyBaiduPush&) = delete;

private:
  struct Key {};

public:
  explicit MyBaiduPush(Key);

private:
  // Caller holds mutex_ for these.
  void loadLocked();
  void followHomeLocked();
  void storeLocked(const QString& key, const QString& value);

  mutable std::mutex mutex_;
  QString plistFile_;
  kit::StoredDictionary Dic_{QStringLiteral("push binding")};
  QString channelId_;
  QString userId_;
  int reportsUnderWay_ = 0;
  std::condition_variable reportsDone_;
  kit::ObserverHandle signedOut_;
};
