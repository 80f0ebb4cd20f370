#include "shell/MyBaiduPush.h"

#include <QDir>

#include <algorithm>
#include <cmath>

#include "core/config/Settings.h"
#include "core/model/ResultCode.h"
#include "core/profile/UserProfile.h"
#include "core/service/AccountEnd.h"
#include "core/service/UseLoginManagerd.h"
#include "core/service/WebService.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/services/PushService.h"
#include "shell/HomePushBanner.h"

namespace {

QString platformKey(const QString& name) {
  try {
    return Settings::shared().platformKey(name);
  } catch (const Settings::LoadError&) {
    return {};
  }
}

}  // namespace

MyBaiduPush& MyBaiduPush::sharedInstance() {
  static kit::NoDestructor<MyBaiduPush> instance(Key{});  // for the whole process
  return *instance;
}

MyBaiduPush::MyBaiduPush(Key) {
  {
    std::lock_guard lock(mutex_);
    loadLocked();
  }
  // On the thread that cleared the session, before the sign-in screen or a late payload can show:
  // the stream was the signed-out user's. The banner goes after the binding, so that no payload of
  // theirs reaches the main queue behind it.
  // A report under way or waiting for its next try ends first, so that it opens no connection.
  signedOut_ = kit::NotificationCenter::defaultCenter().observe(UseLoginManagerd::kSignedOutNotification,
                                                                [this](const kit::Notification&) { giveUp(); });
  // A sign-in can replace a session that no sign-out ended: its step comes before the new
  // session's bind. After a sign-out it finds nothing more to give up.
  accountEnd_ = AccountEnd::join([this] { giveUp(); });
}

void MyBaiduPush::giveUp() {
  endRound();
  kit::PushService::shared().unbindChannel();
  kit::mainQueue().async(HomePushBanner::withdraw);
}

double MyBaiduPush::reportPauseSeconds(int failures) {
  if (failures <= 1) return kFirstReportPause;
  const double pause = kFirstReportPause * std::pow(2.0, std::min(failures - 1, 16));
  return std::min(pause, kLongestReportPause);
}

MyBaiduPush::Round MyBaiduPush::currentRound() const {
  std::lock_guard lock(mutex_);
  return Round{round_, UserProfile::sharedInstance().sessionSerial()};
}

bool MyBaiduPush::isCurrentLocked(const Round& round) const {
  return round.number == round_ && UserProfile::sharedInstance().sessionSerial() == round.session;
}

void MyBaiduPush::endRound() {
  std::lock_guard lock(mutex_);
  ++round_;
  failures_ = 0;
  connectedSession_.reset();
}

void MyBaiduPush::followHomeLocked() {
  // Another app home is another installation (tests switch homes): its own file, read afresh.
  if (QDir(kit::Paths::documents()).filePath(kFileName) != plistFile_) loadLocked();
}

void MyBaiduPush::loadLocked() {
  plistFile_ = QDir(kit::Paths::documents()).filePath(kFileName);
  // A missing or damaged file is an empty binding; one that cannot be read now is not written over.
  Dic_.load(plistFile_);
  const QVariant channel = Dic_.values().value(kChannelIdKey);
  channelId_ = channel.typeId() == QMetaType::QString ? channel.toString() : QString();
  // The user id of an earlier process is not read back.
  userId_.clear();
}

void MyBaiduPush::reloadForTesting() {
  std::lock_guard lock(mutex_);
  loadLocked();
}

QString MyBaiduPush::plistFile() const {
  std::lock_guard lock(mutex_);
  const_cast<MyBaiduPush*>(this)->followHomeLocked();
  return plistFile_;
}

QString MyBaiduPush::channelId() const {
  std::lock_guard lock(mutex_);
  const_cast<MyBaiduPush*>(this)->followHomeLocked();
  return channelId_;
}

QString MyBaiduPush::userId() const {
  std::lock_guard lock(mutex_);
  const_cast<MyBaiduPush*>(this)->followHomeLocked();
  return userId_;
}

void MyBaiduPush::setUserId(const QString& userId) {
  std::lock_guard lock(mutex_);
  followHomeLocked();
  userId_ = userId;
}

void MyBaiduPush::storeLocked(const QString& key, const QString& value) {
  Dic_.set(key, value);
  // Failures are logged; the binding stays in memory.
  Dic_.write();
}

void MyBaiduPush::setChannelId(const QString& channelId) {
  std::lock_guard lock(mutex_);
  followHomeLocked();
  if (!channelId_.isNull() && channelId_ == channelId) return;
  channelId_ = channelId;
  storeLocked(kChannelIdKey, channelId);
}

void MyBaiduPush::setupWithLaunchOption(const QVariantMap& launchOptions) {
  kit::PushService& service = kit::PushService::shared();
  const QString address = platformKey(kAddressSetting);
  service.setServiceAddress(address.isEmpty() ? WebService::sharedInstance().serverAddress() : address);
  service.registerChannel(launchOptions, platformKey(kApiKeySetting), kPushMode, false);
}

void MyBaiduPush::stop() {
  endRound();
  kit::PushService::shared().unregisterChannel();
}

void MyBaiduPush::registerDeviceToken(const QByteArray& deviceToken) {
  kit::PushService::shared().registerDeviceToken(deviceToken);
}

void MyBaiduPush::bind() { innerBind(); }

void MyBaiduPush::innerBind() {
  kit::PushService& service = kit::PushService::shared();
  Round round;
  bool anotherSessions = false;
  {
    std::lock_guard lock(mutex_);
    round = Round{++round_, UserProfile::sharedInstance().sessionSerial()};
    failures_ = 0;
    // A connection opened for a session before this one (replaced without a sign-out) is not this
    // session's to keep until its own report has been accepted.
    anotherSessions = connectedSession_ && *connectedSession_ != round.session;
    if (anotherSessions) connectedSession_.reset();
  }
  if (anotherSessions) service.unbindChannel();
  bindFor(round);
}

