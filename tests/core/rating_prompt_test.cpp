// The rating prompt's rules with the app's settings: days, uses, events, reminding, answers.
#include <gtest/gtest.h>

#include "core/config/Settings.h"
#include "core/util/CommonUtil.h"
#include "core/util/RatemindHelper.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Application.h"
#include "platform/services/RatingPrompt.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"

namespace {

using kit::RatingPrompt;

class RatingPromptTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The virtual clock makes the run loop move only when a test calls advance, and answer relies
    // on that to let a dismissed alert go at a known point.
    kit::RunLoop::main().setVirtualClockForTesting(true);
    // Defaults are reset before fresh() so that counters stored by an earlier test cannot reach
    // this one.
    kit::UserDefaults::resetForTesting();
    fresh();
    window_ = kit::Window::make();
    window_->setRootViewController(std::make_shared<kit::ViewController>());
    window_->makeKeyAndVisible();
    // Each URL the app opens is recorded in opened_ and reported as opened, so the rating tests
    // can check which page was opened without leaving the process.
    kit::Application::setURLOpenerForTesting([this](const QUrl& url) {
      opened_ << url.toString();
      return true;
    });
  }
  void TearDown() override {
    // The opener lambda captures this, so it is cleared before the fixture goes away.
    kit::Application::setURLOpenerForTesting({});
    prompt().resetForTesting();
    // Work still queued on the run loop is dropped so that it cannot fire during the next test.
    kit::RunLoop::main().discardPending();
  }

  static RatingPrompt& prompt() { return RatingPrompt::shared(); }
  // No counters, no settings, the test's clock.
  void fresh() {
    prompt().resetForTesting();
    // The prompt reads the time through this lambda, so days() moves the prompt's clock just by
    // changing now_.
    prompt().setNowForTesting([this] { return now_; });
  }
  // Days become whole seconds through the qint64 cast: 1.9 days is 164160 seconds and 0.1 days is
  // 8640, which together make the two days of RemindLaterWaitsTwoDays.
  void days(double count) { now_ = now_.addSecs(qint64(count * 86400)); }
  // The prompt counts as asking exactly while it holds an alert.
  [[nodiscard]] bool asking() const { return prompt().alert() != nullptr; }

  // Taps the answer with this title and lets the alert go.
  void answer(const QString& title) {
    auto alert = prompt().alert();
    ASSERT_NE(alert, nullptr);
    // Every button whose title matches is tapped; a title that matches none taps nothing, and the
    // assertion below then fails because the alert is still up.
    for (long i = 0; i < alert->numberOfButtons(); ++i) {
      if (alert->buttonTitleAtIndex(i) == title)
        alert->buttonAtIndex(i)->sendActionsForControlEvents(kit::TouchUpInside);
    }
    // The alert goes away only after the run loop has advanced.
    kit::RunLoop::main().advance(1);
    ASSERT_EQ(prompt().alert(), nullptr);
  }

  // The app launched and brought to the foreground `uses` times in all.
  void use(int uses) {
    // Each pass is one return to the foreground, and the loop stops as soon as the prompt asks, so
    // uses after the prompt are not counted.
    for (int i = 0; i < uses && !asking(); ++i) RatemindHelper::settingInEnterForeground();
  }

  flowtest::TestHome home_;
  QDateTime now_ = QDateTime(QDate(2016, 5, 1), QTime(9, 0));
  std::shared_ptr<kit::Window> window_;
  QStringList opened_;
};

TEST_F(RatingPromptTest, TheAppsSettings) {
  RatemindHelper::initializeInAppFinishLaunch();
  const RatingPrompt::Settings settings = prompt().settings();
  // These are the thresholds the other tests walk through: five days, ten uses, no
  // significant-event threshold at -1, and a two-day wait after remind-later.
  EXPECT_EQ(settings.appId, Settings::shared().appStoreId());
  EXPECT_EQ(settings.daysUntilPrompt, 5.0);
  EXPECT_EQ(settings.usesUntilPrompt, 10);
  EXPECT_EQ(settings.significantEventsUntilPrompt, -1);
  EXPECT_EQ(settings.timeBeforeReminding, 2.0);
  EXPECT_FALSE(settings.debug);
  EXPECT_EQ(settings.ratingURL, CommonUtil::appStoreUrlFromAppStoreId(Settings::shared().appStoreId()));
  EXPECT_EQ(prompt().useCount(), 1) << "the launch counts as a use";
  EXPECT_FALSE(asking());
}

