// Start-up into a test driver's window: the first-run guide and its key, the sign-in screen of a
// first launch, the drawer container's settings, keyboard avoidance, push by the preference, the
// badge, the "UserAgent" default, and what the delegate forwards afterwards.
#include <QFile>
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "base/Routing.h"
#include "core/profile/UserProfile.h"
#include "core/service/SessionUI.h"
#include "core/service/UseLoginManagerd.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Driver.h"
#include "platform/services/PushService.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "shell/AppDelegate.h"
#include "shell/Home_ViewController.h"
#include "shell/LoginViewController.h"
#include "shell/SessionUIImpl.h"
#include "shell/SystemSetting.h"
#include "shell/TarnixGuideView.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"
#include "ui/Tip.h"

namespace {

// Each test starts from reset defaults, profile, routing, remote notifications and push service,
// with empty delegate connectors, drawer factories and push binder; every log line is captured
// into lines, and TearDown undoes these in turn.
class Startup : public ::testing::Test {
protected:
  void SetUp() override {
    kit::UserDefaults::resetForTesting();
    UserProfile::resetForTesting();
    Routing::sharedInstance().resetForTesting();
    kit::RemoteNotifications::shared().resetForTesting();
    kit::PushService::shared().resetForTesting();
    AppDelegate::connectors() = {};
    Home_ViewController::setDrawerFactoriesForTesting({}, {});
    Home_ViewController::setPushBinderForTesting({});
    // The sink that was in place is kept so TearDown can put it back; tests look for exact lines
    // in lines.
    previousSink_ = kit::setLogSinkForTesting([this](const QString& line) { lines << line; });
  }
  void TearDown() override {
    // Queued main-loop work runs while the app and the driver still exist; work left queued after
    // they are destroyed is discarded further down instead of being run.
    kit::RunLoop::main().runUntilIdle();
    // The delegate was built on the driver's window pointer, so it is destroyed before the driver.
    app.reset();
    driver.reset();
    kit::setLogSinkForTesting(previousSink_);
    SessionUI::registerShared(nullptr);
    Tip::setApplicationWindowProvider({});
    AppDelegate::connectors() = {};
    kit::PushService::shared().resetForTesting();
    Routing::sharedInstance().resetForTesting();
    kit::RunLoop::main().discardPending();
    UserProfile::resetForTesting();
  }

  // Reloads the system settings, builds a new driver for the given screen, 375 by 667 unless
  // given, creates the delegate on that driver's window, and requires didFinishLaunching to return
  // true before settling.
  void launch(kit::Size screen = kit::Size(375, 667), const AppDelegate::LaunchOptions& options = {}) {
    SystemSetting::sharedInstance().reloadForTesting();
    driver = std::make_unique<kit::testing::Driver>(screen, 2);
    app = std::make_unique<AppDelegate>(driver->windowPointer());
    ASSERT_TRUE(app->applicationdidFinishLaunchingWithOptions(options));
    driver->settle();
  }

  // Searches only the window's direct subviews and returns the first guide found, or null once the
  // guide has been removed.
  std::shared_ptr<TarnixGuideView> guide() const {
    for (const auto& view : driver->window().subviews()) {
      if (auto g = std::dynamic_pointer_cast<TarnixGuideView>(view)) return g;
    }
    return nullptr;
  }
  // Null when nothing is presented or when the presented screen is not the sign-in screen.
  std::shared_ptr<LoginViewController> presentedLogin() const {
    return std::dynamic_pointer_cast<LoginViewController>(driver->presentedViewController());
  }

