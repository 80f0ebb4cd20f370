/*
 * Connects the application and each platform to the shared social share service, picks the
 * connector from the settings, then carries every share, follow and authorization request through
 * that service. Every request first turns the platform's name into a type number by prefix; a name
 * that matches nothing shows an error toast and stops there. Shares build a Service::Content and
 * leave through shareToPlatform, which turns the service's answer into the caller's success or
 * failure callback. The recording connector lives in one process-wide slot, which
 * useSharingSettings fills or empties and recordingConnector reads.
 */
#include "earn/SocialShare.h"

#include <utility>
#include <vector>

#include "base/Routing.h"
#include "core/config/Settings.h"
#include "earn/EarnTexts.h"
#include "earn/InvitationText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/StringTable.h"
#include "platform/host/Application.h"
#include "platform/services/DesktopShareConnector.h"
#include "platform/services/RecordingShareConnector.h"
#include "platform/services/RecordingSmsHandoff.h"
#include "platform/services/SmsHandoff.h"
#include "platform/services/SocialShareService.h"
#include "ui/Tip.h"

namespace {

using Service = kit::SocialShareService;

// Names as the server words them, tested in this order; "QQ空间" is not taken for "QQ好友".
const std::vector<std::pair<QString, qint32>>& prefixTable() {
  // The first matching prefix wins, so the order of the entries decides which type a name gets.
  static const std::vector<std::pair<QString, qint32>> table = {
      {QStringLiteral("新浪微博"), 1}, {QStringLiteral("人人网"), 7},       {QStringLiteral("QQ好友"), 24},
      {QStringLiteral("QQ空间"), 6},   {QStringLiteral("微信好友"), 22},    {QStringLiteral("微信朋友圈"), 23},
      {QStringLiteral("短信"), 19},    {QStringLiteral("手机通讯录"), 100},
  };
  return table;
}

// A settings file that fails to load gives an empty key instead of an exception, so registration
// still goes on.
QString platformKey(const char* name) {
  try {
    return Settings::shared().platformKey(QString::fromLatin1(name));
  } catch (const Settings::LoadError&) {
    return {};
  }
}

// The slot is allocated once and never freed, so it outlives the destruction of statics at exit;
// assigning to it replaces the connector for later readers.
std::shared_ptr<kit::RecordingShareConnector>& recording() {
  static auto* connector = new std::shared_ptr<kit::RecordingShareConnector>;
  return *connector;
}

// One set of options serves shares and authorization alike, so both requests ask the service with
// the same flags.
Service::AuthOptions authOptions() {
  Service::AuthOptions options;
  options.autoAuth = true;
  options.allowCallback = true;
  options.powerByHidden = true;
  options.viewStyle = 0;
  return options;
}

// The road every share takes once its content is made.
void shareToPlatform(Service::Content content, const QString& socialName, bool fixedFailureText,
                     SocialShare::Success sucess, SocialShare::Failure failure) {
  // This call shows the error toast itself when the name matches no prefix.
  const qint32 type = SocialShare::shareTypeOfName(socialName);
  // The error toast has told the user; a share to no platform would only fail again.
  if (type == SocialShare::kUnknownType) return;
  Service::shared().share(content, type, authOptions(), true,
                          [sucess, failure, fixedFailureText](int state, const kit::Error& error) {
                            // Only Fail and Success reach the callbacks; any other state the
                            // service reports calls neither. With fixedFailureText the user gets
                            // kShareFailed whatever the platform said, but the platform's
                            // description still goes to the log.
                            if (state == Service::Fail) {
                              kit::log(QStringLiteral("share error:%1").arg(error.description));
                              if (failure) failure(fixedFailureText ? SocialShare::kShareFailed : error.description);
                            } else if (state == Service::Success) {
                              if (sucess) sucess();
                            }
                          });
}

}  // namespace

// --- Registration ---

void SocialShare::shareInit() {
  // The application key is registered before any platform is connected, and the connector is
  // installed last, after all the platforms.
  Service::shared().registerApp(platformKey("shareAppKey"));
  addSinaWeibo();
  addQZone();
  addQFriends();
  addWechat();
  Service::shared().connectPlatform(Service::SMS, {});
  // If the settings fail to load, an empty map still installs the desktop connector, unless the
  // environment variable asks for recording.
  try {
    useSharingSettings(Settings::shared().sharing());
  } catch (const Settings::LoadError&) {
    useSharingSettings({});
  }
}

void SocialShare::addSinaWeibo() {
  Service::shared().connectPlatform(
      Service::SinaWeibo, {platformKey("weiboAppKey"), platformKey("weiboAppSecret"), platformKey("weiboRedirectUri")});
}

void SocialShare::addQZone() {
  Service::shared().connectPlatform(Service::QZone, {platformKey("qqAppId"), platformKey("qqAppKey"), QString()});
}

