// The coupon detail: the buttons by the coupon's state, the region badge, the gift's number
// checks, and what use, retry and gift do with the server's answers.
#include "base/BaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "products/FlowTicket_ViewController.h"
#include "products/TicketDetail_ViewController.h"
#include "tests/products/products_harness.h"
#include "ui/EYInputPopupView.h"

using productstest::map;
using productstest::ProductsTest;

namespace {

// Tests the coupon detail screen by pushing a TicketDetail_ViewController built from a local
// coupon model and driving its buttons, popup and giveTo. Each test then checks the TicketUse
// requests the test server received, the toasts shown, the navigation top and how often
// RefreshQuan2Notification was posted. Coupon ids come from the server's store so that requests
// name real rows of the signed-in user. Looping tests pop to root and settle between cases, and
// clear any forced server answers before the next case runs.
ticketListModel coupon(qint64 id, qint64 status, qint64 isRetry, qint64 ticketType = 2) {
  ticketListModel m;
  m.id = id;
  m.ticket = QStringLiteral("123456789012");
  m.size = 50;
  m.ticketType = ticketType;
  m.effectDate = QStringLiteral("2026-01-01");
  m.overDate = QStringLiteral("2026-12-31");
  m.remark = QStringLiteral("全国通用流量券");
  m.status = status;
  m.isRetry = isRetry;
  return m;
}

// The fixture counts each RefreshQuan2Notification in refreshes. Tests read the count before an
// action and compare it after, so an accepted use shows as exactly one more.
class CouponDetailTest : public ProductsTest {
protected:
  void SetUp() override {
    ProductsTest::SetUp();
    // The observer handle is kept in refreshes_ for the fixture's lifetime, so notices posted
    // after a screen is gone are still counted.
    refreshes_ = kit::NotificationCenter::defaultCenter().observe(QStringLiteral("RefreshQuan2Notification"),
                                                                  [this](const kit::Notification&) { ++refreshes; });
  }
  // The model is set before the screen is pushed, and the caller gets back whatever the harness's
  // push returns.
  std::shared_ptr<TicketDetail_ViewController> open(const ticketListModel& model) {
    auto screen = std::make_shared<TicketDetail_ViewController>();
    screen->setTicketListMod(model);
    return push(screen);
  }
  // The id of one of the user's coupons on the server, by its state and retry flag.
  qint64 serverCoupon(int state, int retry) {
    // value_or(0) makes an id of 0 when no row matches; the use/retry test asserts a non-zero id
    // before opening the screen.
    qint64 id = 0;
    server->withStore([&](ServerStore& store) {
      // Only coupons whose over_date is after the store clock's today are chosen, so the server
      // does not turn them down as expired.
      id = store.db()
               .scalar("SELECT id FROM tickets WHERE user_id = ? AND state = ? AND is_retry = ? AND over_date > ?",
                       {userId, state, retry, store.clock().today()})
               .value_or(0);
    });
    return id;
  }
  int refreshes = 0;

private:
  kit::ObserverHandle refreshes_;
};

TEST_F(CouponDetailTest, TheButtonsFollowTheCouponsState) {
  struct Case {
    qint64 status;
    qint64 isRetry;
    bool retryOnly;
    bool enabled;
  };
  // Only status 1 with isRetry 1 shows the retry button alone. Use and give are enabled only for
  // status 0, whatever the retry flag; for example {1, 0} shows both buttons disabled at alpha
  // 0.4, and {3, 1} is not retry-only because its status is not 1.
  const Case cases[] = {
      {0, 0, false, true},  {0, 1, false, true},  {1, 1, true, true},    {1, 0, false, false},
      {2, 0, false, false}, {3, 1, false, false}, {-1, 0, false, false},
  };
  for (const Case& c : cases) {
    auto screen = open(coupon(1, c.status, c.isRetry));
    EXPECT_EQ(screen->title(), QStringLiteral("流量券"));
    EXPECT_EQ(screen->retryButton()->isHidden(), !c.retryOnly) << c.status << "/" << c.isRetry;
    EXPECT_EQ(screen->giveButton()->isHidden(), c.retryOnly) << c.status << "/" << c.isRetry;
    EXPECT_EQ(screen->useButton()->isHidden(), c.retryOnly) << c.status << "/" << c.isRetry;
    if (!c.retryOnly) {
      EXPECT_EQ(screen->giveButton()->isEnabled(), c.enabled) << c.status << "/" << c.isRetry;
      EXPECT_EQ(screen->useButton()->isEnabled(), c.enabled) << c.status << "/" << c.isRetry;
      EXPECT_DOUBLE_EQ(screen->useButton()->alpha(), c.enabled ? 1.0 : 0.4);
      EXPECT_EQ(screen->giveButton()->currentTitle(), QStringLiteral("赠送"));
      EXPECT_EQ(screen->useButton()->currentTitle(), QStringLiteral("使用"));
    } else {
      EXPECT_EQ(screen->retryButton()->currentTitle(), QStringLiteral("兑换失败,请重试"));
    }
    // Popping to root and settling lets each case's screen be pushed from the same starting stack.
    navigation->popToRootViewController(false);
    driver->settle();
  }
}

TEST_F(CouponDetailTest, TheButtonsUseThePlatformsTitleFont) {
  // A freshly built custom button gives the platform's default font. The hidden retry button is
  // checked against it too.
  const kit::Font standard = kit::Button(kit::Rect(), kit::Button::Type::Custom).font();
  auto screen = open(coupon(1, 0, 0));
  for (const auto& button : {screen->giveButton(), screen->useButton(), screen->retryButton()}) {
    EXPECT_EQ(button->font().pointSize(), standard.pointSize()) << button->currentTitle().toStdString();
    EXPECT_TRUE(button->font() == standard) << button->currentTitle().toStdString();
  }
}

TEST_F(CouponDetailTest, TheBadgeIsTheProvinceOneOnlyForType1) {
  // Only ticketType 1 maps to the province badge; 0, 2 and an unknown 9 all get the nationwide
  // one.
  const std::pair<qint64, const char*> cases[] = {
      {1, "ticket_shengnei_1"}, {0, "ticket_guonei_1"}, {2, "ticket_guonei_1"}, {9, "ticket_guonei_1"}};
  for (const auto& [type, image] : cases) {
    auto screen = open(coupon(1, 0, 0, type));
    EXPECT_EQ(screen->badge()->image().name(), QString::fromLatin1(image)) << type;
    EXPECT_EQ(screen->sizeLabel()->text(), QStringLiteral("50"));
    // The validity text comes from the overDate that coupon() sets, after a line break.
    EXPECT_EQ(screen->validityLabel()->text(), QStringLiteral("有效期至:\n2026-12-31"));
    navigation->popToRootViewController(false);
    driver->settle();
  }
}

TEST_F(CouponDetailTest, AGiftChecksTheNumberBeforeItIsSent) {
  struct Case {
    const char* typed;
    const char* refusal;  // none: sent
  };
  // Empty and all-space input get the "enter a number" refusal. Wrong length or a first digit
  // other than 1 gets the "correct number" one, and only the last case is sent.
  const Case cases[] = {
      {"", "请输入手机号"},
      {"   ", "请输入手机号"},
      {"1380013800", "请输入正确的手机号"},   // ten digits
      {"23800138000", "请输入正确的手机号"},  // eleven, not beginning with 1
      {"138001380001", "请输入正确的手机号"},
      {"13900002222", nullptr},
  };
  const qint64 id = serverCoupon(0, 0);
  auto screen = open(coupon(id, 0, 0));
  for (const Case& c : cases) {
    // Both counts are taken before each case because several cases share a refusal text, so each
    // case must add exactly one toast and no request.
    const int before = sent(QStringLiteral("TicketUse"));
    const int refusals = c.refusal ? toasts.errorToasts(QString::fromUtf8(c.refusal)) : 0;
    screen->giveTo(QString::fromLatin1(c.typed));
    if (c.refusal) {
      EXPECT_EQ(toasts.errorToasts(QString::fromUtf8(c.refusal)), refusals + 1) << c.typed;
      // Settling replies first means a request that slipped out would already be counted.
      settleReplies();
      EXPECT_EQ(sent(QStringLiteral("TicketUse")), before) << c.typed;
    } else {
      // A gift sends useType "1" together with the typed number as sendMobile.
      ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 1; }));
      const QVariantMap params = lastParams(QStringLiteral("TicketUse"));
      EXPECT_EQ(params.value(QStringLiteral("ticketId")), QString::number(id));
      EXPECT_EQ(params.value(QStringLiteral("useType")), QStringLiteral("1"));
      EXPECT_EQ(params.value(QStringLiteral("sendMobile")), QStringLiteral("13900002222"));
    }
  }
}

