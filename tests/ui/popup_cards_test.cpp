// The custom alert (countdown and message cards, their layout, taps, the countdown on the
// virtual clock, the five transitions) and its twin, the friend pop-up (its card, taps, the
// shared tag).

#include <QString>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "platform/foundation/Timer.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockTest.h"
#include "tests/ui/ComponentTestSupport.h"
#include "ui/CustomAlertView.h"
#include "ui/CustomNoFriendPopShowView.h"

namespace {

using Calls = std::vector<std::pair<long, QString>>;

// The card's texts are in 14-point Arial; a one-line label is one line of it, in whole points.
double oneLine() { return std::ceil(kit::Font::named(QStringLiteral("Arial"), 14).lineHeight()); }

// Runs on the virtual clock, so driver.advance moves timers forward without waiting. Each test
// gets a fresh stage, and every callback built with record() appends to calls.
class PopupCardsTest : public flowtest::VirtualClockTest {
protected:
  // The two pop-ups are shared instances that keep their style and timer from test to test.
  // Resetting the style to Bounce and invalidating the countdown keeps one test from ticking or
  // animating into the next.
  void TearDown() override {
    // The shared instances outlive the test: take them off and stop any countdown.
    for (const auto& view : std::vector<std::shared_ptr<PopupCardView>>{CustomAlertView::sharedInstance(),
                                                                        CustomNoFriendPopShowView::sharedInstance()}) {
      view->removeFromSuperview();
      view->setStyle(PopupCardView::Bounce);
    }
    if (auto timer = CustomAlertView::sharedInstance()->countTimer()) timer->invalidate();
    flowtest::VirtualClockTest::TearDown();
  }
  // The callback appends each (index, title) pair to calls, so the expected reports can be
  // compared as a whole list.
  CustomAlertView::ClickBlock record() {
    return [this](long index, const QString& title) { calls.emplace_back(index, title); };
  }
  // A card counts as shown only while its superview is the driver's window; after its leave
  // finishes it has none.
  [[nodiscard]] bool onWindow(const kit::View& view) const {
    return view.superviewPointer() == &stage->driver.window();
  }
  // Collects the card's buttons that have a Normal-state title, in subview order. Buttons with no
  // title are left out, so the list holds only the titled buttons.
  std::vector<std::shared_ptr<kit::Button>> buttons(const kit::View& card) const {
    std::vector<std::shared_ptr<kit::Button>> found;
    for (const auto& subview : card.subviews()) {
      auto button = std::dynamic_pointer_cast<kit::Button>(subview);
      if (button && button->titleForState(kit::Normal)) found.push_back(button);
    }
    return found;
  }
  std::unique_ptr<componenttest::Stage> stage = std::make_unique<componenttest::Stage>();
  Calls calls;
};

TEST_F(PopupCardsTest, CountdownShowsTheSecondsLeftAndClosesItselfAfterCountPlusOneSeconds) {
  auto alert = CustomAlertView::initWithTitle(QStringLiteral("网络开小差了"), 3, {}, record());
  alert->show();
  EXPECT_EQ(alert->tag(), PopupCardView::kTag);
  EXPECT_TRUE(onWindow(*alert));
  const auto text = [&] { return alert->countLB()->text(); };
  EXPECT_EQ(text(), QStringLiteral("3秒后返回首页"));
  // The first tick after showing still reads 3. Only the ticks after it count down, so with count
  // 3 the card leaves on the fourth tick, count + 1 seconds after show.
  const char* expected[] = {"3秒后返回首页", "2秒后返回首页", "1秒后返回首页"};
  for (const char* shown : expected) {
    stage->driver.advance(1.0);
    EXPECT_EQ(text(), QString::fromUtf8(shown));
  }
  EXPECT_TRUE(calls.empty());
  stage->driver.advance(1.0);  // the tick that finds 0 hides the card
  stage->driver.settle();
  EXPECT_FALSE(onWindow(*alert));
  // The countdown running out reports index 0 with an empty title, the same report a hide gives
  // elsewhere in this file.
  EXPECT_EQ(calls, (Calls{{0, QString()}}));
  EXPECT_FALSE(alert->countTimer()->isValid());
}

// With count 0 the text reads 0 at once, and the first tick, one second later, already ends the
// card.
TEST_F(PopupCardsTest, CountZeroShowsZeroAndLeavesOnTheFirstTick) {
  auto alert = CustomAlertView::initWithTitle(QString(), 0, {}, record());
  alert->show();
  EXPECT_EQ(alert->countLB()->text(), QStringLiteral("0秒后返回首页"));
  stage->driver.advance(1.0);
  stage->driver.settle();
  EXPECT_FALSE(onWindow(*alert));
  EXPECT_EQ(calls, (Calls{{0, QString()}}));
}

// A negative count shows no text. Ten seconds on the clock neither remove the card nor report
// anything.
TEST_F(PopupCardsTest, NegativeCountShowsNoTextAndNeverClosesByItself) {
  auto alert = CustomAlertView::initWithTitle(QStringLiteral("提示"), -1, {}, record());
  alert->show();
  EXPECT_TRUE(alert->countLB()->text().isEmpty());
  stage->driver.advance(10);
  EXPECT_TRUE(onWindow(*alert));
  EXPECT_TRUE(calls.empty());
}

// The close button reports -1 with the title close exactly once. The five seconds that follow
// bring no countdown report, and the counter ends at 0.
TEST_F(PopupCardsTest, CloseButtonStopsTheCountdownAndReportsOnce) {
  auto alert = CustomAlertView::initWithTitle(QStringLiteral("提示"), 2, {}, record());
  alert->show();
  stage->driver.settle();
  ASSERT_TRUE(stage->driver.tap(*alert->closeButton()));
  stage->driver.advance(5);
  EXPECT_EQ(calls, (Calls{{-1, QStringLiteral("close")}}));
  EXPECT_EQ(alert->countIntval(), 0);
  EXPECT_FALSE(onWindow(*alert));
}

// The old countdown's timer keeps running after the tap. The card is then rebuilt as a message
// card on the same shared instance, and ten seconds later it must still be up, with the close
// report as the only call.
TEST_F(PopupCardsTest, ACountdownLeftRunningNeverDismissesTheNextCard) {
  auto alert = CustomAlertView::initWithTitle(QStringLiteral("网络开小差了"), 3, {}, record());
  alert->show();
  stage->driver.settle();
  alert->tap();  // a tap on the card hides it but leaves its countdown running
  stage->driver.settle();
  ASSERT_EQ(calls, (Calls{{-1, QStringLiteral("close")}}));

  // initWithTitle rebuilds the shared instance, so alert already points at the new message card
  // and is shown again without taking the return value.
  CustomAlertView::initWithTitle(QStringLiteral("标题"), QStringLiteral("内容"), {}, record(), QString(),
                                 {QStringLiteral("去看看")});
  alert->show();
  stage->driver.settle();
  stage->driver.advance(10);
  stage->driver.settle();
  EXPECT_TRUE(onWindow(*alert)) << "the message card waits for the user";
  EXPECT_EQ(calls.size(), 1u) << "no button was reported for the user";
}

TEST_F(PopupCardsTest, ATickQueuedBeforeTheCardWasRebuiltLeavesTheNewCardAlone) {
  struct Case {
    const char* name;
    std::function<void()> rebuild;
    // A message card is given -1 here, which skips the countdown checks below.
    double count;  // the new card's own count; negative: a message card
  };
  const Case cases[] = {
      {"a message card",
       [this] {
         CustomAlertView::initWithTitle(QStringLiteral("标题"), QStringLiteral("内容"), {}, record(), QString(),
                                        {QStringLiteral("去看看")});
       },
       -1},
      {"another countdown", [this] { CustomAlertView::initWithTitle(QStringLiteral("再试一次"), 5, {}, record()); }, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    auto alert = CustomAlertView::initWithTitle(QStringLiteral("网络开小差了"), 0, {}, record());
    alert->show();
    stage->driver.settle();
    // The timer has fired and its tick waits on the main queue when the card is rebuilt.
    const auto oldTimer = alert->countTimer();
    alert->verifyTimerTick(*oldTimer);
    c.rebuild();
    alert->show();
    stage->driver.idle();
    stage->driver.settle();
    EXPECT_TRUE(onWindow(*alert)) << "the new card stays up";
    EXPECT_TRUE(calls.empty()) << "nothing is reported as if the user went home";
    if (c.count >= 0) {
      EXPECT_EQ(alert->countIntval(), c.count);
      // Only the countdown case reaches here, and its count is 5, so the label reads 5 right after
      // the rebuild.
      EXPECT_EQ(alert->countLB()->text(), QStringLiteral("5秒后返回首页"));
      // Its own countdown runs as it should: count + 1 seconds.
      stage->driver.advance(c.count + 1);
      stage->driver.settle();
      EXPECT_FALSE(onWindow(*alert));
      EXPECT_EQ(calls, (Calls{{0, QString()}}));
    }
    alert->removeFromSuperview();
  }
}

// Records each index passed to the delegate on dismissal, to check which dismissals reach the
// delegate at all.
class DismissRecorder : public CustomAlertViewDelegate {
public:
  void customAlertViewDidDismissWithButtonIndex(CustomAlertView&, long index) override { indexes.push_back(index); }
  std::vector<long> indexes;
};

// The natural way to chain alerts: the callback builds the next alert on the shared instance,
// which assigns the stored callback while the old one is still running.
TEST_F(PopupCardsTest, ACallbackThatBuildsTheNextAlertKeepsRunningAndTheNextAlertGetsItsOwnReports) {
  struct Case {
    const char* name;
    std::function<void(CustomAlertView&)> act;
    std::pair<long, QString> reported;
    std::vector<long> toDelegate;
  };
  const Case cases[] = {
      {"a button",
       [this](CustomAlertView&) { ASSERT_TRUE(stage->driver.tapText(QStringLiteral("去看看"))); },
       {0, QStringLiteral("去看看")},
       {0}},
      {"the close button",
       [this](CustomAlertView& alert) { ASSERT_TRUE(stage->driver.tap(*alert.closeButton())); },
       {-1, QStringLiteral("close")},
       {}},
      {"a tap on the card", [](CustomAlertView& alert) { alert.tap(); }, {-1, QStringLiteral("close")}, {}},
      {"hiding",
       [this](CustomAlertView& alert) {
         alert.hide();
         stage->driver.settle();
       },
       {0, QString()},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    // alive is handed to the witness, and aliveAfterReplacing copies it from inside the callback
    // after the rebuild. The message at the expectation below reads a false value as the callback
    // having been destroyed while it ran.
    bool alive = true;
    bool aliveAfterReplacing = false;
    auto first = std::make_shared<DismissRecorder>();
    auto next = std::make_shared<DismissRecorder>();
    auto witness = std::make_shared<componenttest::CallbackWitness>(alive);
    auto alert = CustomAlertView::initWithTitle(
        QStringLiteral("标题"), QStringLiteral("内容"), {},
        [this, witness, next, &alive, &aliveAfterReplacing](long index, const QString& title) {
          // Out of the captures first: they may be gone once the next alert is built.
          bool& stillAlive = alive;
          bool& result = aliveAfterReplacing;
          Calls& seen = calls;
          const auto nextDelegate = next;
          seen.emplace_back(index, title);
          // Rebuilding the shared instance swaps in a new stored callback while this one is still
          // running. The new callback adds 100 to its index, so its reports stand apart from the
          // first card's.
          CustomAlertView::initWithTitle(QStringLiteral("下一个"), 5, nextDelegate,
                                         [&seen](long i, const QString& t) { seen.emplace_back(i + 100, t); });
          result = stillAlive;
        },
        QStringLiteral("取消"), {QStringLiteral("去看看")});
    // After the reset, the callback's copy is the witness's only owner, so the witness lives
    // exactly as long as the stored callback.
    witness.reset();
    alert->setDelegate(first);
    alert->show();
    stage->driver.settle();
    c.act(*alert);
    EXPECT_TRUE(aliveAfterReplacing) << "the callback was destroyed while it ran";
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front(), c.reported);
    // Only the titled button reaches the delegate, with index 0. The close button, a tap on the
    // card and a hide all leave the delegate list empty.
    EXPECT_EQ(first->indexes, c.toDelegate);
    EXPECT_TRUE(next->indexes.empty()) << "the next alert's delegate hears of no dismissal of its own";
    // The next alert is built and reports to its own callback.
    EXPECT_EQ(alert->countLB()->text(), QStringLiteral("5秒后返回首页"));
    alert->show();
    stage->driver.settle();
    alert->tap();
    stage->driver.settle();
    ASSERT_EQ(calls.size(), 2u);
    // A tap on the card reports -1 to the new countdown's callback, which adds 100, giving 99 with
    // the title close.
    EXPECT_EQ(calls.back(), (std::pair<long, QString>{99, QStringLiteral("close")}));
    if (auto timer = alert->countTimer()) timer->invalidate();
  }
}

// A callback that shows the next alert at once, while the card it was called from is still
// leaving: the leaving card's transition and fade belong to its own showing and leave the next
// alert on the window, opaque and taking taps, whatever the style.
TEST_F(PopupCardsTest, AnAlertShownFromInsideTheCallbackStaysVisibleAndTakesTaps) {
  struct Act {
    const char* name;
    std::function<void(CustomAlertView&)> act;
  };
  const Act acts[] = {
      {"a button", [this](CustomAlertView&) { ASSERT_TRUE(stage->driver.tapText(QStringLiteral("去看看"))); }},
      {"the close button", [this](CustomAlertView& alert) { ASSERT_TRUE(stage->driver.tap(*alert.closeButton())); }},
      {"a tap on the card", [](CustomAlertView& alert) { alert.tap(); }},
  };
  // All five transition styles meet each of the three acts, giving 15 runs.
  const long styles[] = {PopupCardView::SlideFromBottom, PopupCardView::SlideFromTop, PopupCardView::Fade,
                         PopupCardView::Bounce, PopupCardView::DropDown};
  for (const long style : styles) {
    for (const Act& a : acts) {
      SCOPED_TRACE(std::string(a.name) + ", style " + std::to_string(style));
      calls.clear();
      Calls next;
      auto alert = CustomAlertView::initWithTitle(
          QStringLiteral("标题"), QStringLiteral("内容"), {},
          [this, &next](long index, const QString& title) {
            Calls& seen = calls;
            Calls& nextSeen = next;
            seen.emplace_back(index, title);
            CustomAlertView::initWithTitle(QStringLiteral("下一个"), QStringLiteral("再看"), {},
                                           [&nextSeen](long i, const QString& t) { nextSeen.emplace_back(i, t); },
                                           QString(), {QStringLiteral("再来")})
                ->show();
          },
          QStringLiteral("取消"), {QStringLiteral("去看看")});
      alert->setStyle(style);
      alert->show();
      stage->driver.settle();
      a.act(*alert);
      ASSERT_EQ(calls.size(), 1u);
      stage->driver.settle();
      EXPECT_TRUE(onWindow(*alert));
      // The first card's fade must not leave the shared view at a lower alpha once the next alert
      // is shown on it.
      EXPECT_DOUBLE_EQ(alert->alpha(), 1) << "the earlier card's fade left the next alert invisible";
      EXPECT_TRUE(stage->driver.isVisible(*alert->backView()));
      ASSERT_TRUE(stage->driver.tapText(QStringLiteral("再来"))) << "the next alert takes taps";
      EXPECT_EQ(next, (Calls{{0, QStringLiteral("再来")}}));
      stage->driver.settle();
      EXPECT_FALSE(onWindow(*alert));
      EXPECT_EQ(calls.size(), 1u) << "the first card's callback hears nothing more";
    }
  }
}

// A card that ended (its countdown ran out, or it was hidden) reports to its own callback, also
// when the next card is built and shown while it is still leaving; the next card hears nothing
// of it and stays up.
TEST_F(PopupCardsTest, AnEndedCardReportsToItsOwnCallbackNotToTheNextCards) {
  struct Case {
    const char* name;
    std::function<void(CustomAlertView&)> end;
    double gap;  // seconds between the end and the next card
  };
  // The countdown's timer fires now (its count is 0): its tick ends the card.
  const auto countdownEnds = [this](CustomAlertView& alert) {
    alert.verifyTimerTick(*alert.countTimer());
    stage->driver.idle();
    ASSERT_FALSE(alert.countTimer()->isValid());
  };
  // The 0.45-second gap lands while the hidden card is still fading. The gap of 0 builds the next
  // card right after the tick ends the old one.
  const Case cases[] = {
      {"the countdown ends", countdownEnds, 0.1},
      {"the countdown ends, the next card at once", countdownEnds, 0},
      {"hidden", [](CustomAlertView& alert) { alert.hide(); }, 0.1},
      {"hidden, the next card during the fade", [](CustomAlertView& alert) { alert.hide(); }, 0.45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    Calls next;
    auto alert = CustomAlertView::initWithTitle(QStringLiteral("网络开小差了"), 0, {}, record());
    alert->show();
    stage->driver.settle();
    c.end(*alert);
    // The next card is built only after the gap has passed on the virtual clock.
    if (c.gap > 0) stage->driver.advance(c.gap);
    CustomAlertView::initWithTitle(QStringLiteral("下一个"), QStringLiteral("内容"), {},
                                   [&next](long index, const QString& title) { next.emplace_back(index, title); },
                                   QString(), {QStringLiteral("好")});
    alert->show();
    stage->driver.settle();
    // The first card's end is reported once, to the callback it was built with, even though that
    // callback has been replaced by the time settle runs.
    EXPECT_EQ(calls, (Calls{{0, QString()}})) << "the ended card's report";
    EXPECT_TRUE(next.empty()) << "read as \"return home\" by the next card's caller";
    EXPECT_TRUE(onWindow(*alert));
    EXPECT_DOUBLE_EQ(alert->alpha(), 1);
    EXPECT_TRUE(stage->driver.isShowing(QStringLiteral("好")));
    alert->removeFromSuperview();
  }
}

// A card shown again while it is still leaving after a hide: the show cuts the leaving short, and
// the hidden card's callback hears of its end after the show, not inside it, where building the
// next card would have the show place that card as the old one.
TEST_F(PopupCardsTest, ACardShownAgainWhileHidingTellsItsCallbackAfterTheShow) {
  // Keeps the frame that the callback's rebuild gives the next card, to check that the interrupted
  // show does not move it.
  kit::Rect built;
  auto alert = CustomAlertView::initWithTitle(
      QStringLiteral("标题"), QStringLiteral("内容"), {},
      [this, &built](long index, const QString& title) {
        Calls& seen = calls;
        kit::Rect& frame = built;
        seen.emplace_back(index, title);
        // A nullptr callback is allowed here; elsewhere in this file a rebuild without a callback
        // keeps the stored one.
        frame = CustomAlertView::initWithTitle(QStringLiteral("下一个"), 5, {}, nullptr)->backView()->frame();
      },
      QString(), {QStringLiteral("好")});
  alert->show();
  stage->driver.settle();
  alert->hide();
  alert->show();
  // The report is deferred: nothing arrives during show(), and driver.idle then delivers the
  // hidden card's {0, empty title}.
  EXPECT_TRUE(calls.empty()) << "told inside the show";
  stage->driver.idle();
  EXPECT_EQ(calls, (Calls{{0, QString()}}));
  EXPECT_EQ(alert->backView()->frame(), built) << "the next card is where its builder put it";
  EXPECT_TRUE(onWindow(*alert));
  EXPECT_DOUBLE_EQ(alert->alpha(), 1);
  if (auto timer = alert->countTimer()) timer->invalidate();
}

// The card is 264 wide on the 375 × 667 window, so x = (375 - 264) / 2 = 55.5. Its height is the
// layout cursor plus 12, and y centres the cursor plus 4, which is (667 - cursor - 4) / 2.
TEST_F(PopupCardsTest, CountdownCardLayout) {
  auto alert = CustomAlertView::initWithTitle(QStringLiteral("一行标题"), 5, {}, record());
  const auto& card = alert->backView();
  EXPECT_DOUBLE_EQ(card->frame().width(), 264);
  EXPECT_DOUBLE_EQ(card->frame().x(), (375 - 264) / 2.0);
  // 12 + 65 + one line + 6 + 40, and 12 more below the bar.
  const double cursor = 12 + 65 + oneLine() + 6 + 40;
  EXPECT_DOUBLE_EQ(card->frame().height(), cursor + 12);
  EXPECT_DOUBLE_EQ(card->frame().y(), (667 - cursor - 4) / 2.0);
  EXPECT_EQ(alert->countLB()->frame(), kit::Rect(0, cursor - 28, 263.5, 40));
  // The close button sits 2 points from the top and 4 from the right: 221 + 39 + 4 = 264.
  EXPECT_EQ(alert->closeButton()->frame(), kit::Rect(221, 2, 39, 39));
  // The background is the card's backmost view.
  EXPECT_TRUE(std::dynamic_pointer_cast<kit::ImageView>(card->subviews().front()));
}

TEST_F(PopupCardsTest, ButtonsSitSideBySideForTwoTitlesAndStackOtherwise) {
  struct Case {
    QStringList titles;
    std::vector<kit::Rect> frames;
  };
  // One button, or three and more, stack full width (244 at x 0) 50 points apart, starting at 8 +
  // 8 + 5. Exactly two sit side by side, 117 wide at x 10 and 137 = 10 + 117 + 10, both at 8 + 50
  // - 36 = 22.
  const Case cases[] = {
      {{}, {}},
      {{"好"}, {{0, 8 + 8 + 5, 244, 37}}},
      {{"取消", "确定"}, {{10, 8 + 50 - 36, 117, 37}, {137, 8 + 50 - 36, 117, 37}}},
      {{"一", "二", "三"}, {{0, 8 + 8 + 5, 244, 37}, {0, 8 + 58 + 5, 244, 37}, {0, 8 + 108 + 5, 244, 37}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.titles.join(QLatin1Char(',')).toStdString());
    // Only a detail line: the cursor stands at 15 + one line + 6 after it; the frames above
    // are relative to that less 8.
    auto alert = CustomAlertView::initWithTitle(QString(), QStringLiteral("一行"), {}, record(), QString(), c.titles);
    const auto found = buttons(*alert->backView());
    ASSERT_EQ(found.size(), c.frames.size());
    const double base = 15 + oneLine() + 6 - 8;
    for (size_t i = 0; i < found.size(); ++i) {
      kit::Rect expected = c.frames[i];
      expected.origin.y += base;
      EXPECT_EQ(found[i]->frame(), expected) << i;
      // Button tags follow title order, and buttonTitleAtIndex gives back the title for that same
      // index.
      EXPECT_EQ(found[i]->tag(), long(i));
      EXPECT_EQ(alert->buttonTitleAtIndex(long(i)), c.titles[qsizetype(i)]);
    }
    // Without buttons the card ends at the cursor, clipping the bottom bar away.
    if (c.titles.isEmpty()) EXPECT_DOUBLE_EQ(alert->backView()->frame().height(), 15 + oneLine() + 6);
    // With no cancel title, as here, the close button stays hidden; the next test shows it once a
    // cancel title is given.
    EXPECT_TRUE(alert->closeButton()->isHidden());
  }
}

TEST_F(PopupCardsTest, OneMessageIsCentredAndSeveralAreBulletedOnTheLeft) {
  struct Case {
    QStringList messages;
    kit::TextAlignment alignment;
  };
  // Even a single message gets one bullet and one 5 × 5 dot, as the counts below require. Only the
  // alignment changes between one message and several.
  const Case cases[] = {{{"只有一条"}, kit::TextAlignment::Center}, {{"第一条", "第二条"}, kit::TextAlignment::Left}};
  for (const Case& c : cases) {
    auto alert = CustomAlertView::initWithTitle(QStringLiteral("标题"), QString(), c.messages, record(),
                                                QStringLiteral("取消"), {});
    EXPECT_FALSE(alert->closeButton()->isHidden());
    int bullets = 0;
    int dots = 0;
    for (const auto& subview : alert->backView()->subviews()) {
      auto label = std::dynamic_pointer_cast<kit::Label>(subview);
      if (label && c.messages.contains(label->text())) {
        EXPECT_EQ(label->textAlignment(), c.alignment);
        // Message labels start 25 points in, leaving room for the bullet on their left.
        EXPECT_DOUBLE_EQ(label->frame().x(), 25);
      }
      if (label && label->text() == QStringLiteral("•")) ++bullets;
      if (subview->frame().size == kit::Size(5, 5)) ++dots;
    }
    EXPECT_EQ(bullets, c.messages.size());
    EXPECT_EQ(dots, c.messages.size());
  }
}

// Each text label is as tall as the lines its text takes, so that no wrapped line is cut: the
// detail and a message, in one line and wrapped to two.
TEST_F(PopupCardsTest, TextLabelsAreTallEnoughForEveryLine) {
  const kit::Font font = kit::Font::named(QStringLiteral("Arial"), 14);
  const QString shortText = QStringLiteral("一行");
  const QString twoLines = QStringLiteral("本月流量即将用完，请及时订购流量包以免产生额外费用");
  struct Case {
    const char* name;
    QString detail;
    QStringList messages;
    QString text;
    int lines;
  };
  const Case cases[] = {
      {"one-line detail", shortText, {}, shortText, 1},
      {"two-line detail", twoLines, {}, twoLines, 2},
      {"one-line message", QString(), {shortText}, shortText, 1},
      {"two-line message", QString(), {twoLines, shortText}, twoLines, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto alert = CustomAlertView::initWithTitle(QString(), c.detail, c.messages, record(), QString(), {});
    std::shared_ptr<kit::Label> label;
    for (const auto& subview : alert->backView()->subviews()) {
      if (auto found = std::dynamic_pointer_cast<kit::Label>(subview); found && found->text() == c.text) label = found;
    }
    ASSERT_TRUE(label);
    // Measured at the label's own width with its own line-break mode, the same way the label
    // wraps.
    const kit::Size needed =
        kit::text::sizeWithFont(c.text, font, kit::Size(label->frame().width(), 1000.0), label->lineBreakMode());
    // The text really takes that many lines at the label's width (measured in whole points).
    ASSERT_EQ(std::lround(needed.height / font.lineHeight()), c.lines);
    EXPECT_GE(label->frame().height(), needed.height);
    // The label must be at least as tall as its lines need, but less than one extra line taller.
    EXPECT_GE(label->frame().height(), c.lines * font.lineHeight());
    EXPECT_LT(label->frame().height(), (c.lines + 1) * font.lineHeight());
  }
}

TEST_F(PopupCardsTest, AButtonTapHidesAndReportsItsIndexAndTitleAtOnce) {
  auto alert = CustomAlertView::initWithTitle(QStringLiteral("标题"), QStringLiteral("内容"), {}, record(), QString(),
                                              {QStringLiteral("取消"), QStringLiteral("去看看")});
  alert->show();
  stage->driver.settle();
  ASSERT_TRUE(stage->driver.tapText(QStringLiteral("去看看")));
  // The report comes at tap time, before the leave transition ends, while the card is still on the
  // window.
  EXPECT_EQ(calls, (Calls{{1, QStringLiteral("去看看")}}));
  EXPECT_TRUE(onWindow(*alert));  // still leaving
  stage->driver.settle();
  EXPECT_FALSE(onWindow(*alert));
  EXPECT_EQ(calls.size(), 1u);
  // tap() (for a gesture a user attaches) reports a close.
  alert->show();
  stage->driver.settle();
  alert->tap();
  stage->driver.settle();
  EXPECT_EQ(calls.back(), (std::pair<long, QString>{-1, QStringLiteral("close")}));
}

TEST_F(PopupCardsTest, RebuildingEmptiesTheCardAndKeepsTheCallbackWhenNoneIsGiven) {
  auto alert = CustomAlertView::initWithTitle(QStringLiteral("旧"), QString(), {}, record(), QString(),
                                              {QStringLiteral("旧按钮")});
  alert->show();
  stage->driver.settle();
  // The rebuild passes no callback, yet the tap below still reaches record(): the stored callback
  // is kept. The old button is gone from the card.
  CustomAlertView::initWithTitle(QStringLiteral("新"), QString(), {}, nullptr, QString(), {QStringLiteral("新按钮")});
  EXPECT_FALSE(stage->driver.isShowing(QStringLiteral("旧按钮")));
  EXPECT_EQ(alert->btnTitiles(), QStringList{QStringLiteral("新按钮")});
  alert->show();
  stage->driver.settle();
  ASSERT_TRUE(stage->driver.tapText(QStringLiteral("新按钮")));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), (std::pair<long, QString>{0, QStringLiteral("新按钮")}));
}

TEST_F(PopupCardsTest, ShowingAgainWhileShownKeepsTheAlertUp) {
  auto alert = CustomAlertView::initWithTitle(QStringLiteral("标题"), QStringLiteral("内容"), {}, record(), QString(),
                                              {QStringLiteral("好")});
  alert->show();
  stage->driver.settle();
  // The card is already up, so no transition runs and the card's transform stays identity.
  alert->show();  // comes in again: no hide, no report
  stage->driver.settle();
  EXPECT_TRUE(onWindow(*alert));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(alert->backView()->transform(), kit::AffineTransform::identity());
  ASSERT_TRUE(stage->driver.tapText(QStringLiteral("好")));
  // Shown again while still leaving after a tap: it stays, its removal dropped.
  alert->show();
  stage->driver.settle();
  EXPECT_TRUE(onWindow(*alert));
  EXPECT_TRUE(stage->driver.isShowing(QStringLiteral("好")));
}

TEST_F(PopupCardsTest, EachStyleBringsTheCardInAndTakesItOut) {
  struct Case {
    long style;
    std::function<bool(const kit::View& card, const kit::Rect& placed)> gone;
  };
  const double h = 667;
  // Each predicate checks the card 0.2 seconds into the hide. SlideFromBottom sits at y = 667 and
  // SlideFromTop ends with maxY at 0. Fade has alpha 0, Bounce is scaled to 0.01, and DropDown's
  // centre is its placed centre moved down by 667.
  const Case cases[] = {
      {PopupCardView::SlideFromBottom, [h](const kit::View& card, const kit::Rect&) { return card.frame().y() == h; }},
      {PopupCardView::SlideFromTop, [](const kit::View& card, const kit::Rect&) { return card.frame().maxY() == 0; }},
      {PopupCardView::Fade, [](const kit::View& card, const kit::Rect&) { return card.alpha() == 0; }},
      {PopupCardView::Bounce,
       [](const kit::View& card, const kit::Rect&) {
         return card.transform() == kit::AffineTransform::makeScale(0.01, 0.01);
       }},
      {PopupCardView::DropDown,
       [h](const kit::View& card, const kit::Rect& placed) {
         return std::abs(card.center().y - (placed.center().y + h)) < 1e-9;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    calls.clear();
    auto alert = CustomAlertView::initWithTitle(QStringLiteral("标题"), QStringLiteral("内容"), {}, record(), QString(),
                                                {QStringLiteral("好")});
    alert->setStyle(c.style);
    const kit::Rect placed = alert->backView()->frame();
    alert->show();
    stage->driver.settle();
    EXPECT_EQ(alert->backView()->frame(), placed);
    EXPECT_DOUBLE_EQ(alert->backView()->alpha(), 1);
    // Once the show settles, the card is back at its placed frame with full alpha and no animation
    // left running.
    EXPECT_FALSE(alert->backView()->layer()->hasAnimations());
    alert->hide();
    stage->driver.advance(0.2);
    EXPECT_TRUE(c.gone(*alert->backView(), placed));
    stage->driver.settle();
    EXPECT_FALSE(onWindow(*alert));
    EXPECT_EQ(calls, (Calls{{0, QString()}}));
  }
  // A style outside 0 to 4 runs no transition, so hiding never finishes.
  auto alert = CustomAlertView::initWithTitle(QStringLiteral("标题"), QString(), {}, record(), QString(), {});
  // Style 7 runs no transition, so the hide never finishes: the card is still on the window five
  // seconds later.
  alert->setStyle(7);
  alert->show();
  alert->hide();
  stage->driver.advance(5);
  EXPECT_TRUE(onWindow(*alert));
}

// Reuses the fixture, so its TearDown also clears the friend pop-up's shared instance.
class FriendPopupTest : public PopupCardsTest {};

class FriendRecorder : public CustomNoFriendPopShowViewDelegate {
public:
  void CustomNoFriendPopShowViewDidDismissWithButtonIndex(CustomNoFriendPopShowView&, long index) override {
    taps.push_back(index);
  }
  std::vector<long> taps;
};

// The stage is dropped so that this 320 × 568 driver sets the geometry. The card is centred at
// (320 - 246) / 2 = 37 and (568 - 150) / 2 = 209.
TEST_F(FriendPopupTest, CardIsFixedAndCentredWithTextAndButtonsPlacedFromItsBottom) {
  stage.reset();
  kit::testing::Driver driver(kit::Size(320, 568));
  auto popup = CustomNoFriendPopShowView::initWithTitle(QStringLiteral("不用"), QStringLiteral("还没有好友，去邀请吧"),
                                                        {}, QStringLiteral("不用"),
                                                        {QStringLiteral("邀请"), QStringLiteral("稍后")});
  const auto& card = popup->backView();
  EXPECT_EQ(card->frame(), kit::Rect(37, 209, 246, 150));
  EXPECT_FALSE(card->clipsToBounds());
  bool textFound = false;
  for (const auto& subview : card->subviews()) {
    auto label = std::dynamic_pointer_cast<kit::Label>(subview);
    if (label && label->text() == QStringLiteral("还没有好友，去邀请吧")) {
      textFound = true;
      EXPECT_EQ(label->frame(), kit::Rect(15, 106.5, 246, 25));
    }
    // Neither title is shown.
    if (label) EXPECT_NE(label->text(), QStringLiteral("不用"));
  }
  EXPECT_TRUE(textFound);
  const auto found = buttons(*card);
  ASSERT_EQ(found.size(), 2u);
  // The two buttons split the 246-point width into halves of 123, with tops at 139.5, 10.5 points
  // above the card's bottom.
  EXPECT_EQ(found[0]->frame(), kit::Rect(0, 139.5, 123, 40));
  EXPECT_EQ(found[1]->frame(), kit::Rect(123, 139.5, 123, 40));
  EXPECT_FALSE(found[1]->backgroundImageForState(kit::Normal)->isNull());
  // The background lies just below the close button.
  const auto& views = card->subviews();
  // The background image view must come right before the close button in the card's subviews.
  const auto close = std::find(views.begin(), views.end(), popup->closeButton());
  ASSERT_NE(close, views.begin());
  EXPECT_TRUE(std::dynamic_pointer_cast<kit::ImageView>(*std::prev(close)));
}

TEST_F(FriendPopupTest, AButtonReportsItsIndexToTheDelegateAndTheCloseButtonReportsNothing) {
  auto recorder = std::make_shared<FriendRecorder>();
  auto popup = CustomNoFriendPopShowView::initWithTitle(QString(), QStringLiteral("邀请好友"), recorder, QString(),
                                                        {QStringLiteral("邀请"), QStringLiteral("稍后")});
  popup->show();
  stage->driver.settle();
  ASSERT_TRUE(stage->driver.tapText(QStringLiteral("稍后")));
  stage->driver.settle();
  // The second button reports index 1 to the delegate. The close button below also removes the
  // card, but the delegate's list stays at {1}.
  EXPECT_EQ(recorder->taps, std::vector<long>{1});
  EXPECT_FALSE(onWindow(*popup));
  popup->show();
  stage->driver.settle();
  ASSERT_TRUE(stage->driver.tap(*popup->closeButton()));
  stage->driver.settle();
  EXPECT_EQ(recorder->taps, std::vector<long>{1});
  EXPECT_FALSE(onWindow(*popup));
}

// The delegate shows the next pop-up at once (the friend pop-up again, or an alert): the leaving
// card's fade leaves it opaque and taking taps.
TEST_F(FriendPopupTest, APopupShownFromInsideTheDelegateStaysVisibleAndTakesTaps) {
  // Calls the given function from the delegate's dismissal callback, so the next pop-up is shown
  // while the first is still leaving.
  class ShowsNext : public CustomNoFriendPopShowViewDelegate {
  public:
    explicit ShowsNext(std::function<void()> next) : next_(std::move(next)) {}
    void CustomNoFriendPopShowViewDidDismissWithButtonIndex(CustomNoFriendPopShowView&, long) override { next_(); }

  private:
    std::function<void()> next_;
  };
  struct Case {
    const char* name;
    std::function<void()> showNext;
    // Returns the shared instance that should be on screen after the delegate ran, upcast so both
    // pop-up types go through the same checks.
    std::function<std::shared_ptr<PopupCardView>()> shown;
  };
  const Case cases[] = {
      {"the friend pop-up again",
       [] {
         CustomNoFriendPopShowView::initWithTitle(QString(), QStringLiteral("再邀请一位"), {}, QString(),
                                                  {QStringLiteral("再来")})
             ->show();
       },
       [] { return std::static_pointer_cast<PopupCardView>(CustomNoFriendPopShowView::sharedInstance()); }},
      {"an alert",
       [this] {
         CustomAlertView::initWithTitle(QStringLiteral("标题"), QStringLiteral("内容"), {}, record(), QString(),
                                        {QStringLiteral("再来")})
             ->show();
       },
       [] { return std::static_pointer_cast<PopupCardView>(CustomAlertView::sharedInstance()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto delegate = std::make_shared<ShowsNext>(c.showNext);
    auto popup = CustomNoFriendPopShowView::initWithTitle(QString(), QStringLiteral("邀请好友"), delegate, QString(),
                                                          {QStringLiteral("邀请")});
    popup->show();
    stage->driver.settle();
    ASSERT_TRUE(stage->driver.tapText(QStringLiteral("邀请")));
    stage->driver.settle();
    const auto shown = c.shown();
    EXPECT_TRUE(onWindow(*shown));
    EXPECT_DOUBLE_EQ(shown->alpha(), 1);
    EXPECT_TRUE(stage->driver.isVisible(*shown->backView()));
    EXPECT_TRUE(stage->driver.tapText(QStringLiteral("再来"))) << "the next pop-up takes taps";
    stage->driver.settle();
    EXPECT_FALSE(onWindow(*shown));
  }
}

TEST_F(FriendPopupTest, TheTwoPopupsShareOneTagSoShowingOneHidesTheOther) {
  auto alert = CustomAlertView::initWithTitle(QStringLiteral("标题"), QStringLiteral("内容"), {}, record(), QString(),
                                              {QStringLiteral("好")});
  alert->show();
  stage->driver.settle();
  auto popup = CustomNoFriendPopShowView::initWithTitle(QString(), QStringLiteral("邀请好友"), {}, QString(),
                                                        {QStringLiteral("邀请")});
  popup->show();
  stage->driver.settle();
  EXPECT_FALSE(onWindow(*alert));
  EXPECT_TRUE(onWindow(*popup));
  // Showing the friend pop-up hides the alert because both share one tag, and the alert's hide
  // reports {0, empty title}. Showing the alert again hides the friend pop-up in turn.
  EXPECT_EQ(calls, (Calls{{0, QString()}}));  // the alert's hide reports as always
  alert->show();
  stage->driver.settle();
  EXPECT_FALSE(onWindow(*popup));
  EXPECT_TRUE(onWindow(*alert));
}

}  // namespace
