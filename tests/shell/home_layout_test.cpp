// The home screen's frames on the 320-point design screen and on the default 375-point screen,
// and the ticker's steps on the run loop's clock.

#include <algorithm>
#include <cmath>

#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "shell/HomeRingView.h"
#include "tests/shell/home_harness.h"

namespace hometest {
namespace {

class HomeLayoutTest : public HomeTest {
protected:
  void launchSignedIn(kit::Size screen, const QVariantList& ticker = {}) {
    storeSession(0);
    answer(QStringLiteral("Home"), 0, homePayload(QStringLiteral("1"), QStringLiteral("2"), ticker));
    launch(screen);
    ASSERT_TRUE(waitForHome());
    driver->settle();
  }
  [[nodiscard]] kit::Rect frameOfTag(long tag) const { return homeScreen()->view()->viewWithTag(tag)->frame(); }
};

void expectRect(const kit::Rect& actual, const kit::Rect& expected, const char* what) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
  EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
  EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

TEST_F(HomeLayoutTest, DesignScreenOf320Points) {
  launchSignedIn(kit::Size(320, 568));
  auto home = homeScreen();
  expectRect(home->mainBGView()->frame(), kit::Rect(0, 0, 320, 248), "top area");
  expectRect(home->baobaoBGView()->frame(), kit::Rect(0, 253, 320, 42), "ticker row");
  expectRect(home->SortEnterBG()->frame(), kit::Rect(0, 300, 320, 150), "entry area");
  expectRect(home->BGImage()->frame(), kit::Rect(0, 0, 320, 248), "background");
  // Blocks 160 by 75: 0 top left, 1 bottom left, 2 top right, 3 bottom right.
  expectRect(frameOfTag(90000), kit::Rect(0, 0, 160, 75), "block 0");
  expectRect(frameOfTag(90001), kit::Rect(0, 75, 160, 75), "block 1");
  expectRect(frameOfTag(90002), kit::Rect(160, 0, 160, 75), "block 2");
  expectRect(frameOfTag(90003), kit::Rect(160, 75, 160, 75), "block 3");
  // The bottom bar: 49 high at the bottom of the view (under the 64-point bar), 80-point buttons.
  expectRect(home->baseBar()->frame(), kit::Rect(0, 568 - 49 - 64, 320, 49), "bottom bar");
  for (int i = 0; i < 4; ++i) expectRect(frameOfTag(10000 + i), kit::Rect(i * 80, 0, 80, 49), "bar button");
  // The ring: 180 across, 35 from the top, centred; the outer ring 215 on the same centre.
  expectRect(home->progressBar()->frame(), kit::Rect(70, 35, 180, 180), "ring");
  expectRect(home->progressLine()->frame(), kit::Rect(52.5, 17.5, 215, 215), "outer ring");
  EXPECT_DOUBLE_EQ(home->progressBar()->emptyLineWidth(), 10);
  EXPECT_DOUBLE_EQ(home->progressLine()->emptyLineWidth(), 1);
  EXPECT_FALSE(home->progressLine()->showValueString());
  expectRect(home->FlowLab()->frame(), kit::Rect(100, 145, 120, 40), "data label");
  // The ticker: W - 121 wide, 42 high, right after the separator.
  expectRect(home->actScrollView()->frame(), kit::Rect(106, 0, 199, 42), "ticker");
  // The page scrolls to 54 points past the entry area.
  EXPECT_DOUBLE_EQ(home->scroollView()->contentSize().height, 450 + 54);
  EXPECT_EQ(home->scroollView()->frame(), home->view()->bounds());
}

TEST_F(HomeLayoutTest, DefaultScreenOf375Points) {
  launchSignedIn(kit::Size(375, 667));
  auto home = homeScreen();
  const double k = 375.0 / 320.0;
  EXPECT_DOUBLE_EQ(home->mainBGView()->frame().height(), 301.625);
  expectRect(home->baobaoBGView()->frame(), kit::Rect(0, 301.625 + 5 * k, 375, 42 * k), "ticker row");
  EXPECT_DOUBLE_EQ(home->SortEnterBG()->frame().height(), 150 * k);
  expectRect(frameOfTag(90003), kit::Rect(187.5, 75 * k, 187.5, 75 * k), "block 3");
  expectRect(home->baseBar()->frame(), kit::Rect(0, 667 - 49 * k - 64, 375, 49 * k), "bottom bar");
  expectRect(home->progressBar()->frame(), kit::Rect((375 - 180 * k) / 2, 35 * k, 180 * k, 180 * k), "ring");
  EXPECT_DOUBLE_EQ(home->actScrollView()->frame().width(), 375 - 121);
  EXPECT_DOUBLE_EQ(home->actScrollView()->frame().height(), 42);
}

QVariantList tickerEntries(int count) {
  QVariantList entries;
  for (int i = 0; i < count; ++i) {
    entries << adEntry(i + 1, QStringLiteral("活动%1").arg(i), 1, 3100, QStringLiteral("http://x/%1.png").arg(i));
  }
  return entries;
}

TEST_F(HomeLayoutTest, TickerStepsEveryFiveSecondsAndWrapsAround) {
  launchSignedIn(kit::Size(320, 568), tickerEntries(3));
  auto ticker = homeScreen()->actScrollView();
  ASSERT_EQ(homeScreen()->actArr().size(), 3u);
  EXPECT_EQ(ticker->contentSize(), kit::Size(199, 126));
  EXPECT_TRUE(ticker->isUserInteractionEnabled());
  EXPECT_TRUE(driver->isShowing(QStringLiteral("活动0")));
  const double expected[] = {42, 84, 0, 42};
  // Each check comes half a second after a step, when its scrolling has ended.
  driver->advance(0.5);
  for (double y : expected) {
    driver->advance(Home_ViewController::kTickerSeconds);
    driver->settle();
    EXPECT_DOUBLE_EQ(ticker->contentOffset().y, y);
  }
}

TEST_F(HomeLayoutTest, TickerWithOneEntryNeverMovesAndBetweenLinesGoesToTheNext) {
  launchSignedIn(kit::Size(320, 568), tickerEntries(1));
  auto ticker = homeScreen()->actScrollView();
  driver->advance(Home_ViewController::kTickerSeconds * 3);
  driver->settle();
  EXPECT_DOUBLE_EQ(ticker->contentOffset().y, 0);

  // Three entries again, and the ticker found between lines.
  answer(QStringLiteral("Home"), 0, homePayload(QStringLiteral("1"), QStringLiteral("2"), tickerEntries(3)));
  ASSERT_TRUE(driver->tapText(QStringLiteral("流量校准")));
  ASSERT_TRUE(waitForHome(2));
  ticker->setContentOffset(kit::Point(0, 50), false);
  // A new reply restarted the period: the step comes 5 s after it.
  driver->advance(Home_ViewController::kTickerSeconds + 0.5);
  EXPECT_DOUBLE_EQ(ticker->contentOffset().y, 84);
}

TEST_F(HomeLayoutTest, NewReplyRebuildsTheTickerFromTheTopWithOneTimer) {
  launchSignedIn(kit::Size(320, 568), tickerEntries(3));
  auto ticker = homeScreen()->actScrollView();
  driver->advance(Home_ViewController::kTickerSeconds + 0.5);
  ASSERT_DOUBLE_EQ(ticker->contentOffset().y, 42);
  const auto firstTimer = homeScreen()->timer();

  answer(QStringLiteral("Home"), 0, homePayload(QStringLiteral("1"), QStringLiteral("2"), tickerEntries(2)));
  ASSERT_TRUE(driver->tapText(QStringLiteral("流量校准")));
  ASSERT_TRUE(waitForHome(2));
  EXPECT_DOUBLE_EQ(ticker->contentOffset().y, 0);
  EXPECT_FALSE(firstTimer->isValid());
  EXPECT_TRUE(homeScreen()->timer()->isValid());
  EXPECT_EQ(ticker->subviews().size(), 2u);
  EXPECT_FALSE(driver->isShowing(QStringLiteral("活动2")));
}

TEST_F(HomeLayoutTest, TickerLineOpensItsEntry) {
  registerHomeRoutes();
  launchSignedIn(kit::Size(320, 568), tickerEntries(2));
  // Line 0: open type 1, redirect 3100, the top-up centre.
  auto line = std::dynamic_pointer_cast<kit::Button>(driver->findViewWithTag(Home_ViewController::kTickerTagBase));
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(driver->tap(*line));
  driver->settle();
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0]->route, Routing::Route::TopUpCentre);
}