TEST_F(CouponDetailTest, TheGiveButtonAsksForTheNumberInAPopup) {
  auto screen = open(coupon(serverCoupon(0, 0), 0, 0));
  ASSERT_TRUE(driver->tap(*screen->giveButton()));
  driver->settle();
  auto popup = driver->findView<EYInputPopupView>();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->lbTitle()->text(), QStringLiteral("请输入手机号"));
  // The popup is expected to report type 0 when it opens from the give button.
  EXPECT_EQ(popup->type(), 0);
  ASSERT_TRUE(driver->tap(*popup->tfContent()));
  driver->type(QStringLiteral("12345"));
  driver->settle();  // the card has slid up above the keyboard
  ASSERT_TRUE(driver->tap(*popup->rightBtn()));
  driver->settle();
  // Five digits fail the length check; the refusal also closes the popup.
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("请输入正确的手机号")), 1);
  EXPECT_FALSE(driver->findView<EYInputPopupView>()) << "after a refusal the popup is gone";
  settleReplies();
  EXPECT_EQ(sent(QStringLiteral("TicketUse")), 0);
}

// The give card asks for the receiver's phone number: its field takes the keys as soon as it
// shows and types digits only, so letters typed first never push digits out.
TEST_F(CouponDetailTest, TheGiveCardTypesDigitsOnlyFromTheStart) {
  const qint64 id = serverCoupon(0, 0);
  auto screen = open(coupon(id, 0, 0));
  ASSERT_TRUE(driver->tap(*screen->giveButton()));
  driver->settle();
  auto popup = driver->findView<EYInputPopupView>();
  ASSERT_TRUE(popup);
  // The field must already hold focus as the card shows; asking again must still succeed.
  EXPECT_TRUE(popup->tfContent()->isFirstResponder());
  ASSERT_TRUE(popup->tfContent()->becomeFirstResponder());
  // Letters are dropped as they are typed, so all eleven digits that follow fit and arrive
  // unchanged.
  driver->type(QStringLiteral("abc13900002222"));
  EXPECT_EQ(popup->tfContent()->text().toStdString(), "13900002222");
  ASSERT_TRUE(driver->tap(*popup->rightBtn()));
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 1; }));
  EXPECT_EQ(lastParams(QStringLiteral("TicketUse")).value(QStringLiteral("sendMobile")), QStringLiteral("13900002222"));
}

