// The alert helpers: button indexes reported to the block, the re-showing flag, the shared
// instance's one block, and the one-button notice.

#include <QGuiApplication>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/host/Driver.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "ui/MyUIAlertView.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tip.h"
#include "ui/UIAlertView_Common.h"

namespace {

class AlertTest : public ::testing::Test {
protected:
  void SetUp() override { kit::RunLoop::main().discardPending(); }
  void TearDown() override { kit::RunLoop::main().discardPending(); }

  std::vector<std::shared_ptr<kit::AlertView>> alerts() const {
    return driver.findViews<kit::AlertView>([](const kit::AlertView& a) { return a.isVisible(); });
  }
  // Lets the queued show run and the fades end.
  void settle() {
    driver.idle();
    driver.advance(0.5);
  }

  kit::testing::Driver driver;
  std::vector<long> taps;
  MyUIAlertView::ButtonClickBlock record = [this](long index) { taps.push_back(index); };
};

TEST_F(AlertTest, ConfirmButtonsReportTheirIndexInListOrder) {
  MyUIAlertView::sharedInstance().alertTitle(QString(), QStringLiteral("确认要退出吗？"), record, false,
                                             {QStringLiteral("确定"), QStringLiteral("取消")});
  // Shown from the main queue, not at once.
  EXPECT_TRUE(alerts().empty());
  settle();
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_TRUE(driver.isShowing(QStringLiteral("确认要退出吗？")));
  EXPECT_EQ(alerts().front()->numberOfButtons(), 2);
  ASSERT_TRUE(driver.tapText(QStringLiteral("取消")));
  settle();
  EXPECT_EQ(taps, std::vector<long>{1});
  EXPECT_TRUE(alerts().empty());

  MyUIAlertView::sharedInstance().alertTitle(QString(), QStringLiteral("是否保存修改信息？"), record, false,
                                             {QStringLiteral("确定"), QStringLiteral("取消")});
  settle();
  ASSERT_TRUE(driver.tapText(QStringLiteral("确定")));
  settle();
  EXPECT_EQ(taps, (std::vector<long>{1, 0}));
}

// With the computer's keyboard, Escape is the button the caller names as the cancelling one,
// wherever it put it and whatever it is called, and Return the one other; a one-button notice
// takes either. Of several confirming choices Return picks none, nor does it where no button
// cancels (-1: no button pressed, the alert stays).
TEST_F(AlertTest, ReturnConfirmsAndEscapeCancels) {
  struct Case {
    QStringList buttons;
    long cancel;
    QString key;
    long index;
  };
  const Case cases[] = {
      {{"取消", "确定"}, 0, "Return", 1},
      {{"取消", "确定"}, 0, "Escape", 0},
      {{"确定", "取消"}, 1, "Return", 0},
      {{"确定", "取消"}, 1, "Escape", 1},
      {{"暂不", "去看看"}, 0, "Escape", 0},
      {{"确定"}, -1, "Return", 0},
      {{"确定"}, -1, "Escape", 0},
      {{"取消", "拍照", "相册"}, 0, "Return", -1},
      {{"取消", "拍照", "相册"}, 0, "Escape", 0},
      {{"拍照", "相册", "取消"}, 2, "Return", -1},
      {{"一", "二", "三"}, -1, "Return", -1},
      {{"取消", "确定"}, -1, "Return", -1},
      {{"取消", "确定"}, -1, "Escape", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.buttons.join(',') + " " + c.key).toStdString());
    taps.clear();
    MyUIAlertView::sharedInstance().alertTitle(QString(), QStringLiteral("确认要退出吗？"), record, false, c.buttons,
                                               c.cancel);
    settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(driver.pressKey(c.key), c.index >= 0);
    settle();
    EXPECT_EQ(taps, c.index >= 0 ? std::vector<long>{c.index} : std::vector<long>{});
    EXPECT_EQ(alerts().size(), c.index >= 0 ? 0u : 1u);
    for (const auto& alert : alerts()) alert->dismissWithClickedButtonIndex(0, false);
  }
}

TEST_F(AlertTest, AProgressOverlayShownOverTheWindowLaterLeavesTheAlertTappable) {
  MyUIAlertView::sharedInstance().alertTitle(QString(), QStringLiteral("确认要退出吗？"), record, false,
                                             {QStringLiteral("确定"), QStringLiteral("取消")});
  settle();
  // A request starts meanwhile: its spinner covers the whole window.
  Tip::tipProgress(QStringLiteral("加载中"), nullptr);
  settle();
  ASSERT_TRUE(driver.isShowing(QStringLiteral("加载中")));
  ASSERT_TRUE(driver.tapText(QStringLiteral("确定")));
  settle();
  EXPECT_EQ(taps, std::vector<long>{0});
  Tip::tipImmediateHideOnView(std::shared_ptr<kit::View>(driver.windowPointer()));
}

