// The empty and error panel: its forms on a host, one panel per host, the retry tap.

#include <gtest/gtest.h>
#include <ostream>

#include "platform/ui/TouchDispatcher.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ErrorTipsView.h"
#include "ui/NetworkReachability.h"

namespace {

class ErrorTipsTest : public flowtest::VirtualClockTest {
protected:
  // The host sits 64 below the root's top and holds one content view, so tests can show a panel
  // either on the host or nested under it.
  void SetUp() override {
    VirtualClockTest::SetUp();
    root = std::make_shared<kit::View>(kit::Rect(0, 0, 375, 667));
    host = std::make_shared<kit::View>(kit::Rect(0, 64, 375, 603));
    content = std::make_shared<kit::View>(kit::Rect(0, 0, 375, 603));
    host->addSubview(content);
    root->addSubview(host);
    // The dispatcher hit-tests from the root, so taps reach only what is on top at their point.
    touches = std::make_unique<kit::TouchDispatcher>(root);
    // The override lets each test choose the network state; TearDown clears it so later tests use
    // the real check.
    NetworkReachability::setAvailabilityTestForTesting([this] { return networkUp; });
  }
  void TearDown() override {
    NetworkReachability::setAvailabilityTestForTesting(nullptr);
    VirtualClockTest::TearDown();
  }

  // A tap in the middle of the panel's picture, delivered through hit testing.
  void tapPicture(const ErrorTipsView& panel) {
    // The picture's bounds are converted to the root's space, where the dispatcher takes its
    // points.
    const kit::Rect picture = panel.tips_imgView()->convertRect(panel.tips_imgView()->bounds(), nullptr);
    touches->touchBegan(1, picture.center());
    // Idling between began and ended lets the run loop handle each touch before the next.
    idle();
    touches->touchEnded(1, picture.center());
    idle();
  }

  int panelCount() const {
    int count = 0;
    // The walk goes down every level below the host, so a panel on a nested view is counted too.
    std::function<void(const kit::View&)> walk = [&](const kit::View& v) {
      if (v.tag() == ErrorTipsView::kTag) ++count;
      for (const auto& s : v.subviews()) walk(*s);
    };
    walk(*host);
    return count;
  }

  std::shared_ptr<kit::View> root;
  std::shared_ptr<kit::View> host;
  std::shared_ptr<kit::View> content;
  std::unique_ptr<kit::TouchDispatcher> touches;
  bool networkUp = true;
};

TEST_F(ErrorTipsTest, NoDataFormCoversTheHostWithTheDefaultText) {
  ErrorTipsView::show_errorView_when_nodata_onView(host);
  auto panel = ErrorTipsView::panelOnView(host);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->superviewPointer(), host.get());
  EXPECT_EQ(host->subviews().back(), panel);
  // The panel covers the host's whole bounds, 375 by 603.
  EXPECT_EQ(panel->frame(), host->bounds());
  EXPECT_EQ(panel->tipsLB()->text(), QStringLiteral("精彩内容,敬请期待..."));
  EXPECT_TRUE(panel->tips_literal_imgView()->isHidden());
  EXPECT_TRUE(panel->addBtn()->isHidden());
  // The no-data form sets no retry block.
  EXPECT_FALSE(panel->refreshBlock());
  ASSERT_TRUE(panel->backgroundColor());
  EXPECT_EQ(*panel->backgroundColor(), kit::Color::fromRGBA(251 / 255.0, 251 / 255.0, 251 / 255.0));
  EXPECT_EQ(panel->tipsLB()->numberOfLines(), 2);
  EXPECT_EQ(panel->tipsLB()->font().pointSize(), 16);
  // The message is laid out whole inside the panel, under the picture.
  const kit::Rect label = panel->tipsLB()->convertRect(panel->tipsLB()->bounds(), panel.get());
  EXPECT_TRUE(panel->bounds().contains(label));
  // Allowing half a point, the label is at least as wide as its unconstrained fit, so the text is
  // not cut short.
  EXPECT_GE(label.width(), panel->tipsLB()->sizeThatFits(kit::Size(1000, 1000)).width - 0.5);
}

struct NetCase {
  const char* name;
  bool networkUp;
  QString text;
};

// PrintTo makes failures show the case's name instead of raw bytes.
void PrintTo(const NetCase& c, std::ostream* os) { *os << c.name; }

class ErrorTipsNet : public ErrorTipsTest, public ::testing::WithParamInterface<NetCase> {};

TEST_P(ErrorTipsNet, NetworkErrorFormReadsTheNetworkState) {
  networkUp = GetParam().networkUp;
  int retries = 0;
  ErrorTipsView::show_errorView_when_netbug_onView(host, [&] { ++retries; });
  auto panel = ErrorTipsView::panelOnView(host);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->tipsLB()->text(), GetParam().text);
  EXPECT_FALSE(panel->tips_literal_imgView()->isHidden());
  tapPicture(*panel);
  EXPECT_EQ(retries, 1);
}

