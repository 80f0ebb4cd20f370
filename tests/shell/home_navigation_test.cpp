// The home screen's entries: every entry block, bottom-bar button and bar button opens its screen
// (probe screens stand in for those of later parts), the drawer gesture masks follow the home
// screen, and the message badge and bean label follow the stored counts on every appearance.

#include <thread>

#include "core/service/UseLoginManagerd.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "shell/HomeRingView.h"
#include "tests/shell/home_harness.h"

namespace hometest {
namespace {

// Each test starts with a stored session and a canned "Home" reply of 1 of 2 megabytes, and
// launches by itself, so a test can register routes, set drawer factories or hold answers before
// the app starts.
class HomeNavigationTest : public HomeTest {
protected:
  // The base SetUp sets an empty push binder, so the no-op binder must be set after it or it would
  // be replaced; storeSession also clears the server's request record, so counts start from the
  // launch.
  void SetUp() override {
    HomeTest::SetUp();
    storeSession(0);
    answer(QStringLiteral("Home"), 0, homePayload(QStringLiteral("1"), QStringLiteral("2")));
    // No push binding here: its reply carries the server's unread count, which would overwrite the
    // counts the badge cases set (the binding has its own tests).
    Home_ViewController::setPushBinderForTesting([] {});
  }

  // The settle after the first reply lets frames and animations finish before any tap or frame
  // check.
  void launchHome() {
    launch();
    ASSERT_TRUE(waitForHome());
    driver->settle();
  }

  // Pops back to the home screen and lets the slide end.
  void back() {
    centreNavigation()->popViewController(true);
    driver->settle();
  }

  // Null when no view has the tag or the view found is not a button; callers check before tapping.
  [[nodiscard]] std::shared_ptr<kit::Button> button(long tag) const {
    return std::dynamic_pointer_cast<kit::Button>(driver->findViewWithTag(tag));
  }

  // Compares the drawer's open and close gesture masks as raw values; the tests take the home
  // screen's values from the state right after launch.
  void expectMasks(unsigned open, unsigned close) {
    EXPECT_EQ(drawer()->openDrawerGestureModeMask(), open);
    EXPECT_EQ(drawer()->closeDrawerGestureModeMask(), close);
  }
};

// One entry control: `agioType` is what the routed screen's parameters must carry, and `line`,
// when set, is text that must appear in the log once per tap.
struct Entry {
  long tag;
  Routing::Route route;
  std::optional<qint64> agioType;
  const char* line;  // the console line, or none
};

class HomeEntryTest : public HomeNavigationTest, public ::testing::WithParamInterface<Entry> {};

// Two rounds: the routed list must grow by exactly one per tap, so a tap that opened two screens
// or none fails, and popping back must leave home on top again.
TEST_P(HomeEntryTest, OpensItsScreenOnEachTap) {
  const Entry entry = GetParam();
  registerHomeRoutes();
  launchHome();
  LogCapture log;
  for (int round = 0; round < 2; ++round) {
    auto control = button(entry.tag);
    ASSERT_NE(control, nullptr) << entry.tag;
    ASSERT_TRUE(driver->tap(*control));
    driver->settle();
    ASSERT_EQ(routed.size(), size_t(round + 1));
    EXPECT_EQ(routed.back()->route, entry.route);
    EXPECT_EQ(routed.back()->params.agioType, entry.agioType);
    EXPECT_EQ(topScreen(), routed.back());
    back();
    EXPECT_EQ(topScreen(), homeScreen());
  }
  // A fresh screen each time.
  EXPECT_NE(routed[0], routed[1]);
  // Two lines because there are two taps; the capture begins after launch, so nothing logged while
  // starting counts.
  if (entry.line) {
    EXPECT_EQ(log.count(QString::fromUtf8(entry.line)), 2);
  }
}

// Route Discounts is reached from two controls, told apart only by agioType 1 for block 90002 and
// 0 for bar button 10000.
INSTANTIATE_TEST_SUITE_P(Entries, HomeEntryTest,
                         ::testing::Values(Entry{90000, Routing::Route::TopUpEntry, std::nullopt, "加流量"},
                                           Entry{90001, Routing::Route::Exchange, std::nullopt, "兑流量"},
                                           Entry{90002, Routing::Route::Discounts, 1, nullptr},
                                           Entry{90003, Routing::Route::Coupons, std::nullopt, "流量券"},
                                           Entry{10000, Routing::Route::Discounts, 0, nullptr},
                                           Entry{10001, Routing::Route::Messages, std::nullopt, nullptr},
                                           Entry{10002, Routing::Route::ShareList, std::nullopt, nullptr},
                                           Entry{10003, Routing::Route::PlayHome, std::nullopt, nullptr}));

TEST_F(HomeNavigationTest, BlocksAndBarShowTheirTexts) {
  launchHome();
  for (const char* text : {"加流量", "流量快到碗里来", "兑流量", "化智慧豆为流量", "淘流量", "能赚一点是一点", "流量券",
                           "释放你的流量券", "福利", "消息", "分享", "玩赚", "国内/省内/本地", "已用"}) {
    EXPECT_TRUE(driver->isShowing(QString::fromUtf8(text))) << text;
  }
}

// The sign-in button must be a 26-point square custom view on the right bar item.
TEST_F(HomeNavigationTest, RightBarButtonOpensTheDailySignInAndTheRingTheUsageDetail) {
  registerHomeRoutes();
  launchHome();
  auto item = homeScreen()->navigationItem()->rightBarButtonItem();
  ASSERT_NE(item, nullptr);
  auto signIn = std::dynamic_pointer_cast<kit::Button>(item->customView());
  ASSERT_NE(signIn, nullptr);
  EXPECT_EQ(signIn->frame().size, kit::Size(26, 26));
  ASSERT_TRUE(driver->tap(*signIn));
  driver->settle();
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0]->route, Routing::Route::DailySignIn);
  back();

