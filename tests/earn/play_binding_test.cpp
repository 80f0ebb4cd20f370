// The play task list of one kind and the friend binding: the number checks, the history of
// numbers (newest first, no repeats, ten at most), the SMS invitation of an unregistered friend,
// the invitation screen for one invited before, and where a binding leads a second later.
#include "earn/InvitationText.h"
#include "earn/InviteFriendViewController.h"
#include "earn/PalyFollowHistoryController.h"
#include "earn/PlayFollowCell.h"
#include "earn/PlayFollowViewController.h"
#include "earn/RecommendFollowViewController.h"
#include "earn/SearchFriendViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tests/earn/earn_support.h"
#include "ui/EYTextPopupView.h"
#include "ui/ErrorTipsView.h"
#include "ui/ProDragTableView.h"

namespace {

// Builds a task holding only what these tests read back: the id is sent as the binding's playId
// and the kind as its doType, as the checks at 256 and 257 show. The target name ends in the id,
// so id 7 gives a name ending in 7.
FollowListModel taskOf(qint64 id, qint64 doType) {
  FollowListModel task;
  task.id = id;
  task.doType = doType;
  task.targetId = 1;
  task.targetName = QStringLiteral("任务%1").arg(id);
  task.doQR = QStringLiteral("");
  return task;
}

// The stored history of the signed-in number.
QStringList storedHistory(const QString& account = earntest::kMobile) {
  // Returns the list stored under the given account, so another account's numbers never appear in
  // it. An account with nothing stored gives an empty list, because a missing key yields an
  // invalid QVariant whose toList() is empty.
  QStringList numbers;
  // The SearchHistory key holds a map from the signed-in number to that number's list. 388 writes
  // a plain list under the same key, which the screen must then ignore.
  const QVariantMap histories = kit::UserDefaults::standard().dictionaryForKey(QStringLiteral("SearchHistory"));
  for (const QVariant& v : histories.value(account).toList()) numbers << v.toString();
  return numbers;
}

// Each test starts signed in under the default number, with the navigation shown. Every binding
// screen is pushed over root, so the stack sizes checked below count root, the binding and
// whatever is above them.
class Binding : public earntest::EarnScreenTest {
protected:
  void SetUp() override {
    EarnScreenTest::SetUp();
    signIn();
    showNavigation();
  }
  std::shared_ptr<SearchFriendViewController> open(const FollowListModel& task) {
    auto screen = std::make_shared<SearchFriendViewController>();
    // The task is set before the push, so the screen already has it by the time push returns and
    // the test reads its title or sends.
    screen->setFollowModel(task);
    return push(screen);
  }
  // Types the number into the field and submits it; waits for the reply when one is sent.
  void submit(SearchFriendViewController& screen, const QString& number) {
    // Counting earlier PlayBind requests lets the wait below recognise this submit's request, even
    // when the same fixture has already sent several.
    const std::size_t before = requests(QStringLiteral("PlayBind")).size();
    // Empties the field first, so text left over from an earlier submit on the same screen (a
    // failed one keeps its number) is not typed onto.
    screen.searchFileld()->setText(QString());
    driver->tap(*screen.searchFileld());
    driver->type(number);
    // Sets the text again after typing, so the field holds exactly the number whatever the typing
    // path did with the keyboard after eleven characters.
    screen.searchFileld()->setText(number);
    screen.ClickToSearch();
    // A number the checks turn down starts no request, so the screen is not loading and there is
    // no reply to wait for.
    if (!screen.isLoading()) return;
    // Waits for both a new request and the end of loading, so the screen has handled the reply
    // before the caller looks at the history or the stack.
    EXPECT_TRUE(waitFor([&] { return requests(QStringLiteral("PlayBind")).size() > before && !screen.isLoading(); }))
        << "the binding's answer";
    driver->idle();
  }
};

TEST_F(Binding, NumbersAreCheckedBeforeAnythingIsSent) {
  // Kind 3 is used here because the title checked on the next line belongs to that kind.
  auto screen = open(taskOf(2, 3));
  EXPECT_EQ(screen->title(), QStringLiteral("推荐给好友"));
  const struct {
    const char* number;
    const char* error;
  } cases[] = {{"", "请输入手机号"},
               {"   ", "请输入手机号"},
               {"1380013800", "请输入正确的手机号码"},
               {"23800138000", "请输入正确的手机号"}};
  for (const auto& c : cases) {
    // Reads the count for each case, because the blank and the spaces-only cases expect the same
    // text and each must add exactly one more.
    const int before = log.errorToasts(QString::fromUtf8(c.error));
    screen->searchFileld()->setText(QString::fromUtf8(c.number));
    // The button's method, not ClickToSearch as in submit: both paths run the checks, and none of
    // these four inputs may reach the server.
    screen->ClickSeachBtnSearchMothod();
    driver->idle();
    EXPECT_EQ(log.errorToasts(QString::fromUtf8(c.error)), before + 1) << c.number;
  }
  // Lets any request that was wrongly started get answered and recorded before the empty check.
  settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("PlayBind")).empty());
}

