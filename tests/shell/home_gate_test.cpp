// The home screen as the session gate, end to end against the stand-in server: silent renewal,
// a new user's fresh session, no session, a refused renewal, and what follows a sign-in.

#include "core/model/ResultCode.h"
#include "core/service/UseLoginManagerd.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/HomeRingView.h"
#include "shell/LoginViewController.h"
#include "shell/SessionUIImpl.h"
#include "tests/shell/home_harness.h"
#include "tests/support/Wait.h"

namespace hometest {
namespace {

class HomeGateTest : public HomeTest {};

TEST_F(HomeGateTest, ReturningUserRenewsSilentlyWithTheStoredSecretThenLoadsHome) {
  storeSession(0);
  const QString secret = UserProfile::sharedInstance().userInfo()->secret;
  ASSERT_FALSE(secret.isEmpty());
  int binds = 0;
  Home_ViewController::setPushBinderForTesting([&] { ++binds; });
  int lefts = 0;
  int rights = 0;
  Home_ViewController::setDrawerFactoriesForTesting(
      [&] {
        ++lefts;
        return std::make_shared<DrawerProbe>(QStringLiteral("left"));
      },
      [&] {
        ++rights;
        return std::make_shared<DrawerProbe>(QStringLiteral("right"));
      });
  answer(QStringLiteral("Home"), 0, homePayload(QStringLiteral("1"), QStringLiteral("2")));
  // A second launch: the profile comes from its file.
  UserProfile::resetForTesting();

  launch();
  ASSERT_TRUE(waitForHome());

  const auto authc = requests(QStringLiteral("Authc"));
  ASSERT_EQ(authc.size(), 1u);
  EXPECT_EQ(authc[0].params.value(QStringLiteral("vcode")).toString(), QString());
  EXPECT_EQ(authc[0].params.value(QStringLiteral("secret")).toString(), secret);
  EXPECT_EQ(authc[0].params.value(QStringLiteral("mobile")).toString(), kMobile);
  const auto home = requests(QStringLiteral("Home"));
  ASSERT_EQ(home.size(), 1u);
  EXPECT_EQ(home[0].params.value(QStringLiteral("isNew")), QVariant(QStringLiteral("0")));
  EXPECT_FALSE(signInPresented());

  // After the sign-in: push bound once, new drawers installed, the right one in its own stack.
  EXPECT_EQ(binds, 1);
  EXPECT_EQ(lefts, 1);
  EXPECT_EQ(rights, 1);
  auto left = std::dynamic_pointer_cast<DrawerProbe>(drawer()->leftDrawerViewController());
  ASSERT_NE(left, nullptr);
  auto rightStack = std::dynamic_pointer_cast<kit::NavigationController>(drawer()->rightDrawerViewController());
  ASSERT_NE(rightStack, nullptr);
  ASSERT_EQ(rightStack->viewControllers().size(), 1u);
  EXPECT_NE(std::dynamic_pointer_cast<DrawerProbe>(rightStack->viewControllers().front()), nullptr);
  // The progress overlay gave way to the data.
  driver->idle();
  EXPECT_EQ(homeOverlay(), nullptr);
}

TEST_F(HomeGateTest, NewUserGoesStraightToHomeAndSendsIsNewOne) {
  storeSession(1);
  launch();
  ASSERT_TRUE(waitForHome());
  settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("Authc")).empty());
  const auto home = requests(QStringLiteral("Home"));
  ASSERT_EQ(home.size(), 1u);
  EXPECT_EQ(home[0].params.value(QStringLiteral("isNew")), QVariant(QStringLiteral("1")));
  EXPECT_FALSE(signInPresented());
}

TEST_F(HomeGateTest, SignedOutClearsTheSessionAndPresentsSignInWithoutAsking) {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  for (const QString& key : UseLoginManagerd::kSessionDefaultsKeys) defaults.setObject(QStringLiteral("x"), key);
  UserProfile::sharedInstance().setMobile(kMobile);
  UserProfile::sharedInstance().setIsNewUser(1);

  launch();
  driver->settle();

  EXPECT_TRUE(signInPresented());
  EXPECT_NE(driver->presentedViewController(), nullptr);
  for (const QString& key : UseLoginManagerd::kSessionDefaultsKeys) {
    EXPECT_FALSE(defaults.objectForKey(key).isValid()) << key.toStdString();
  }
  EXPECT_FALSE(UserProfile::sharedInstance().mobile().has_value());
  // The new-user flag is not part of the local session.
  EXPECT_EQ(UserProfile::sharedInstance().isNewUser(), 1);
  settleReplies();
  EXPECT_TRUE(server->control().requests().empty());
  // The overlay waits under the sign-in screen.
  EXPECT_NE(homeOverlay(), nullptr);
}

