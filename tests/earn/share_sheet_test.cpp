// The share sheet: the panel over the window, the ways in pages of eight with their frames,
// the page indicator, the copy text, the cancel button, and how it comes and goes.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "earn/SharePopupView.h"
#include "platform/graphics/Pasteboard.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHome.h"
#include "tests/support/VirtualClockTest.h"
#include "ui/Tip.h"

namespace {

// Gives n way names by cycling through the nine in the table: for n = 17 that is all nine, then
// the first eight again.
QStringList names(int n) {
  const QStringList all{QStringLiteral("微信好友"), QStringLiteral("微信朋友圈"), QStringLiteral("QQ好友"),
                        QStringLiteral("QQ空间"),   QStringLiteral("新浪微博"),   QStringLiteral("人人网"),
                        QStringLiteral("短信"),     QStringLiteral("手机通讯录"), QStringLiteral("好友动态")};
  QStringList list;
  for (int i = 0; i < n; ++i) list << all[i % all.size()];
  return list;
}

class Sheet : public flowtest::VirtualClockTest {
protected:
  // A 320 by 568 window at scale 2 holds an empty root screen; tips reach that window through a
  // weak pointer, so the provider never keeps it alive once the driver is gone.
  void SetUp() override {
    VirtualClockTest::SetUp();
    driver = std::make_unique<kit::testing::Driver>(kit::Size(320, 568), 2);
    driver->setRootViewController(std::make_shared<kit::ViewController>());
    std::weak_ptr<kit::Window> window = driver->windowPointer();
    Tip::setApplicationWindowProvider([window]() -> std::shared_ptr<kit::View> { return window.lock(); });
  }
  // The provider is cleared before the driver and its window go away.
  void TearDown() override {
    Tip::setApplicationWindowProvider({});
    driver.reset();
    VirtualClockTest::TearDown();
  }
  // picks is cleared so each sheet's record of taps starts empty; settle lets the sheet finish
  // coming up before any check.
  std::shared_ptr<SharePopupView> show(int ways, const std::optional<QString>& copy = std::nullopt) {
    picks.clear();
    auto sheet = SharePopupView::popupInViewtitlecopyTextsocialListsocailButtonClicked(
        driver->windowPointer(), QStringLiteral("分享"), copy, names(ways),
        [this](SharePopupView&, qint32 index) { picks.push_back(index); });
    driver->settle();
    return sheet;
  }