// Typed on with the computer's keyboard, Return in the number field is the submit button's tap: the
// same checks, and a full number (whose field has let its keyboard go) is bound.
TEST_F(Binding, ReturnInTheNumberFieldSubmitsAsTheButtonDoes) {
  // With the on-screen keyboard off, the Return below comes only from pressKey, not from a
  // keyboard view.
  driver->window().setShowsOnScreenKeyboard(false);
  // Every PlayBind in this test succeeds, so the one full number is bound and stored.
  answer(QStringLiteral("PlayBind"), 0, QStringLiteral("邀请"));
  const struct {
    const char* typed;
    const char* error;
  } cases[] = {{"", "请输入手机号"},
               {"1380013800", "请输入正确的手机号码"},
               {"23800138000", "请输入正确的手机号"},
               {"13800138000", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh screen for each case, because the previous one was popped at 225.
    auto screen = open(taskOf(7, 2));
    ASSERT_TRUE(driver->tap(*screen->searchFileld()));
    ASSERT_TRUE(screen->searchFileld()->isFirstResponder());
    // The empty case types nothing and presses Return on an empty field.
    if (*c.typed) ASSERT_TRUE(driver->type(QString::fromUtf8(c.typed)));
    ASSERT_EQ(screen->searchFileld()->text(), QString::fromUtf8(c.typed));
    // The count is read only for cases that expect an error text; the full number expects none.
    const int before = c.error ? log.errorToasts(QString::fromUtf8(c.error)) : 0;
    ASSERT_TRUE(driver->pressKey(QStringLiteral("Return")));
    if (c.error) {
      EXPECT_EQ(log.errorToasts(QString::fromUtf8(c.error)), before + 1);
      settleReplies();
      EXPECT_TRUE(requests(QStringLiteral("PlayBind")).empty());
    } else {
      // Exactly one request over all four cases: the three rejected inputs sent nothing before
      // this one.
      ASSERT_TRUE(waitFor([&] { return requests(QStringLiteral("PlayBind")).size() == 1 && !screen->isLoading(); }));
      EXPECT_EQ(requests(QStringLiteral("PlayBind")).back().params.value(QStringLiteral("toMobile")).toString(),
                QStringLiteral("13800138000"));
      // The history holds only the bound number; rejected inputs are never stored.
      EXPECT_EQ(storedHistory(), QStringList{QStringLiteral("13800138000")});
    }
    // Back to root, so the next case's screen is the only binding on the stack.
    navigation->popToRootViewController(false);
    driver->idle();
  }
}

TEST_F(Binding, TheFieldKeepsElevenCharactersAndThenLetsTheKeyboardGo) {
  auto screen = open(taskOf(2, 3));
  driver->tap(*screen->searchFileld());
  // Tapping the field makes it the first responder; ten digits keep it so.
  EXPECT_TRUE(screen->searchFileld()->isFirstResponder());
  driver->type(QStringLiteral("1380013800"));
  EXPECT_TRUE(screen->searchFileld()->isFirstResponder());
  driver->type(QStringLiteral("0"));
  EXPECT_EQ(screen->searchFileld()->text(), QStringLiteral("13800138000"));
  // The eleventh digit makes the field give up first responder, and the text stays at eleven
  // characters.
  EXPECT_FALSE(screen->searchFileld()->isFirstResponder());
  // A pasted longer text is cut to its first eleven.
  screen->searchFileld()->setText(QStringLiteral("13900139000123"));
  // The screen trims on the text-change notification, so the test posts it after setText;
  // 13900139000123 becomes its first eleven characters, 13900139000.
  kit::NotificationCenter::defaultCenter().post(kit::TextFieldTextDidChangeNotification, screen->searchFileld());
  EXPECT_EQ(screen->searchFileld()->text(), QStringLiteral("13900139000"));
}

TEST_F(Binding, WhereABindingLeadsDependsOnTheTasksKind) {
  const struct {
    qint64 doType;
    const char* leadsTo;
  } cases[] = {{3, "back"}, {4, "follow"}, {2, "stays"}};
  for (const auto& c : cases) {
    answer(QStringLiteral("PlayBind"), 0, QStringLiteral("邀请"));
    // The task id is 40 plus the kind, so kind 4 gives id 44, which the follow screen must carry
    // at 269.
    auto screen = open(taskOf(40 + c.doType, c.doType));
    // The success note is counted before the submit, so each case must add exactly one.
    const int notesBefore = log.countEnding(QStringLiteral("tip success :提交成功"));
    submit(*screen, QStringLiteral("13900139000"));
    const auto bound = lastParams(QStringLiteral("PlayBind"));
    EXPECT_EQ(bound.value(QStringLiteral("playId")).toString(), QString::number(40 + c.doType));
    EXPECT_EQ(bound.value(QStringLiteral("doType")).toString(), QString::number(c.doType));
    EXPECT_EQ(bound.value(QStringLiteral("toMobile")).toString(), QStringLiteral("13900139000"));
    EXPECT_EQ(log.countEnding(QStringLiteral("tip success :提交成功")), notesBefore + 1);
    // Straight after the reply the binding is still on top; the step it leads to waits a second.
    EXPECT_EQ(navigation->topViewController(), screen) << "nothing happens for a second";
    // Moving the clock by one second runs the delayed step, and settle finishes any push or pop it
    // starts.
    driver->advance(1.0);
    driver->settle();
    const std::string what = c.leadsTo;
    if (what == "back") {
      EXPECT_EQ(navigation->topViewController(), root);
    } else if (what == "follow") {
      auto follow = std::dynamic_pointer_cast<RecommendFollowViewController>(navigation->topViewController());
      ASSERT_NE(follow, nullptr);
      EXPECT_EQ(follow->followModel().id, 44);
    } else {
      EXPECT_EQ(navigation->topViewController(), screen);
    }
    // Resets the stack to root, so the next case's checks of the top screen start from a known
    // stack.
    navigation->setViewControllers({root});
    driver->settle();
  }
}

// A step a second after the reply belongs to the binding screen: when the user has opened
// another screen over it meanwhile, that screen stays on top and nothing is opened over it.
TEST_F(Binding, ADelayedStepActsOnlyWhileTheBindingIsTheTopScreen) {
  const struct {
    const char* name;
    qint64 doType;
    int code;
  } cases[] = {{"kind 3 goes back", 3, 0}, {"kind 4 opens the follow detail", 4, 0}, {"invited before", 3, 3001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(QStringLiteral("PlayBind"), c.code, QStringLiteral("邀请"),
           c.code ? QStringLiteral("已邀请") : QStringLiteral("ok"));
    auto screen = open(taskOf(50 + c.doType, c.doType));
    submit(*screen, QStringLiteral("13900139001"));
    // Halfway through the one-second delay the user opens another screen over the binding.
    driver->advance(0.5);
    auto other = std::make_shared<BaseViewController>();
    navigation->pushViewController(other, false);
    driver->settle();
    // Carries the clock past the one-second mark, so the delayed step has had its chance to run.
    driver->advance(1.0);
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), other);
    // Three screens: the delayed step neither popped the binding nor pushed anything over the
    // other screen.
    EXPECT_EQ(navigation->viewControllers().size(), 3u) << "root, the binding and the screen over it";
    navigation->setViewControllers({root});
    driver->settle();
    // Drops this case's answer, so the next case's answer is the only one in force.
    server->control().clearOverrides();
  }
}

