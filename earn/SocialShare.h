#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include "platform/graphics/Image.h"

namespace kit {
class RecordingShareConnector;
}

// The app's only door to the social platforms, over the platform's social share service:
// registers the application and its platforms once at start-up, turns a platform's name as the
// server words it into the service's type number, and shares a text with title, link and
// image to one platform, reporting success or failure by callbacks. Which connector carries the
// shares on this machine is a setting ("sharing"."connector": "desktop", or "recording" for
// tests and tours, which answers "recordingState"). Class operations, main thread.
class SocialShare {
public:
  using Success = std::function<void()>;
  using Failure = std::function<void(const QString& text)>;

  static inline const QString kShareFailed = QStringLiteral("分享失败，请重试");
  static inline const QString kDefaultText = QStringLiteral("默认内容");
  static inline const QString kContactsDenied = QStringLiteral("请到设置->隐私->通讯录中设置");
  static constexpr int kMediaType = 2;
  // A name that matches no platform.
  static constexpr qint32 kUnknownType = 99;

  SocialShare() = delete;

  // --- Registration ---
  // Registers the application with the service key, then the microblog platform, QZone, QQ,
  // WeChat friends and moments, and SMS; installs the connector the settings name.
  static void shareInit();
  static void addSinaWeibo();
  static void addQZone();
  static void addQFriends();
  static void addWechat();
  // The start-up call of the application delegate reaches shareInit through the routing place.
  static void registerWithRouting();

  // --- Sharing ---
  // The share road: the image from the address when there is one; the title, or the product's
  // name; the link, or none. Success and failure run on the main queue; a platform name that
  // matches none shows its error and shares nothing.
  static void shareContenttitleurlimageUrlsocialNamesucessfailure(const QString& text, const QString& title,
                                                                  const QString& url, const QString& imageUrl,
                                                                  const QString& socialName, Success sucess,
                                                                  Failure failure);
  // The same with a picture file; the default title is the application's display name and the
  // default link the download page; a failure reports the platform's own description.
  static void shareContenttitleurlimageFilePathsocialNamesucessfailure(const QString& text, const QString& title,
                                                                       const QString& url, const QString& imageFilePath,
                                                                       const QString& socialName, Success sucess,
                                                                       Failure failure);
  // Writes the picture as "upload.jpg" (JPEG, quality 0.8) in the documents folder, then shares
  // that file.
  static void shareContenttitleurlimagesocialNamesucessfailure(const QString& text, const QString& title,
                                                               const QString& url,
                                                               const std::optional<kit::Image>& image,
                                                               const QString& socialName, Success sucess,
                                                               Failure failure);
  // The type number for a name by prefix; 99 after an error toast over the window when none
  // matches.
  [[nodiscard]] static qint32 shareTypeOfName(const QString& name);
  // The same without the toast: none when no prefix matches.
  [[nodiscard]] static std::optional<qint32> platformTypeForName(const QString& name);

  // --- Accounts ---
  static void followUserNamesocialNamesucessfailure(const QString& userName, const QString& socialName, Success sucess,
                                                    Failure failure);
  [[nodiscard]] static bool hasAuthorizedWithSocialName(const QString& socialName);
  // 0 none or unusable, 1 expired, 2 valid.
  [[nodiscard]] static int authorizedStateOfSocialName(const QString& socialName);
  static void authorizeToSocialName(const QString& socialName);
  static void authorizeToSocialNamesuccessedfailed(const QString& socialName, Success successed,
                                                   std::function<void(const std::optional<QString>& text)> failed);
  static void cancelAuthOfSocialName(const QString& socialName);
  static void userInfoUpdateHandler(const QVariant& object);

  // --- The platforms' programs hand the application their URLs ---
  static bool handleOpenURL(const QUrl& url);

  // --- Connectors ---
  // Installs the connector the sharing settings name (the environment's FLOWAPP_SHARE_CONNECTOR
  // wins over the file). shareInit calls it with the app's settings.
  static void useSharingSettings(const QVariantMap& sharing);
  // The recording connector in use, or none (tests and tours read what was shared).
  [[nodiscard]] static std::shared_ptr<kit::RecordingShareConnector> recordingConnector();
};