  flowtest::TestHome home_;
  std::unique_ptr<kit::testing::Driver> driver;
  std::vector<qint32> picks;
};

TEST_F(Sheet, WaysSitFourToARowTwoRowsToAPage) {
  // Nine ways need two pages: eight on the first, the ninth alone on the second.
  auto sheet = show(9);
  // On a 320-point screen the step is 75: columns at 25, 100, 175 and 250; rows at 10 and 98.
  const struct {
    int index;
    kit::Rect button;
    kit::Rect label;
  } cases[] = {
      {0, kit::Rect(25, 10, 45, 45), kit::Rect(5, 60, 85, 14)},
      {3, kit::Rect(250, 10, 45, 45), kit::Rect(230, 60, 85, 14)},
      {4, kit::Rect(25, 98, 45, 45), kit::Rect(5, 148, 85, 14)},
      {7, kit::Rect(250, 98, 45, 45), kit::Rect(230, 148, 85, 14)},
      {8, kit::Rect(25 + 320, 10, 45, 45), kit::Rect(5 + 320, 60, 85, 14)},
  };
  // Each label is 85 wide, centred under its 45-point button and 5 below it: button 25 to 70 and
  // label 5 to 90 both centre at 47.5, and the label top is 10 + 45 + 5 = 60. Each button's tag is
  // its index in the list.
  for (const auto& c : cases) {
    EXPECT_EQ(sheet->wayButtons()[std::size_t(c.index)]->frame(), c.button) << c.index;
    EXPECT_EQ(sheet->wayButtons()[std::size_t(c.index)]->tag(), c.index);
    EXPECT_EQ(sheet->wayLabels()[std::size_t(c.index)]->frame(), c.label) << c.index;
  }
  // The pages strip starts 45 below the panel top and is 188 high; two pages make its content 640
  // wide.
  EXPECT_EQ(sheet->pagesView()->frame(), kit::Rect(0, 45, 320, 188));
  EXPECT_EQ(sheet->pagesView()->contentSize(), kit::Size(640, 183));
  EXPECT_EQ(sheet->pageControl()->numberOfPages(), 2);
  EXPECT_FALSE(sheet->pageControl()->isHidden());
  // The indicator's bottom is 20 below the strip, at 45 + 188 + 20 = 253, centred on the 160-point
  // middle.
  EXPECT_DOUBLE_EQ(sheet->pageControl()->frame().maxY(), 45 + 188 + 20);
  EXPECT_DOUBLE_EQ(sheet->pageControl()->frame().midX(), 160);
  // A name outside the picture table has no picture but keeps its tappable place.
  EXPECT_TRUE(sheet->wayButtons()[7]->currentBackgroundImage().isNull());
  EXPECT_FALSE(sheet->wayButtons()[0]->currentBackgroundImage().isNull());
  driver->tap(*sheet->wayButtons()[7]);
  EXPECT_EQ(picks, std::vector<qint32>{7});
  // Well past the 0.3 s a close takes, the sheet is still up where it was.
  const kit::Rect up = sheet->frame();
  driver->advance(1);
  driver->settle();
  EXPECT_EQ(sheet->superview(), driver->windowPointer()) << "picking does not close the sheet";
  EXPECT_EQ(sheet->frame(), up);
  EXPECT_TRUE(driver->isVisible(*sheet->wayButtons()[0]));
}

TEST_F(Sheet, EightWaysFillOnePageWithoutDots) {
  auto sheet = show(8, QStringLiteral("复制"));
  // Eight ways fit one 320-wide page, and the indicator counts a single page.
  EXPECT_EQ(sheet->pagesView()->contentSize(), kit::Size(320, 183));
  EXPECT_EQ(sheet->pageControl()->numberOfPages(), 1);
  // No dot is drawn for the single page: the indicator's place stays white.
  const QImage picture = driver->render(1);
  const kit::Rect dots = sheet->pageControl()->convertRect(sheet->pageControl()->bounds(), nullptr);
  const int middle = int(dots.midY());
  for (int x = int(dots.minX()); x < int(dots.maxX()); ++x) {
    ASSERT_EQ(QColor(picture.pixel(x, middle)), QColor(Qt::white)) << x;
  }
  // Two pages do draw their dots there.
  sheet->cancelClicked();
  driver->advance(0.5);
  auto two = show(9, QStringLiteral("复制"));
  const QImage drawn = driver->render(1);
  const kit::Rect twoDots = two->pageControl()->convertRect(two->pageControl()->bounds(), nullptr);
  EXPECT_EQ(int(twoDots.midY()), middle);
  int marked = 0;
  // Counts the pixels on that same line that are not white; any drawn dot makes the count
  // positive.
  for (int x = int(twoDots.minX()); x < int(twoDots.maxX()); ++x) marked += QColor(drawn.pixel(x, middle)) != Qt::white;
  EXPECT_GT(marked, 0);
}

TEST_F(Sheet, TheCopyTextMakesThePanelTallerAndCanBeCopied) {
  // With a copy text the panel is 328 high, 46 more than the 282 without; the cancel button's top
  // stays 50 above the panel bottom (328 - 278, 282 - 232). An empty text and no text give the
  // same panel and no copy button.
  const struct {
    std::optional<QString> copy;
    double panel;
    double cancelTop;
  } cases[] = {
      {QStringLiteral("复制这段话"), 328, 278},
      {QString(), 282, 232},
      {std::nullopt, 282, 232},
  };
  for (const auto& c : cases) {
    auto sheet = show(3, c.copy);
    EXPECT_EQ(sheet->contentView()->frame(), kit::Rect(0, 568 - c.panel, 320, c.panel));
    // The cancel button keeps 15 points on each side: 290 = 320 - 2 * 15.
    EXPECT_EQ(sheet->cancelButton()->frame(), kit::Rect(15, c.cancelTop, 290, 35));
    EXPECT_EQ(sheet->copyButton() != nullptr, c.copy && !c.copy->isEmpty());
    sheet->cancelClicked();
    driver->advance(0.5);
    EXPECT_EQ(sheet->superview(), nullptr);
  }
  flowtest::LogCapture log;
  // The pasteboard is emptied first, so the check below can only pass on what the copy button put
  // there.
  kit::Pasteboard::generalPasteboard().setString(QString());
  auto sheet = show(3, QStringLiteral("邀请码Q1234567"));
  // The copy tap puts the text on the pasteboard, closes the sheet within 0.5 s and shows one
  // success tip.
  driver->tap(*sheet->copyButton());
  driver->advance(0.5);
  EXPECT_EQ(kit::Pasteboard::generalPasteboard().string(), QStringLiteral("邀请码Q1234567"));
  EXPECT_EQ(sheet->superview(), nullptr);
  driver->idle();
  EXPECT_EQ(log.countEnding(QStringLiteral("tip success :复制成功")), 1);
}

TEST_F(Sheet, ItSlidesUpOverADimmedWindowAndDownAgain) {
  // Called directly rather than through show(), so no settle has run and the frames below are read
  // from the start of the slide.
  auto sheet = SharePopupView::popupInViewtitlecopyTextsocialListsocailButtonClicked(
      driver->windowPointer(), QStringLiteral("分享"), std::nullopt, names(2), {});
  // The sheet covers the whole window; its panel comes to rest at shownTop, 568 - 282 = 286, 282
  // being the panel height with no copy text.
  EXPECT_EQ(sheet->frame(), kit::Rect(0, 0, 320, 568));
  EXPECT_EQ(sheet->shownTop(), 568 - 282);
  driver->advance(0.15);
  // Midway through the slide the presentation layer's top, position.y less half the height, lies
  // between the resting top and the window bottom.
  const kit::LayerProperties moving = sheet->contentView()->layer()->presentation();
  const double halfway = moving.position.y - moving.bounds.height() / 2;
  EXPECT_GT(halfway, 568 - 282);
  EXPECT_LT(halfway, 568);
  driver->advance(0.2);
  EXPECT_EQ(sheet->contentView()->frame().y(), 568 - 282);
  ASSERT_TRUE(sheet->backgroundColor());
  // The dimming over the window is half transparent once the sheet is up.
  EXPECT_DOUBLE_EQ(sheet->backgroundColor()->alpha(), 0.5);
  bool done = false;
  // The close runs 0.3 s: not done at 0.2 s, done and removed by 0.35 s.
  sheet->disappearWithComplete([&] { done = true; });
  driver->advance(0.2);
  EXPECT_FALSE(done);
  EXPECT_EQ(sheet->superview(), driver->windowPointer());
  driver->advance(0.15);
  EXPECT_TRUE(done);
  EXPECT_EQ(sheet->superview(), nullptr);
}

TEST_F(Sheet, AnEmptyListShowsTitleSeparatorAndCancelOnly) {
  // With no ways there are no buttons and the strip is zero wide, yet the title and cancel show,
  // and cancelling reports no pick.
  auto sheet = show(0);
  EXPECT_TRUE(sheet->wayButtons().empty());
  EXPECT_EQ(sheet->pagesView()->contentSize().width, 0);
  EXPECT_TRUE(driver->isShowing(QStringLiteral("分享")));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("取消")));
  driver->tap(*sheet->cancelButton());
  driver->advance(0.5);
  EXPECT_EQ(sheet->superview(), nullptr);
  EXPECT_TRUE(picks.empty());
}