  // Declared before driver and app, so it is built before them and destroyed after them.
  flowtest::TestHome home_;
  std::unique_ptr<kit::testing::Driver> driver;
  std::unique_ptr<AppDelegate> app;
  QStringList lines;
  kit::LogSink previousSink_;
};

TEST_F(Startup, FirstLaunchStoresTheGuideKeyShowsTheGuideAndPresentsSignIn) {
  // Before the first launch the guide key is absent, which is what makes this launch a first run.
  EXPECT_FALSE(kit::UserDefaults::standard().objectForKey(AppDelegate::kGuideShownKey).isValid());
  launch();

  // The key is stored while the guide still shows, and on disk.
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey(QStringLiteral("首页滚动")), QStringLiteral("不要让我再看见你"));
  // After the reset the value can only come from what was written out by the launch.
  kit::UserDefaults::resetForTesting();
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey(QStringLiteral("首页滚动")), QStringLiteral("不要让我再看见你"));

  // The home screen was built underneath and its gate asked for the sign-in screen.
  auto home = app->homeViewController();
  ASSERT_TRUE(home);
  EXPECT_TRUE(home->isViewLoaded());
  auto login = presentedLogin();
  ASSERT_TRUE(login);

  // The guide covers everything, the sign-in screen included: a touch on the number field
  // reaches the guide.
  auto shown = guide();
  ASSERT_TRUE(shown);
  // The guide is the window's last subview, and so the frontmost; it fills the 375 by 667 screen
  // and scrolls over four pages, 4 × 375 = 1500 wide.
  EXPECT_EQ(driver->window().subviews().back(), shown);
  EXPECT_EQ(shown->frame(), kit::Rect(0, 0, 375, 667));
  EXPECT_EQ(shown->contentSize(), kit::Size(4 * 375, 667));
  // The centre of the number field's visible rectangle is hit-tested in the window, and the view
  // found must lie inside the guide rather than the sign-in screen.
  const kit::Rect field = driver->visibleRect(*login->numFie());
  ASSERT_FALSE(field.isEmpty());
  auto touched = driver->window().hitTest(
      kit::Point(field.origin.x + field.size.width / 2, field.origin.y + field.size.height / 2));
  ASSERT_TRUE(touched);
  EXPECT_TRUE(touched->isDescendantOf(shown.get()));
  // Each of the four pages carries an image; a failure message names it launch_1 to launch_4 from
  // i + 1.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(shown->page(i));
    EXPECT_FALSE(shown->page(i)->image().isNull()) << "launch_" << i + 1;
  }
}

TEST_F(Startup, TheGuideEndsOnlyByATapOnItsLastPage) {
  launch();
  auto shown = guide();
  ASSERT_TRUE(shown);
  // Taps on the first pages do nothing.
  driver->tapAt(kit::Point(187, 333));
  driver->settle();
  EXPECT_EQ(shown->superviewPointer(), &driver->window());
  ASSERT_TRUE(guide());
  // Each swipe from x 330 to x 40 moves one page; after a second the offset is page × 375, so 375,
  // 750 and 1125.
  for (int page = 1; page < 4; ++page) {
    driver->swipe(kit::Point(330, 400), kit::Point(40, 400), 0.25);
    driver->advance(1.0);
    EXPECT_DOUBLE_EQ(shown->contentOffset().x, page * 375.0) << page;
    ASSERT_TRUE(guide()) << page;
  }
  // Swiping past the last page neither bounces nor closes the guide.
  driver->swipe(kit::Point(330, 400), kit::Point(40, 400), 0.25);
  // The offset is 1125 both right after the swipe and a second later, so the scroll neither
  // overshoots nor comes back.
  EXPECT_DOUBLE_EQ(shown->contentOffset().x, 3 * 375.0);
  driver->advance(1.0);
  EXPECT_DOUBLE_EQ(shown->contentOffset().x, 3 * 375.0);
  ASSERT_TRUE(guide());

  // On the last page a tap starts the fade: after 0.3 s the guide is still in the window, and
  // after another 0.5 s and a settle it is gone.
  driver->tapAt(kit::Point(187, 333));
  driver->advance(0.3);
  EXPECT_TRUE(guide());  // still covering while it fades
  driver->advance(0.5);
  driver->settle();
  EXPECT_FALSE(guide());
  // The sign-in screen is now what the user can act on.
  auto login = presentedLogin();
  ASSERT_TRUE(login);
  EXPECT_TRUE(driver->isVisible(*login->numFie()));
}

// A guide taken away while it fades out is freed: the fade does not keep it.
TEST_F(Startup, AGuideTakenAwayWhileItFadesIsFreed) {
  launch();
  // The test keeps only a weak reference, so the guide lives only as long as the window, or its
  // fade, holds it.
  std::weak_ptr<TarnixGuideView> weak = guide();
  ASSERT_FALSE(weak.expired());
  weak.lock()->finishGuide();
  driver->advance(TarnixGuideView::kFadeSeconds / 2);
  ASSERT_TRUE(weak.lock() && weak.lock()->superviewPointer()) << "still fading";
  // Taking the guide out of its superview halfway through the fade drops the last strong
  // reference, so the weak pointer expires at once.
  weak.lock()->removeFromSuperview();
  EXPECT_TRUE(weak.expired());
}

