// The feedback screen against the stand-in server: the timeline page by page, sending a question
// with its local record, the emoji filter with the caret, the keyboard and the failures.

#include <QDate>
#include <QRectF>

#include <gtest/gtest.h>
#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "shell/FeedBackTableViewCell.h"
#include "shell/FeedBack_ViewController.h"
#include "tests/shell/account_harness.h"
#include "ui/ErrorTipsView.h"
#include "ui/Tip.h"

namespace {

using accounttest::AccountScreenTest;

class FeedbackScreen : public AccountScreenTest {
protected:
  void TearDown() override {
    // The screen goes before the harness's teardown, while the navigation it was pushed onto still
    // exists.
    screen.reset();
    AccountScreenTest::TearDown();
  }
  // Opens the screen and waits for its first page.
  void open() {
    screen = push(std::make_shared<FeedBack_ViewController>());
    // The wait ends on either the first page in dataArray or an error toast, so open serves both
    // the normal and the server-down tests.
    ASSERT_TRUE(waitFor([&] { return !screen->dataArray().empty() || log.allErrorToasts() > 0; }));
    driver->settle();
  }
  // The footer's pull: the next page.
  void pull() {
    ASSERT_NE(screen->footer(), nullptr);
    // Starts the footer's refresh directly instead of dragging the table. idle then lets the page
    // request go out and its reply be handled.
    screen->footer()->beginRefreshing();
    driver->idle();
  }
  void typeQuestion(const QString& text) {
    // Tapping the question box (testView) gives it focus, so the typed text goes into it and the
    // keyboard shows.
    ASSERT_TRUE(driver->tap(*screen->testView()));
    ASSERT_TRUE(driver->type(text));
    driver->settle();  // the box and bar have ridden up with the keyboard
  }
  // The placeholder hint is shown and hidden through its alpha, 1 or 0.
  [[nodiscard]] double hintAlpha() const { return screen->placeHolderLabel()->alpha(); }