  // Anywhere in the outer ring's square, also off the ring itself.
  const kit::Rect outer = driver->visibleRect(*homeScreen()->progressLine());
  // The point 3 points in from the outer square's corner lies about 147.8 points from the centre
  // of a 215-point ring (radius 107.5), so it is off the ring yet must still open the usage
  // detail.
  driver->tapAt(kit::Point(outer.minX() + 3, outer.minY() + 3));
  driver->settle();
  ASSERT_EQ(routed.size(), 2u);
  EXPECT_EQ(routed[1]->route, Routing::Route::UsageDetail);
}

// No routes are registered here, so block 90001 has no screen: it logs its line once and a "not
// available yet" line, home stays on top and the masks keep their home values.
TEST_F(HomeNavigationTest, EntryWithoutItsScreenYetOpensNothing) {
  launchHome();
  LogCapture log;
  ASSERT_TRUE(driver->tap(*button(90001)));
  driver->settle();
  EXPECT_EQ(topScreen(), homeScreen());
  EXPECT_EQ(log.count(QStringLiteral("兑流量")), 1);
  EXPECT_GE(log.count(QStringLiteral("not available yet")), 1);
  expectMasks(14, 126);
}

// With another screen pushed both masks are 0, and popping back restores the home values.
TEST_F(HomeNavigationTest, DrawerGesturesOnlyWhileHomeIsOnTop) {
  registerHomeRoutes();
  launchHome();
  expectMasks(14, 126);
  ASSERT_TRUE(driver->tap(*button(10002)));
  driver->settle();
  expectMasks(0, 0);
  back();
  expectMasks(14, 126);
}

// Probe screens stand in for both drawers; the first action on the menu item opens the left one
// and the second closes it.
TEST_F(HomeNavigationTest, MenuButtonTogglesTheLeftDrawer) {
  Home_ViewController::setDrawerFactoriesForTesting(
      [] { return std::make_shared<DrawerProbe>(QStringLiteral("left")); },
      [] { return std::make_shared<DrawerProbe>(QStringLiteral("right")); });
  launchHome();
  auto menu = homeScreen()->navigationItem()->leftBarButtonItem();
  ASSERT_NE(menu, nullptr);
  menu->performAction();
  driver->settle();
  EXPECT_EQ(drawer()->openSide(), kit::DrawerSide::Left);
  menu->performAction();
  driver->settle();
  EXPECT_EQ(drawer()->openSide(), kit::DrawerSide::None);
}

// Unread counts to store and the image names the message button must then show for its normal and
// highlighted states.
struct Badge {
  qint64 dan;
  qint64 qun;
  const char* normal;
  const char* highlighted;
};

class HomeBadgeTest : public HomeNavigationTest, public ::testing::WithParamInterface<Badge> {};

