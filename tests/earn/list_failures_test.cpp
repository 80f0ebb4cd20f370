// Each earning list opened while the server is down, then the server back: the failure says why,
// the screen is covered by the network-error panel (not an empty list's text), and a tap on its
// picture fills the list and takes the panel away.

#include <functional>
#include <memory>
#include <ostream>

#include "earn/DouRecord_ViewController.h"
#include "earn/MyPlayEarnViewController.h"
#include "earn/PalyFollowHistoryController.h"
#include "earn/PlayFollowViewController.h"
#include "earn/PlayInviteViewController.h"
#include "earn/Play_Earn_ViewController.h"
#include "earn/ShareViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/earn/earn_support.h"
#include "ui/ErrorTipsView.h"
#include "ui/ProgressOverlay.h"

namespace {

struct ListCase {
  const char* name;
  std::function<std::shared_ptr<BaseViewController>()> make;
  // True once the screen shows what the server sent.
  std::function<bool(BaseViewController&)> filled;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

template <class T>
T& as(BaseViewController& screen) {
  return dynamic_cast<T&>(screen);
}

template <class T>
std::function<std::shared_ptr<BaseViewController>()> ofKind(qint64 doType) {
  return [doType] {
    auto screen = std::make_shared<T>();
    screen->setDoType(doType);
    return screen;
  };
}

class ListFailures : public earntest::EarnScreenTest, public ::testing::WithParamInterface<ListCase> {
protected:
  void SetUp() override {
    EarnScreenTest::SetUp();
    // A month of use, so that every list has something to show once the server is back.
    signIn(earntest::kMobile, true);
    showNavigation();
  }
};

TEST_P(ListFailures, AFailedLoadOffersARetryThatWorks) {
  const ListCase& c = GetParam();
  serverDown();
  const auto screen = push(c.make());
  ASSERT_TRUE(waitFor([&] { return log.allErrorToasts() >= 1; })) << "the failure is said";
  settleReplies();
  EXPECT_FALSE(c.filled(*screen));
  const auto panel = ErrorTipsView::panelOnView(screen->view());
  ASSERT_NE(panel, nullptr) << "the network-error panel over the list";
  ASSERT_TRUE(panel->refreshBlock()) << "its picture asks again";
  EXPECT_FALSE(panel->tips_literal_imgView()->isHidden());
  const QString text = panel->tipsLB()->text();
  EXPECT_TRUE(text == QStringLiteral("系统出错了...") || text == QStringLiteral("请检查网络状态..."))
      << text.toStdString();

  serverUp();
  // The error note, over everything on the screen, takes the taps until it goes.
  driver->advance(2.5);
  ASSERT_EQ(ProgressOverlay::overlayForView(*screen->view()), nullptr);
  ASSERT_TRUE(driver->tap(*panel->tips_imgView()));
  ASSERT_TRUE(waitFor([&] { return c.filled(*screen); }));
  settleReplies();
  EXPECT_EQ(ErrorTipsView::panelOnView(screen->view()), nullptr) << "the panel goes with the list's arrival";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListFailures,
    ::testing::Values(
        ListCase{"ShareList", [] { return std::make_shared<ShareViewController>(); },
                 [](BaseViewController& s) { return !as<ShareViewController>(s).dataArray().empty(); }},
        ListCase{"BeanHistory", [] { return std::make_shared<DouRecord_ViewController>(); },
                 [](BaseViewController& s) { return !as<DouRecord_ViewController>(s).dataArray().empty(); }},
        ListCase{"PlayHome", [] { return std::make_shared<Play_Earn_ViewController>(); },
                 [](BaseViewController& s) { return as<Play_Earn_ViewController>(s).playHomeModel().has_value(); }},
        ListCase{"RecommendedOrders", ofKind<PlayFollowViewController>(3),
                 [](BaseViewController& s) { return !as<PlayFollowViewController>(s).dataArray().empty(); }},
        ListCase{"InviteRecords", ofKind<PlayInviteViewController>(1),
                 [](BaseViewController& s) { return !as<PlayInviteViewController>(s).dataArray().empty(); }},
        ListCase{"FollowRecords", ofKind<PalyFollowHistoryController>(4),
                 [](BaseViewController& s) { return !as<PalyFollowHistoryController>(s).dataArray().empty(); }},
        ListCase{"MyPlayEarn", [] { return std::make_shared<MyPlayEarnViewController>(); },
                 [](BaseViewController& s) { return !as<MyPlayEarnViewController>(s).dataArray().empty(); }}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

}  // namespace
