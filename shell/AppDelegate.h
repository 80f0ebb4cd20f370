#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "platform/foundation/ObserverHandle.h"
#include "platform/services/RemoteNotificationsDelegate.h"

namespace kit {
class DrawerController;
class NavigationController;
class Window;
}  // namespace kit

class Home_ViewController;

// The application delegate: builds the window with the side-drawer container around the home
// screen at launch, registers the social share, shows the first-run guide once, sets up push by
// the user's preference, clears the badge and extends the web user agent, and has the web pages
// forget an account when it ends; afterwards it forwards
// what the system delivers (device token, push payloads, URLs from other apps). Main thread.
class AppDelegate : public kit::RemoteNotificationsDelegate {
public:
  using LaunchOptions = QVariantMap;
  using FetchCompletionHandler = std::function<void(int result)>;

  // User-defaults keys written here, and the value that marks the guide as shown.
  static inline const QString kGuideShownKey = QStringLiteral("首页滚动");
  static inline const QString kGuideShownValue = QStringLiteral("不要让我再看见你");
  static inline const QString kUserAgentKey = QStringLiteral("UserAgent");
  static inline const QString kUserAgentSuffix = QStringLiteral(" ZeltoSoftMessenger-iOS/1.0");
  // Posted for every push received, with the payload as user information.
  static inline const QString kRemoteNotification = QStringLiteral("RemoteNofify");
  // The drawer container's settings.
  static constexpr double kLeftDrawerInset = 70;
  static constexpr unsigned kOpenGestureMask = 14;
  static constexpr unsigned kCloseGestureMask = 126;
  static constexpr double kParallaxFactor = 2.0;
  // The alert, badge and sound notification kinds.
  static constexpr unsigned kNotificationTypes = 7;
  // The system's "new data" answer to a background fetch.
  static constexpr int kFetchResultNewData = 0;

  // What start-up reaches in parts that come later (the social share). Each may stay unset: the
  // step is then logged as not available and skipped, and nothing else changes.
  struct Connectors {
    // The social-share platforms' URL handler; true when it took the URL.
    std::function<bool(const QUrl& url, const QString& sourceApplication, const QVariant& annotation)> openURL;
  };
  static Connectors& connectors();

  // A window given here (the host's, or a test driver's) is used at launch instead of a new one.
  explicit AppDelegate(std::shared_ptr<kit::Window> window = nullptr);
  ~AppDelegate() override;
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // --- Operations, in the order of the platform's delegate ---
  // Registers the app and its platforms with the social share.
  void shareSDKsettings();
  // The start-up sequence; true.
  bool applicationdidFinishLaunchingWithOptions(const LaunchOptions& launchOptions);
  // Registers the system agent + " ZeltoSoftMessenger-iOS/1.0" as the "UserAgent" default.
  void addUserAgent();
  // Posts "RemoteNofify" with the payload, then answers the fetch with 0.
  void applicationdidReceiveRemoteNotificationfetchCompletionHandler(const QVariantMap& userInfo,
                                                                     FetchCompletionHandler completionHandler);
  // Posts "RemoteNofify" in every application state.
  void ShowNotify(const QVariantMap& userInfo);
  void applicationdidRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken);
  // Push set-up by the user's preference; clears the badge; a launch from a push only cancels
  // the local notifications.
  void initBaiduPush(const LaunchOptions& launchOptions);
  void handleNotification(const QVariantMap& userInfo, bool isFromLaunch);
  bool applicationhandleOpenURL(const QUrl& url);
  bool applicationopenURLsourceApplicationannotation(const QUrl& url, const QString& sourceApplication,
                                                     const QVariant& annotation);
  void applicationWillResignActive() {}
  void applicationDidEnterBackground() {}
  void applicationWillEnterForeground() {}
  // Clears the icon badge.
  void applicationDidBecomeActive();
  void applicationWillTerminate() {}

  // --- What the platform's remote notifications deliver (from launch on) ---
  void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken) override;
  void didReceiveRemoteNotification(const QVariantMap& payload, FetchCompletion completion) override;

  // --- The structure built at launch ---
  [[nodiscard]] const std::shared_ptr<kit::Window>& window() const { return window_; }
  void setWindow(std::shared_ptr<kit::Window> window) { window_ = std::move(window); }
  [[nodiscard]] std::shared_ptr<kit::DrawerController> drawerController() const;
  [[nodiscard]] std::shared_ptr<kit::NavigationController> centerNavigationController() const;
  [[nodiscard]] std::shared_ptr<Home_ViewController> homeViewController() const;

  // The agent the platform's web views report without the app's addition (worked out without
  // starting the web engine).
  [[nodiscard]] static QString systemUserAgent();

private:
  std::shared_ptr<kit::Window> window_;
  // At every sign-out and sign-in, the web pages' cookies, storage and cache go (from launch on).
  kit::ObserverHandle accountEnd_;
};