  std::shared_ptr<FeedBack_ViewController> screen;
  // Counts error toasts per message, so tests can check that a failure showed exactly once.
  flowtest::ToastLog log;
};

TEST_F(FeedbackScreen, TheHistoryComesPageByPageUntilTheLast) {
  open();
  EXPECT_EQ(screen->title(), QStringLiteral("在线反馈"));
  // The first page holds 10 of the 12 records, in 2 pages in all.
  ASSERT_EQ(screen->dataArray().size(), 10u);
  EXPECT_EQ(screen->dataArray()[0].askContent, QStringLiteral("希望增加夜间模式"))
      << "newest first, as the server sends";
  EXPECT_EQ(screen->totalPages(), 2);
  ASSERT_NE(screen->footer(), nullptr);
  EXPECT_FALSE(overlayShowing(screen->view()));

  pull();
  // The second page adds the last 2 records, making 12. Its request carries pageNo "2".
  ASSERT_TRUE(waitFor([&] { return screen->dataArray().size() == 12; }));
  driver->idle();
  EXPECT_EQ(requests(QStringLiteral("CustomerFeedbackList")).back().params.value(QStringLiteral("pageNo")).toString(),
            QStringLiteral("2"));
  EXPECT_EQ(screen->page(), 2);
  // With the last page in, the footer is removed both from the screen and from the table.
  EXPECT_EQ(screen->footer(), nullptr) << "the last page: nothing more can be asked for";
  EXPECT_EQ(screen->tableView()->refreshFooter(), nullptr);
  EXPECT_EQ(screen->tableView()->numberOfRows(0), 12);

  // The rows: colours by position, the automatic answer for the unanswered newest question.
  auto first = std::dynamic_pointer_cast<FeedBackTableViewCell>(screen->tableView()->cellForRow(kit::IndexPath(0, 0)));
  auto second = std::dynamic_pointer_cast<FeedBackTableViewCell>(screen->tableView()->cellForRow(kit::IndexPath(0, 1)));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Row 0 is green and row 1 red, the same cycle as setIndex(row + 1) in the cell test.
  EXPECT_EQ(first->circleShown(), QStringLiteral("deedback_green"));
  EXPECT_EQ(second->circleShown(), QStringLiteral("feedBack_red"));
  // The newest record has no answer, so its row shows the automatic reply.
  EXPECT_EQ(first->inLab()->text(), QStringLiteral("自动回复:已收到您提的问题,我们会尽快回复"));
  EXPECT_EQ(first->selectionStyle(), kit::TableViewCell::SelectionStyle::None);
  // The table's row height is the static heightForRecord at the 375-point width.
  EXPECT_DOUBLE_EQ(screen->tableView()->rectForRow(kit::IndexPath(0, 0)).height(),
                   FeedBackTableViewCell::heightForRecord(screen->dataArray()[0], 375));
}

TEST_F(FeedbackScreen, ATotalOfNoPagesKeepsTheFooterAndAPullAsksForPageTwo) {
  const QVariantMap page{{QStringLiteral("elements"), QVariantList{}},
                         {QStringLiteral("pageNo"), 1},
                         {QStringLiteral("pageSize"), 10},
                         {QStringLiteral("totalCount"), 0},
                         {QStringLiteral("totalPages"), 0}};
  // The list request is answered with an empty first page that reports zero pages in all.
  answer(QStringLiteral("CustomerFeedbackList"), 0, page);
  screen = push(std::make_shared<FeedBack_ViewController>());
  ASSERT_TRUE(waitFor([&] {
    // The wait ends once the only reply is handled and the loading overlay has gone.
    return screen->totalPages() == 0 && requests(QStringLiteral("CustomerFeedbackList")).size() == 1 &&
           !overlayShowing(screen->view());
  }));
  driver->settle();
  // The footer goes only when the page number equals totalPages. Page 1 is not 0, so the footer
  // stays and the next pull asks for page 2.
  EXPECT_NE(screen->footer(), nullptr) << "the test is equality: 1 is not 0";
  pull();
  ASSERT_TRUE(waitForRequests(QStringLiteral("CustomerFeedbackList"), 2));
  EXPECT_EQ(requests(QStringLiteral("CustomerFeedbackList"))[1].params.value(QStringLiteral("pageNo")).toString(),
            QStringLiteral("2"));
}

TEST_F(FeedbackScreen, AFailedPageTakesTheOverlayDownAndAsksForThatPageAgain) {
  open();
  // Only the next list request fails, with code 1001 and this message; the retry at the end
  // succeeds.
  answer(QStringLiteral("CustomerFeedbackList"), 1001, QVariant(), QStringLiteral("参数错误:pageNo"), 1);
  pull();
  ASSERT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("参数错误:pageNo")) >= 1; }));
  // Exactly one toast, not one per retry or per handler.
  EXPECT_EQ(log.errorToasts(QStringLiteral("参数错误:pageNo")), 1);
  driver->idle();
  EXPECT_EQ(overlayText(screen->view()), QStringLiteral("参数错误:pageNo")) << "the error, not the spinner";
  EXPECT_FALSE(screen->footer()->isRefreshing());
  // The page falls back to 1, so the next pull asks for page 2 again, as checked at the end.
  EXPECT_EQ(screen->page(), 1) << "back to the last page that arrived";
  pull();
  ASSERT_TRUE(waitFor([&] { return screen->dataArray().size() == 12; }));
  EXPECT_EQ(requests(QStringLiteral("CustomerFeedbackList")).back().params.value(QStringLiteral("pageNo")).toString(),
            QStringLiteral("2"));
}

// Opened while the server is down: no page has arrived, so the footer's pull, once the server is
// back, asks for the first page (not the second) and the history fills from its top.
TEST_F(FeedbackScreen, AFailedFirstPageIsAskedForAgainByThePull) {
  serverDown();
  // The first page request fails, and open returns on the error toast.
  open();
  ASSERT_TRUE(screen->dataArray().empty());
  EXPECT_EQ(log.allErrorToasts(), 1);
  serverUp();
  // No page has arrived, so the pull asks for page 1 and the history fills from the newest record.
  pull();
  ASSERT_TRUE(waitFor([&] { return !screen->dataArray().empty(); }));
  EXPECT_EQ(requests(QStringLiteral("CustomerFeedbackList")).back().params.value(QStringLiteral("pageNo")).toString(),
            QStringLiteral("1"));
  EXPECT_EQ(screen->dataArray()[0].askContent, QStringLiteral("希望增加夜间模式"));
  EXPECT_EQ(screen->page(), 1);
}