// Every binding succeeds, so each number submitted is stored.
TEST_F(Binding, TheHistoryKeepsTheLastTenNumbersNewestFirst) {
  answer(QStringLiteral("PlayBind"), 0, QStringLiteral("邀请"));
  auto screen = open(taskOf(7, 2));
  // With no history the table has no sections and no footer.
  EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
  EXPECT_EQ(screen->tableView()->tableFooterView(), nullptr);
  QStringList numbers;
  // The numbers are 13900000000 to 13900000010: arg(i, 4, 10, '0') pads i to four digits, so i = 3
  // gives 13900000003.
  for (int i = 0; i < 11; ++i) numbers << QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0'));
  for (const QString& number : numbers) submit(*screen, number);
  QStringList expected;
  // Newest first and ten at most: the expected list is numbers[10] down to numbers[1], and
  // numbers[0], the oldest, has been dropped.
  for (int i = 10; i >= 1; --i) expected << numbers[i];
  EXPECT_EQ(screen->SearchHistoryArray(), expected) << "the eleventh drops the oldest";
  EXPECT_EQ(storedHistory(), expected);
  // A successful binding empties the field.
  EXPECT_TRUE(screen->searchFileld()->text().isEmpty());
  // As soon as there is history, bottomView becomes the table's footer.
  EXPECT_EQ(screen->tableView()->tableFooterView(), screen->bottomView());
  // A number given again keeps its place.
  submit(*screen, numbers[5]);
  EXPECT_EQ(screen->SearchHistoryArray(), expected);
  // A row puts its number into the field and sends nothing.
  const std::size_t sent = requests(QStringLiteral("PlayBind")).size();
  // Lays out the table so that the row count below reflects the ten stored numbers.
  screen->tableView()->layoutIfNeeded();
  EXPECT_EQ(screen->tableView()->numberOfRows(0), 10);
  // Row 3 of section 0 is the fourth newest number, expected[3], and only fills the field.
  screen->didSelectRow(*screen->tableView(), kit::IndexPath(0, 3));
  EXPECT_EQ(screen->searchFileld()->text(), expected[3]);
  settleReplies();
  EXPECT_EQ(requests(QStringLiteral("PlayBind")).size(), sent);

  // Shown again, the screen reads the stored history.
  auto again = open(taskOf(8, 2));
  EXPECT_EQ(again->SearchHistoryArray(), expected);
  EXPECT_EQ(again->tableView()->tableFooterView(), again->bottomView());

  // Clearing asks first, then empties the list, the header and the footer.
  driver->advance(2.5);
  again->ClickCleanButton();
  driver->settle();
  ASSERT_NE(driver->findView<kit::AlertView>(), nullptr);
  EXPECT_TRUE(driver->isShowing(QStringLiteral("你确定要清除历史记录?")));
  // Confirming the alert clears the in-memory list, the stored one, the sections and the footer,
  // as the checks below show.
  driver->tapText(QStringLiteral("清空"));
  driver->settle();
  EXPECT_TRUE(again->SearchHistoryArray().isEmpty());
  EXPECT_TRUE(storedHistory().isEmpty());
  EXPECT_EQ(again->tableView()->numberOfSections(), 0);
  EXPECT_EQ(again->tableView()->tableFooterView(), nullptr);
  // The history header goes with the section.
  EXPECT_FALSE(driver->isShowing(QStringLiteral("历史记录")));
}