TEST_F(CouponDetailTest, AGiftToARegisteredFriendGoesBackToAListThatReloads) {
  // The receiving number signs in first; the gift is then sent by whoever the later signIn()
  // leaves signed in.
  signIn(QStringLiteral("13900002222"));
  signIn();
  auto list = std::make_shared<FlowTicket_ViewController>();
  push(list);
  ASSERT_TRUE(waitUntil([&] { return list->repliesHandled() >= 1; }));
  // The list's size is read before the gift and must be one less after the reload.
  const size_t before = list->section(0).size();
  auto screen = open(coupon(serverCoupon(0, 0), 0, 0));
  screen->giveTo(QStringLiteral("13900002222"));
  // The list's second handled reply is the reload it makes as it shows again.
  ASSERT_TRUE(waitUntil([&] { return list->repliesHandled() >= 2; }));
  EXPECT_TRUE(toasts.contains(QStringLiteral("tip success :赠送成功!")));
  EXPECT_EQ(top(), list);
  EXPECT_FALSE(list->isNeedFresh());
  EXPECT_EQ(list->section(0).size(), before - 1);
  EXPECT_EQ(sent(QStringLiteral("TicketListNew")), 2) << "it reloads once as it shows again";
  EXPECT_EQ(refreshes, 0) << "a gift posts no notice";
}

TEST_F(CouponDetailTest, UseAndRetryTellTheListAndGoBackWhenTheServerAcceptsThem) {
  struct Case {
    const char* what;
    int state;
    int retry;
    bool retryButton;
    int code;  // 0: the server's own answer
    bool accepted;
  };
  // A 2001 still counts as accepted for a use, with one notice and a pop. A 2002 leaves the screen
  // up with no notice; useType is "0" for use and "2" for retry.
  const Case cases[] = {
      {"a use", 0, 0, false, 0, true},
      {"a retry", 1, 1, true, 0, true},
      {"a use the server is still processing (2001)", 0, 0, false, 2001, true},
      {"a refused use", 0, 0, false, 2002, false},
  };
  for (const Case& c : cases) {
    if (c.code) answer(QStringLiteral("TicketUse"), c.code, QVariant(), QStringLiteral("处理结果%1").arg(c.code));
    const int notices = refreshes;
    const qint64 id = serverCoupon(c.state, c.retry);
    ASSERT_NE(id, 0) << c.what;
    auto screen = open(coupon(id, c.state, c.retry));
    ASSERT_TRUE(driver->tap(c.retryButton ? *screen->retryButton() : *screen->useButton()));
    ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 1; }));
    const QVariantMap params = lastParams(QStringLiteral("TicketUse"));
    EXPECT_EQ(params.value(QStringLiteral("useType")), c.retryButton ? QStringLiteral("2") : QStringLiteral("0"));
    EXPECT_EQ(params.value(QStringLiteral("sendMobile")), QString()) << c.what;
    EXPECT_EQ(refreshes, notices + (c.accepted ? 1 : 0)) << c.what;
    // An accepted answer pops the detail, so it is on top only when refused.
    EXPECT_EQ(top() == screen, !c.accepted) << c.what;
    if (c.code) EXPECT_EQ(toasts.errorToasts(QStringLiteral("处理结果%1").arg(c.code)), 1) << c.what;
    navigation->popToRootViewController(false);
    driver->settle();
    server->control().clearOverrides();
  }
}