TEST_F(Startup, ASecondLaunchShowsNoGuide) {
  // Any value under the key counts as shown, not only kGuideShownValue.
  kit::UserDefaults::standard().setObject(QStringLiteral("any"), AppDelegate::kGuideShownKey);
  launch();
  EXPECT_FALSE(guide());
  // The stored value is not read and stays as it was.
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey(AppDelegate::kGuideShownKey), QStringLiteral("any"));
}

TEST_F(Startup, TheDrawerContainerIsSetUpAroundTheHomeScreen) {
  struct Case {
    kit::Size screen;
    double left;
    double right;
  };
  // For each screen the left drawer is 70 points narrower than the screen (375 gives 305, 320
  // gives 250) and the right drawer is as wide as the screen.
  for (const Case& c : {Case{{375, 667}, 305, 375}, Case{{320, 568}, 250, 320}}) {
    // The guide key is set on each round so that no guide covers the window; launch builds a fresh
    // driver and delegate with the new screen size.
    kit::UserDefaults::standard().setObject(AppDelegate::kGuideShownValue, AppDelegate::kGuideShownKey);
    launch(c.screen);
    auto drawer = app->drawerController();
    ASSERT_TRUE(drawer);
    EXPECT_EQ(driver->window().rootViewController(), drawer);
    EXPECT_EQ(driver->window().backgroundColor(), kit::Color::whiteColor());
    EXPECT_TRUE(driver->window().isKeyWindow());
    EXPECT_DOUBLE_EQ(drawer->maximumLeftDrawerWidth(), c.left);
    EXPECT_DOUBLE_EQ(drawer->maximumRightDrawerWidth(), c.right);
    EXPECT_TRUE(drawer->showsShadow());
    EXPECT_DOUBLE_EQ(drawer->parallaxFactor(), 2.0);
    // The first launch's sign-in screen covers the home screen, whose gestures are off under it;
    // once it goes they are those of the start-up.
    EXPECT_EQ(drawer->openDrawerGestureModeMask(), 0u);
    auto login = presentedLogin();
    ASSERT_TRUE(login);
    login->dismissViewController(false);
    driver->settle();
    // Once the sign-in screen is dismissed the open mask is 14, which the next assertion shows is
    // the three panning flags combined, and the close mask is 126.
    EXPECT_EQ(drawer->openDrawerGestureModeMask(), 14u);
    EXPECT_EQ(drawer->closeDrawerGestureModeMask(), 126u);
    EXPECT_EQ(drawer->openDrawerGestureModeMask(),
              unsigned(kit::OpenDrawerGesturePanningNavigationBar | kit::OpenDrawerGesturePanningCenterView |
                       kit::OpenDrawerGestureBezelPanningCenterView));
    // No drawers until a sign-in.
    EXPECT_EQ(drawer->leftDrawerViewController(), nullptr);
    EXPECT_EQ(drawer->rightDrawerViewController(), nullptr);
    auto navigation = app->centerNavigationController();
    ASSERT_TRUE(navigation);
    ASSERT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(navigation->viewControllers().front(), app->homeViewController());
    // The delegate and driver are destroyed at the end of each round so that the next launch
    // builds them anew.
    app.reset();
    driver.reset();
  }
}

TEST_F(Startup, KeyboardAvoidanceIsSwitchedOn) {
  launch();
  kit::KeyboardManager& keyboard = kit::KeyboardManager::sharedManager();
  EXPECT_TRUE(keyboard.isEnabled());
  EXPECT_TRUE(keyboard.shouldResignOnTouchOutside());
  EXPECT_TRUE(keyboard.shouldToolbarUsesTextFieldTintColor());
  EXPECT_FALSE(keyboard.enableAutoToolbar());
}