// A computer may be shared: the numbers one account gave never show to another, and each finds its
// own again when it signs in.
TEST_F(Binding, EachSignedInNumberKeepsAHistoryOfItsOwn) {
  const QString other = QStringLiteral("13800136666");
  const QStringList first{QStringLiteral("13900000002"), QStringLiteral("13900000001")};
  answer(QStringLiteral("PlayBind"), 0, QStringLiteral("邀请"));
  auto screen = open(taskOf(7, 2));
  // Submitting in reverse order makes the stored newest-first list equal first.
  for (auto it = first.rbegin(); it != first.rend(); ++it) submit(*screen, *it);
  ASSERT_EQ(screen->SearchHistoryArray(), first);
  navigation->setViewControllers({root});
  driver->settle();

  // Switching the signed-in number switches which stored list the screen reads.
  signIn(other);
  auto theirs = open(taskOf(8, 2));
  EXPECT_TRUE(theirs->SearchHistoryArray().isEmpty());
  EXPECT_EQ(theirs->tableView()->tableFooterView(), nullptr);
  // None of the first account's numbers appear anywhere on the screen.
  for (const QString& number : first) EXPECT_FALSE(driver->isShowing(number)) << number.toStdString();
  submit(*theirs, QStringLiteral("13700000009"));
  EXPECT_EQ(storedHistory(other), QStringList{QStringLiteral("13700000009")});
  // Clearing theirs leaves the first number's alone.
  driver->advance(2.5);
  theirs->ClickCleanButton();
  driver->settle();
  ASSERT_TRUE(driver->tapText(QStringLiteral("清空")));
  driver->settle();
  EXPECT_TRUE(storedHistory(other).isEmpty());
  // Clearing empties only the signed-in account's list; the first account's list is left as it
  // was.
  EXPECT_EQ(storedHistory(), first);
  navigation->setViewControllers({root});
  driver->settle();

  // Signed in again under the first number, a new screen finds that number's list.
  signIn();
  EXPECT_EQ(open(taskOf(9, 2))->SearchHistoryArray(), first);
}

