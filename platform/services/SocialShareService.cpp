/*
 * Holds the share service's registration, connected platforms, connector and sign-ins in one
 * instance that lives as long as the process, behind one mutex, and supplies the connector's
 * default follow and sign-in replies. Every request first passes refusal, which checks
 * registration, then the platform's connection, then a connector. A refused request is reported as
 * a failure on the main queue and goes no further; an accepted one is handed to the connector,
 * which reports by itself. A successful sign-in through the connector stores a credential, and
 * callback addresses are matched against each connected platform's scheme.
 */
#include "platform/services/SocialShareService.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/services/SocialShareConnector.h"

namespace kit {

namespace {

// The scheme a platform's program opens the application with, formed from the application's
// key on that platform.
QString callbackScheme(int platformType, const QString& appKey) {
  // Example: SinaWeibo with key "123" gives "wb123", the two QQ types "tencent123", the WeChat
  // types the bare key; Renren, SMS and other types get no scheme. An empty key gives none either,
  // and handleOpenURL rejects empty schemes, so such a platform never matches.
  if (appKey.isEmpty()) return {};
  switch (platformType) {
    case SocialShareService::SinaWeibo: return QStringLiteral("wb") + appKey;
    case SocialShareService::QZone:
    case SocialShareService::QQFriend: return QStringLiteral("tencent") + appKey;
    case SocialShareService::WeChatSession:
    case SocialShareService::WeChatTimeline: return appKey;
    default: return {};
  }
}

}  // namespace

// --- The connector's defaults ---

void SocialShareConnector::follow(int platformType, const QString& account, Result result) {
  // Posted even though the answer is known at once, so the result always arrives later on the main
  // queue; code 3 keeps it apart from the service's own refusal codes 1, 2 and 5.
  mainQueue().async([result, platformType] {
    if (result) {
      result(SocialShareService::Fail, Error(SocialShareService::kErrorDomain, 3,
                                             QStringLiteral("platform %1 offers no following here").arg(platformType)));
    }
  });
}

void SocialShareConnector::authorize(int platformType, Result result) {
  // Like follow, posted to the main queue, with code 4.
  mainQueue().async([result, platformType] {
    if (result) {
      result(SocialShareService::Fail, Error(SocialShareService::kErrorDomain, 4,
                                             QStringLiteral("platform %1 offers no sign-in here").arg(platformType)));
    }
  });
}

// --- Registration ---

SocialShareService& SocialShareService::shared() {
  // Never deleted, which is why getUserInfo's callback may capture the service by pointer.
  static SocialShareService* service = new SocialShareService;  // lives as long as the process
  return *service;
}

void SocialShareService::registerApp(const QString& appKey) {
  std::lock_guard lock(mutex_);
  appKey_ = appKey;
}

bool SocialShareService::isRegistered() const {
  std::lock_guard lock(mutex_);
  return !appKey_.isEmpty();
}

void SocialShareService::connectPlatform(int platformType, const Connection& connection) {
  std::lock_guard lock(mutex_);
  // Only a first connection appends to the order; connecting again replaces the keys but keeps the
  // platform's place.
  if (!connections_.count(platformType)) order_ << platformType;
  connections_[platformType] = connection;
}

bool SocialShareService::isConnected(int platformType) const {
  std::lock_guard lock(mutex_);
  return connections_.count(platformType) != 0;
}

QList<int> SocialShareService::connectedPlatforms() const {
  std::lock_guard lock(mutex_);
  return order_;
}

void SocialShareService::setConnector(std::shared_ptr<SocialShareConnector> connector) {
  std::lock_guard lock(mutex_);
  connector_ = std::move(connector);
}

std::shared_ptr<SocialShareConnector> SocialShareService::connector() const {
  std::lock_guard lock(mutex_);
  return connector_;
}

std::optional<Error> SocialShareService::refusal(int platformType) const {
  std::lock_guard lock(mutex_);
  // Checked in a fixed order, so an unregistered application gets code 1 even for a platform that
  // is not connected.
  if (appKey_.isEmpty()) return Error(kErrorDomain, 1, QStringLiteral("the application is not registered"));
  if (!connections_.count(platformType)) {
    return Error(kErrorDomain, 2, QStringLiteral("platform %1 is not connected").arg(platformType));
  }
  if (!connector_) return Error(kErrorDomain, 5, QStringLiteral("nothing carries shares on this machine"));
  return std::nullopt;
}

void SocialShareService::report(const Result& result, int state, const Error& error) {
  // Even refusals are posted, so a caller never sees its result before its own call returns.
  mainQueue().async([result, state, error] {
    if (result) result(state, error);
  });
}

// --- Sharing ---

void SocialShareService::share(const Content& content, int platformType, const AuthOptions& authOptions,
                               bool statusBarTips, Result result) {
  if (const auto refused = refusal(platformType)) {
    log(QStringLiteral("social share: %1").arg(refused->description));
    report(result, Fail, *refused);
    return;
  }
  // From here only the connector reports the result.
  connector()->share(content, platformType, std::move(result));
}

void SocialShareService::followUser(int platformType, const QString& account, Result result) {
  if (const auto refused = refusal(platformType)) {
    report(result, Fail, *refused);
    return;
  }
  connector()->follow(platformType, account, std::move(result));
}

// --- Sign-ins ---

bool SocialShareService::hasAuthorized(int platformType) const {
  std::lock_guard lock(mutex_);
  return credentials_.count(platformType) != 0;
}

std::optional<SocialShareService::Credential> SocialShareService::credential(int platformType) const {
  std::lock_guard lock(mutex_);
  const auto found = credentials_.find(platformType);
  if (found == credentials_.end()) return std::nullopt;
  return found->second;
}

void SocialShareService::getUserInfo(int platformType, const AuthOptions& authOptions, Result result) {
  if (const auto refused = refusal(platformType)) {
    report(result, Fail, *refused);
    return;
  }
  connector()->authorize(platformType, [this, platformType, result](int state, const Error& error) {
    // Only a success stores a credential, valid for 30 days from now in UTC, replacing any earlier
    // one for the platform. The lock is released before result runs, so the callback may call back
    // into the service.
    if (state == Success) {
      std::lock_guard lock(mutex_);
      Credential signIn;
      signIn.uid = error.domainText();
      signIn.expired = QDateTime::currentDateTimeUtc().addDays(30);
      signIn.available = true;
      credentials_[platformType] = signIn;
    }
    if (result) result(state, error);
  });
}

void SocialShareService::cancelAuth(int platformType) {
  std::lock_guard lock(mutex_);
  // Erasing a platform that holds no credential does nothing.
  credentials_.erase(platformType);
}

// --- Addresses from the platforms' programs ---

bool SocialShareService::handleOpenURL(const QUrl& url) {
  const QString scheme = url.scheme();
  if (scheme.isEmpty()) return false;
  std::lock_guard lock(mutex_);
  for (const auto& [type, connection] : connections_) {
    // Compared case-insensitively, so "WB123" matches SinaWeibo with key "123"; the first matching
    // platform answers, and the lock is held for the whole scan.
    if (callbackScheme(type, connection.appKey).compare(scheme, Qt::CaseInsensitive) == 0) {
      log(QStringLiteral("social share: platform %1 returned to the application").arg(type));
      return true;
    }
  }
  return false;
}

void SocialShareService::resetForTesting() {
  std::lock_guard lock(mutex_);
  appKey_.clear();
  connections_.clear();
  order_.clear();
  connector_.reset();
  credentials_.clear();
}

}  // namespace kit