TEST_F(Startup, PushFollowsThePreferenceAndTheBadgeIsClearedEitherWay) {
  struct Case {
    std::optional<bool> stored;  // none: the first run, when every preference is on
    bool registered;
  };
  // Three rounds: no stored preference, as on a first run, registers; a stored true registers; a
  // stored false leaves push unregistered.
  for (const Case& c : {Case{std::nullopt, true}, Case{true, true}, Case{false, false}}) {
    flowtest::TestHome caseHome;
    kit::UserDefaults::resetForTesting();
    if (c.stored) kit::UserDefaults::standard().setBool(*c.stored, SystemSetting::kIsAllowPushNotify);
    kit::RemoteNotifications& notifications = kit::RemoteNotifications::shared();
    notifications.resetForTesting();
    // Registering and setting the badge to 5 before the launch shows that the false round
    // unregisters and that every round clears the badge to 0.
    notifications.registerForRemoteNotifications();  // left over from an earlier run
    notifications.setApplicationIconBadgeNumber(5);
    kit::PushService::shared().resetForTesting();

    const AppDelegate::LaunchOptions options{{QStringLiteral("source"), QStringLiteral("test")}};
    launch(kit::Size(375, 667), options);
    EXPECT_EQ(notifications.isRegisteredForRemoteNotifications(), c.registered);
    EXPECT_EQ(notifications.applicationIconBadgeNumber(), 0);
    // The push service is started with the settings' API key only when push is allowed.
    EXPECT_EQ(kit::PushService::shared().isRegistered(), c.registered);
    if (c.registered) {
      EXPECT_EQ(notifications.userNotificationTypes(), 7u);
      // The device token reaches the push service on the next turn of the main queue.
      kit::RunLoop::main().runUntilIdle();
      // The token is 32 bytes long and is the same one the remote notifications hold.
      EXPECT_EQ(kit::PushService::shared().deviceToken().size(), 32);
      EXPECT_EQ(kit::PushService::shared().deviceToken(), notifications.deviceToken());
    } else {
      EXPECT_TRUE(kit::PushService::shared().deviceToken().isEmpty());
    }
    // The first run writes every preference as on.
    if (!c.stored) {
      // On the first run all four notification preferences are written and read as true.
      for (const QString& key : {SystemSetting::kIsAllowPushNotify, SystemSetting::kIsPlaySoundNotify,
                                 SystemSetting::kIsVibrateNotify, SystemSetting::kIsAllowOrderNotify}) {
        EXPECT_TRUE(kit::UserDefaults::standard().objectForKey(key).isValid()) << key.toStdString();
        EXPECT_TRUE(kit::UserDefaults::standard().boolForKey(key)) << key.toStdString();
      }
    }
    app.reset();
    driver.reset();
  }
}

TEST_F(Startup, TheDeviceTokenIsOneForTheInstallationAndReachesThePushService) {
  launch();
  kit::RunLoop::main().runUntilIdle();
  const QByteArray first = kit::PushService::shared().deviceToken();
  ASSERT_EQ(first.size(), 32);
  // With no share registration set, the launch logs this line instead.
  EXPECT_TRUE(lines.contains(QStringLiteral("social share: registration not available yet")));
  // A second launch in the same home hands over the same token.
  app.reset();
  driver.reset();
  // The push service is reset so that the token read after the second launch was handed over by
  // that launch.
  kit::PushService::shared().resetForTesting();
  launch();
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(kit::PushService::shared().deviceToken(), first);
  // Another installation (home) has a token of its own.
  app.reset();
  driver.reset();
  flowtest::TestHome other;
  kit::PushService::shared().resetForTesting();
  // A new home with fresh defaults stands for another installation, whose token must differ from
  // the first one.
  kit::UserDefaults::resetForTesting();
  launch();
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(kit::PushService::shared().deviceToken().size(), 32);
  EXPECT_NE(kit::PushService::shared().deviceToken(), first);
}