// The one list the whole device kept before cannot be told to be anyone's.
TEST_F(Binding, TheHistoryTheWholeDeviceKeptBeforeShowsToNoOneAndGoes) {
  // Writes the older shape: one plain list under the key, not a map keyed by account.
  kit::UserDefaults::standard().setObject(QVariantList{QStringLiteral("13900000001")}, QStringLiteral("SearchHistory"));
  answer(QStringLiteral("PlayBind"), 0, QStringLiteral("邀请"));
  auto screen = open(taskOf(7, 2));
  // The old list is shown to nobody, so the new screen starts empty.
  EXPECT_TRUE(screen->SearchHistoryArray().isEmpty());
  EXPECT_FALSE(driver->isShowing(QStringLiteral("13900000001")));
  // Opening the screen removes the old value entirely, so it cannot be shown later.
  EXPECT_FALSE(kit::UserDefaults::standard().objectForKey(QStringLiteral("SearchHistory")).isValid());
  submit(*screen, QStringLiteral("13900000002"));
  // The next binding is stored in the per-account form under the signed-in number.
  EXPECT_EQ(storedHistory(), QStringList{QStringLiteral("13900000002")});
}

TEST_F(Binding, ASecondSubmitWhileOneIsUnderWaySendsNothing) {
  // PlayBind replies are held until reply.open(), so the first request is still under way when the
  // second submit comes.
  auto& reply = holdAnswers(QStringLiteral("PlayBind"));
  auto screen = open(taskOf(2, 3));
  screen->searchFileld()->setText(QStringLiteral("13900139000"));
  screen->ClickSeachBtnSearchMothod();
  // This second call comes while the first request is still loading and must send nothing.
  screen->ClickSeachBtnSearchMothod();
  EXPECT_TRUE(screen->isLoading());
  reply.open();
  ASSERT_TRUE(waitFor([&] { return !screen->isLoading(); }));
  settleReplies();
  // One request in total, even after both calls and the released reply.
  EXPECT_EQ(requests(QStringLiteral("PlayBind")).size(), 1u);
}