// With the server down the history is not a blank page: the network-error panel covers it,
// the question box stays usable above it, and a tap on its picture asks for the first page again.
TEST_F(FeedbackScreen, AFailedFirstPageShowsTheNetworkErrorPanelWhoseTapRetries) {
  serverDown();
  open();
  ASSERT_TRUE(screen->dataArray().empty());
  // Once the toast's time has passed, only the error panel remains to be checked.
  driver->advance(Tip::kMessageSeconds);  // the error toast goes
  driver->settle();
  auto panel = ErrorTipsView::panelOnView(screen->view());
  ASSERT_NE(panel, nullptr) << "a blank page and a toast only";
  EXPECT_TRUE(driver->isVisible(*panel->tips_imgView()));
  // A retry handler is attached to the panel.
  EXPECT_TRUE(panel->refreshBlock());
  EXPECT_TRUE(driver->tap(*screen->testView())) << "the question box is not covered";
  // The box loses focus, so the keyboard is gone before the retry tap.
  screen->testView()->resignFirstResponder();
  driver->settle();

  serverUp();
  // Requests are counted before the tap, so the check below proves exactly one new request.
  const size_t asked = requests(QStringLiteral("CustomerFeedbackList")).size();
  ASSERT_TRUE(driver->tap(*panel->tips_imgView()));
  ASSERT_TRUE(waitFor([&] { return !screen->dataArray().empty(); }));
  driver->settle();
  ASSERT_EQ(requests(QStringLiteral("CustomerFeedbackList")).size(), asked + 1);
  EXPECT_EQ(requests(QStringLiteral("CustomerFeedbackList")).back().params.value(QStringLiteral("pageNo")).toString(),
            QStringLiteral("1"));
  EXPECT_EQ(ErrorTipsView::panelOnView(screen->view()), nullptr) << "the history shows again";
  EXPECT_EQ(screen->dataArray().size(), 10u);

  // A later page that fails keeps the rows: a toast, no panel.
  serverDown();
  // A later page failing with the server down gives a second toast, keeps the 10 rows, and adds no
  // panel.
  pull();
  ASSERT_TRUE(waitFor([&] { return log.allErrorToasts() >= 2; }));
  EXPECT_EQ(log.allErrorToasts(), 2);
  driver->settle();
  EXPECT_EQ(ErrorTipsView::panelOnView(screen->view()), nullptr);
  EXPECT_EQ(screen->dataArray().size(), 10u);
}

TEST_F(FeedbackScreen, ASentQuestionShowsAtTheTopWithTheAutomaticAnswer) {
  open();
  // The hint shows (alpha 1) while the box is empty.
  EXPECT_DOUBLE_EQ(hintAlpha(), 1) << "the hint shows in the empty box";
  typeQuestion(QStringLiteral("流量什么时候到账?"));
  EXPECT_DOUBLE_EQ(hintAlpha(), 0);
  // The post's reply is held until reply.open(), so the loading state can be seen while the
  // question is being sent.
  auto& reply = holdAnswers(QStringLiteral("CustomerFeedbackPost"));  // still under way when looked at
  ASSERT_TRUE(driver->tap(*screen->sendButton()));
  // isloaded stays true until the reply is handled; it is also what makes a second send wait.
  EXPECT_TRUE(screen->isloaded());
  reply.open();
  ASSERT_TRUE(waitFor([&] { return !screen->isloaded(); }));
  settleReplies();
  const auto sent = requests(QStringLiteral("CustomerFeedbackPost"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params.value(QStringLiteral("askContent")).toString(), QStringLiteral("流量什么时候到账?"));
  // The client version is sent with every question.
  EXPECT_EQ(sent[0].params.value(QStringLiteral("clientVersion")).toString(), QStringLiteral("410"));
  EXPECT_EQ(overlayText(screen->view()), QStringLiteral("发送成功"));

  // The reply adds a local record at the front: id 0, an empty ask time that the cell shows as
  // today, and the automatic reply.
  ASSERT_EQ(screen->dataArray().size(), 11u);
  const CustomerFeedbackPostElements& local = screen->dataArray()[0];
  EXPECT_EQ(local.askContent, QStringLiteral("流量什么时候到账?"));
  EXPECT_EQ(local.id, 0);
  EXPECT_TRUE(local.askTime.isEmpty());
  EXPECT_EQ(local.answerContent, QStringLiteral("自动回复:已收到您提的问题,我们会尽快回复"));
  auto row = std::dynamic_pointer_cast<FeedBackTableViewCell>(screen->tableView()->cellForRow(kit::IndexPath(0, 0)));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->dayLab()->text(), QString::number(QDate::currentDate().day())) << "today";
  // The box is emptied, but the hint stays hidden: it comes back only on a user edit.
  EXPECT_EQ(screen->testView()->text(), QString());
  EXPECT_DOUBLE_EQ(hintAlpha(), 0) << "the hint waits for the next edit";
  // 2.5 seconds lets the success note go before typing again.
  driver->advance(2.5);  // the note goes
  typeQuestion(QStringLiteral("a"));
  // Typing "a" and deleting it leaves the box empty through an edit, so the hint shows again.
  ASSERT_TRUE(driver->deleteBackward());
  EXPECT_DOUBLE_EQ(hintAlpha(), 1);
}