void MyBaiduPush::bindFor(const Round& round) {
  {
    std::lock_guard lock(mutex_);
    if (!isCurrentLocked(round)) return;
  }
  kit::PushService& service = kit::PushService::shared();
  // The interface server may have moved since launch (the push service lives beside it).
  if (platformKey(kAddressSetting).isEmpty()) service.setServiceAddress(WebService::sharedInstance().serverAddress());
  service.bindChannel([this, round](const std::optional<kit::Error>& error) {
    kit::PushService& done = kit::PushService::shared();
    bound(round, error, error ? QString() : done.channelId(), error ? QString() : done.userId());
  });
}

void MyBaiduPush::handleBindResult(bool failed, const QString& channelId, const QString& userId) {
  std::optional<kit::Error> error;
  if (failed) error = kit::Error(kit::PushService::kErrorDomain, 0, QStringLiteral("the service failed"));
  bound(currentRound(), error, channelId, userId);
}

void MyBaiduPush::bound(const Round& round, const std::optional<kit::Error>& error, const QString& channelId,
                        const QString& userId) {
  if (error) {
    // Push switched off, or the binding given up: nothing to try again.
    if (error->code == kit::PushService::NotRegistered || error->code == kit::PushService::Unbound) {
      kit::log(QStringLiteral("push channel not bound: %1").arg(error->description));
      return;
    }
    tryAgain(round, QStringLiteral("push channel not bound: %1").arg(error->description),
             [this, round] { bindFor(round); });
    return;
  }
  if (CommonUtil::stringIsEmpty(channelId) || CommonUtil::stringIsEmpty(userId)) {
    tryAgain(round, QStringLiteral("push channel not bound: the service gave no channel"),
             [this, round] { bindFor(round); });
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // A later bind, or the end of the session, took over meanwhile.
    if (!isCurrentLocked(round)) return;
    followHomeLocked();
    channelId_ = channelId;
    storeLocked(kChannelIdKey, channelId);
    userId_ = userId;
    storeLocked(kUserIdKey, userId);
  }
  report(round, channelId, userId);
}

void MyBaiduPush::checkToBindWithChannelId(const QString& channelId, const QString& userid) {
  report(currentRound(), channelId, userid);
}

void MyBaiduPush::report(const Round& round, const QString& channelId, const QString& userid) {
  {
    std::lock_guard lock(mutex_);
    if (!isCurrentLocked(round)) return;
    ++reportsUnderWay_;
  }
  WebService::sharedInstance().asyncBindBaiduPushChannelId(
      channelId, userid,
      [this, round, channelId, userid] {
        // On the request queue: the same lock as the bind report's. The connection opens under it,
        // so that a sign-out, which ends the round under it first, either finds it open and closes
        // it or keeps it from opening.
        std::lock_guard lock(mutex_);
        followHomeLocked();
        if (channelId_ != channelId) {
          channelId_ = channelId;
          storeLocked(kChannelIdKey, channelId);
        }
        userId_ = userid;
        storeLocked(kUserIdKey, userid);
        --reportsUnderWay_;
        reportsDone_.notify_all();
        if (!isCurrentLocked(round)) return;
        const auto listener = [this, round](kit::PushService::ChannelEvent event) { heard(round, event); };
        if (kit::PushService::shared().connect(channelId, listener)) connectedSession_ = round.session;
      },
      // Not accepted. Refused as a channel the server does not know (the service forgot it): only a
      // new bind gets one. Otherwise (the server away or busy, or refusing for another reason) the
      // channel still serves whoever reported it before, so it stays closed, and the same report
      // goes again. An answer after the session ended says nothing about the next one.
      [this, round, channelId, userid](const kit::Error& error) {
        {
          std::lock_guard lock(mutex_);
          --reportsUnderWay_;
          reportsDone_.notify_all();
          if (error.code == WebService::kSessionChangedCode || !isCurrentLocked(round)) return;
        }
        if (!WebService::isClientFailure(error) && error.code == ResultCode::BadParameter) {
          tryAgain(round, QStringLiteral("push channel unknown to the server: %1; binding anew").arg(error.description),
                   [this, round] { bindFor(round); });
          return;
        }
        tryAgain(round, QStringLiteral("push channel report failed: %1").arg(error.description),
                 [this, round, channelId, userid] { report(round, channelId, userid); });
      });
}

void MyBaiduPush::heard(const Round& round, kit::PushService::ChannelEvent event) {
  if (event == kit::PushService::ChannelEvent::Opened) {
    std::lock_guard lock(mutex_);
    if (isCurrentLocked(round)) failures_ = 0;
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (!isCurrentLocked(round)) return;
    connectedSession_.reset();
  }
  tryAgain(round, QStringLiteral("push channel stream refused; binding anew"), [this, round] { bindFor(round); });
}

void MyBaiduPush::tryAgain(const Round& round, const QString& failure, std::function<void()> step) {
  double pause = 0;
  {
    std::lock_guard lock(mutex_);
    if (!isCurrentLocked(round)) return;
    pause = reportPauseSeconds(++failures_);
  }
  kit::log(QStringLiteral("%1 (again in %2 s)").arg(failure, QString::number(pause)));
  // The step looks again whether its round still lasts when the pause is over.
  kit::after(pause, std::move(step));
}

void MyBaiduPush::waitForReports() {
  std::unique_lock lock(mutex_);
  reportsDone_.wait_for(lock, std::chrono::seconds(30), [this] { return reportsUnderWay_ == 0; });
}