// Each instance is named by its case, so the network states appear in test names.
INSTANTIATE_TEST_SUITE_P(Table, ErrorTipsNet,
                         ::testing::Values(NetCase{"Available", true, QStringLiteral("系统出错了...")},
                                           NetCase{"Unavailable", false, QStringLiteral("请检查网络状态...")}),
                         [](const ::testing::TestParamInfo<NetCase>& info) { return std::string(info.param.name); });

TEST_F(ErrorTipsTest, EveryTapRetriesAndThePanelStays) {
  int retries = 0;
  ErrorTipsView::show_errorView_when_netbug_onView(host, [&] { ++retries; });
  auto panel = ErrorTipsView::panelOnView(host);
  for (int i = 0; i < 3; ++i) tapPicture(*panel);
  EXPECT_EQ(retries, 3);
  EXPECT_EQ(panel->superviewPointer(), host.get());
}

TEST_F(ErrorTipsTest, RetryThatRemovesThePanelAtOnceIsSafe) {
  int retries = 0;
  std::weak_ptr<kit::View> weakHost = host;
  // The block holds only a weak host pointer, so it does not keep the host alive while it runs.
  ErrorTipsView::show_errorView_when_netbug_onView(host, [&retries, weakHost] {
    ++retries;
    ErrorTipsView::hideError_viewOnView(weakHost.lock());
  });
  // The test keeps only a weak pointer so the expiry check below shows that the removed panel was
  // freed.
  std::weak_ptr<ErrorTipsView> panel = ErrorTipsView::panelOnView(host);
  // Only the host holds the panel while the tap runs.
  const auto picture = panel.lock()->tips_imgView();
  const kit::Point middle = picture->convertRect(picture->bounds(), nullptr).center();
  touches->touchBegan(1, middle);
  idle();
  touches->touchEnded(1, middle);
  idle();
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(ErrorTipsView::panelOnView(host), nullptr);
  // The panel was released once the host dropped it during its own tap.
  EXPECT_TRUE(panel.expired());
}

// The literal picture under the message (the retry sign of the network-error forms) asks again as
// the picture does; in a no-data form, where it is hidden, nothing retries.
TEST_F(ErrorTipsTest, TheRetrySignRetriesToo) {
  int retries = 0;
  ErrorTipsView::show_errorView_when_netbug_onView(host, [&] { ++retries; });
  auto panel = ErrorTipsView::panelOnView(host);
  const auto sign = panel->tips_literal_imgView();
  const kit::Point middle = sign->convertRect(sign->bounds(), nullptr).center();
  touches->touchBegan(1, middle);
  idle();
  touches->touchEnded(1, middle);
  idle();
  EXPECT_EQ(retries, 1);
  // The no-data form hides the sign, so the same point no longer triggers a retry.
  ErrorTipsView::show_errorView_when_nodata_onView(host);
  touches->touchBegan(1, middle);
  touches->touchEnded(1, middle);
  idle();
  EXPECT_EQ(retries, 1);
}

TEST_F(ErrorTipsTest, TapOutsideThePictureDoesNotRetry) {
  int retries = 0;
  ErrorTipsView::show_errorView_when_netbug_onView(host, [&] { ++retries; });
  // The point (5, 650) lies on the panel near its bottom-left corner, far from the picture.
  touches->touchBegan(1, kit::Point(5, 650));
  touches->touchEnded(1, kit::Point(5, 650));
  idle();
  EXPECT_EQ(retries, 0);
}

TEST_F(ErrorTipsTest, OneHostKeepsOnePanelAcrossForms) {
  ErrorTipsView::show_errorView_when_nodata_onView(host);
  auto first = ErrorTipsView::panelOnView(host);
  int retries = 0;
  ErrorTipsView::show_errorView_when_netbug_onView(host, [&] { ++retries; });
  // The network form reuses the same panel object rather than adding a second.
  EXPECT_EQ(ErrorTipsView::panelOnView(host), first);
  EXPECT_EQ(panelCount(), 1);
  EXPECT_EQ(first->tipsLB()->text(), QStringLiteral("系统出错了..."));
  tapPicture(*first);
  EXPECT_EQ(retries, 1);

  // A no-data form after it drops the retry: a tap does nothing now.
  ErrorTipsView::show_errorView_when_nodata_onViewTipMessage(host, QStringLiteral("暂无消息"));
  EXPECT_EQ(panelCount(), 1);
  EXPECT_EQ(first->tipsLB()->text(), QStringLiteral("暂无消息"));
  EXPECT_TRUE(first->tips_literal_imgView()->isHidden());
  tapPicture(*first);
  EXPECT_EQ(retries, 1);
}