TEST_F(FeedbackScreen, OneSendAtATimeAndAFailureKeepsTheQuestion) {
  open();
  typeQuestion(QStringLiteral("问题"));
  // The post reply is held, and when released it refuses with code 1001 and this message.
  auto& refused = holdAnswers(QStringLiteral("CustomerFeedbackPost"), 1,
                              flowtest::answering(1001, QStringLiteral("问题不能超过500字")));
  screen->sendBtnClick();
  // The second click comes while the first send is under way and sends nothing.
  screen->sendBtnClick();
  refused.open();
  ASSERT_TRUE(waitFor([&] { return !screen->isloaded(); }));
  settleReplies();
  EXPECT_EQ(requests(QStringLiteral("CustomerFeedbackPost")).size(), 1u);
  EXPECT_EQ(log.errorToasts(QStringLiteral("问题不能超过500字")), 1);
  EXPECT_EQ(overlayText(screen->view()), QStringLiteral("问题不能超过500字")) << "the spinner is gone";
  // A refused question stays in the box and adds no row.
  EXPECT_EQ(screen->testView()->text(), QStringLiteral("问题"));
  EXPECT_EQ(screen->dataArray().size(), 10u);

  // An empty question goes to the server as it is; the server's refusal is shown.
  screen->testView()->setText(QString());
  // An empty question is not blocked on the screen side; the server's refusal toast is what the
  // user sees.
  screen->sendBtnClick();
  ASSERT_TRUE(waitFor([&] { return !screen->isloaded(); }));
  ASSERT_EQ(requests(QStringLiteral("CustomerFeedbackPost")).size(), 2u);
  EXPECT_EQ(requests(QStringLiteral("CustomerFeedbackPost"))[1].params.value(QStringLiteral("askContent")).toString(),
            QString());
  EXPECT_EQ(log.errorToasts(QStringLiteral("请输入您的问题")), 1);
}

TEST_F(FeedbackScreen, AGatewaysAnswerInJsonIsNoQuestionSent) {
  open();
  typeQuestion(QStringLiteral("流量什么时候到账?"));
  // An HTTP 502 whose body is JSON is treated as a connection failure, not as a server answer.
  TestControl::Override gateway = flowtest::httpFailure(502);
  gateway.httpBody = R"({"message":"Bad Gateway"})";
  server->control().setOverride(QStringLiteral("CustomerFeedbackPost"), gateway);
  screen->sendBtnClick();
  ASSERT_TRUE(waitFor([&] { return !screen->isloaded(); }));
  settleReplies();
  // The generic connection message shows once, with no success note.
  EXPECT_EQ(log.errorToasts(QStringLiteral("无法连接到服务器,请检查网络或稍后再试")), 1);
  EXPECT_NE(overlayText(screen->view()), QStringLiteral("发送成功"));
  EXPECT_EQ(screen->dataArray().size(), 10u) << "no local entry for a question the server did not get";
  EXPECT_EQ(screen->testView()->text(), QStringLiteral("流量什么时候到账?"));
}

