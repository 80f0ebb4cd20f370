// The toast and progress overlay helper: main-queue hop, the short/long rule, the timed hide,
// the window form, console lines and the immediate hide that overtakes a queued show.

#include "ui/Tip.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// Each test runs on the virtual clock. SetUp builds a 375x667 window holding a 375x603 screen view
// at y 64, and installs a window provider so calls given a null view land on that window.
class TipTest : public flowtest::VirtualClockTest {
protected:
  void SetUp() override {
    VirtualClockTest::SetUp();
    window = std::make_shared<kit::View>(kit::Rect(0, 0, 375, 667));
    screen = std::make_shared<kit::View>(kit::Rect(0, 64, 375, 603));
    window->addSubview(screen);
    // The provider captures the window weakly, so it never keeps the window alive past the
    // fixture; once the window is released, lock() gives null.
    std::weak_ptr<kit::View> weak = window;
    Tip::setApplicationWindowProvider([weak] { return weak.lock(); });
  }
  void TearDown() override {
    // Cleared before the base teardown so no later test can reach this fixture's window through
    // the provider.
    Tip::setApplicationWindowProvider(nullptr);
    VirtualClockTest::TearDown();
  }

  // Gives null when the view carries no overlay; the tests check it with ASSERT_TRUE before using
  // it.
  std::shared_ptr<ProgressOverlay> overlay(const kit::View& view) const {
    return ProgressOverlay::overlayForView(view);
  }
  // The picture's resource name in the CustomView mode (empty when there is none).
  static QString pictureName(const ProgressOverlay& o) {
    // The cast gives null both when there is no custom view and when it is not an image view, so
    // either case yields a null QString.
    auto image = std::dynamic_pointer_cast<kit::ImageView>(o.customView());
    return image ? image->image().name() : QString();
  }

  std::shared_ptr<kit::View> window;
  std::shared_ptr<kit::View> screen;
  flowtest::LogCapture log;
};

// name labels the generated test and the printed value; shortText says whether text is expected in
// the label (true) or in the details (false).
struct SplitCase {
  const char* name;
  QString text;
  bool shortText;
};

// Without this, gtest would print the struct's raw bytes in failure messages; this prints the case
// name instead.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class TipSplit : public TipTest, public ::testing::WithParamInterface<SplitCase> {};

// The same split rule is checked twice on one overlay, first through the text-only message and
// then through the success note with its picture.
TEST_P(TipSplit, MessageAndSuccessPutShortTextsInTheLabelAndLongOnesInTheDetails) {
  const SplitCase& c = GetParam();
  Tip::tipMsg(c.text, screen);
  idle();
  auto message = overlay(*screen);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->mode(), ProgressOverlay::Mode::Text);
  EXPECT_EQ(message->labelText(), c.shortText ? c.text : QString());
  EXPECT_EQ(message->detailsText(), c.shortText ? QString() : c.text);
  // With a non-empty text, the label is hidden exactly when the text went to the details; for an
  // empty or null text the || accepts either label state.
  EXPECT_TRUE(message->label()->isHidden() == !c.shortText || c.text.isEmpty());

  Tip::tipSuccess(c.text, screen);
  idle();
  ASSERT_EQ(overlay(*screen), message);  // one overlay per view, reused
  EXPECT_EQ(message->mode(), ProgressOverlay::Mode::CustomView);
  EXPECT_EQ(pictureName(*message), QStringLiteral("tipSuccess"));
  EXPECT_EQ(message->labelText(), c.shortText ? c.text : QString());
  EXPECT_EQ(message->detailsText(), c.shortText ? QString() : c.text);
}

