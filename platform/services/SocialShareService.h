#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/Error.h"

namespace kit {

class SocialShareConnector;

// The social share service of the platform: the application registers with its service key and
// connects the platforms it shares to (each with its own keys); a share hands one content object
// to one platform by its type number and reports a state (1 shared, 2 failed; other states
// mean neither). On this desktop a connector carries the share (see DesktopShareConnector); the
// service keeps the registration, the connected platforms and their sign-ins. Main thread.
class SocialShareService {
public:
  // The platform type numbers.
  enum PlatformType : int {
    SinaWeibo = 1,
    QZone = 6,
    Renren = 7,
    SMS = 19,
    WeChatSession = 22,
    WeChatTimeline = 23,
    QQFriend = 24,
    AddressBook = 100,
    AnyPlatform = 99,
  };
  // The result states.
  enum State : int { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };
  using Result = std::function<void(int state, const Error& error)>;

  static inline const QString kErrorDomain = QStringLiteral("kit.SocialShare");

  // One content object: the text (and a text for when it is empty), an image by address or by
  // file (loaded by whoever carries the share), a title, a link and a description.
  struct Content {
    QString text;
    QString defaultText;
    QString imageUrl;
    QString imagePath;
    QString title;
    std::optional<QString> url;
    QString description;
    int mediaType = 0;
  };

  // How a share may sign in to its platform on the way.
  struct AuthOptions {
    bool autoAuth = true;
    bool allowCallback = true;
    QList<QString> scopes;
    bool powerByHidden = true;
    QList<QString> followAccounts;
    int viewStyle = 0;
  };

  // One platform's keys.
  struct Connection {
    QString appKey;
    QString appSecret;
    QString redirectUri;
  };

  // A platform sign-in the service holds.
  struct Credential {
    QString uid;
    QDateTime expired;
    bool available = false;
  };

  static SocialShareService& shared();

  // --- Registration ---
  void registerApp(const QString& appKey);
  [[nodiscard]] bool isRegistered() const;
  void connectPlatform(int platformType, const Connection& connection);
  [[nodiscard]] bool isConnected(int platformType) const;
  // In the order they were connected.
  [[nodiscard]] QList<int> connectedPlatforms() const;
  // The connector that carries shares; none means every share fails.
  void setConnector(std::shared_ptr<SocialShareConnector> connector);
  [[nodiscard]] std::shared_ptr<SocialShareConnector> connector() const;

  // --- Sharing ---
  // The content to the platform; the result on the main queue. A platform that is not connected
  // (or no registration, or no connector) fails with state 2.
  void share(const Content& content, int platformType, const AuthOptions& authOptions, bool statusBarTips,
             Result result);
  void followUser(int platformType, const QString& account, Result result);

  // --- Sign-ins ---
  [[nodiscard]] bool hasAuthorized(int platformType) const;
  [[nodiscard]] std::optional<Credential> credential(int platformType) const;
  // Signs in through the connector (reading the user's profile on the way) and keeps the
  // credential of a success.
  void getUserInfo(int platformType, const AuthOptions& authOptions, Result result);
  void cancelAuth(int platformType);

  // --- Addresses the platforms' programs open the application with ---
  // True when the address comes back from a connected platform (its scheme is the platform's
  // application key, as each platform forms it).
  bool handleOpenURL(const QUrl& url);

  // Registration, platforms, connector and sign-ins gone (tests).
  void resetForTesting();

  SocialShareService(const SocialShareService&) = delete;
  SocialShareService& operator=(const SocialShareService&) = delete;

private:
  SocialShareService() = default;
  [[nodiscard]] std::optional<Error> refusal(int platformType) const;
  static void report(const Result& result, int state, const Error& error);

  mutable std::mutex mutex_;
  QString appKey_;
  std::map<int, Connection> connections_;
  QList<int> order_;
  std::shared_ptr<SocialShareConnector> connector_;
  std::map<int, Credential> credentials_;
};

}  // namespace kit
