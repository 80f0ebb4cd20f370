// The two-page centre container: its paged view with a title bar of two half-width buttons,
// pages that load when first shown, reach the container's navigation controller, and appear and
// disappear as the selection moves and as the container comes and goes.

#include <QStringList>

#include <gtest/gtest.h>

#include "base/PagedCenterViewController.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/VirtualClockTest.h"

namespace {

// A page that writes down its life.
class RecordingPage : public BaseViewController {
public:
  // The name is stored but never compared by these tests; what they check is the ordered events
  // list.
  explicit RecordingPage(QString name) : name(std::move(name)) {}
  // Each hook calls the base class first and then appends its entry, so a test can compare a
  // page's whole ordered history. For example, a page shown once and then moved away from reads
  // load, willAppear, willDisappear.
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    events << QStringLiteral("load");
  }
  void viewWillAppear(bool animated) override {
    BaseViewController::viewWillAppear(animated);
    events << QStringLiteral("willAppear");
  }
  void viewWillDisappear(bool animated) override {
    BaseViewController::viewWillDisappear(animated);
    events << QStringLiteral("willDisappear");
  }
  QString name;
  QStringList events;
};

// The two pages are built once as fields, so they outlive pops and pushes of the container. made
// counts the calls to makePages, and the first test expects exactly one.
class TwoPages : public PagedCenterViewController {
public:
  std::shared_ptr<RecordingPage> detail = std::make_shared<RecordingPage>(QStringLiteral("detail"));
  std::shared_ptr<RecordingPage> records = std::make_shared<RecordingPage>(QStringLiteral("records"));
  int made = 0;

protected:
  // Order fixes the indices: detail is page 0 and records is page 1. The titles are the texts the
  // tests tap and look for on screen.
  std::vector<kit::TitledPageView::Page> makePages() override {
    ++made;
    return {{detail, QStringLiteral("流量包详情")}, {records, QStringLiteral("订购记录")}};
  }
};

class PagedCenterTest : public flowtest::VirtualClockTest {
protected:
  // The pushed container sits above a plain root controller, so popping it later leaves a stack to
  // return to. rest() lets the push end before each test starts.
  void SetUp() override {
    VirtualClockTest::SetUp();
    driver = std::make_unique<kit::testing::Driver>();
    navigation = kit::NavigationController::make(std::make_shared<BaseViewController>());
    driver->setRootViewController(navigation);
    container = std::make_shared<TwoPages>();
    navigation->pushViewController(container, true);
    rest();
  }
  // Layout, then long enough for a scroll or a push to end, then layout again.
  void rest() {
    driver->settle();
    driver->advance(0.5);
    driver->settle();
  }
  // Drops the test's references, then the driver, before the base teardown.
  void TearDown() override {
    container.reset();
    navigation.reset();
    driver.reset();
    VirtualClockTest::TearDown();
  }

  std::unique_ptr<kit::testing::Driver> driver;
  std::shared_ptr<kit::NavigationController> navigation;
  std::shared_ptr<TwoPages> container;
};

}  // namespace

// The numbers follow from a 375-point-wide screen. Each button is 375 / 2 = 187.5 wide and 40
// high, the pages area starts just below the bar at y 40, and the indicator sits under button 0
// with the same width.
TEST_F(PagedCenterTest, TheBarHasTwoHalfWidthButtonsFortyHighOverThePages) {
  auto pages = container->pagesView();
  ASSERT_TRUE(pages);
  EXPECT_EQ(container->view(), pages) << "the paged view is the root view";
  EXPECT_EQ(container->made, 1);
  ASSERT_EQ(pages->barButtons().size(), 2u);
  EXPECT_EQ(pages->barButtons()[0]->frame(), kit::Rect(0, 0, 187.5, 40));
  EXPECT_EQ(pages->barButtons()[1]->frame(), kit::Rect(187.5, 0, 187.5, 40));
  EXPECT_EQ(pages->barButtons()[1]->currentTitle(), QStringLiteral("订购记录"));
  EXPECT_EQ(pages->pagesArea()->frame().y(), 40);
  EXPECT_EQ(pages->indicator()->frame().x(), 0);
  EXPECT_EQ(pages->indicator()->frame().width(), 187.5);
  EXPECT_TRUE(driver->isShowing(QStringLiteral("流量包详情")));
}

// Before any tap, page 0 has loaded and appeared once, while page 1 already reports the stack even
// though its view has not loaded.
TEST_F(PagedCenterTest, PagesLoadWhenFirstShownAndAppearAsTheSelectionMoves) {
  EXPECT_EQ(container->detail->events, QStringList({"load", "willAppear"}));
  EXPECT_FALSE(container->records->isViewLoaded()) << "the second page waits until it is shown";
  EXPECT_EQ(container->detail->navigationController(), navigation);
  EXPECT_EQ(container->records->navigationController(), navigation) << "pages reach the container's stack";

  // Selecting index 1 moves the indicator by one button width (187.5) and the pages area by one
  // page width (1 × 375). Page 1 then loads and appears, and page 0 disappears.
  ASSERT_TRUE(driver->tapText(QStringLiteral("订购记录")));
  rest();
  EXPECT_EQ(container->pagesView()->selectedIndex(), 1);
  EXPECT_EQ(container->records->events, QStringList({"load", "willAppear"}));
  EXPECT_EQ(container->detail->events, QStringList({"load", "willAppear", "willDisappear"}));
  EXPECT_EQ(container->pagesView()->indicator()->frame().x(), 187.5);
  EXPECT_EQ(container->pagesView()->pagesArea()->contentOffset().x, 375);

  // A swipe to the right brings the first page back.
  driver->swipe(kit::Point(60, 400), kit::Point(330, 400), 0.3, 12);
  rest();
  EXPECT_EQ(container->pagesView()->selectedIndex(), 0);
  EXPECT_EQ(container->detail->events.last(), QStringLiteral("willAppear"));
  EXPECT_EQ(container->records->events.last(), QStringLiteral("willDisappear"));
  EXPECT_EQ(container->detail->events.count(QStringLiteral("load")), 1) << "a page loads once";
}

// With page 1 selected, popping and pushing the container again reaches only page 1. Page 0's log
// is copied beforehand and must stay unchanged through both steps.
TEST_F(PagedCenterTest, TheSelectedPageComesAndGoesWithTheContainer) {
  ASSERT_TRUE(driver->tapText(QStringLiteral("订购记录")));
  rest();
  const QStringList detailBefore = container->detail->events;

  navigation->popViewController(true);
  rest();
  EXPECT_EQ(container->records->events.last(), QStringLiteral("willDisappear"));
  EXPECT_EQ(container->detail->events, detailBefore) << "the page out of view hears nothing";

  navigation->pushViewController(container, false);
  rest();
  EXPECT_EQ(container->records->events.last(), QStringLiteral("willAppear"));
  EXPECT_EQ(container->detail->events, detailBefore);
}
