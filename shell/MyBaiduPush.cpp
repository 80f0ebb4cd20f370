#include "shell/MyBaiduPush.h"

#include <QDir>

#include "core/config/Settings.h"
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
  signedOut_ = kit::NotificationCenter::defaultCenter().observe(UseLoginManagerd::kSignedOutNotification,
                                                                [](const kit::Notification&) {
                                                                  kit::PushService::shared().unbindChannel();
                                                                  kit::mainQueue().async(HomePushBanner::withdraw);
                                                                });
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

void MyBaiduPush::stop() { kit::PushService::shared().unregisterChannel(); }

void MyBaiduPush::registerDeviceToken(const QByteArray& deviceToken) {
  kit::PushService::shared().registerDeviceToken(deviceToken);
}

void MyBaiduPush::bind() { innerBind(); }

void MyBaiduPush::innerBind() {
  kit::PushService& service = kit::PushService::shared();
  // The interface server may have moved since launch (the push service lives beside it).
  if (platformKey(kAddressSetting).isEmpty()) service.setServiceAddress(WebService::sharedInstance().serverAddress());
  service.bindChannel([this](const std::optional<kit::Error>& error) {
    kit::PushService& done = kit::PushService::shared();
    if (error) kit::log(QStringLiteral("push channel not bound: %1").arg(error->description));
    handleBindResult(error.has_value(), error ? QString() : done.channelId(), error ? QString() : done.userId());
  });
}

void MyBaiduPush::handleBindResult(bool failed, const QString& channelId, const QString& userId) {
  if (failed) return;
  if (CommonUtil::stringIsEmpty(channelId) || CommonUtil::stringIsEmpty(userId)) return;
  {
    std::lock_guard lock(mutex_);
    followHomeLocked();
    channelId_ = channelId;
    storeLocked(kChannelIdKey, channelId);
    userId_ = userId;
    storeLocked(kUserIdKey, userId);
  }
  checkToBindWithChannelId(channelId, userId);
}

void MyBaiduPush::checkToBindWithChannelId(const QString& channelId, const QString& userid) {
  {
    std::lock_guard lock(mutex_);
    ++reportsUnderWay_;
  }
  WebService::sharedInstance().asyncBindBaiduPushChannelId(
      channelId, userid,
      [this, channelId, userid] {
        // On the request queue: the same lock as the bind report's.
        setChannelId(channelId);
        std::lock_guard lock(mutex_);
        followHomeLocked();
        storeLocked(kChannelIdKey, channelId);
        userId_ = userid;
        storeLocked(kUserIdKey, userid);
        --reportsUnderWay_;
        reportsDone_.notify_all();
      },
      // A refused report is left for the next sign-in, which binds and reports again.
      [this](const kit::Error&) {
        std::lock_guard lock(mutex_);
        --reportsUnderWay_;
        reportsDone_.notify_all();
      });
}

void MyBaiduPush::waitForReports() {
  std::unique_lock lock(mutex_);
  reportsDone_.wait_for(lock, std::chrono::seconds(30), [this] { return reportsUnderWay_ == 0; });
}