// The boundary lies between 14 and 15 UTF-16 code units, not characters: the emoji case has 14
// characters but 15 units and so counts as long. Empty and null texts count as short. The lambda
// names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Table, TipSplit,
    ::testing::Values(SplitCase{"FourteenCharacters", QStringLiteral("12345678901234"), true},
                      SplitCase{"FifteenCharacters", QStringLiteral("123456789012345"), false},
                      SplitCase{"FourteenChinese", QStringLiteral("网络不给力请稍后再试一下好吗"), true},
                      SplitCase{"FifteenChinese", QStringLiteral("网络不给力请稍后再试一下好吗？"), false},
                      // Thirteen characters plus one that takes two UTF-16 units: 15 units.
                      SplitCase{"SurrogatePairCountsTwo", QStringLiteral("1234567890123😀"), false},
                      SplitCase{"Empty", QStringLiteral(""), true}, SplitCase{"Null", QString(), true}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// The console line is written synchronously, but drawing waits until idle() runs the main queue.
TEST_F(TipTest, ShowsOnlyOnceTheMainQueueRunsAndLogsRightAway) {
  Tip::tipMsg(QStringLiteral("已保存"), screen);
  // Queued, not drawn yet; the console line is already written on the caller's thread.
  EXPECT_EQ(uitest::overlayCount(*screen), 0);
  EXPECT_EQ(log.linesStartingWith(QStringLiteral("tip msg :")), QStringList{QStringLiteral("tip msg :已保存")});
  idle();
  ASSERT_EQ(uitest::overlayCount(*screen), 1);
  EXPECT_TRUE(overlay(*screen)->isShowing());
  EXPECT_FALSE(overlay(*screen)->isHidden());
  // The overlay fills the screen's own bounds, here 0,0 to 375x603, not the window.
  EXPECT_EQ(overlay(*screen)->frame(), screen->bounds());
}

// Both calls are queued from the worker. The log holds only the error line because the progress
// call writes none. After idle() the later, queued progress call wins on the one overlay:
// Indeterminate mode, animating indicator, no custom view.
TEST_F(TipTest, CalledFromAWorkerThreadItDrawsOnTheMainThread) {
  std::thread worker([this] {
    Tip::tipError(QStringLiteral("请求失败"), screen);
    Tip::tipProgress(QStringLiteral("加载中"), screen);
  });
  worker.join();
  EXPECT_EQ(uitest::overlayCount(*screen), 0);
  EXPECT_EQ(log.lines(), QStringList{QStringLiteral("tip error :请求失败")});
  idle();
  ASSERT_TRUE(overlay(*screen));
  EXPECT_EQ(overlay(*screen)->mode(), ProgressOverlay::Mode::Indeterminate);
  EXPECT_EQ(overlay(*screen)->labelText(), QStringLiteral("加载中"));
  EXPECT_TRUE(overlay(*screen)->indicator()->isAnimating());
  EXPECT_EQ(overlay(*screen)->customView(), nullptr);
}

// Show matches the shared signature of the three timed forms, so one loop checks each of them
// against the same timeline on the same screen view.
TEST_F(TipTest, MessagesHideTwoSecondsAfterTheyShowAndLeaveTheView) {
  using Show = void (*)(const QString&, std::shared_ptr<kit::View>);
  for (Show show : {Show(&Tip::tipMsg), Show(&Tip::tipError), Show(&Tip::tipSuccess)}) {
    show(QStringLiteral("好"), screen);
    idle();
    ASSERT_TRUE(overlay(*screen));
    advance(1.99);
    ASSERT_TRUE(overlay(*screen));
    EXPECT_TRUE(overlay(*screen)->isShowing());
    // Now at 2.01 s: past the hide time, so the overlay is fading, still attached but no longer
    // reported as showing.
    advance(0.02);
    // Fading out from 2.0 s on, gone once the fade is over.
    ASSERT_TRUE(overlay(*screen));
    EXPECT_FALSE(overlay(*screen)->isShowing());
    // At 2.51 s the fade is over and the overlay has been taken off the view, which leaves the
    // next loop pass to start from nothing.
    advance(0.5);
    EXPECT_EQ(uitest::overlayCount(*screen), 0);
  }
}

// The spinner arrives 1 s into the message's 2 s and cancels its timed hide; at 11 s it is still
// showing. The progress call leaves no console line.
TEST_F(TipTest, SpinnerShownWithinTheTwoSecondsStaysAndKeepsTheLabel) {
  Tip::tipMsg(QStringLiteral("正在提交"), screen);
  idle();
  advance(1.0);
  Tip::tipProgress(QString(), screen);
  idle();
  advance(10.0);
  auto spinner = overlay(*screen);
  ASSERT_TRUE(spinner);
  EXPECT_TRUE(spinner->isShowing());
  EXPECT_EQ(spinner->mode(), ProgressOverlay::Mode::Indeterminate);
  // A null text leaves the label the message put there.
  EXPECT_EQ(spinner->labelText(), QStringLiteral("正在提交"));
  EXPECT_TRUE(log.linesStartingWith(QStringLiteral("tip progress")).isEmpty());
}

// The error note reuses the spinner's overlay, switches it to the tipError picture, stops the
// indicator and brings its own 2 s hide, so by 2.5 s the overlay is gone.
TEST_F(TipTest, SpinnerTurnsIntoAnErrorNoteThatHides) {
  Tip::tipProgress(QStringLiteral(""), screen);
  idle();
  auto first = overlay(*screen);
  Tip::tipError(QStringLiteral("无网络"), screen);
  idle();
  EXPECT_EQ(overlay(*screen), first);
  EXPECT_EQ(first->mode(), ProgressOverlay::Mode::CustomView);
  EXPECT_EQ(pictureName(*first), QStringLiteral("tipError"));
  EXPECT_FALSE(first->indicator()->isAnimating());
  advance(2.5);
  EXPECT_EQ(uitest::overlayCount(*screen), 0);
}

// A failed load: the spinner shows, then the screen covers itself with a panel (the network-error
// view) as it reports the error. The error note comes up over the panel, not hidden under it.
TEST_F(TipTest, ANoteOnAReusedOverlayShowsOverViewsAddedSince) {
  Tip::tipProgress(QStringLiteral(""), screen);
  idle();
  const auto spinner = overlay(*screen);
  // The error is queued before the panel is added, so the show that idle() runs must raise the
  // reused overlay above the panel.
  Tip::tipError(QStringLiteral("无网络"), screen);
  const auto panel = std::make_shared<kit::View>(screen->bounds());
  screen->addSubview(panel);
  idle();
  EXPECT_EQ(overlay(*screen), spinner);
  EXPECT_EQ(screen->subviews().back(), spinner);
  // The hit test at a point inside both the panel and the overlay returns the overlay, proving it
  // is both on top and taking touches.
  EXPECT_EQ(screen->hitTest(kit::Point(100, 300)), spinner);
  advance(2.5);
  EXPECT_EQ(uitest::overlayCount(*screen), 0);
  EXPECT_EQ(screen->subviews().back(), panel) << "the panel stays once the note is gone";
}

// Both progress calls are queued before one idle() and still give one overlay. tipHideOnView is
// animated, so it needs idle() and then 0.5 s for the fade.
TEST_F(TipTest, TwoSpinnersOnOneViewAreOneOverlay) {
  Tip::tipProgress(QStringLiteral(""), screen);
  Tip::tipProgress(QStringLiteral(""), screen);
  idle();
  EXPECT_EQ(uitest::overlayCount(*screen), 1);
  // The spinner has no timed hide.
  advance(60);
  EXPECT_EQ(uitest::overlayCount(*screen), 1);
  Tip::tipHideOnView(screen);
  idle();
  advance(0.5);
  EXPECT_EQ(uitest::overlayCount(*screen), 0);
}

// A null view falls back to the window for showing and for the animated hide, but
// tipImmediateHideOnView(nullptr) leaves the window's overlay in place.
TEST_F(TipTest, NullViewMeansTheWindowExceptForTheImmediateHide) {
  Tip::tipProgress(QStringLiteral(""), nullptr);
  idle();
  ASSERT_EQ(uitest::overlayCount(*window), 1);
  EXPECT_EQ(uitest::overlayCount(*screen), 0);
  EXPECT_EQ(overlay(*window)->frame(), window->bounds());

  Tip::tipImmediateHideOnView(nullptr);
  EXPECT_EQ(uitest::overlayCount(*window), 1);

  Tip::tipHideOnView(nullptr);
  idle();
  advance(0.5);
  EXPECT_EQ(uitest::overlayCount(*window), 0);
}

TEST_F(TipTest, WindowOverlayCoversTheWindowAboveItsContent) {
  // At 11 units the text is under the 15-unit limit, so it goes into the label.
  Tip::tipError(QStringLiteral("登录已失效,请重新登录"), nullptr);  // the session-expiry text: 11 units
  idle();
  ASSERT_TRUE(overlay(*window));
  EXPECT_EQ(window->subviews().back(), overlay(*window));
  EXPECT_EQ(overlay(*window)->labelText(), QStringLiteral("登录已失效,请重新登录"));
  // It takes the touches meant for the screen under it.
  EXPECT_EQ(window->hitTest(kit::Point(100, 300)), overlay(*window));
}

// Neither hide creates an overlay as a side effect, even after the queue runs and time passes.
TEST_F(TipTest, HideWithoutAnOverlayMakesNone) {
  Tip::tipHideOnView(screen);
  Tip::tipImmediateHideOnView(screen);
  idle();
  advance(1);
  EXPECT_EQ(uitest::overlayCount(*screen), 0);
}

// The text is 19 UTF-16 units, so it is long. It takes the title form with a null title, which
// prints as "(null)", and the text as the detail. Exactly one console line is written, not also
// the short "tip error :" form.
TEST_F(TipTest, LongErrorGoesThroughTheTitleFormWithOneConsoleLine) {
  const QString text = QStringLiteral("无法连接到服务器,请检查网络或稍后再试");
  Tip::tipError(text, screen);
  idle();
  auto note = overlay(*screen);
  ASSERT_TRUE(note);
  EXPECT_EQ(pictureName(*note), QStringLiteral("tipError"));
  EXPECT_TRUE(note->labelText().isNull());
  EXPECT_EQ(note->detailsText(), text);
  EXPECT_EQ(log.lines(), QStringList{QStringLiteral("tip error title:(null), detail:") + text});
}

// Both calls run in order within one idle(). The short error writes only the label and leaves the
// details that the long message had set.
TEST_F(TipTest, ShortErrorKeepsTheDetailsOfAReusedOverlay) {
  Tip::tipMsg(QStringLiteral("这是一条超过十五个字的很长很长的提示"), screen);
  Tip::tipError(QStringLiteral("失败"), screen);
  idle();
  EXPECT_EQ(overlay(*screen)->labelText(), QStringLiteral("失败"));
  EXPECT_EQ(overlay(*screen)->detailsText(), QStringLiteral("这是一条超过十五个字的很长很长的提示"));
  // Messages set both texts, so nothing stale stays.
  Tip::tipMsg(QStringLiteral("好了"), screen);
  idle();
  // The short message clears the details to a null string rather than keeping the old text.
  EXPECT_TRUE(overlay(*screen)->detailsText().isNull());
}

// 30 s is far past the 2 s timed hide, and the overlay is still showing its text.
TEST_F(TipTest, ShowTipHasNoTimedHideAndNoConsoleLine) {
  Tip::showTip(QStringLiteral("请稍候"), screen);
  idle();
  advance(30);
  ASSERT_TRUE(overlay(*screen));
  EXPECT_EQ(overlay(*screen)->mode(), ProgressOverlay::Mode::Text);
  EXPECT_EQ(overlay(*screen)->labelText(), QStringLiteral("请稍候"));
  EXPECT_TRUE(log.lines().isEmpty());
}

// No idle() is needed: every console line is written on the caller's thread, and a null message
// text prints as "(null)".
TEST_F(TipTest, ConsoleLinesOfEachForm) {
  Tip::tipSuccess(QStringLiteral("兑换成功"), screen);
  Tip::tipErrorTitle(QStringLiteral("出错"), QStringLiteral("请重试"), screen);
  Tip::tipMsg(QString(), screen);
  EXPECT_EQ(log.lines(),
            (QStringList{QStringLiteral("tip success :兑换成功"), QStringLiteral("tip error title:出错, detail:请重试"),
                         QStringLiteral("tip msg :(null)")}));
}

// At 2.1 s the first message is fading. The second show reuses that overlay and restarts the 2 s
// hide: it is still there at 3.6 s (1.5 s after), and gone at 4.6 s (2.5 s after, once the fade is
// done).
TEST_F(TipTest, ShowingAgainDuringTheFadeKeepsTheOverlay) {
  Tip::tipMsg(QStringLiteral("一"), screen);
  idle();
  advance(2.1);
  auto fading = overlay(*screen);
  ASSERT_TRUE(fading);
  Tip::tipMsg(QStringLiteral("二"), screen);
  idle();
  EXPECT_EQ(overlay(*screen), fading);
  advance(1.5);
  ASSERT_TRUE(overlay(*screen));
  EXPECT_EQ(overlay(*screen)->labelText(), QStringLiteral("二"));
  advance(1.0);
  EXPECT_EQ(uitest::overlayCount(*screen), 0);
}

// No idle() or advance(): the immediate hide removes the overlay synchronously.
TEST_F(TipTest, ImmediateHideRemovesAShownOverlayAtOnce) {
  Tip::tipProgress(QStringLiteral(""), screen);
  idle();
  ASSERT_EQ(uitest::overlayCount(*screen), 1);
  Tip::tipImmediateHideOnView(screen);
  EXPECT_EQ(uitest::overlayCount(*screen), 0);
}

// Mended: a spinner queued from a callback and hidden at once on the main thread before the
// queue ran used to appear afterwards and stay for good.
TEST_F(TipTest, ImmediateHideBeforeAQueuedShowLeavesNoOverlay) {
  // The show is queued from a worker; the immediate hide then runs on the main thread before
  // idle(), and it cancels that queued show for good, even 60 s later.
  std::thread worker([this] { Tip::tipProgress(QStringLiteral(""), screen); });
  worker.join();
  Tip::tipImmediateHideOnView(screen);
  idle();
  EXPECT_EQ(uitest::overlayCount(*screen), 0);
  advance(60);
  EXPECT_EQ(uitest::overlayCount(*screen), 0);

  // A message queued before the hide does not flash up either.
  Tip::tipMsg(QStringLiteral("旧消息"), screen);
  // Both calls are on the main thread: the queued message is dropped the same way.
  Tip::tipImmediateHideOnView(screen);
  idle();
  EXPECT_EQ(uitest::overlayCount(*screen), 0);

  // What is queued after the hide still shows.
  Tip::tipProgress(QStringLiteral(""), screen);
  idle();
  EXPECT_EQ(uitest::overlayCount(*screen), 1);
}

// Cancelling is per view: the hide on screen drops only screen's queued show, and other still gets
// its spinner.
TEST_F(TipTest, ImmediateHideOnOneViewLeavesTheQueuedShowsOfOthers) {
  auto other = std::make_shared<kit::View>(kit::Rect(0, 0, 100, 100));
  window->addSubview(other);
  Tip::tipProgress(QStringLiteral(""), screen);
  Tip::tipProgress(QStringLiteral(""), other);
  Tip::tipImmediateHideOnView(screen);
  idle();
  EXPECT_EQ(uitest::overlayCount(*screen), 0);
  EXPECT_EQ(uitest::overlayCount(*other), 1);
}

// getCreateHudForView attaches an overlay synchronously, without showing it, and removal on hide
// is on by default. A second call returns the same object with the label and flag changes intact,
// and adds no second overlay.
TEST_F(TipTest, GetCreateHudReturnsTheExistingOverlayUntouched) {
  auto made = Tip::getCreateHudForView(screen);
  ASSERT_TRUE(made);
  EXPECT_FALSE(made->isShowing());
  EXPECT_TRUE(made->removeFromSuperViewOnHide());
  made->setLabelText(QStringLiteral("keep"));
  made->setRemoveFromSuperViewOnHide(false);
  auto again = Tip::getCreateHudForView(screen);
  EXPECT_EQ(again, made);
  EXPECT_EQ(again->labelText(), QStringLiteral("keep"));
  EXPECT_FALSE(again->removeFromSuperViewOnHide());
  EXPECT_EQ(uitest::overlayCount(*screen), 1);
}

TEST_F(TipTest, HidingAnOverlayThatNeverShowedRemovesIt) {
  // Made by getCreateHud and never shown: each way of hiding it takes it off its view.
  struct Case {
    const char* name;
    std::function<void(ProgressOverlay&, const std::shared_ptr<kit::View>&)> hide;
  };
  const Case cases[] = {
      {"the immediate hide",
       [](ProgressOverlay&, const std::shared_ptr<kit::View>& v) { Tip::tipImmediateHideOnView(v); }},
      {"the animated hide", [](ProgressOverlay&, const std::shared_ptr<kit::View>& v) { Tip::tipHideOnView(v); }},
      {"a hide without animation", [](ProgressOverlay& o, const std::shared_ptr<kit::View>&) { o.hide(false); }},
      {"a delayed hide", [](ProgressOverlay& o, const std::shared_ptr<kit::View>&) { o.hide(true, 1.0); }},
  };
  // Each pass starts with a fresh overlay, because the previous pass removed its own; the count
  // assertion checks that. SCOPED_TRACE names the failing way of hiding.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto made = Tip::getCreateHudForView(screen);
    ASSERT_TRUE(made);
    ASSERT_EQ(uitest::overlayCount(*screen), 1);
    c.hide(*made, screen);
    idle();
    // 1.5 s covers the 1.0 s delay of the delayed hide plus its fade, and the animated hide's
    // fade.
    advance(1.5);
    EXPECT_EQ(uitest::overlayCount(*screen), 0);
    EXPECT_EQ(made->superview(), nullptr);
  }
  // Without removal on hide, a hidden overlay stays where it is, as one that showed does.
  auto kept = Tip::getCreateHudForView(screen);
  kept->setRemoveFromSuperViewOnHide(false);
  kept->hide(false);
  EXPECT_EQ(kept->superview(), screen);
  EXPECT_TRUE(kept->isHidden());
}