TEST_F(Binding, AnUnregisteredFriendCanBeInvitedBySms) {
  const struct {
    qint64 iosStatus;
    bool builtIn;
  } cases[] = {{1, false}, {0, true}};
  for (const auto& c : cases) {
    // The status is set before the screen opens, and the SMS body is chosen from it.
    UserProfile::sharedInstance().setIos_status(c.iosStatus);
    // Code 3002 is the unregistered-friend case: its data is the server's SMS text and its message
    // is not shown as a toast.
    answer(QStringLiteral("PlayBind"), 3002, QStringLiteral("服务器的邀请短信"), QStringLiteral("该好友还未注册"));
    auto screen = open(taskOf(2, 3));
    submit(*screen, QStringLiteral("13700137000"));
    driver->settle();
    auto popup = driver->findView<EYTextPopupView>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->lbTitle()->text(), QStringLiteral("温馨提示"));
    EXPECT_TRUE(driver->isShowing(QStringLiteral("邀请")));
    EXPECT_EQ(log.errorToasts(QStringLiteral("该好友还未注册")), 0) << "the popup, not the server's words";
    driver->tapText(QStringLiteral("邀请"));
    driver->settle();
    // Tapping the invitation presents a message composer over the navigation, addressed to the
    // number that was bound.
    auto composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(navigation->presentedViewController());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->recipients(), QStringList{QStringLiteral("13700137000")});
    EXPECT_EQ(composer->body(), c.builtIn ? InvitationText::builtIn() : QStringLiteral("服务器的邀请短信"));
    // Sending dismisses the composer; nothing is left presented.
    driver->tap(*composer->sendButton());
    driver->settle();
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    navigation->setViewControllers({root});
    driver->settle();
  }
  // One SMS per case; neither case calls the server after sending.
  EXPECT_EQ(sms->sent().size(), 2);
  flowtest::settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("PlaySmsSend")).empty()) << "no server call follows an SMS";

  // Without an SMS program, or when the hand-over fails, the user is told.
  answer(QStringLiteral("PlayBind"), 3002, QStringLiteral("短信"), QStringLiteral("未注册"));
  // When the device cannot send SMS, tapping the invitation logs the tip instead of presenting a
  // composer.
  sms->setCanSend(false);
  auto screen = open(taskOf(2, 3));
  submit(*screen, QStringLiteral("13700137000"));
  driver->settle();
  driver->tapText(QStringLiteral("邀请"));
  driver->settle();
  EXPECT_EQ(log.count(QStringLiteral("tip msg :该设备不支持短信功能")), 1);
  sms->setCanSend(true);
  // Now the composer opens, but its hand-over fails, and the failure tip is logged after the send.
  sms->setHandOverSucceeds(false);
  // Lets earlier notes pass before the same screen submits again.
  driver->advance(2.5);
  submit(*screen, QStringLiteral("13700137000"));
  driver->settle();
  driver->tapText(QStringLiteral("邀请"));
  driver->settle();
  auto composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(navigation->presentedViewController());
  ASSERT_NE(composer, nullptr);
  driver->tap(*composer->sendButton());
  driver->settle();
  EXPECT_EQ(log.count(QStringLiteral("tip msg :信息发送失败")), 1);
}