// The counts change while another screen is on top, so the images checked come from home appearing
// again, not from building the bar.
TEST_P(HomeBadgeTest, MessageButtonImagesFollowTheUnreadSumOnEveryAppearance) {
  const Badge badge = GetParam();
  registerHomeRoutes();
  launchHome();
  ASSERT_TRUE(driver->tap(*button(10002)));
  driver->settle();
  // Replies set the single count; the message centre the group count.
  UserProfile::sharedInstance().setMsgCount_dan(badge.dan);
  UserProfile::sharedInstance().setMsgCount_qun(badge.qun);
  back();
  auto messages = button(Home_ViewController::kMessageButtonTag);
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(messages->imageForState(kit::Normal)->name(), QString::fromLatin1(badge.normal));
  EXPECT_EQ(messages->imageForState(kit::Highlighted)->name(), QString::fromLatin1(badge.highlighted));
}

// The last case sums to -2, which is not positive, so it shows the no-unread images like {0, 0}.
INSTANTIATE_TEST_SUITE_P(Badges, HomeBadgeTest,
                         ::testing::Values(Badge{0, 0, "Home_msg_1", "Home_msg_2"},
                                           Badge{0, 1, "Home_msg_3", "Home_msg_4"},
                                           Badge{1, 0, "Home_msg_3", "Home_msg_4"},
                                           Badge{5, 7, "Home_msg_3", "Home_msg_4"},
                                           Badge{-3, 1, "Home_msg_1", "Home_msg_2"}));

// Counts stored before launch; holding the "Authc" renewal and checking while exactly one answer
// waits shows the images came from the stored counts when the button was made, before any reply
// could change them.
TEST_F(HomeNavigationTest, MessageButtonTakesTheBadgeWhenItIsMade) {
  UserProfile::sharedInstance().setMsgCount_dan(0);
  UserProfile::sharedInstance().setMsgCount_qun(3);
  // The renewal's reply is held, so that no count it carries comes before the bar is built.
  flowtest::AnswerGate& renewal = holdAnswers(QStringLiteral("Authc"));
  launch();
  ASSERT_TRUE(waitUntil([&] { return renewal.waiting() == 1; }));
  auto messages =
      std::dynamic_pointer_cast<kit::Button>(homeScreen()->view()->viewWithTag(Home_ViewController::kMessageButtonTag));
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(messages->imageForState(kit::Normal)->name(), QStringLiteral("Home_msg_3"));
  EXPECT_EQ(messages->imageForState(kit::Highlighted)->name(), QStringLiteral("Home_msg_4"));
}

// The score is added on a worker thread and joined; the label may change later than that, so the
// check waits instead of reading at once.
TEST_F(HomeNavigationTest, BeansEarnedWhileHomeShowsReachTheLabel) {
  launchHome();
  // As a reply's score is added: on a worker, after home has shown.
  std::thread worker([] { UserProfile::sharedInstance().addToScore(25); });
  worker.join();
  // The expected text is built from the score after the addition, whatever the session held
  // before.
  const qint64 score = UserProfile::sharedInstance().userInfo()->score;
  const QString text = QStringLiteral("智慧豆:%1").arg(score);
  ASSERT_TRUE(waitFor([&] { return homeScreen()->doudouLab()->text() == text; }))
      << homeScreen()->doudouLab()->text().toStdString() << " instead of " << text.toStdString();
  EXPECT_TRUE(driver->isShowing(text));
  // Spent beans too, and a record replaced whole.
  UserProfile::sharedInstance().editUserInfo([](UserInfo& user) { user.score = 7; });
  ASSERT_TRUE(waitFor([&] { return homeScreen()->doudouLab()->text() == QStringLiteral("智慧豆:7"); }));
}

// Both counts are zeroed while home shows; the new counts and score are set while another screen
// is on top, so only the appearance on returning can bring them to the badge and label.
TEST_F(HomeNavigationTest, ComingBackRefreshesTheBadgeAndTheBeanLabel) {
  registerHomeRoutes();
  launchHome();
  UserProfile::sharedInstance().setMsgCount_dan(0);
  UserProfile::sharedInstance().setMsgCount_qun(0);
  ASSERT_TRUE(driver->tap(*button(10003)));
  driver->settle();
  // Meanwhile a message arrived and beans were earned (in memory only).
  UserProfile::sharedInstance().setMsgCount_qun(2);
  UserProfile::sharedInstance().editUserInfo([](UserInfo& user) { user.score = 4321; });
  back();
  auto messages = button(Home_ViewController::kMessageButtonTag);
  EXPECT_EQ(messages->imageForState(kit::Normal)->name(), QStringLiteral("Home_msg_3"));
  EXPECT_EQ(homeScreen()->doudouLab()->text(), QStringLiteral("智慧豆:4321"));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("智慧豆:4321")));
}

}  // namespace
}  // namespace hometest
