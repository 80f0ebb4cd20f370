#include "shell/AppDelegate.h"

#include "base/Routing.h"
#include "core/config/Settings.h"
#include "core/service/AccountEnd.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/Screen.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebEngine.h"
#include "shell/AboutUsViewController.h"
#include "shell/Home_ViewController.h"
#include "shell/MyBaiduPush.h"
#include "shell/SessionUIImpl.h"
#include "shell/SettingViewController.h"
#include "shell/SystemSetting.h"
#include "shell/TarnixGuideView.h"
#include "ui/Tip.h"

AppDelegate::Connectors& AppDelegate::connectors() {
  static Connectors* shared = new Connectors;  // set once by the app, read at launch
  return *shared;
}

AppDelegate::AppDelegate(std::shared_ptr<kit::Window> window) : window_(std::move(window)) {}

AppDelegate::~AppDelegate() {
  kit::RemoteNotifications& notifications = kit::RemoteNotifications::shared();
  if (notifications.delegate() == this) notifications.setDelegate(nullptr);
}

// --- Start-up ---

void AppDelegate::shareSDKsettings() { Routing::sharedInstance().registerSocialShare(); }

bool AppDelegate::applicationdidFinishLaunchingWithOptions(const LaunchOptions& launchOptions) {
  // What core and the overlays reach of the shell: the window (null views) and the sign-in screen
  // (session expiry, the home screen's gate, which starts in step 5).
  Tip::setApplicationWindowProvider([] { return std::static_pointer_cast<kit::View>(kit::Window::keyWindow()); });
  SessionUIImpl::install([] { return kit::Window::keyWindow(); });
  AboutUsViewController::registerWithRouting();
  SettingViewController::registerWithRouting();
  // The device token and every push from now on come here.
  kit::RemoteNotifications::shared().setDelegate(this);
  // An account's activity pages keep cookies, storage and cached answers in the web engine, which
  // lives as long as the process: the next account's pages must find none of them.
  accountEnd_ = AccountEnd::join([] { kit::WebEngine::forgetBrowsingData(); });

  // The picture cache's bound on disk, as the settings give it.
  try {
    kit::ImageCache::shared().setDiskLimitBytes(Settings::shared().imageCacheBytes());
  } catch (const Settings::LoadError&) {
    // Without settings the app cannot reach its server; the default bound stays.
  }

  // 1. Keyboard avoidance.
  kit::KeyboardManager& keyboard = kit::KeyboardManager::sharedManager();
  keyboard.setEnable(true);
  keyboard.setShouldResignOnTouchOutside(true);
  keyboard.setShouldToolbarUsesTextFieldTintColor(true);
  keyboard.setEnableAutoToolbar(false);

  // 2. The home screen at the root of the centre navigation controller.
  auto home = std::make_shared<Home_ViewController>();
  auto navigation = kit::NavigationController::make(home);

  // 3. The side-drawer container; the home screen attaches both drawers after sign-in.
  const kit::Size screen = kit::Screen::main().size();
  auto drawer = kit::DrawerController::make(navigation);
  drawer->setShowsShadow(true);
  drawer->setMaximumRightDrawerWidth(screen.width);
  drawer->setMaximumLeftDrawerWidth(screen.width - kLeftDrawerInset);
  drawer->setOpenDrawerGestureModeMask(kOpenGestureMask);
  drawer->setCloseDrawerGestureModeMask(kCloseGestureMask);
  drawer->setParallaxFactor(kParallaxFactor);

  // 4. Push, by the user's preference, before the home screen loads: its gate goes straight on with
  // a new user's stored session and asks for the bind at once, which then waits only for the
  // device token.
  initBaiduPush(launchOptions);

  // 5. The window; the home screen's view loads here and its session gate starts.
  if (!window_) window_ = kit::Window::make(kit::Screen::main().bounds());
  window_->setRootViewController(drawer);
  window_->setBackgroundColor(kit::Color::whiteColor());
  window_->makeKeyAndVisible();

  // 6. The social share.
  shareSDKsettings();

  // 7. The first-run guide, over everything; the key is stored while it still shows.
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  if (!defaults.objectForKey(kGuideShownKey).isValid()) {
    auto guide = TarnixGuideView::make();
    window_->addSubview(guide);
    defaults.setObject(kGuideShownValue, kGuideShownKey);
    // A signed-out home screen asked in step 5 for the sign-in screen, which goes up on the next
    // turn of the main queue, once the home screen is on screen; the guide stays above it.
    MainThread::post(guide, [](TarnixGuideView& shown) {
      if (auto* parent = shown.superviewPointer()) parent->bringSubviewToFront(&shown);
    });
  }

  // 8. The web user agent.
  addUserAgent();
  return true;
}

