// The message detail page against the stand-in server: the message's texts and the "领豆" button's
// three states, the claim and its failures.

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

#include "Categories/UIColor_Common.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/MsgViewController.h"
#include "tests/shell/account_harness.h"
#include "tests/support/Reported.h"

namespace {

using accounttest::AccountScreenTest;

QVariantMap detail(qint64 score, qint64 status, const QString& title = QStringLiteral("签到奖励")) {
  return {{QStringLiteral("id"), 77},
          {QStringLiteral("msgType"), 1},
          {QStringLiteral("redirectType"), 3},
          {QStringLiteral("title"), title},
          {QStringLiteral("content"), QStringLiteral("连续签到7天,点击领取5智慧豆。")},
          {QStringLiteral("msg"), QString()},
          {QStringLiteral("sendMobile"), QStringLiteral("10086")},
          {QStringLiteral("objId"), 0},
          {QStringLiteral("url"), QString()},
          {QStringLiteral("sendType"), 1},
          {QStringLiteral("createTime"), QStringLiteral("2026-03-05 10:20:30")},
          {QStringLiteral("status"), status},
          {QStringLiteral("score"), score}};
}

class MessageDetail : public AccountScreenTest {
protected:
  void TearDown() override {
    screen.reset();
    AccountScreenTest::TearDown();
  }
  void open(qint64 id = 77) {
    screen = std::make_shared<MsgViewController>();
    screen->setMsgId(id);
    push(screen);
    ASSERT_TRUE(waitFor([&] { return !screen->titleLab()->text().isEmpty() || log.allErrorToasts() > 0; }));
    driver->settle();
  }
  // hidden, shown and enabled, or shown and disabled
  enum class Button { Hidden, Enabled, Claimed };
  [[nodiscard]] Button button() const {
    const auto& b = *screen->receivebtn();
    if (b.isHidden()) return Button::Hidden;
    return b.isEnabled() ? Button::Enabled : Button::Claimed;
  }