void SocialShare::addQFriends() {
  Service::shared().connectPlatform(Service::QQFriend, {platformKey("qqAppId"), QString(), QString()});
}

void SocialShare::addWechat() {
  const QString appId = platformKey("wechatAppId");
  Service::shared().connectPlatform(Service::WeChatSession, {appId, QString(), QString()});
  Service::shared().connectPlatform(Service::WeChatTimeline, {appId, QString(), QString()});
}

void SocialShare::registerWithRouting() {
  Routing::sharedInstance().setShareRegistration([] { shareInit(); });
}

void SocialShare::useSharingSettings(const QVariantMap& sharing) {
  // The environment variable takes precedence: when it is set, the file's "connector" entry is
  // never read.
  QString choice = qEnvironmentVariable("FLOWAPP_SHARE_CONNECTOR");
  if (choice.isEmpty()) choice = sharing.value(QStringLiteral("connector")).toString();
  if (choice == QLatin1String("recording")) {
    bool numeric = false;
    // The state is read as text, so a number stored either way works: "3" gives 3, while a missing
    // or non-numeric value such as "abc" leaves numeric false and falls back to Service::Success.
    const int state = sharing.value(QStringLiteral("recordingState")).toString().toInt(&numeric);
    recording() = std::make_shared<kit::RecordingShareConnector>(numeric ? state : Service::Success);
    Service::shared().setConnector(recording());
    // Nothing leaves the machine: the text messages are recorded too.
    kit::SmsHandoff::setCurrent(std::make_shared<kit::RecordingSmsHandoff>());
    kit::log(QStringLiteral("social share: shares are recorded, not sent"));
    return;
  }
  // Any earlier recording connector is dropped, so recordingConnector reports none once the
  // desktop connector is in place.
  recording().reset();
  kit::DesktopShareConnector::Options options;
  const std::pair<const char*, int> pages[] = {{"webShareWeibo", Service::SinaWeibo},
                                               {"webShareQZone", Service::QZone},
                                               {"webShareQQ", Service::QQFriend},
                                               {"webShareRenren", Service::Renren}};
  // Only the pages the settings fill in enter the templates; an empty or missing pattern leaves
  // that type out of the map.
  for (const auto& [key, type] : pages) {
    const QString pattern = sharing.value(QString::fromLatin1(key)).toString();
    if (!pattern.isEmpty()) options.webShareTemplates[type] = pattern;
  }
  // The two WeChat types are handled as QR platforms and SMS as the text-message platform.
  options.qrPlatforms = {Service::WeChatSession, Service::WeChatTimeline};
  options.smsPlatform = Service::SMS;
  Service::shared().setConnector(std::make_shared<kit::DesktopShareConnector>(options));
  // Whether texts can leave this machine is asked now, on a worker, not when the user shares.
  kit::SmsHandoff::current()->prepare();
}

// Returns a shared pointer to whatever the slot holds, so a caller keeps the connector alive even
// if a later useSharingSettings call resets the slot.
std::shared_ptr<kit::RecordingShareConnector> SocialShare::recordingConnector() { return recording(); }

// --- Sharing ---

void SocialShare::shareContenttitleurlimageUrlsocialNamesucessfailure(const QString& text, const QString& title,
                                                                      const QString& url, const QString& imageUrl,
                                                                      const QString& socialName, Success sucess,
                                                                      Failure failure) {
  Service::Content content;
  // The image and the link are set only when they are given, so an empty argument leaves the field
  // at the Content default.
  if (!imageUrl.isEmpty()) content.imageUrl = imageUrl;
  content.text = text;
  content.defaultText = kDefaultText;
  // An empty title falls back to the product's name; the text serves both as the body and as the
  // description.
  content.title = title.isEmpty() ? EarnTexts::kProductName : title;
  if (!url.isEmpty()) content.url = url;
  content.description = text;
  content.mediaType = kMediaType;
  shareToPlatform(std::move(content), socialName, true, std::move(sucess), std::move(failure));
}

void SocialShare::shareContenttitleurlimageFilePathsocialNamesucessfailure(const QString& text, const QString& title,
                                                                           const QString& url,
                                                                           const QString& imageFilePath,
                                                                           const QString& socialName, Success sucess,
                                                                           Failure failure) {
  Service::Content content;
  content.imagePath = imageFilePath;
  content.text = text;
  content.defaultText = kDefaultText;
  // Unlike the image-address share, this one always fills in a title and a link, using the display
  // name and the download address when they are empty.
  content.title = title.isEmpty() ? kit::Application::displayName() : title;
  content.url = url.isEmpty() ? InvitationText::downloadAddress() : url;
  content.description = text;
  content.mediaType = kMediaType;
  shareToPlatform(std::move(content), socialName, false, std::move(sucess), std::move(failure));
}

