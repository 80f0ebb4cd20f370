// Sign-ins over screens that are open, end to end against the stand-in server. When another
// subscriber signs in on the sign-in screen that an expired session brought up, every screen above
// the home screen closes and home shows the new subscriber: nothing the previous one had open
// (an edit of the profile, the message centre's error) can act in the new session. When the same
// subscriber signs in again, the screen they were on stays and its request may be sent again. And
// after signing out and in again, the drawer closes by a tap or a drag on the home screen.

#include "core/service/UseLoginManagerd.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "products/ProductScreens.h"
#include "shell/HomePopupContainer.h"
#include "shell/Left_ViewController.h"
#include "shell/Message_ViewController.h"
#include "shell/MyInfo_ViewController.h"
#include "shell/SettingViewController.h"
#include "tests/shell/home_harness.h"
#include "ui/EYInputPopupView.h"
#include "ui/ErrorTipsView.h"
#include "ui/ProDragTableView.h"
#include "ui/text_TableViewCell.h"

namespace hometest {
namespace {

const QString kOtherMobile = QStringLiteral("13900139000");
const QString kEditedName = QStringLiteral("先前号码的新昵称");

// Who signs in on the sign-in screen.
struct Signer {
  const char* name;
  bool sameNumber;
};

class SignInSwitchTest : public HomeTest, public ::testing::WithParamInterface<Signer> {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    MyInfo_ViewController::registerWithRouting();
    Message_ViewController::registerWithRouting();
  }

  [[nodiscard]] QString next() const { return GetParam().sameNumber ? kMobile : kOtherMobile; }

  [[nodiscard]] QString nickNameAtServer(const QString& mobile) {
    QString name;
    server->withStore([&](ServerStore& store) {
      const auto user = store.userByMobile(mobile);
      ASSERT_TRUE(user);
      name = user->nickName;
    });
    return name;
  }

  // The menu from the button at the top left.
  void openMenu() {
    ASSERT_TRUE(menuButton());
    ASSERT_TRUE(driver->tap(*menuButton()));
    driver->settle();
    ASSERT_EQ(drawer()->openSide(), kit::DrawerSide::Left);
  }

  // The session ends on the server; the screen's next request hears so.
  void expireAtServer() {
    server->withStore([](ServerStore& store) { store.expireAllSessions(); });
    server->control().clearRequests();
  }

  // Signs in on the screen that came up, and waits until the home screen has handled its reply.
  void signInAgain(int homeReplies) {
    // The expiry's text over the window goes by itself.
    driver->advance(3);
    driver->settle();
    signInOnScreen(next());
    ASSERT_TRUE(
        waitUntil([&] { return UseLoginManagerd::isLogin() && UserProfile::sharedInstance().mobile() == next(); }));
    ASSERT_TRUE(waitForHome(homeReplies));
    MyBaiduPush::sharedInstance().waitForReports();
    settleReplies();
    driver->settle();
    ASSERT_FALSE(signInPresented());
  }