// On the desktop Escape is the cancel button, in both looks of the sheet; Return picks no way.
TEST_F(Sheet, EscapeCancelsTheSheet) {
  // Both sheet looks are tried; picks is cleared after the sheet is built because the image-cancel
  // sheet bypasses show().
  for (const bool imageCancel : {false, true}) {
    SCOPED_TRACE(imageCancel ? "image cancel button" : "titled cancel button");
    auto sheet = imageCancel ? SharePopupView::popupInViewtitlesocialListsocailButtonClicked(
                                   driver->windowPointer(), QStringLiteral("分享"), names(3),
                                   [this](SharePopupView&, qint32 index) { picks.push_back(index); })
                             : show(3);
    picks.clear();
    driver->settle();
    // pressKey tells whether the key was taken: Return is not, Escape is.
    EXPECT_FALSE(driver->pressKey(QStringLiteral("Return")));
    ASSERT_TRUE(driver->pressKey(QStringLiteral("Escape")));
    driver->advance(0.5);
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_TRUE(picks.empty());
  }
}

TEST_F(Sheet, TheIndicatorFollowsThePageTheWaysRestOn) {
  // 17 ways need three pages of eight: 8 + 8 + 1.
  auto sheet = show(17);
  EXPECT_EQ(sheet->pageControl()->numberOfPages(), 3);
  // The indicator follows only when scrolling ends, so the delegate call is made after each
  // offset: 640 over a 320 width gives page 2.
  sheet->pagesView()->setContentOffset(kit::Point(640, 0));
  sheet->scrollViewDidEndDecelerating(*sheet->pagesView());
  EXPECT_EQ(sheet->pageControl()->currentPage(), 2);
  // 319.5 is half a point short of the second page yet counts as it: (319.5 + 0.9) / 320 = 1.001,
  // truncated to 1.
  sheet->pagesView()->setContentOffset(kit::Point(319.5, 0));
  sheet->scrollViewDidEndDecelerating(*sheet->pagesView());
  EXPECT_EQ(sheet->pageControl()->currentPage(), 1) << "(offset + 0.9) / width, truncated";
}

}  // namespace