  std::shared_ptr<MsgViewController> screen;
  flowtest::ToastLog log;
};

TEST_F(MessageDetail, TheClaimButtonShowsOnlyForBeansNotClaimedYet) {
  struct Case {
    qint64 score, status;
    Button shown;
  };
  const Case cases[] = {
      {0, 0, Button::Hidden},   {0, 1, Button::Hidden},  {5, 0, Button::Enabled},
      {5, 1, Button::Enabled},  {5, 2, Button::Hidden},  {5, 3, Button::Hidden},
      {1, 16, Button::Enabled}, {5, 20, Button::Hidden}, {-3, 0, Button::Hidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "score " << c.score << " status " << c.status);
    answer(QStringLiteral("MessageDetail"), 0, detail(c.score, c.status));
    open();
    EXPECT_EQ(button(), c.shown);
    navigation->popToRootViewController(false);
    driver->settle();
    screen.reset();
  }
}

TEST_F(MessageDetail, ShowsTheMessageOneUnderTheOther) {
  answer(QStringLiteral("MessageDetail"), 0,
         detail(5, 0, QStringLiteral("一个很长的标题,长到要折成两行才能放得下,再长一点再长一点")));
  open();
  EXPECT_EQ(screen->title(), QStringLiteral("消息"));
  EXPECT_EQ(screen->timeLab()->text(), QStringLiteral("2026-03-05 10:20:30"));
  EXPECT_EQ(screen->detailLab()->text(), QStringLiteral("连续签到7天,点击领取5智慧豆。"));
  const kit::Rect title = screen->titleLab()->frame();
  EXPECT_EQ(title.origin, kit::Point(15, 15));
  EXPECT_DOUBLE_EQ(title.width(), 375 - 30);
  EXPECT_GT(title.height(), 1.5 * screen->titleLab()->font().lineHeight()) << "two lines";
  EXPECT_DOUBLE_EQ(screen->timeLab()->frame().minY(), title.maxY());
  EXPECT_DOUBLE_EQ(screen->line()->frame().minY(), screen->timeLab()->frame().maxY() + 10);
  EXPECT_DOUBLE_EQ(screen->detailLab()->frame().minY(), screen->timeLab()->frame().maxY() + 20);
  const kit::Rect b = screen->receivebtn()->frame();
  EXPECT_DOUBLE_EQ(b.maxY(), screen->view()->bounds().height());
  EXPECT_DOUBLE_EQ(b.height(), 49);
  EXPECT_DOUBLE_EQ(b.width(), 375);
  EXPECT_TRUE(driver->isShowing(QStringLiteral("领豆")));
}

TEST_F(MessageDetail, AClaimShowsTheServersWordsAndGreysTheButton) {
  // The demo's message with beans, claimed for real.
  answer(QStringLiteral("MessageDetail"), 0, detail(5, 0));
  // Still running when the button is looked at.
  auto& granted = holdAnswers(QStringLiteral("MessagePushScore"), 1,
                              flowtest::answering(0, QStringLiteral("领取成功,获得5智慧豆")));
  open();
  ASSERT_EQ(button(), Button::Enabled);
  ASSERT_TRUE(driver->tap(*screen->receivebtn()));
  ASSERT_TRUE(waitFor([&] { return granted.waiting() == 1; }));
  EXPECT_EQ(button(), Button::Enabled) << "enabled while the claim runs";
  granted.open();
  ASSERT_TRUE(waitFor([&] { return button() == Button::Claimed; }));
  driver->idle();
  EXPECT_EQ(overlayText(screen->view()), QStringLiteral("领取成功,获得5智慧豆"));
  EXPECT_EQ(screen->receivebtn()->backgroundColor(), UIColor_Common::colorFromHexString(QStringLiteral("#BEBEBE")));
  EXPECT_EQ(requests(QStringLiteral("MessagePushScore"))[0].params.value(QStringLiteral("msgId")).toString(),
            QStringLiteral("77"));
}

// A flag set on any thread, and a wait for it that leaves the main queue alone: what the screens
// have queued there stays until the test serves it.
class Latch {
public:
  void set() {
    {
      std::lock_guard lock(mutex_);
      set_ = true;
    }
    changed_.notify_all();
  }
  // Until set, or the test has failed.
  bool wait() {
    std::unique_lock lock(mutex_);
    const auto until = std::chrono::steady_clock::now() + flowtest::kThreadWaitLimit;
    while (!set_ && !::testing::Test::HasFailure() && std::chrono::steady_clock::now() < until) {
      changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
    return set_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

// The claim's success shows the words of its own answer, though another reply was read after it,
// before the success reached the screen.
TEST_F(MessageDetail, AClaimShowsItsOwnAnswersWordsWhateverReplyWasReadAfterIt) {
  answer(QStringLiteral("MessageDetail"), 0, detail(5, 0));
  // Held until the tap is over: from then on the main queue runs only when the test says.
  auto& granted = holdAnswers(QStringLiteral("MessagePushScore"), 1,
                              flowtest::answering(0, QStringLiteral("领取成功,获得5智慧豆")));
  open();
  // Told on the claim's worker once its success has queued what the screen shows.
  Latch claimed;
  kit::ObserverHandle observer = kit::NotificationCenter::defaultCenter().observe(
      WebService::kRequestSucceededNotification, [&](const kit::Notification& notification) {
        if (notification.userInfo.value(WebService::kCommandKey) == QStringLiteral("MessagePushScore")) claimed.set();
      });
  ASSERT_TRUE(driver->tap(*screen->receivebtn()));
  ASSERT_TRUE(waitFor([&] { return granted.waiting() == 1; }));
  granted.open();
  ASSERT_TRUE(claimed.wait());

  // Another request's reply, with words of its own, is read meanwhile.
  answer(QStringLiteral("MessageDetail"), 0, detail(5, 0), QStringLiteral("另一条回复"));
  // Shared with the callbacks, which may come after a failed check ended the wait.
  const auto read = std::make_shared<Latch>();
  WebService::sharedInstance().asyncMessageDetailWithmsgId(
      77, [read](const MessageListElements&) { read->set(); }, [read](const kit::Error&) { read->set(); });
  ASSERT_TRUE(read->wait());
  ASSERT_EQ(WebService::sharedInstance().respDesc(), QStringLiteral("另一条回复"));

  ASSERT_TRUE(waitFor([&] { return button() == Button::Claimed; }));
  driver->idle();
  EXPECT_EQ(overlayText(screen->view()), QStringLiteral("领取成功,获得5智慧豆"));
}

TEST_F(MessageDetail, TwoQuickTapsSendTwoClaimsAndAnEmptyAnswerShowsNoText) {
  answer(QStringLiteral("MessageDetail"), 0, detail(5, 0));
  answer(QStringLiteral("MessagePushScore"), 0, QVariant(), QString());
  open();
  // Two taps before the overlay covers the page: the button's action twice.
  ASSERT_TRUE(driver->tap(*screen->receivebtn()));
  screen->receivebtnClick();
  ASSERT_TRUE(waitForRequests(QStringLiteral("MessagePushScore"), 2));
  ASSERT_TRUE(waitFor([&] { return button() == Button::Claimed; }));
  driver->idle();
  EXPECT_TRUE(overlayShowing(screen->view()));
  EXPECT_EQ(overlayText(screen->view()), QString());
}

TEST_F(MessageDetail, AFailedClaimLeavesTheButtonAsItWas) {
  answer(QStringLiteral("MessageDetail"), 0, detail(5, 0));
  answer(QStringLiteral("MessagePushScore"), 4002, QVariant(), QStringLiteral("您已领取过该消息的智慧豆"));
  open();
  ASSERT_TRUE(driver->tap(*screen->receivebtn()));
  ASSERT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("您已领取过该消息的智慧豆")) >= 1; }));
  EXPECT_EQ(log.errorToasts(QStringLiteral("您已领取过该消息的智慧豆")), 1);
  EXPECT_EQ(button(), Button::Enabled);
}

TEST_F(MessageDetail, AMessageThatCannotLoadLeavesThePageEmpty) {
  open(123456);
  EXPECT_EQ(log.errorToasts(QStringLiteral("消息不存在或已删除")), 1);
  EXPECT_TRUE(screen->titleLab()->text().isEmpty());
  EXPECT_EQ(button(), Button::Hidden);
}

TEST_F(MessageDetail, TheDemoGiftIsClaimedOnceForReal) {
  // The welcome message to this user alone carries 10 beans.
  const flowtest::Reported<qint64> listed;
  WebService::sharedInstance().asyncReqeutMessageListPageNo(
      1,
      [listed](const MessageListModel& model, qint64, qint64, qint64) {
        qint64 id = 0;
        for (const auto& m : model.elements) {
          if (m.sendType == 1 && m.score == 10) id = m.id;
        }
        listed.report(id);
      },
      [listed](const kit::Error&) { listed.report(-1); });
  ASSERT_TRUE(waitFor([&] { return listed.came(); }));
  const qint64 gift = listed.value().value_or(0);
  ASSERT_GT(gift, 0);
  open(gift);
  ASSERT_EQ(button(), Button::Enabled);
  ASSERT_TRUE(driver->tap(*screen->receivebtn()));
  ASSERT_TRUE(waitFor([&] { return button() == Button::Claimed; }));
  navigation->popToRootViewController(false);
  driver->settle();
  open(gift);
  EXPECT_EQ(button(), Button::Hidden) << "the server now says it was claimed";
}

}  // namespace