void SocialShare::shareContenttitleurlimagesocialNamesucessfailure(const QString& text, const QString& title,
                                                                   const QString& url,
                                                                   const std::optional<kit::Image>& image,
                                                                   const QString& socialName, Success sucess,
                                                                   Failure failure) {
  QString path;
  // A missing or null image means no file is written and the path stays empty.
  if (image && !image->isNull()) {
    path = kit::Paths::documents() + QStringLiteral("/upload.jpg");
    QString why;
    // Each share overwrites the same file in the documents folder. If the write fails, the path is
    // cleared and the share still goes on without a picture file.
    if (!kit::Paths::writeAtomically(path, image->jpegData(0.8), &why)) {
      kit::log(QStringLiteral("share: the picture could not be written: %1").arg(why));
      path.clear();
    }
  }
  shareContenttitleurlimageFilePathsocialNamesucessfailure(text, title, url, path, socialName, std::move(sucess),
                                                           std::move(failure));
}

std::optional<qint32> SocialShare::platformTypeForName(const QString& name) {
  // A name only has to start with a prefix, so any text after the platform's wording is ignored.
  for (const auto& [prefix, type] : prefixTable()) {
    if (name.startsWith(prefix)) return type;
  }
  return std::nullopt;
}

qint32 SocialShare::shareTypeOfName(const QString& name) {
  if (const auto type = platformTypeForName(name)) return *type;
  // The toast goes out before returning kUnknownType, so every caller that stops on that value has
  // already told the user.
  Tip::tipError(kit::StringTable::localizedString(QStringLiteral("share_way_err")), nullptr);
  return kUnknownType;
}

// --- Accounts ---

void SocialShare::followUserNamesocialNamesucessfailure(const QString& userName, const QString& socialName,
                                                        Success sucess, Failure failure) {
  const qint32 type = shareTypeOfName(socialName);
  if (type == kUnknownType) return;
  // Unlike shares, the failure callback here always receives the platform's own description.
  Service::shared().followUser(type, userName, [sucess, failure](int state, const kit::Error& error) {
    if (state == Service::Fail) {
      if (failure) failure(error.description);
    } else if (state == Service::Success) {
      if (sucess) sucess();
    }
  });
}

bool SocialShare::hasAuthorizedWithSocialName(const QString& socialName) {
  const auto type = platformTypeForName(socialName);
  // An unknown name gives false without a toast and without asking the service.
  return type && Service::shared().hasAuthorized(*type);
}

int SocialShare::authorizedStateOfSocialName(const QString& socialName) {
  const auto type = platformTypeForName(socialName);
  const auto credential = type ? Service::shared().credential(*type) : std::nullopt;
  // Expiry is checked before availability, so an expired credential reports 1 even if it is also
  // marked unavailable. An unexpired but unavailable one reports 0, and an unexpired available one
  // reports 2.
  if (!credential) return 0;
  if (credential->expired < QDateTime::currentDateTimeUtc()) return 1;
  return credential->available ? 2 : 0;
}

void SocialShare::authorizeToSocialName(const QString& socialName) {
  authorizeToSocialNamesuccessedfailed(socialName, {}, {});
}

void SocialShare::authorizeToSocialNamesuccessedfailed(const QString& socialName, Success successed,
                                                       std::function<void(const std::optional<QString>&)> failed) {
  const qint32 type = shareTypeOfName(socialName);
  if (type == kUnknownType) return;
  // Fetching the user's info is the request that authorizes; its error code and description are
  // logged whatever the outcome.
  Service::shared().getUserInfo(type, authOptions(), [successed, failed](int state, const kit::Error& error) {
    kit::log(QStringLiteral("%1:%2").arg(error.code).arg(error.description));
    if (state == Service::Success) {
      if (successed) successed();
    } else if (failed) {
      // Every state other than Success counts as a failure here. An empty description reaches the
      // callback as no text, so the caller can pick its own wording.
      failed(error.description.isEmpty() ? std::nullopt : std::optional<QString>(error.description));
    }
  });
}

void SocialShare::cancelAuthOfSocialName(const QString& socialName) {
  const qint32 type = shareTypeOfName(socialName);
  // For the address book, the user is sent to the system's privacy settings and the service is not
  // asked to cancel.
  if (type == Service::AddressBook) {
    Tip::tipError(kContactsDenied, nullptr);
    return;
  }
  if (type != kUnknownType) Service::shared().cancelAuth(type);
}

void SocialShare::userInfoUpdateHandler(const QVariant& object) {}

// The service alone decides whether the URL belongs to a platform; its answer is returned
// unchanged.
bool SocialShare::handleOpenURL(const QUrl& url) { return Service::shared().handleOpenURL(url); }
