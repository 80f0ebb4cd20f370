// The home data end to end: what a "Home" reply fills (data label, ring and its sweep, bean
// label, gift address), a failed request, the reload button, and the screen rendered to a PNG.

#include <QDir>

#include <cmath>

#include "platform/graphics/Screen.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/HomeRingView.h"
#include "tests/shell/home_harness.h"

namespace hometest {
namespace {

class HomeDataTest : public HomeTest {
protected:
  // A signed-in returning user whose next "Home" replies carry this usage.
  void launchWithUsage(const QString& used, const QString& total, kit::Size screen = kit::Size(375, 667)) {
    storeSession(0);
    answer(QStringLiteral("Home"), 0, homePayload(used, total));
    launch(screen);
    ASSERT_TRUE(waitForHome());
  }
};

struct UsageCase {
  const char* used;
  const char* total;
  double ring;
  const char* label;
};

class HomeUsageTest : public HomeDataTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(HomeUsageTest, ReplyFillsTheDataLabelAndTheRing) {
  const UsageCase c = GetParam();
  launchWithUsage(QString::fromLatin1(c.used), QString::fromLatin1(c.total));
  auto home = homeScreen();
  EXPECT_EQ(home->FlowLab()->text(), QString::fromLatin1(c.label));
  EXPECT_NEAR(home->progressBar()->value(), c.ring, 1e-4);
  driver->advance(Home_ViewController::kSweepSeconds);
  EXPECT_NEAR(home->progressBar()->displayedValue(), c.ring, 1e-4);
  EXPECT_TRUE(driver->isShowing(QString::fromLatin1(c.label)));
}

INSTANTIATE_TEST_SUITE_P(
    Usage, HomeUsageTest,
    ::testing::Values(UsageCase{"0", "1024", 0, "0M/1024M"},          // nothing used
                      UsageCase{"1024", "1024", 100, "1024M/1024M"},  // all used
                      UsageCase{"512", "1024", 50, "512M/1024M"},
                      UsageCase{"300", "0", 100, "300M/0M"},  // no plan: a full ring whatever is used
                      UsageCase{"0", "0", 100, "0M/0M"},
                      UsageCase{"12.5", "100", 12.5, "12M/100M"},       // label whole, ring exact
                      UsageCase{"abc", "", 100, "0M/0M"},               // texts without numbers
                      UsageCase{"2048", "1024", 100, "2048M/1024M"}));  // over the plan: the ring stops at full

// The ring's value is the share of the plan used, so its caption says so: 630M of 1100M left is
// 43 % used, and a fresh plan is 0 % used.
struct CaptionCase {
  const char* used;
  const char* total;
  const char* percent;
};

class HomeRingCaptionTest : public HomeDataTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(HomeRingCaptionTest, TheCaptionOverTheRingNamesTheShareUsed) {
  const CaptionCase c = GetParam();
  launchWithUsage(QString::fromLatin1(c.used), QString::fromLatin1(c.total));
  driver->advance(Home_ViewController::kSweepSeconds);
  EXPECT_EQ(homeScreen()->progressBar()->valueText(), QString::fromLatin1(c.percent));
  const auto caption = driver->findViewWithText(QStringLiteral("已用"));
  ASSERT_NE(caption, nullptr);
  EXPECT_FALSE(driver->isShowing(QStringLiteral("剩余")));
  // Inside the ring, above its number.
  const kit::Rect ring = driver->visibleRect(*homeScreen()->progressBar());
  const kit::Rect where = driver->visibleRect(*caption);
  EXPECT_TRUE(ring.contains(where.center()));
  EXPECT_LT(where.maxY(), ring.midY());
}

INSTANTIATE_TEST_SUITE_P(Plans, HomeRingCaptionTest,
                         ::testing::Values(CaptionCase{"470", "1100", "43"}, CaptionCase{"0", "1024", "0"},
                                           CaptionCase{"1100", "1100", "100"}));

TEST_F(HomeDataTest, RingSweepsFromZeroToTheNewValueInHalfASecond) {
  launchWithUsage(QStringLiteral("512"), QStringLiteral("1024"));
  auto ring = homeScreen()->progressBar();
  // The reply was handled at this moment: the sweep starts at 0.
  EXPECT_TRUE(ring->isAnimating());
  EXPECT_NEAR(ring->displayedValue(), 0, 1e-6);
  driver->advance(0.25);
  EXPECT_NEAR(ring->displayedValue(), 25, 0.5);
  EXPECT_EQ(ring->valueText(), QStringLiteral("25"));
  driver->advance(0.25);
  EXPECT_FALSE(ring->isAnimating());
  EXPECT_DOUBLE_EQ(ring->displayedValue(), 50);
  EXPECT_EQ(ring->valueText(), QStringLiteral("50"));
}

TEST_F(HomeDataTest, BeanLabelShowsTheStoredScoreAtTheTopRight) {
  storeSession(0);
  answer(QStringLiteral("Home"), 0, homePayload(QStringLiteral("1"), QStringLiteral("2")));
  launch();
  ASSERT_TRUE(waitForHome());
  // The renewal's reply stored the server's score.
  const qint64 score = UserProfile::sharedInstance().userInfo()->score;
  const QString text = QStringLiteral("智慧豆:%1").arg(score);
  auto label = homeScreen()->doudouLab();
  EXPECT_EQ(label->text(), text);
  ASSERT_EQ(text, QStringLiteral("智慧豆:0")) << "the stand-in server's new user has no beans";
  ASSERT_EQ(kit::Screen::main().size().width, 375);
  // As wide as its text (63.5625 points in its font), 20 design points (23.4375 on a 375-point
  // screen) from the right edge and as high, 10 points from the top.
  EXPECT_EQ(label->frame(), kit::Rect(288, 10, 63.5625, 23.4375));
  EXPECT_TRUE(driver->isShowing(text));
}

TEST_F(HomeDataTest, GiftAddressOfTheReplyIsStored) {
  storeSession(0);
  answer(QStringLiteral("Home"), 0,
         homePayload(QStringLiteral("1"), QStringLiteral("2"), {}, std::nullopt, QStringLiteral("http://g/gift")));
  launch();
  ASSERT_TRUE(waitForHome());
  EXPECT_EQ(UserProfile::sharedInstance().giftUrl(), std::optional<QString>(QStringLiteral("http://g/gift")));
}

TEST_F(HomeDataTest, BeforeTheFirstReplyTheAreaShowsZeros) {
  storeSession(0);
  auto& reply = holdAnswers(QStringLiteral("Home"));
  launch();
  ASSERT_TRUE(waitUntil([&] { return reply.waiting() == 1; }));
  auto home = homeScreen();
  EXPECT_EQ(home->FlowLab()->text(), QStringLiteral("0M/0M"));
  EXPECT_EQ(home->doudouLab()->text(), QStringLiteral("智慧豆:0"));
  EXPECT_EQ(home->progressBar()->displayedValue(), 0);
  EXPECT_EQ(home->progressBar()->valueText(), QStringLiteral("0"));
  EXPECT_NE(homeOverlay(), nullptr);
  reply.open();
  ASSERT_TRUE(waitForHome());
}

TEST_F(HomeDataTest, FailedHomeShowsTheErrorAndKeepsWhatWasShown) {
  launchWithUsage(QStringLiteral("512"), QStringLiteral("1024"));
  driver->advance(1);
  auto home = homeScreen();
  ASSERT_EQ(home->FlowLab()->text(), QStringLiteral("512M/1024M"));
  const QString bean = home->doudouLab()->text();

  // Held until the ring was looked at: a fast machine would have the failure back within the tap.
  auto& failure =
      holdAnswers(QStringLiteral("Home"), 1, flowtest::answering(9003, QStringLiteral("服务繁忙"), QVariant()));
  auto reload = std::dynamic_pointer_cast<kit::Button>(driver->findViewWithText(QStringLiteral("流量校准")));
  ASSERT_NE(reload, nullptr);
  ASSERT_TRUE(driver->tap(*reload));
  // The ring drops to 0 at once.
  EXPECT_EQ(home->progressBar()->value(), 0);
  EXPECT_EQ(home->progressBar()->displayedValue(), 0);
  failure.open();
  ASSERT_TRUE(waitForHome(2));
  driver->idle();

  auto overlay = homeOverlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->labelText(), QStringLiteral("服务繁忙"));
  // The ring shows again what it showed before: a failure does not read as nothing left.
  EXPECT_EQ(home->progressBar()->value(), 50);
  EXPECT_EQ(home->progressBar()->displayedValue(), 50);
  EXPECT_EQ(home->FlowLab()->text(), QStringLiteral("512M/1024M"));
  EXPECT_EQ(home->doudouLab()->text(), bean);
  EXPECT_EQ(requests(QStringLiteral("Home")).size(), 2u);
}

TEST_F(HomeDataTest, TwoRequestsThatBothFailPutBackTheValueOfBeforeTheFirst) {
  launchWithUsage(QStringLiteral("256"), QStringLiteral("1024"));
  driver->advance(1);
  auto home = homeScreen();
  // Both held, so that the second request starts while the first runs.
  auto& failures =
      holdAnswers(QStringLiteral("Home"), 2, flowtest::answering(9003, QStringLiteral("服务繁忙"), QVariant()));
  ASSERT_TRUE(driver->tapText(QStringLiteral("流量校准")));
  home->request();
  EXPECT_EQ(home->progressBar()->value(), 0);
  failures.open();
  ASSERT_TRUE(waitForHome(3));
  driver->idle();
  EXPECT_EQ(home->progressBar()->value(), 25);
  EXPECT_EQ(home->progressBar()->displayedValue(), 25);
  // A later success sweeps from 0 as before.
  driver->advance(Tip::kMessageSeconds + 0.5);
  answer(QStringLiteral("Home"), 0, homePayload(QStringLiteral("768"), QStringLiteral("1024")));
  ASSERT_TRUE(driver->tapText(QStringLiteral("流量校准")));
  ASSERT_TRUE(waitForHome(4));
  EXPECT_NEAR(home->progressBar()->displayedValue(), 0, 1e-6);
  driver->advance(Home_ViewController::kSweepSeconds);
  EXPECT_DOUBLE_EQ(home->progressBar()->displayedValue(), 75);
}

TEST_F(HomeDataTest, ReloadButtonSendsHomeAgainAndSweepsAgain) {
  launchWithUsage(QStringLiteral("512"), QStringLiteral("1024"));
  driver->advance(1);
  answer(QStringLiteral("Home"), 0, homePayload(QStringLiteral("768"), QStringLiteral("1024")));
  ASSERT_TRUE(driver->tapText(QStringLiteral("流量校准")));
  ASSERT_TRUE(waitForHome(2));
  auto ring = homeScreen()->progressBar();
  EXPECT_NEAR(ring->displayedValue(), 0, 1e-6);
  driver->advance(Home_ViewController::kSweepSeconds);
  EXPECT_DOUBLE_EQ(ring->displayedValue(), 75);
  EXPECT_EQ(homeScreen()->FlowLab()->text(), QStringLiteral("768M/1024M"));
  const auto home = requests(QStringLiteral("Home"));
  ASSERT_EQ(home.size(), 2u);
  EXPECT_EQ(home[1].params.value(QStringLiteral("isNew")), QVariant(QStringLiteral("0")));
}

TEST_F(HomeDataTest, DefaultServerDataRendersToGallery) {
  storeSession(0);
  // The demo user's own plan and the demo ticker; the demo pop-up counts as seen, so that the
  // picture shows the page itself.
  kit::UserDefaults::standard().setObject(server->baseUrl() + QStringLiteral("/images/popup_gift.png"),
                                          Home_ViewController::kPopAdAddressKey);
  LogCapture log;
  launch();
  ASSERT_TRUE(waitForHome());
  driver->advance(1);
  driver->settle();
  EXPECT_EQ(log.count(QStringLiteral("是以前的图")), 1);
  EXPECT_EQ(homeOverlay(), nullptr);
  const QString dir = QStringLiteral(FLOW_BINARY_DIR "/gallery");
  QDir().mkpath(dir);
  EXPECT_TRUE(driver->writePng(dir + QStringLiteral("/home.png")));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("流量校准")));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("加流量")));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("雾岚星语站")));
}

}  // namespace
}  // namespace hometest