TEST_F(HomeGateTest, RefusedRenewalClearsTheSessionAndPresentsSignIn) {
  storeSession(0);
  kit::UserDefaults::standard().setObject(QStringLiteral("http://x/a.png"), Home_ViewController::kPopAdAddressKey);
  answer(QStringLiteral("Authc"), ResultCode::SilentSignInRefused, QVariant(), QStringLiteral("验证失败"));

  launch();
  ASSERT_TRUE(waitUntil([&] { return signInPresented(); }));
  driver->settle();

  UserProfile& profile = UserProfile::sharedInstance();
  EXPECT_FALSE(profile.accessToken().has_value());
  EXPECT_EQ(profile.userInfo(), nullptr);
  EXPECT_FALSE(profile.mobile().has_value());
  EXPECT_FALSE(kit::UserDefaults::standard().objectForKey(Home_ViewController::kPopAdAddressKey).isValid());
  EXPECT_EQ(requests(QStringLiteral("Authc")).size(), 1u);
  settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("Home")).empty());
  // The reason is not shown by the gate.
  EXPECT_FALSE(driver->isShowing(QStringLiteral("验证失败")));
}

TEST_F(HomeGateTest, ExpiredSessionDuringRenewalPresentsOneSignInScreen) {
  storeSession(0);
  answer(QStringLiteral("Authc"), 1006, QVariant(), QStringLiteral("会话过期"));

  launch();
  ASSERT_TRUE(waitUntil([&] { return signInPresented(); }));
  // The client's own expiry handling runs after the gate's failure handling: once the request's
  // worker is done and the main queue served, it has run.
  ASSERT_TRUE(flowtest::waitUntil([] { return kit::globalQueueIsIdleForTesting(); }));
  driver->settle();

  EXPECT_TRUE(signInPresented());
  auto presented = driver->presentedViewController();
  ASSERT_NE(presented, nullptr);
  // Exactly one sign-in screen: nothing is presented over the first.
  EXPECT_EQ(presented->presentedViewController(), nullptr);
  EXPECT_FALSE(UserProfile::sharedInstance().accessToken().has_value());
}

TEST_F(HomeGateTest, FirstLaunchSignsInOnThePresentedScreenThenLoadsHome) {
  int binds = 0;
  Home_ViewController::setPushBinderForTesting([&] { ++binds; });
  launch();
  driver->settle();
  auto ui = std::dynamic_pointer_cast<SessionUIImpl>(SessionUI::shared());
  ASSERT_TRUE(signInPresented());
  std::shared_ptr<LoginViewController> login = ui->presentedLoginScreen();
  ASSERT_NE(login, nullptr);

  // The user types the number, asks for a code, types the code from the SMS and signs in.
  ASSERT_TRUE(driver->tap(*login->numFie()));
  ASSERT_TRUE(driver->type(kMobile));
  ASSERT_TRUE(driver->tap(*login->sendButton()));
  ASSERT_TRUE(waitUntil([&] { return server->lastSmsCode(kMobile).has_value() && !login->isLoadingCode(); }));
  driver->advance(3);
  ASSERT_TRUE(driver->tap(*login->secFie()));
  ASSERT_TRUE(driver->type(*server->lastSmsCode(kMobile)));
  ASSERT_TRUE(driver->tap(*login->circleBtn()));
  ASSERT_TRUE(driver->tap(*login->loginButton()));
  ASSERT_TRUE(waitForHome());
  driver->settle();

  // A first sign-in makes a new user: "Home" goes with "isNew" 1, after the one "Authc".
  EXPECT_EQ(requests(QStringLiteral("Authc")).size(), 1u);
  const auto home = requests(QStringLiteral("Home"));
  ASSERT_EQ(home.size(), 1u);
  EXPECT_EQ(home[0].params.value(QStringLiteral("isNew")), QVariant(QStringLiteral("1")));
  EXPECT_EQ(binds, 1);
  EXPECT_FALSE(signInPresented());
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  EXPECT_NE(homeScreen()->FlowLab()->text(), QStringLiteral("0M/0M"));
  EXPECT_TRUE(UserProfile::sharedInstance().accessToken().has_value());
}

TEST_F(HomeGateTest, FailedInteractiveSignInShowsItsTextOnTheHomeScreen) {
  launch();
  driver->settle();
  auto ui = std::dynamic_pointer_cast<SessionUIImpl>(SessionUI::shared());
  std::shared_ptr<LoginViewController> login = ui->presentedLoginScreen();
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(login->fBlock());
  // What the sign-in screen reports when its "Authc" fails.
  login->fBlock()(kit::Error(QStringLiteral("x"), 3001, QStringLiteral("验证码错误")));
  driver->idle();
  auto overlay = homeOverlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->labelText(), QStringLiteral("验证码错误"));
  settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("Home")).empty());
  // The cancel callback the home screen gives does nothing.
  ASSERT_TRUE(login->canceldBlock());
  login->canceldBlock()();
  settleReplies();
  EXPECT_TRUE(server->control().requests().empty());
}

}  // namespace
}  // namespace hometest