TEST_F(RatingPromptTest, AsksOnceBothDaysAndUsesHaveCome) {
  struct Case {
    const char* name;
    double daysBefore;
    int uses;  // the launch included
    bool asks;
  };
  // Both thresholds must be met: 4.9 days with ten uses and nine uses with six days stay silent,
  // while exactly five days with exactly ten uses asks.
  const Case cases[] = {
      {"ten uses, four days", 4.9, 10, false},
      {"nine uses, six days", 6, 9, false},
      {"ten uses, five days", 5, 10, true},
      {"many uses, many days", 30, 40, true},
  };
  for (const Case& c : cases) {
    fresh();
    RatemindHelper::initializeInAppFinishLaunch();
    days(c.daysBefore);
    // The launch already counted one use, so c.uses - 1 more entries make c.uses; for example, ten
    // uses means nine returns to the foreground.
    use(c.uses - 1);
    EXPECT_EQ(asking(), c.asks) << c.name;
    // This is checked only when the prompt is silent, because use() stops counting once the prompt
    // asks.
    if (!c.asks) EXPECT_EQ(prompt().useCount(), c.uses) << c.name;
    // Remind-later takes the alert down so the next case starts with none showing, and fresh()
    // clears the counters and answer.
    if (asking()) answer(QStringLiteral("以后再说"));
  }
}

TEST_F(RatingPromptTest, SignificantEventsNeverHoldItBackAndAlsoAsk) {
  RatemindHelper::initializeInAppFinishLaunch();
  use(9);
  EXPECT_EQ(prompt().useCount(), 10);
  // Ten uses are reached here, but the launch and the uses all fall at the same instant, so the
  // five days have not passed.
  EXPECT_FALSE(asking()) << "not five days yet";
  days(5);
  // Both thresholds are met when the event comes, so this shows the event path can ask and is
  // counted even though significantEventsUntilPrompt is -1.
  RatemindHelper::settingWhenUserSignificant();
  EXPECT_TRUE(asking()) << "a significant event may ask too";
  EXPECT_EQ(prompt().significantEventCount(), 1);
}

TEST_F(RatingPromptTest, RemindLaterWaitsTwoDays) {
  RatemindHelper::initializeInAppFinishLaunch();
  days(5);
  use(9);
  ASSERT_TRUE(asking());
  answer(QStringLiteral("以后再说"));
  // After remind-later, 1.9 days is under the two-day wait; the 0.1 day added later brings it to
  // exactly two.
  days(1.9);
  use(1);
  EXPECT_FALSE(asking());
  days(0.1);
  use(1);
  EXPECT_TRUE(asking());
}

TEST_F(RatingPromptTest, RatingOpensTheStorePageAndDecliningEndsIt) {
  RatemindHelper::initializeInAppFinishLaunch();
  days(5);
  use(9);
  // The rate answer opens the rating URL once and records that this version was rated, so thirty
  // more days and twenty more uses never ask again.
  answer(QStringLiteral("去评分"));
  EXPECT_EQ(opened_, QStringList{prompt().settings().ratingURL});
  days(30);
  use(20);
  EXPECT_FALSE(asking()) << "rated: not again for this version";

  // fresh() clears the rated state so that declining is tested from a clean start.
  fresh();
  RatemindHelper::initializeInAppFinishLaunch();
  days(5);
  use(9);
  answer(QStringLiteral("不,谢谢"));
  days(30);
  use(20);
  EXPECT_FALSE(asking());

  // A new version counts afresh.
  RatingPrompt::Settings next = prompt().settings();
  // A version different from the stored one starts the counts over, so the one return to the
  // foreground below counts as use 1, far below ten.
  next.appVersion = QStringLiteral("999");
  prompt().setSettings(next);
  RatemindHelper::settingInEnterForeground();
  EXPECT_EQ(prompt().useCount(), 1);
  EXPECT_FALSE(asking());
}

TEST_F(RatingPromptTest, DebugAsksAtEveryChanceAndRateAppOpensAtOnce) {
  RatemindHelper::initializeInAppFinishLaunch();
  // With debug on, a single return to the foreground asks even though no days have passed and the
  // uses are nowhere near ten.
  RatemindHelper::ratemindEnableDebug(true);
  RatemindHelper::settingInEnterForeground();
  EXPECT_TRUE(asking());
  answer(QStringLiteral("不,谢谢"));
  RatemindHelper::settingInEnterForeground();
  EXPECT_TRUE(asking()) << "debug ignores the answer too";
  answer(QStringLiteral("以后再说"));
  RatemindHelper::ratemindEnableDebug(false);
  // rateApp opens the rating URL at once with no alert; a size of one also shows that the
  // no-thanks and remind-later answers above opened nothing.
  RatemindHelper::rateApp();
  EXPECT_EQ(opened_.size(), 1);
}

TEST_F(RatingPromptTest, CountersSurviveARelaunch) {
  RatemindHelper::initializeInAppFinishLaunch();
  use(4);
  // Only the in-memory defaults are reset, so the counts reload from home_: one launch plus four
  // uses makes 5, and the second launch makes 6.
  kit::UserDefaults::resetForTesting();  // a new process over the same home
  RatemindHelper::initializeInAppFinishLaunch();
  EXPECT_EQ(prompt().useCount(), 6);
}

}  // namespace