TEST(FeedbackFilter, KeepsExactlyTheAllowedRanges) {
  struct Case {
    const char* name;
    QString text;
    QString kept;
  };
  // Kept: printable ASCII with CR and LF, U+0080 to U+00BE, dashes and curly quotes, CJK and
  // full-width forms, the ideographic space, and vertical forms. Dropped: tab, DEL, ¿ and accented
  // letters, the ellipsis and other symbols, Hangul, any surrogate paired or lone, and U+FFF0 and
  // above.
  const Case cases[] = {
      {"printable ASCII", QStringLiteral("Hello, world 123!~"), QStringLiteral("Hello, world 123!~")},
      {"Chinese and full-width punctuation", QStringLiteral("你好，世界！（测试）"),
       QStringLiteral("你好，世界！（测试）")},
      {"line breaks stay, a tab goes", QStringLiteral("a\r\nb\tc"), QStringLiteral("a\r\nbc")},
      {"an accented letter goes", QStringLiteral("café"), QStringLiteral("caf")},
      {"the ellipsis goes, the dashes and quotes stay", QStringLiteral("a…b—c‘d’"), QStringLiteral("ab—c‘d’")},
      {"Korean goes", QStringLiteral("한국어ok"), QStringLiteral("ok")},
      {"emoji outside the basic plane go", QStringLiteral("好😀的👍"), QStringLiteral("好的")},
      {"a lone surrogate goes", QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"), QStringLiteral("ab")},
      {"Latin-1 signs up to U+00BE stay", QStringLiteral("©®½¾¿"), QStringLiteral("©®½¾")},
      {"controls U+0080-U+009F stay, DEL goes", QString(QChar(0x80)) + QChar(0x9F) + QChar(0x7F),
       QString(QChar(0x80)) + QChar(0x9F)},
      {"ideographic space and vertical forms stay", QString(QChar(0x3000)) + QChar(0xFE30),
       QString(QChar(0x3000)) + QChar(0xFE30)},
      {"specials above U+FFEF go", QString(QChar(0xFFF0)) + QChar(0xFFFD), QString()},
      {"symbols like the dagger go", QStringLiteral("†★☆"), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // disable_emoji is static, so the filter is tested without a screen.
    EXPECT_EQ(FeedBack_ViewController::disable_emoji(c.text), c.kept);
  }
}

TEST_F(FeedbackScreen, AnEmojiTypedMidSentenceGoesAndTheCaretKeepsItsOffset) {
  open();
  typeQuestion(QStringLiteral("abcdef"));
  // Caret at 2, after "ab". The emoji takes two UTF-16 units and moves the caret to 4. The filter
  // removes the emoji but keeps offset 4.
  screen->testView()->setSelectedRange(kit::TextRange{2, 0});
  ASSERT_TRUE(driver->type(QStringLiteral("😀")));
  EXPECT_EQ(screen->testView()->text(), QStringLiteral("abcdef"));
  // Just after the emoji was offset 4 (two UTF-16 units); it stays 4, now after "d".
  EXPECT_EQ(screen->testView()->selectedRange(), (kit::TextRange{4, 0}));
  // Near the end the caret stops at the end of the text.
  screen->testView()->setSelectedRange(kit::TextRange{5, 0});
  // Caret at 5 plus 2 gives 7, which is past the 6-character text after filtering, so the caret
  // clamps to 6.
  ASSERT_TRUE(driver->type(QStringLiteral("😀")));
  EXPECT_EQ(screen->testView()->text(), QStringLiteral("abcdef"));
  EXPECT_EQ(screen->testView()->selectedRange(), (kit::TextRange{6, 0}));
  // Allowed text is left alone, caret and all.
  screen->testView()->setSelectedRange(kit::TextRange{3, 0});
  // Caret at 3, and one allowed character moves it to 4.
  ASSERT_TRUE(driver->type(QStringLiteral("好")));
  EXPECT_EQ(screen->testView()->text(), QStringLiteral("abc好def"));
  EXPECT_EQ(screen->testView()->selectedRange(), (kit::TextRange{4, 0}));
}

// The question may run over several lines: Up and Down move between them, Shift selects.
TEST_F(FeedbackScreen, UpAndDownMoveBetweenTheLinesOfTheQuestion) {
  open();
  typeQuestion(QStringLiteral("第一行\n第二行长一些"));
  // Up moves to the first line and Home to its start, so "x" goes in at offset 0.
  ASSERT_TRUE(driver->pressKey(QStringLiteral("Up")));
  ASSERT_TRUE(driver->pressKey(QStringLiteral("Home")));
  ASSERT_TRUE(driver->type(QStringLiteral("x")));
  EXPECT_EQ(screen->testView()->text().toStdString(), "x第一行\n第二行长一些");
  // Down then End puts the caret at the end of the second line.
  ASSERT_TRUE(driver->pressKey(QStringLiteral("Down")));
  ASSERT_TRUE(driver->pressKey(QStringLiteral("End")));
  ASSERT_TRUE(driver->type(QStringLiteral("y")));
  EXPECT_EQ(screen->testView()->text().toStdString(), "x第一行\n第二行长一些y");
  // The caret is at column 7 of the second line. Shift+Up selects up to column 4 of "x第一行", its
  // end, so Backspace removes the newline and the whole second line.
  ASSERT_TRUE(driver->pressKey(QStringLiteral("Shift+Up")));
  ASSERT_TRUE(driver->pressKey(QStringLiteral("Backspace")));
  EXPECT_EQ(screen->testView()->text().toStdString(), "x第一行");
}

TEST_F(FeedbackScreen, TheBoxAndBarRideAboveTheKeyboard) {
  open();
  // The screen turns the shared keyboard manager off while it shows and moves its own views
  // instead.
  EXPECT_FALSE(kit::KeyboardManager::sharedManager().isEnabled()) << "off while the screen shows";
  // On a 667-point screen: the table ends at 478, the box starts there, 60 tall, the bar is at
  // 543, and the send button is placed inside the bar.
  EXPECT_EQ(screen->tableView()->frame(), kit::Rect(0, 0, 375, 667 - 189));
  EXPECT_EQ(screen->testView()->frame(), kit::Rect(15, 667 - 189, 345, 60));
  EXPECT_EQ(screen->BaseBG()->frame(), kit::Rect(0, 667 - 124, 375, 60));
  EXPECT_EQ(screen->sendButton()->frame(), kit::Rect(15, 10, 375 - 20, 40));

  const double K = 250;
  // A 250-point keyboard: its size is recorded, the table shrinks by 250, and the box and bar move
  // up by 250.
  kit::NotificationCenter::defaultCenter().post(kit::keyboard::WillShowNotification, {},
                                                QVariantMap{{kit::keyboard::FrameEndKey, QRectF(0, 667 - K, 375, K)}});
  driver->settle();
  EXPECT_EQ(screen->kbSize(), kit::Size(375, K));
  EXPECT_EQ(screen->tableView()->frame(), kit::Rect(0, 0, 375, 667 - 189 - K));
  EXPECT_EQ(screen->testView()->frame(), kit::Rect(15, 667 - 189 - K, 345, 60));
  EXPECT_EQ(screen->BaseBG()->frame(), kit::Rect(0, 667 - 124 - K, 375, 60));

  // On hide, the box and bar return to their places.
  kit::NotificationCenter::defaultCenter().post(kit::keyboard::WillHideNotification);
  driver->settle();
  EXPECT_EQ(screen->testView()->frame(), kit::Rect(15, 667 - 189, 345, 60));
  EXPECT_EQ(screen->BaseBG()->frame(), kit::Rect(0, 667 - 124, 375, 60));

  navigation->popViewController(false);
  driver->settle();
  // Popping the screen turns the manager back on and stops the screen from following keyboard
  // notifications.
  EXPECT_TRUE(kit::KeyboardManager::sharedManager().isEnabled()) << "on again when it goes";
  // Gone from view, it no longer follows the keyboard.
  kit::NotificationCenter::defaultCenter().post(kit::keyboard::WillShowNotification, {},
                                                QVariantMap{{kit::keyboard::FrameEndKey, QRectF(0, 667 - K, 375, K)}});
  EXPECT_EQ(screen->BaseBG()->frame(), kit::Rect(0, 667 - 124, 375, 60));
  // The manager is shared by the whole process. It is turned back off here so its state does not
  // carry into later tests.
  kit::KeyboardManager::sharedManager().setEnable(false);
}

}  // namespace