// The data label shows every figure whole, inside the ring: five digits at its own size, longer
// ones smaller; its text keeps clear of the ring's line on the design screen and the default one.
struct UsageFigures {
  double screenWidth;
  const char* used;
  const char* total;
  // Drawn at the label's own size, 14 points.
  bool fullSize;
};

class HomeUsageLabelTest : public HomeLayoutTest, public ::testing::WithParamInterface<UsageFigures> {};

TEST_P(HomeUsageLabelTest, EveryFigureShowsWholeInsideTheRing) {
  const UsageFigures c = GetParam();
  storeSession(0);
  answer(QStringLiteral("Home"), 0, homePayload(QString::fromLatin1(c.used), QString::fromLatin1(c.total)));
  launch(kit::Size(c.screenWidth, c.screenWidth * 568 / 320));
  ASSERT_TRUE(waitForHome());
  driver->settle();
  const auto home = homeScreen();
  const auto& label = *home->FlowLab();
  const QString text = QStringLiteral("%1M/%2M").arg(QString::fromLatin1(c.used), QString::fromLatin1(c.total));
  ASSERT_EQ(label.text(), text);
  EXPECT_EQ(label.displayedLines(), QStringList{text}) << "cut: " << label.displayedLines().join(u'|').toStdString();
  if (c.fullSize) EXPECT_EQ(label.displayedPointSize(), 14);
  // Every corner of the text's box lies within the ring's inner edge.
  const HomeRingView& ring = *home->progressBar();
  const kit::Rect box = label.convertRect(label.textRect(), &ring);
  const kit::Point centre = ring.bounds().center();
  const double inner = ring.radius() - std::max(ring.emptyLineWidth(), ring.progressLineWidth()) / 2;
  for (const kit::Point corner : {kit::Point(box.x(), box.y()), kit::Point(box.maxX(), box.y()),
                                  kit::Point(box.x(), box.maxY()), kit::Point(box.maxX(), box.maxY())}) {
    EXPECT_LE(std::hypot(corner.x - centre.x, corner.y - centre.y), inner)
        << "the text reaches the ring at (" << corner.x << ", " << corner.y << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Figures, HomeUsageLabelTest,
    ::testing::Values(UsageFigures{320, "0", "0", true}, UsageFigures{320, "1410", "3300", true},
                      UsageFigures{375, "1410", "3300", true}, UsageFigures{320, "38888", "77777", true},
                      UsageFigures{375, "38888", "77777", true}, UsageFigures{320, "123456", "7654321", false},
                      UsageFigures{320, "2147483647", "2147483647", false},
                      UsageFigures{375, "-2147483648", "2147483647", false}),
    [](const ::testing::TestParamInfo<UsageFigures>& info) {
      QString name = QStringLiteral("w%1_%2_of_%3")
                         .arg(info.param.screenWidth)
                         .arg(QString::fromLatin1(info.param.used), QString::fromLatin1(info.param.total));
      return name.replace(u'-', QStringLiteral("minus")).toStdString();
    });

}  // namespace
}  // namespace hometest