// A note on the window (a message, a success, an error) says what concerns no screen in front: it
// shows over the alert up then, in front of everything a tap could reach, and leaves it to be
// answered once it has gone. A spinner that comes on the same overlay goes back under the alert.
TEST_F(AlertTest, ANoteOnTheWindowShowsOverTheAlertInFront) {
  struct Case {
    const char* name;
    std::function<void()> show;
    QString text;
  };
  const Case cases[] = {
      {"a message", [] { Tip::tipMsg(QStringLiteral("已复制"), nullptr); }, QStringLiteral("已复制")},
      {"a success", [] { Tip::tipSuccess(QStringLiteral("保存成功"), nullptr); }, QStringLiteral("保存成功")},
      {"an error", [] { Tip::tipError(QStringLiteral("网络不给力"), nullptr); }, QStringLiteral("网络不给力")},
      {"a long error", [] { Tip::tipError(QStringLiteral("服务器开小差了，请稍后再试一次吧"), nullptr); },
       QStringLiteral("服务器开小差了，请稍后再试一次吧")},
  };
  kit::Window& window = driver.window();
  const kit::Point middle = window.bounds().center();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    taps.clear();
    MyUIAlertView::sharedInstance().alertTitle(QString(), QStringLiteral("确认要退出吗？"), record, false,
                                               {QStringLiteral("确定"), QStringLiteral("取消")});
    settle();
    ASSERT_EQ(alerts().size(), 1u);
    c.show();
    settle();
    const auto overlay = ProgressOverlay::overlayForView(window);
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->isShowing());
    EXPECT_TRUE(driver.isShowing(c.text));
    EXPECT_EQ(window.hitTest(middle), overlay) << "the note is in front of the alert";
    // Its time over, the alert is answered as before.
    driver.advance(Tip::kMessageSeconds + 1);
    EXPECT_FALSE(driver.isShowing(c.text));
    ASSERT_TRUE(driver.tapText(QStringLiteral("确定")));
    settle();
    EXPECT_EQ(taps, std::vector<long>{0});
  }

  // A note, then a spinner on the window while the alert is up: the alert takes its taps again.
  MyUIAlertView::sharedInstance().alertTitle(QString(), QStringLiteral("确认要退出吗？"), record, false,
                                             {QStringLiteral("确定"), QStringLiteral("取消")});
  settle();
  Tip::tipError(QStringLiteral("网络不给力"), nullptr);
  Tip::tipProgress(QStringLiteral("加载中"), nullptr);
  settle();
  ASSERT_TRUE(driver.isShowing(QStringLiteral("加载中")));
  taps.clear();
  ASSERT_TRUE(driver.tapText(QStringLiteral("取消")));
  settle();
  EXPECT_EQ(taps, std::vector<long>{1});
  Tip::tipImmediateHideOnView(std::shared_ptr<kit::View>(driver.windowPointer()));
}

TEST_F(AlertTest, NoTitleShowsOnlyTheMessage) {
  MyUIAlertView::sharedInstance().alertTitle(QString(), QStringLiteral("只有消息"), record, false,
                                             {QStringLiteral("确定")});
  settle();
  ASSERT_EQ(alerts().size(), 1u);
  const auto alert = alerts().front();
  QStringList shown;
  for (const auto& label : driver.findViews<kit::Label>()) {
    if (label->isDescendantOf(alert.get())) shown << label->text();
  }
  EXPECT_EQ(shown, (QStringList{QStringLiteral("只有消息"), QStringLiteral("确定")}));
}

TEST_F(AlertTest, WithTheFlagEveryTapBringsTheAlertBackWithItsFirstButton) {
  MyUIAlertView::sharedInstance().alertTitle(QStringLiteral("提示"), QStringLiteral("请选择"), record, true,
                                             {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
  settle();
  ASSERT_TRUE(driver.tapText(QStringLiteral("三")));
  settle();
  EXPECT_EQ(taps, std::vector<long>{2});
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts().front()->title(), QStringLiteral("提示"));
  EXPECT_EQ(alerts().front()->message(), QStringLiteral("请选择"));
  EXPECT_EQ(alerts().front()->numberOfButtons(), 1);
  EXPECT_EQ(alerts().front()->buttonTitleAtIndex(0), QStringLiteral("一"));

  // And again, for as long as the user taps.
  ASSERT_TRUE(driver.tapText(QStringLiteral("一")));
  settle();
  EXPECT_EQ(taps, (std::vector<long>{2, 0}));
  EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(AlertTest, SecondAlertsBlockAnswersForBoth) {
  std::vector<long> firstTaps;
  MyUIAlertView::sharedInstance().alertTitle(QStringLiteral("第一个"), QString(),
                                             [&](long i) { firstTaps.push_back(i); }, false,
                                             {QStringLiteral("甲"), QStringLiteral("乙")});
  MyUIAlertView::sharedInstance().alertTitle(QStringLiteral("第二个"), QString(), record, false,
                                             {QStringLiteral("丙"), QStringLiteral("丁")});
  settle();
  ASSERT_EQ(alerts().size(), 2u);
  ASSERT_TRUE(driver.tapText(QStringLiteral("丁")));
  settle();
  ASSERT_TRUE(driver.tapText(QStringLiteral("甲")));
  settle();
  EXPECT_TRUE(firstTaps.empty());
  EXPECT_EQ(taps, (std::vector<long>{1, 0}));
  EXPECT_TRUE(alerts().empty());
}

TEST_F(AlertTest, NoticeIsTitledWithTheDisplayNameAndHasOneButton) {
  const QString before = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("流量银行"));
  UIAlertView_Common::alertMsg(QStringLiteral("已是最新版本"));
  settle();
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts().front()->title(), QStringLiteral("流量银行"));
  EXPECT_EQ(alerts().front()->numberOfButtons(), 1);
  EXPECT_EQ(alerts().front()->buttonTitleAtIndex(0), QStringLiteral("好"));
  EXPECT_TRUE(driver.isShowing(QStringLiteral("流量银行")));
  ASSERT_TRUE(driver.tapText(QStringLiteral("好")));
  settle();
  EXPECT_TRUE(alerts().empty());
  QGuiApplication::setApplicationDisplayName(before);
}

}  // namespace