TEST_F(Startup, ALaunchFromAPushCancelsLocalNotificationsAndOpensNoScreen) {
  kit::UserDefaults::standard().setObject(AppDelegate::kGuideShownValue, AppDelegate::kGuideShownKey);
  kit::RemoteNotifications& notifications = kit::RemoteNotifications::shared();
  // Two local notifications are scheduled and an observer counts remote-notification posts; a
  // launch carrying a push payload must leave no local notifications, post nothing and keep only
  // home in the centre navigation.
  notifications.scheduleLocalNotification({{QStringLiteral("alertBody"), QStringLiteral("a")}});
  notifications.scheduleLocalNotification({{QStringLiteral("alertBody"), QStringLiteral("b")}});
  int posted = 0;
  kit::ObserverHandle observer(kit::NotificationCenter::defaultCenter(),
                               kit::NotificationCenter::defaultCenter().addObserver(
                                   AppDelegate::kRemoteNotification, [&](const kit::Notification&) { ++posted; }));
  const QVariantMap payload{{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), QStringLiteral("hi")}}}};
  launch(kit::Size(375, 667), {{kit::RemoteNotifications::kLaunchOptionsRemoteNotificationKey, payload}});
  EXPECT_EQ(notifications.scheduledLocalNotificationCount(), 0);
  EXPECT_EQ(posted, 0);
  EXPECT_EQ(app->centerNavigationController()->viewControllers().size(), 1u);
}

TEST_F(Startup, TheUserAgentDefaultIsRegisteredButNotStored) {
  launch();
  // The value is the system agent with the app's suffix appended, and the system part has the
  // usual browser-engine form.
  const QString agent = kit::UserDefaults::standard().stringForKey(QStringLiteral("UserAgent"));
  EXPECT_EQ(agent, AppDelegate::systemUserAgent() + QStringLiteral(" ZeltoSoftMessenger-iOS/1.0"));
  EXPECT_TRUE(agent.startsWith(QStringLiteral("Mozilla/5.0 ")));
  EXPECT_TRUE(agent.contains(QStringLiteral(" QtWebEngine/")));
  EXPECT_TRUE(agent.contains(QStringLiteral(" Chrome/")));
  // The registration domain is not written: a later launch starts without it.
  QFile file(kit::UserDefaults::filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("ZeltoSoftMessenger"));
  kit::UserDefaults::resetForTesting();
  EXPECT_TRUE(kit::UserDefaults::standard().stringForKey(QStringLiteral("UserAgent")).isEmpty());
}

// What one account's activity pages kept in the web engine (cookies, local storage) is not there
// for the pages of the account after it, however the session was replaced.
TEST_F(Startup, TheNextAccountsPagesFindNothingThePagesOfTheAccountBeforeKept) {
  launch();
  // A page of the operator's site (no request leaves: the text is given with its address).
  const auto page = [] {
    auto view = std::make_shared<kit::WebView>(kit::Rect(0, 0, 320, 480));
    view->loadHTMLString(QStringLiteral("<html><body>活动</body></html>"), QStringLiteral("http://act.example.com/"));
    return flowtest::waitUntil([&] { return !view->isLoading() && !view->url().isEmpty(); }, "the page loaded")
               ? view
               : nullptr;
  };
  // Returns the cookie and the stored value joined by a bar, so "who=first|first" when both are
  // kept and "|" when neither is.
  const auto kept = [](kit::WebView& view) {
    return view.stringByEvaluatingJavaScript(QStringLiteral("document.cookie + '|' + (localStorage.who || '')"));
  };
  struct Case {
    const char* name;
    std::function<void()> replace;
  };
  // Two ways to replace the session: a sign-out without a request, and a new session for another
  // number set straight onto the profile.
  const Case cases[] = {
      {"a sign-out", [] { UseLoginManagerd::setToLogoutWithoutRequest(); }},
      {"a sign-in of another number, with no sign-out before",
       [] {
         UseLoginManagerd::replaceSession(std::nullopt, [](UserProfile& profile) {
           profile.setAccessToken(QStringLiteral("token-of-the-next"));
           profile.setMobile(QStringLiteral("13900139000"));
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = page();
    ASSERT_NE(before, nullptr);
    // The script ends in 1, so its result is a number rather than the assigned string.
    before->stringByEvaluatingJavaScript(
        QStringLiteral("document.cookie = 'who=first; max-age=3600'; localStorage.who = 'first'; 1"));
    // Another page of the same account finds them.
    const auto same = page();
    ASSERT_NE(same, nullptr);
    ASSERT_EQ(kept(*same), QStringLiteral("who=first|first"));

    c.replace();
    // Work the replacement queued on the main loop runs before the next page is made.
    kit::RunLoop::main().runUntilIdle();
    const auto next = page();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(kept(*next), QStringLiteral("|"));
  }
}

TEST_F(Startup, PushesArePostedInEveryStateBeforeTheFetchIsAnswered) {
  launch();
  std::vector<QVariantMap> received;
  std::vector<QString> order;
  kit::ObserverHandle observer(kit::NotificationCenter::defaultCenter(),
                               kit::NotificationCenter::defaultCenter().addObserver(
                                   QStringLiteral("RemoteNofify"), [&](const kit::Notification& n) {
                                     // Each push is posted with no object and with its payload as
                                     // the userInfo.
                                     EXPECT_FALSE(n.object.has_value());
                                     received.push_back(n.userInfo);
                                     order.push_back(QStringLiteral("posted"));
                                   }));
  const QVariantMap payloads[] = {
      {{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), QStringLiteral("你好")}}}},
      {{QStringLiteral("aps"), QVariantMap{{QStringLiteral("content-available"), 1}}}},
      {},  // any shape goes through as it is
  };
  for (const QVariantMap& payload : payloads) {
    // The result starts at -1, so a handler that is never called fails the expectation of 0; the
    // handler is checked straight after the call returns.
    int result = -1;
    app->applicationdidReceiveRemoteNotificationfetchCompletionHandler(payload, [&](int r) {
      result = r;
      order.push_back(QStringLiteral("answered"));
    });
    EXPECT_EQ(result, 0);
  }
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0], payloads[0]);
  EXPECT_EQ(received[1], payloads[1]);
  // Each post comes before the answer to its own push, for all three payloads.
  EXPECT_EQ(order, (std::vector<QString>{"posted", "answered", "posted", "answered", "posted", "answered"}));
  // A missing completion handler is fine.
  app->applicationdidReceiveRemoteNotificationfetchCompletionHandler(payloads[0], {});
  EXPECT_EQ(received.size(), 4u);
}