void AppDelegate::initBaiduPush(const LaunchOptions& launchOptions) {
  kit::RemoteNotifications& notifications = kit::RemoteNotifications::shared();
  if (SystemSetting::sharedInstance().isAllowPushNotify()) {
    notifications.registerUserNotificationSettings(kNotificationTypes);
    notifications.registerForRemoteNotifications();
    MyBaiduPush::sharedInstance().setupWithLaunchOption(launchOptions);
  } else {
    notifications.unregisterForRemoteNotifications();
  }
  notifications.setApplicationIconBadgeNumber(0);
  const QVariant payload = launchOptions.value(kit::RemoteNotifications::kLaunchOptionsRemoteNotificationKey);
  if (payload.isValid()) handleNotification(payload.toMap(), true);
}

void AppDelegate::handleNotification(const QVariantMap& userInfo, bool isFromLaunch) {
  // A launch from a push opens no screen; only the pending local notifications go.
  kit::RemoteNotifications::shared().cancelAllLocalNotifications();
}

QString AppDelegate::systemUserAgent() {
  // From the engine's version numbers, so that start-up need not start the engine to ask it.
  return kit::WebEngine::userAgentFromVersions();
}

void AppDelegate::addUserAgent() {
  kit::UserDefaults::standard().registerDefaults({{kUserAgentKey, systemUserAgent() + kUserAgentSuffix}});
}

// --- What the system delivers ---

void AppDelegate::applicationdidReceiveRemoteNotificationfetchCompletionHandler(
    const QVariantMap& userInfo, FetchCompletionHandler completionHandler) {
  ShowNotify(userInfo);
  if (completionHandler) completionHandler(kFetchResultNewData);
}

void AppDelegate::ShowNotify(const QVariantMap& userInfo) {
  kit::NotificationCenter::defaultCenter().post(kRemoteNotification, {}, userInfo);
}

void AppDelegate::applicationdidRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken) {
  MyBaiduPush::sharedInstance().registerDeviceToken(deviceToken);
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken) {
  applicationdidRegisterForRemoteNotificationsWithDeviceToken(deviceToken);
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap& payload, FetchCompletion completion) {
  applicationdidReceiveRemoteNotificationfetchCompletionHandler(payload, std::move(completion));
}

bool AppDelegate::applicationhandleOpenURL(const QUrl& url) {
  return applicationopenURLsourceApplicationannotation(url, QString(), QVariant());
}

bool AppDelegate::applicationopenURLsourceApplicationannotation(const QUrl& url, const QString& sourceApplication,
                                                                const QVariant& annotation) {
  if (!connectors().openURL) {
    kit::log(QStringLiteral("social share: URL handler not available yet"));
    return false;
  }
  return connectors().openURL(url, sourceApplication, annotation);
}

void AppDelegate::applicationDidBecomeActive() { kit::RemoteNotifications::shared().setApplicationIconBadgeNumber(0); }

// --- The structure ---

std::shared_ptr<kit::DrawerController> AppDelegate::drawerController() const {
  return window_ ? std::dynamic_pointer_cast<kit::DrawerController>(window_->rootViewController()) : nullptr;
}

std::shared_ptr<kit::NavigationController> AppDelegate::centerNavigationController() const {
  auto drawer = drawerController();
  return drawer ? std::dynamic_pointer_cast<kit::NavigationController>(drawer->centerViewController()) : nullptr;
}

std::shared_ptr<Home_ViewController> AppDelegate::homeViewController() const {
  auto navigation = centerNavigationController();
  if (!navigation || navigation->viewControllers().empty()) return nullptr;
  return std::dynamic_pointer_cast<Home_ViewController>(navigation->viewControllers().front());
}