// With no provider, every null-view call is dropped without a crash, and
// getCreateHudForView(nullptr) has no window to attach to, so it returns null.
TEST_F(TipTest, NoWindowMeansNothingShowsAndNothingBreaks) {
  Tip::setApplicationWindowProvider(nullptr);
  Tip::tipProgress(QStringLiteral(""), nullptr);
  Tip::tipError(QStringLiteral("x"), nullptr);
  Tip::tipHideOnView(nullptr);
  idle();
  EXPECT_EQ(Tip::getCreateHudForView(nullptr), nullptr);
}

// The queued show holds its view weakly: a view gone before the main queue runs (its screen
// closed) is neither kept alive nor shown on, and the window gets nothing in its place.
TEST_F(TipTest, ViewGoneBeforeTheQueueRunsDropsTheQueuedShow) {
  auto temporary = std::make_shared<kit::View>(kit::Rect(0, 0, 50, 50));
  std::weak_ptr<kit::View> weak = temporary;
  Tip::tipMsg(QStringLiteral("稍后"), temporary);
  Tip::tipProgress(QString(), temporary);
  Tip::tipHideOnView(temporary);
  // reset() drops the only strong reference; weak.expired() proves the three queued calls keep
  // none.
  temporary.reset();
  EXPECT_TRUE(weak.expired());
  idle();
  advance(3);
  // The window gets no overlay: a queued call whose view has gone does not fall back to the
  // window.
  EXPECT_EQ(uitest::overlayCount(*window), 0);
}

}  // namespace