TEST_F(Startup, BecomingActiveClearsTheBadge) {
  launch();
  // Resigning, going to the background and coming to the foreground leave the badge at 3; only
  // becoming active clears it.
  kit::RemoteNotifications::shared().setApplicationIconBadgeNumber(3);
  app->applicationWillResignActive();
  app->applicationDidEnterBackground();
  app->applicationWillEnterForeground();
  EXPECT_EQ(kit::RemoteNotifications::shared().applicationIconBadgeNumber(), 3);
  app->applicationDidBecomeActive();
  EXPECT_EQ(kit::RemoteNotifications::shared().applicationIconBadgeNumber(), 0);
}

TEST_F(Startup, URLsFromOtherAppsGoToTheShareHandler) {
  launch();
  const QUrl url(QStringLiteral("wx123://oauth?code=1"));
  // With no openURL connector the URL is not handled and a line is logged.
  EXPECT_FALSE(app->applicationhandleOpenURL(url));
  EXPECT_TRUE(lines.contains(QStringLiteral("social share: URL handler not available yet")));

  std::vector<std::tuple<QUrl, QString, QVariant>> seen;
  // The connector records every URL with its source and annotation, and claims only URLs of its
  // own scheme.
  AppDelegate::connectors().openURL = [&](const QUrl& u, const QString& source, const QVariant& annotation) {
    seen.emplace_back(u, source, annotation);
    return u.scheme() == QLatin1String("wx123");
  };
  EXPECT_TRUE(app->applicationhandleOpenURL(url));
  // The second entry point passes its source and annotation through; the other scheme is refused
  // but still recorded.
  EXPECT_FALSE(app->applicationopenURLsourceApplicationannotation(QUrl(QStringLiteral("other://x")),
                                                                  QStringLiteral("com.other"), 5));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(std::get<1>(seen[1]), QStringLiteral("com.other"));
  EXPECT_EQ(std::get<2>(seen[1]), QVariant(5));
}

TEST_F(Startup, TheSocialShareRegistrationRunsOnceAtLaunchWhenThere) {
  int registrations = 0;
  launch();  // resets nothing of the routing's services: register after, launch again
  // The registration is set after the first launch, and the second launch calls it exactly once.
  Routing::sharedInstance().setShareRegistration([&] { ++registrations; });
  app.reset();
  driver.reset();
  launch();
  EXPECT_EQ(registrations, 1);
  // The shell's own screens are routed.
  EXPECT_TRUE(Routing::sharedInstance().hasScreen(Routing::Route::About));
}

}  // namespace