TEST_F(Binding, AFriendInvitedBeforeLeadsToTheInvitationScreen) {
  // Code 3001 is the invited-before case: the toast is a fixed text, not the server's message, and
  // the data becomes the invitation text.
  answer(QStringLiteral("PlayBind"), 3001, QStringLiteral("服务器的邀请"), QStringLiteral("已邀请"));
  auto screen = open(taskOf(2, 3));
  submit(*screen, QStringLiteral("13700137001"));
  EXPECT_EQ(log.errorToasts(QStringLiteral("该用户已被邀请，本次邀请无奖励")), 1);
  // The invitation screen is pushed one second after the reply, like the kind-based steps.
  driver->advance(1.0);
  driver->settle();
  auto invite = std::dynamic_pointer_cast<InviteFriendViewController>(navigation->topViewController());
  ASSERT_NE(invite, nullptr);
  // It carries the bound number and the server's data.
  EXPECT_EQ(invite->toMoblie(), QStringLiteral("13700137001"));
  EXPECT_EQ(invite->msgContent(), QStringLiteral("服务器的邀请"));
  EXPECT_EQ(navigation->viewControllers().size(), 3u) << "the binding stays under it";
}

TEST_F(Binding, OtherFailuresSayWhyAndKeepTheNumber) {
  // Code 9004 with no data shows the server's message as the error toast.
  answer(QStringLiteral("PlayBind"), 9004, QVariant(), QStringLiteral("不能推荐给自己"));
  auto screen = open(taskOf(2, 3));
  submit(*screen, QStringLiteral("13700137002"));
  EXPECT_EQ(log.errorToasts(QStringLiteral("不能推荐给自己")), 1);
  EXPECT_EQ(screen->searchFileld()->text(), QStringLiteral("13700137002"));
  // A failed binding stores nothing, so the history grows only on success.
  EXPECT_TRUE(screen->SearchHistoryArray().isEmpty());
}

// --- The task list ---

class TaskList : public earntest::EarnScreenTest {
protected:
  // Signs in and shows the navigation once per test; each case then pushes its own list over root.
  void SetUp() override {
    EarnScreenTest::SetUp();
    signIn();
    showNavigation();
  }
  std::shared_ptr<PlayFollowViewController> open(qint64 doType) {
    auto screen = std::make_shared<PlayFollowViewController>();
    // The kind is set before the push; it chooses the title and is sent with the first page.
    screen->setDoType(doType);
    return push(screen);
  }
};

TEST_F(TaskList, TheKindChoosesTheTitleAndTheTasks) {
  const struct {
    qint64 doType;
    const char* title;
    std::size_t tasks;
  } cases[] = {{2, "推荐应用", 2}, {3, "推荐订购", 10}, {4, "推荐关注", 4}, {0, "", 0}};
  for (const auto& c : cases) {
    auto screen = open(c.doType);
    EXPECT_EQ(screen->title(), QString::fromUtf8(c.title));
    ASSERT_TRUE(waitForRequests(QStringLiteral("PlayList"), 1));
    EXPECT_EQ(lastParams(QStringLiteral("PlayList")).value(QStringLiteral("doType")).toString(),
              QString::number(c.doType));
    // Waits for the count, then settles and checks it again, so that no later reply changes it.
    EXPECT_TRUE(waitFor([&] { return screen->dataArray().size() == c.tasks; })) << c.doType;
    settleReplies();
    EXPECT_EQ(screen->dataArray().size(), c.tasks);
    // Only the empty list gets the error panel, which then carries the empty-list text.
    EXPECT_EQ(ErrorTipsView::panelOnView(screen->view()) != nullptr, c.tasks == 0) << "an empty list says so";
    navigation->setViewControllers({root});
    driver->settle();
    // Clears the recorded requests, so each case's wait and lastParams refer to its own first
    // page.
    server->control().clearRequests();
  }
}

