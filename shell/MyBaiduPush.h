#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/foundation/ObserverHandle.h"
#include "platform/foundation/StoredDictionary.h"
#include "platform/services/PushService.h"

// The app's one point of contact with the push service: starts it at launch (when the user allows
// push), hands it the device token, binds the push channel after each sign-in and reports the
// channel id and push user id to the interface server ("CustomerPushAccountPost"), so that the
// server can address pushes to this subscriber. Both ids are kept in "baiduPush.plist" in the
// documents folder, written whole after every change; only "channelId" is read back at start.
// Any thread: the service's bind report and the server's answer come on workers, and one lock
// serialises the file's changes. The channel carries whatever the server sends for the user who
// reported it last, so its connection opens only once the server has accepted this session's
// report, and no connection is open meanwhile. While the session lasts, a step that failed is
// tried again after a pause that grows with each failure in a row (reportPauseSeconds): a failed
// bind, and a report that did not get through (the network, a busy server), as they were; a
// channel the service forgot (the server refuses the report as an unknown channel, or the service
// refuses its stream) is bound anew, then reported and connected. A sign-out, however it comes,
// gives up the binding at once (the
// connection closes, the banner goes, a report under way or waiting opens nothing and nothing more
// of the account shows) until the next sign-in binds again; so does a sign-in over a session that
// no sign-out ended, at its step of the account's end (AccountEnd), before it binds.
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
  // The pause before the next try of a step (a bind, a report) after `failures` failures in a row
  // (from 1): 1 s, doubling, at most kLongestReportPause. The row ends once the connection opened.
  static constexpr double kFirstReportPause = 1;
  static constexpr double kLongestReportPause = 60;
  [[nodiscard]] static double reportPauseSeconds(int failures);

  static MyBaiduPush& sharedInstance();

  // Keeps a channel id that differs from the current one (text comparison; none always differs)
  // and writes the file; an equal one changes nothing.
  void setChannelId(const QString& channelId);
  // Registers with the push service: the API key from the settings, mode 1, debug off.
  void setupWithLaunchOption(const QVariantMap& launchOptions);
  // The user switched push off: the service stops at once (its connection closes) and a failed
  // report is not tried again; a later setupWithLaunchOption and bind start it again.
  void stop();
  // Asks the service to bind for the session held now; its report stores both ids and tells the
  // server, whose acceptance opens the connection. A bind or report of an earlier call that is
  // still on its way changes nothing after this call, nor does one waiting for its next try.
  void innerBind();
  // After each completed sign-in.
  void bind();
  void registerDeviceToken(const QByteArray& deviceToken);
  // Reports the binding to the interface server for the latest bind; on success stores both ids
  // again and connects to the channel.
  void checkToBindWithChannelId(const QString& channelId, const QString& userid);

  [[nodiscard]] QString channelId() const;
  [[nodiscard]] QString userId() const;
  void setUserId(const QString& userId);
  // The binding file's full path (in the current app home).
  [[nodiscard]] QString plistFile() const;

  // The service's bind report for the latest bind: an error, or the ids it gave. Public for the
  // tests of its rules.
  void handleBindResult(bool failed, const QString& channelId, const QString& userId);

  // Reads the file again as a new process would (tests give each case its own home).
  void reloadForTesting();
  // Returns once every report sent so far has been answered (a barrier for tests; a try that
  // waits for its pause has not been sent).
  void waitForReports();

  MyBaiduPush(const MyBaiduPush&) = delete;
  MyBaiduPush& operator=(const MyBaiduPush&) = delete;

private:
  struct Key {};

public:
  explicit MyBaiduPush(Key);

private:
  // One bind and what follows from it (the report, the connection, and the tries again of each,
  // binds anew among them), for the session held when it began. A later bind, a sign-out or
  // stop() ends it.
  struct Round {
    quint64 number = 0;
    quint64 session = 0;
  };
  [[nodiscard]] Round currentRound() const;
  void bindFor(const Round& round);
  void bound(const Round& round, const std::optional<kit::Error>& error, const QString& channelId,
             const QString& userId);
  void report(const Round& round, const QString& channelId, const QString& userid);
  // What the connection opened for the round's report became.
  void heard(const Round& round, kit::PushService::ChannelEvent event);
  // A step of the round failed (`failure` says how, for the log): `step` runs after the pause that
  // the round's failures in a row call for, while the round lasts.
  void tryAgain(const Round& round, const QString& failure, std::function<void()> step);
  // Ends the round under way; the connection, if one is open, is the caller's to close.
  void endRound();
  // The session's binding goes: the round, the connection and, on a later turn of the main queue
  // (behind what the connection had delivered), the banner.
  void giveUp();

  // Caller holds mutex_ for these.
  void loadLocked();
  void followHomeLocked();
  void storeLocked(const QString& key, const QString& value);
  // The round is the latest and its session is still held.
  [[nodiscard]] bool isCurrentLocked(const Round& round) const;

  mutable std::mutex mutex_;
  QString plistFile_;
  kit::StoredDictionary Dic_{QStringLiteral("push binding")};
  QString channelId_;
  QString userId_;
  quint64 round_ = 0;
  // The current round's failed steps since it began or its connection last opened.
  int failures_ = 0;
  // The session whose accepted report opened the connection; none when none is open for one.
  std::optional<quint64> connectedSession_;
  int reportsUnderWay_ = 0;
  std::condition_variable reportsDone_;
  kit::ObserverHandle signedOut_;
  kit::ObserverHandle accountEnd_;
};