TEST_F(ErrorTipsTest, ReusedPanelKeepsItsPlaceAndTakesTheHostsNewBounds) {
  ErrorTipsView::show_errorView_when_nodata_onView(host);
  auto panel = ErrorTipsView::panelOnView(host);
  auto above = std::make_shared<kit::View>(kit::Rect(0, 0, 10, 10));
  // The view added after the panel stays on top when the panel is shown again.
  host->addSubview(above);
  // The host shrinks to 320 by 400, and the reshow gives the panel the new bounds.
  host->setFrame(kit::Rect(0, 64, 320, 400));
  ErrorTipsView::show_errorView_when_nodata_onView(host);
  EXPECT_EQ(host->subviews().back(), above);
  EXPECT_EQ(panel->frame(), kit::Rect(0, 0, 320, 400));
}

TEST_F(ErrorTipsTest, HideRemovesThePanelWhereverItSits) {
  // The panel goes on the content view, one level below the host.
  ErrorTipsView::show_errorView_when_nodata_onView(content);
  ASSERT_EQ(panelCount(), 1);
  // The panel sits on a subview of the host, not on the host itself.
  ErrorTipsView::hideError_viewOnView(host);
  EXPECT_EQ(panelCount(), 0);
  // Nothing to hide is fine.
  ErrorTipsView::hideError_viewOnView(host);
  // A null host is accepted without effect.
  ErrorTipsView::hideError_viewOnView(nullptr);
}

TEST_F(ErrorTipsTest, ShopFormsShowTheirPictureAndTheAddButton) {
  int retries = 0;
  ErrorTipsView::show_errorView_when_netbug_onView(host, [&] { ++retries; });
  // The shop form is shown after a network form, which set the retry it keeps.
  ErrorTipsView::showError_tips_when_nogoods_onViewTipMessage(host, QStringLiteral("店铺暂无商品"));
  auto panel = ErrorTipsView::panelOnView(host);
  EXPECT_EQ(panel->tips_imgView()->image().name(), QStringLiteral("myshop_nogoods"));
  EXPECT_FALSE(panel->addBtn()->isHidden());
  EXPECT_EQ(panel->addBtn()->titleForState(kit::Normal), QStringLiteral("去添加"));
  EXPECT_TRUE(panel->tips_literal_imgView()->isHidden());
  // The shop forms leave the retry as it was.
  tapPicture(*panel);
  EXPECT_EQ(retries, 1);

  const QString many = QStringLiteral("购物车还是空的\n快去挑选喜欢的流量包吧\n还有更多优惠等着你");
  ErrorTipsView::showError_tips_when_shopcartnogoods_onViewTipMessage(host, many);
  EXPECT_EQ(panel->tips_imgView()->image().name(), QStringLiteral("brand_shopcart"));
  // A line count of 0 means no limit, so all three newline-separated lines are drawn.
  EXPECT_EQ(panel->tipsLB()->numberOfLines(), 0);
  EXPECT_EQ(panel->tipsLB()->displayedLines().size(), 3);
  // A later no-data form keeps the shop picture.
  ErrorTipsView::show_errorView_when_nodata_onView(host);
  EXPECT_EQ(panel->tips_imgView()->image().name(), QStringLiteral("brand_shopcart"));
}

TEST_F(ErrorTipsTest, SharedPanelIsOneForTheProcess) {
  // Every call returns the same panel, tagged like the per-host panels.
  auto shared = ErrorTipsView::shareInstance();
  EXPECT_EQ(ErrorTipsView::shareInstance(), shared);
  EXPECT_EQ(shared->tag(), ErrorTipsView::kTag);
  host->addSubview(shared);
  ErrorTipsView::hideError_view();
  EXPECT_EQ(shared->superviewPointer(), nullptr);
  // Hiding again when the shared panel has no superview is harmless.
  ErrorTipsView::hideError_view();
}

TEST(NetworkReachabilityTest, OverrideAnswersAndClearingItRestoresTheInterfaceCheck) {
  // While set, the override alone decides the answer.
  NetworkReachability::setAvailabilityTestForTesting([] { return false; });
  EXPECT_FALSE(NetworkReachability::isNetworkAvailable());
  NetworkReachability::setAvailabilityTestForTesting([] { return true; });
  EXPECT_TRUE(NetworkReachability::isNetworkAvailable());
  NetworkReachability::setAvailabilityTestForTesting(nullptr);
  // The real answer depends on the machine; it must simply answer.
  (void)NetworkReachability::isNetworkAvailable();
}

}  // namespace