// Unlike a use, a gift answered with 2001 neither pops the screen nor posts a notice.
TEST_F(CouponDetailTest, A2001OnAGiftOnlyShowsItsText) {
  answer(QStringLiteral("TicketUse"), 2001, QVariant(), QStringLiteral("流量券兑换请求已收到，正在处理中"));
  auto screen = open(coupon(serverCoupon(0, 0), 0, 0));
  screen->giveTo(QStringLiteral("13900002222"));
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 1; }));
  EXPECT_EQ(top(), screen);
  EXPECT_EQ(refreshes, 0);
}

// Nothing blocks a second tap while the first request is pending, so both requests reach the
// server.
TEST_F(CouponDetailTest, TwoQuickTapsOnUseSendTwoRequests) {
  answer(QStringLiteral("TicketUse"), 2002, QVariant(), QStringLiteral("该流量券不可使用"));
  auto screen = open(coupon(serverCoupon(0, 0), 0, 0));
  screen->useBtnClick();
  screen->useBtnClick();
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 2; }));
  EXPECT_EQ(sent(QStringLiteral("TicketUse")), 2);
}

TEST_F(CouponDetailTest, AnAcceptedUseAfterTheUserLeftStillTellsTheList) {
  auto screen = open(coupon(serverCoupon(0, 0), 0, 0));
  // The held reply stays back until reply.open(), so the answer arrives after the detail has been
  // popped and released.
  auto& reply = holdAnswers(QStringLiteral("TicketUse"));
  screen->useBtnClick();
  navigation->popViewController(false);
  driver->settle();
  screen.reset();
  reply.open();
  // The notice still comes although the screen no longer exists, and root stays on top.
  ASSERT_TRUE(waitUntil([&] { return refreshes == 1; }));
  EXPECT_EQ(top(), root) << "nothing else is popped";
}

// A gift the server took changes the user's coupons whether or not the detail is still there: the
// list that shows them reloads now when the user has gone back to it, or when it shows again.
TEST_F(CouponDetailTest, AGiftTakenAfterTheUserLeftTheDetailStillReloadsTheList) {
  signIn(QStringLiteral("13900002222"));
  signIn();
  struct Case {
    const char* what;
    bool onToAnotherScreen;
  };
  const Case cases[] = {{"back on the list", false}, {"back on the list and on to another screen", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = push(std::make_shared<FlowTicket_ViewController>());
    ASSERT_TRUE(waitUntil([&] { return list->repliesHandled() >= 1; }));
    const size_t before = list->section(0).size();
    auto screen = open(coupon(serverCoupon(0, 0), 0, 0));
    auto& reply = holdAnswers(QStringLiteral("TicketUse"));
    screen->giveTo(QStringLiteral("13900002222"));
    navigation->popViewController(false);
    driver->settle();
    screen.reset();
    // In the second case another screen covers the list when the gift's answer comes.
    auto other = c.onToAnotherScreen ? push(std::make_shared<BaseViewController>()) : nullptr;
    reply.open();
    if (other) {
      // While covered, the list only marks itself as needing a refresh and keeps its single reply;
      // it reloads once it shows again after the pop.
      ASSERT_TRUE(waitUntil([&] { return list->isNeedFresh(); }));
      EXPECT_EQ(list->repliesHandled(), 1) << "not while another screen covers it";
      navigation->popViewController(false);
      driver->settle();
    }
    ASSERT_TRUE(waitUntil([&] { return list->repliesHandled() >= 2; }));
    EXPECT_EQ(list->section(0).size(), before - 1) << "the coupon given away is no longer unused";
    EXPECT_EQ(top(), list) << "nothing else is popped";
    EXPECT_EQ(refreshes, 0) << "a gift posts no notice of a use";
    navigation->popToRootViewController(false);
    driver->settle();
    server->control().clearOverrides();
  }
}

}  // namespace