TEST_F(TaskList, ARowBindsItsTaskAndTheBarButtonOpensTheRecords) {
  auto screen = open(3);
  ASSERT_TRUE(waitFor([&] { return screen->dataArray().size() == 10; }));
  // Lets earlier notes pass so the tap reaches the row.
  driver->advance(2.5);
  screen->tableView()->layoutIfNeeded();
  auto row = std::dynamic_pointer_cast<PlayFollowCell>(screen->tableView()->cellForRow(kit::IndexPath(0, 1)));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->playFollowTitle()->text(), *screen->dataArray()[1].targetName);
  EXPECT_EQ(row->playFollowDetail()->text(), *screen->dataArray()[1].awardTitle);
  // Task rows are 71 high.
  EXPECT_EQ(screen->tableView()->rectForRow(kit::IndexPath(0, 1)).height(), 71);
  driver->tap(*row);
  driver->settle();
  auto binding = std::dynamic_pointer_cast<SearchFriendViewController>(navigation->topViewController());
  ASSERT_NE(binding, nullptr);
  // The binding screen gets the tapped row's task, here the second one.
  EXPECT_EQ(binding->followModel(), screen->dataArray()[1]);
  navigation->popViewController(false);
  driver->settle();
  // The bar button opens the records for the list's own kind.
  screen->ClickRightItem();
  driver->settle();
  auto records = std::dynamic_pointer_cast<PalyFollowHistoryController>(navigation->topViewController());
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records->doType(), 3);
  // Back on the list with its rows: no new first page.
  navigation->popViewController(false);
  driver->settle();
  settleReplies();
  // Coming back to a list that has rows does not ask for the first page again.
  EXPECT_EQ(requests(QStringLiteral("PlayList")).size(), 1u);
}

TEST_F(TaskList, AFailedFirstPageSaysWhyOffersARetryAndAsksAgainWhenShown) {
  // Only the first PlayList reply fails; the request made when the list is shown again gets the
  // kind's four tasks.
  answer(QStringLiteral("PlayList"), 9999, QVariant(), QStringLiteral("任务加载失败"), 1);
  auto screen = open(4);
  ASSERT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("任务加载失败")) >= 1; }));
  EXPECT_EQ(log.errorToasts(QStringLiteral("任务加载失败")), 1);
  driver->idle();
  const auto panel = ErrorTipsView::panelOnView(screen->view());
  ASSERT_NE(panel, nullptr) << "the network-error panel, not a blank list";
  // The panel does not show the empty-list text: a failure is not an empty list.
  EXPECT_NE(panel->tipsLB()->text(), QStringLiteral("这里什么都没有,去别的地方看看吧"));
  EXPECT_TRUE(panel->refreshBlock());
  // Pushing and popping another screen shows the list again, which asks for the first page again.
  navigation->pushViewController(std::make_shared<BaseViewController>(), false);
  driver->settle();
  navigation->popViewController(false);
  driver->settle();
  ASSERT_TRUE(waitFor([&] { return screen->dataArray().size() == 4; }));
  driver->idle();
  EXPECT_EQ(ErrorTipsView::panelOnView(screen->view()), nullptr);
}

TEST_F(TaskList, LaterPagesComeFromTheFooter) {
  auto screen = open(3);
  ASSERT_TRUE(waitFor([&] { return screen->dataArray().size() == 10; }));
  // Asks for page 2 as the table's footer would; kind 3 has one more task after the first ten.
  screen->DragTableViewrequestNextPage(*screen->tableView(), 2);
  ASSERT_TRUE(waitFor([&] { return screen->dataArray().size() == 11; }));
  EXPECT_EQ(lastParams(QStringLiteral("PlayList")).value(QStringLiteral("pageNo")).toString(), QStringLiteral("2"));
  // The table stays scrolled to the bottom after the new row arrives.
  EXPECT_TRUE(screen->tableView()->isAtBottomForTesting());
}

}  // namespace