  // Home is the only screen of the centre and shows the signed-in number's figures.
  void expectHomeOfTheNextNumber() {
    EXPECT_EQ(centreNavigation()->viewControllers().size(), 1u);
    EXPECT_EQ(topScreen(), homeScreen());
    EXPECT_TRUE(homeScreen()->isVisible());
    EXPECT_EQ(homeScreen()->FlowLab()->text(),
              GetParam().sameNumber ? QStringLiteral("250M/1000M") : QStringLiteral("20M/80M"));
  }
};

TEST_P(SignInSwitchTest, AnEditOfTheProfileNeverLandsInAnotherSubscribersAccount) {
  ASSERT_NO_FATAL_FAILURE(launchWithTwoAccounts(kOtherMobile));
  const QString firstName = nickNameAtServer(kMobile);
  const QString otherName = nickNameAtServer(kOtherMobile);
  ASSERT_NE(firstName, kEditedName);

  // 编辑资料 from the menu's header; the nickname edited.
  openMenu();
  const auto menu = std::dynamic_pointer_cast<Left_ViewController>(drawer()->leftDrawerViewController());
  ASSERT_TRUE(menu);
  ASSERT_TRUE(driver->tap(*menu->headerButton()));
  driver->settle();
  const auto profile = std::dynamic_pointer_cast<MyInfo_ViewController>(topScreen());
  ASSERT_TRUE(profile);
  ASSERT_TRUE(waitUntil([&] { return profile->tempUserMsgInfoModel().has_value(); }));
  driver->settle();
  ASSERT_TRUE(driver->tap(*profile->mytableView()->cellForRow(kit::IndexPath(0, 1))));
  driver->settle();
  const auto card = driver->findView<EYInputPopupView>();
  ASSERT_TRUE(card);
  ASSERT_TRUE(driver->tap(*card->tfContent()));
  ASSERT_TRUE(driver->type(kEditedName));
  driver->settle();
  ASSERT_TRUE(driver->tap(*card->rightBtn()));
  driver->settle();
  ASSERT_EQ(profile->nicknameRow()->nameLab()->text(), kEditedName);

  // The session has ended: "完成" hears so, and the sign-in screen comes up.
  expireAtServer();
  ASSERT_TRUE(driver->tapText(QStringLiteral("完成")));
  ASSERT_TRUE(waitUntil([&] { return signInPresented(); }));
  ASSERT_EQ(requests(QStringLiteral("CustomerInfoPost")).size(), 1u);
  signInAgain(2);

  if (GetParam().sameNumber) {
    // The edit is still there, and "完成" sends it again, now in the renewed session.
    EXPECT_EQ(topScreen(), profile);
    EXPECT_TRUE(profile->isVisible());
    EXPECT_EQ(profile->nicknameRow()->nameLab()->text(), kEditedName);
    ASSERT_TRUE(driver->tapText(QStringLiteral("完成")));
    ASSERT_TRUE(waitUntil([&] { return requestsFrom(QStringLiteral("CustomerInfoPost"), kMobile) == 2u; }));
    settleReplies();
    EXPECT_EQ(nickNameAtServer(kMobile), kEditedName);
    return;
  }
  // Home shows the other subscriber; the edit screen has gone, and with it "完成".
  expectHomeOfTheNextNumber();
  EXPECT_FALSE(driver->isShowing(MyInfo_ViewController::kTitle));
  EXPECT_FALSE(driver->tapText(QStringLiteral("完成")));
  settleReplies();
  EXPECT_EQ(requestsFrom(QStringLiteral("CustomerInfoPost"), kOtherMobile), 0u);
  EXPECT_EQ(nickNameAtServer(kOtherMobile), otherName);
  EXPECT_EQ(nickNameAtServer(kMobile), firstName);
}

TEST_P(SignInSwitchTest, TheMessageCentresErrorStaysOnlyWithItsOwnSubscriber) {
  ASSERT_NO_FATAL_FAILURE(launchWithTwoAccounts(kOtherMobile));
  // The session ends before the message centre opens: its first page hears so.
  expireAtServer();
  const auto tab = homeScreen()->view()->viewWithTag(Home_ViewController::kMessageButtonTag);
  ASSERT_TRUE(tab);
  ASSERT_TRUE(driver->tap(*tab));
  driver->settle();
  const auto messages = std::dynamic_pointer_cast<Message_ViewController>(topScreen());
  ASSERT_TRUE(messages);
  ASSERT_TRUE(waitUntil([&] { return signInPresented(); }));
  settleReplies();
  driver->settle();
  ASSERT_TRUE(ErrorTipsView::panelOnView(messages->view()));
  signInAgain(2);

  if (GetParam().sameNumber) {
    // Back on the message centre, which asks again for its first page, in the renewed session.
    ASSERT_EQ(topScreen(), messages);
    ASSERT_TRUE(waitUntil([&] { return requestsFrom(QStringLiteral("MessageList"), kMobile) >= 1u; }));
    settleReplies();
    driver->settle();
    EXPECT_TRUE(messages->dataArray().has_value());
    EXPECT_EQ(ErrorTipsView::panelOnView(messages->view()), nullptr);
    return;
  }
  expectHomeOfTheNextNumber();
  EXPECT_FALSE(driver->isShowing(Message_ViewController::kTitle));
}

// A screen presented over the app (a picker, a composer) when the session ends: the sign-in screen
// still comes up, over it, and the screen goes only with its subscriber.
TEST_P(SignInSwitchTest, AnExpiryUnderAPresentedScreenStillBringsUpTheSignIn) {
  ASSERT_NO_FATAL_FAILURE(launchWithTwoAccounts(kOtherMobile));
  auto sheet = std::make_shared<RoutedScreen>(Routing::Route::WebPage, Routing::Params{});
  drawer()->presentViewController(sheet, false);
  driver->settle();
  expireAtServer();
  homeScreen()->request();
  ASSERT_TRUE(waitUntil([&] { return signInPresented(); }));
  auto ui = std::dynamic_pointer_cast<SessionUIImpl>(SessionUI::shared());
  EXPECT_EQ(ui->presentedLoginScreen()->presentingViewController(), sheet);
  signInAgain(3);

  if (GetParam().sameNumber) {
    EXPECT_EQ(driver->presentedViewController(), sheet);
    EXPECT_TRUE(sheet->isVisible());
    return;
  }
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  EXPECT_FALSE(sheet->presentingViewController());
  expectHomeOfTheNextNumber();
}

// Sign out in the settings, sign in again, and the drawer opened from the button closes again by
// a tap on the home screen at its right, and by a drag there.
TEST_P(SignInSwitchTest, AfterSigningOutAndInAgainTheDrawerClosesByATapOrADragOnHome) {
  ASSERT_NO_FATAL_FAILURE(launchWithTwoAccounts(kOtherMobile));
  openMenu();
  ASSERT_TRUE(driver->tapText(QStringLiteral("系统设置")));
  driver->settle();
  ASSERT_TRUE(std::dynamic_pointer_cast<SettingViewController>(topScreen()));
  ASSERT_TRUE(driver->tapText(QStringLiteral("退出登录")));
  driver->settle();
  ASSERT_TRUE(driver->tapText(QStringLiteral("确定")));
  ASSERT_TRUE(waitUntil([&] { return !UseLoginManagerd::isLogin(); }));
  settleReplies();
  driver->advance(SettingViewController::kSignInDelaySeconds + 0.1);
  driver->settle();
  ASSERT_TRUE(signInPresented());
  signInOnScreen(next());
  ASSERT_TRUE(waitForHome(2));
  MyBaiduPush::sharedInstance().waitForReports();
  settleReplies();
  driver->settle();
  ASSERT_FALSE(signInPresented());
  ASSERT_EQ(topScreen(), homeScreen());

  struct Closing {
    const char* name;
    std::function<void()> gesture;
  };
  const Closing closings[] = {
      {"tap", [&] { driver->tapAt(kit::Point(340, 400)); }},
      {"drag", [&] { driver->swipe(kit::Point(340, 400), kit::Point(60, 400), 0.3); }},
  };
  for (const Closing& closing : closings) {
    SCOPED_TRACE(closing.name);
    openMenu();
    closing.gesture();
    driver->settle();
    EXPECT_EQ(drawer()->openSide(), kit::DrawerSide::None);
    EXPECT_DOUBLE_EQ(drawer()->centerOffset(), 0);
  }
}

// A touch while the sign-in screen slides away, over the home screen's 福利 button at the bottom left
// (where the gift pop-up's shade lies once it shows), at the start, in the middle and at the end of
// the slide, and one held past its end: the home screen's figures and the pop-up's picture have
// come meanwhile. Afterwards what the touch opened is on top and shown whole; back from it, home has
// appeared, the pop-up that waited for it shows and closes by its shade, and the drawer opens from
// the menu button and closes by a tap on home.
TEST_P(SignInSwitchTest, ATapWhileTheSignInScreenSlidesAwayLeavesHomeWhole) {
  ProductScreens::registerWithRouting();
  ASSERT_NO_FATAL_FAILURE(launchWithTwoAccounts(kOtherMobile));
  // The gift pop-up of every new session, its picture ready while the sign-in screen still slides.
  answer(QStringLiteral("Home"), 0,
         homePayload(QStringLiteral("250"), QStringLiteral("1000"), {},
                     adEntry(9, QStringLiteral("新春红包"), 2, 0, server->baseUrl() + "/images/popup_gift.png",
                             QStringLiteral("http://x/p"))));
  LogCapture log;
  const QString waiting = QStringLiteral("pop-up advertisement waits for the home screen to be on top");
  // When the finger comes down, and how long it stays (past the slide's end for some).
  struct Touch {
    double moment;
    double held;
  };
  // Four rounds: the stand-in server sends a number no more codes than that in a while.
  const Touch touches[] = {{0.01, 0}, {0.2, 0}, {kit::ViewController::PresentationDuration - 0.02, 0}, {0.3, 0.2}};
  for (const auto [moment, held] : touches) {
    SCOPED_TRACE(testing::Message() << "a touch " << moment << " s into the slide, held " << held << " s");
    openMenu();
    ASSERT_TRUE(driver->tapText(QStringLiteral("系统设置")));
    driver->settle();
    ASSERT_TRUE(driver->tapText(QStringLiteral("退出登录")));
    driver->settle();
    ASSERT_TRUE(driver->tapText(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return !UseLoginManagerd::isLogin(); }));
    settleReplies();
    driver->advance(SettingViewController::kSignInDelaySeconds + 0.1);
    driver->settle();
    auto ui = std::dynamic_pointer_cast<SessionUIImpl>(SessionUI::shared());
    const std::shared_ptr<LoginViewController> login = ui->presentedLoginScreen();
    ASSERT_TRUE(login);
    // Shown once per picture: the next round's session shows it again.
    kit::UserDefaults::standard().removeObjectForKey(Home_ViewController::kPopAdAddressKey);
    const int homeReplies = homeScreen()->homeRequestsFinished();
    const int waitedBefore = log.count(waiting);
    signInOnScreen(next());
    ASSERT_TRUE(waitUntil([&] { return login->isBeingDismissed(); }));
    // The home screen's figures come while the screen slides (the clock stands still meanwhile).
    ASSERT_TRUE(waitForHome(homeReplies + 1));
    ASSERT_TRUE(waitUntil([&] { return log.count(waiting) > waitedBefore; }));
    driver->idle();
    driver->advance(moment);
    ASSERT_TRUE(login->isBeingDismissed());
    if (held > 0) {
      driver->press(kit::Point(8, 655), held);
    } else {
      driver->tapAt(kit::Point(8, 655));
    }
    driver->settle();
    MyBaiduPush::sharedInstance().waitForReports();
    settleReplies();
    driver->settle();
    ASSERT_FALSE(signInPresented());
    EXPECT_EQ(driver->presentedViewController(), nullptr);

    // What the tap opened is on top and shown, whole; back from it comes home.
    if (topScreen() != homeScreen()) {
      EXPECT_EQ(driver->visibleViewController(), topScreen());
      EXPECT_TRUE(topScreen()->isVisible());
      EXPECT_FALSE(homeScreen()->isAppearingOrVisible());
      centreNavigation()->popViewController(true);
      driver->settle();
    }
    ASSERT_EQ(topScreen(), homeScreen());
    EXPECT_TRUE(homeScreen()->isVisible());
    // The pop-up that waited comes, and its shade closes it.
    ASSERT_TRUE(
        waitUntil([&] { return homeScreen()->popupContainer() && homeScreen()->popupContainer()->isShowing(); }));
    driver->settle();
    driver->tapAt(kit::Point(8, 655));
    driver->settle();
    ASSERT_FALSE(homeScreen()->popupContainer()->isShowing());
    openMenu();
    ASSERT_TRUE(driver->tapAt(kit::Point(340, 400)));
    driver->settle();
    EXPECT_EQ(drawer()->openSide(), kit::DrawerSide::None);
  }
}

INSTANTIATE_TEST_SUITE_P(Signers, SignInSwitchTest,
                         ::testing::Values(Signer{"another_number", false}, Signer{"the_same_number", true}),
                         [](const ::testing::TestParamInfo<Signer>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hometest
