// The paged image viewer (pages as addresses or images come and go, the blank page past the
// last, the tap rules, closing, the older systems' geometry) and the sliding pop menu (folded
// and unfolded frames, taps, drags, presses).

#include <QImage>

#include <future>
#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextLayer.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockTest.h"
#include "tests/ui/ComponentTestSupport.h"
#include "ui/CircleImgLayer.h"
#include "ui/CommicView.h"
#include "ui/SlidePopMenuView.h"

namespace {

// Builds a 40 by 30 picture of one colour at scale 1, enough to fill a page and be told apart by
// colour.
kit::Image picture(QColor color) {
  QImage pixels(40, 30, QImage::Format_ARGB32);
  pixels.fill(color);
  return kit::Image(pixels, 1);
}

std::vector<kit::Image> pictures(int count) {
  std::vector<kit::Image> list;
  // The hue rises by 40 for each picture, so neighbouring pages get different colours.
  for (int i = 0; i < count; ++i) list.push_back(picture(QColor::fromHsv(i * 40, 200, 220)));
  return list;
}

class ViewerTest : public flowtest::VirtualClockTest {
protected:
  componenttest::Stage stage;
  // System 14 gives the full-screen geometry. The last viewer test builds one for system 6 to
  // compare.
  std::shared_ptr<CommicView> viewer = CommicView::makeForSystem(14);
  // w is the page width, matching the 375 by 667 screen the frames below assume.
  const double w = 375;

  // Every page has a spinner, the dots count the pages, and page i starts at x = 375 * i, so page
  // 2 sits at 750.
  void checkInvariants() {
    ASSERT_EQ(viewer->imgViews().size(), viewer->indiViews().size());
    EXPECT_EQ(viewer->pageCtl()->numberOfPages(), long(viewer->imgViews().size()));
    for (size_t i = 0; i < viewer->imgViews().size(); ++i)
      EXPECT_DOUBLE_EQ(viewer->imgViews()[i]->frame().x(), w * double(i));
  }
  // Lets a swipe land on a page.
  void settleOn(long page) {
    // Setting the offset alone does not tell the viewer anything. The delegate call that follows
    // imitates the end of a swipe, where the viewer reads the page it landed on.
    viewer->backScrollView()->setContentOffset(kit::Point(w * double(page), 0));
    viewer->scrollViewDidEndDecelerating(*viewer->backScrollView());
  }
};

TEST_F(ViewerTest, SlidesInOverTheWindowWithOnePagePerImageAndABlankOneAfter) {
  viewer->loadingImgs(pictures(3));
  checkInvariants();
  // loadingImgs puts the viewer on the window by itself.
  EXPECT_EQ(viewer->superviewPointer(), &stage.driver.window());
  stage.driver.advance(0.05);
  // After 0.05 seconds the presentation layer is still past x = 200, showing that the viewer
  // slides in from the right.
  EXPECT_GT(viewer->layer()->presentation().frame().x(), 200);  // sliding in from the right
  stage.driver.settle();
  EXPECT_EQ(viewer->frame(), kit::Rect(0, 0, 375, 667));
  // The content width is 4 * 375 = 1500: three pages plus the blank page after the last.
  EXPECT_EQ(viewer->backScrollView()->contentSize(), kit::Size(4 * w, 667));
  EXPECT_FALSE(viewer->pageCtl()->isHidden());
  // Pictures given directly need no loading, so every spinner is hidden and stopped.
  for (const auto& spinner : viewer->indiViews()) {
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
  }
  // The dots sit 30 points above the screen's bottom, centred.
  EXPECT_DOUBLE_EQ(viewer->pageCtl()->frame().maxY(), 667 - 30);
  EXPECT_DOUBLE_EQ(viewer->pageCtl()->center().x, 375 / 2.0);
}

TEST_F(ViewerTest, PagesComeAndGoWithTheCountAndAnOffsetPastTheEndComesBack) {
  struct Step {
    int count;
    long expectedPages;
    bool dotsHidden;
  };
  // The page count follows the picture count, and the content always has one blank page more. The
  // dots hide when there is one page or none.
  const Step steps[] = {{3, 3, false}, {5, 5, false}, {2, 2, false}, {1, 1, true}, {0, 0, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.count);
    const auto before = viewer->imgViews();
    viewer->loadingImgs(pictures(step.count));
    checkInvariants();
    EXPECT_EQ(long(viewer->imgViews().size()), step.expectedPages);
    EXPECT_EQ(viewer->pageCtl()->isHidden(), step.dotsHidden);
    EXPECT_EQ(viewer->backScrollView()->contentSize().width, w * double(step.count + 1));
    // Pages that stay are the same views.
    for (size_t i = 0; i < std::min(before.size(), viewer->imgViews().size()); ++i) {
      EXPECT_EQ(before[i], viewer->imgViews()[i]);
    }
  }
  // 5 pages on page 4, then 2: back to the last page, which becomes current.
  viewer->loadingImgs(pictures(5));
  viewer->gotoPage(4);
  EXPECT_EQ(viewer->backScrollView()->contentOffset().x, 4 * w);
  // Removing 3 of 5 pages leaves 2. The offset of 4 * 375 = 1500 is past the new content, so it is
  // pulled back to the last page at 375, which becomes page 1.
  viewer->removeImgviewsWithCount(3);
  stage.driver.settle();
  EXPECT_EQ(viewer->backScrollView()->contentOffset().x, w);
  EXPECT_EQ(viewer->pageCtl()->currentPage(), 1);
}

TEST_F(ViewerTest, SettlingOnTheBlankPageClosesAndResets) {
  struct Case {
    int count;
    long blankPage;
  };
  // The blank page's index equals the picture count: page 3 at x = 1125 for three pictures, and
  // page 0 when there are none.
  const Case cases[] = {{1, 1}, {0, 0}, {3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    viewer->loadingImgs(pictures(c.count));
    stage.driver.settle();
    // With more than one picture, first landing on the last real page shows that landing there
    // alone does not close the viewer.
    if (c.count > 1) {
      settleOn(c.count - 1);
      EXPECT_EQ(viewer->pageCtl()->currentPage(), c.count - 1);
      EXPECT_EQ(viewer->superviewPointer(), &stage.driver.window());
    }
    settleOn(c.blankPage);
    // The pages are cleared as soon as the swipe lands. Leaving the window waits for the fade.
    EXPECT_TRUE(viewer->imgViews().empty());  // reset at once
    stage.driver.settle();
    EXPECT_FALSE(viewer->superviewPointer());
    // Alpha is back at 1 after the fade, so the next showing is not left transparent.
    EXPECT_DOUBLE_EQ(viewer->alpha(), 1);
  }
}

TEST_F(ViewerTest, TapRulesCloseOnAnyTapOrOnTheLastPageOnly) {
  struct Case {
    bool tapToClose;
    bool tapLastPage;
    long page;
    bool closes;
  };
  // Fields are tap-to-close, tap-last-page-to-close, the page shown, and whether the tap closes.
  // With three pictures the last page is 2. Tap-to-close closes from any page, the last-page rule
  // closes only on page 2, and neither rule leaves the viewer open.
  const Case cases[] = {
      {false, true, 0, false},  {false, true, 2, true}, {true, false, 0, true},
      {false, false, 2, false}, {true, true, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tapToClose << c.tapLastPage << c.page);
    viewer->loadingImgs(pictures(3));
    viewer->setIsTapToClose(c.tapToClose);
    viewer->setIsTapLastPageToClose(c.tapLastPage);
    stage.driver.settle();
    viewer->gotoPage(c.page);
    // The point (180, 300) lies well inside the page, so the tap lands on the viewer.
    ASSERT_TRUE(stage.driver.tapAt(kit::Point(180, 300)));
    stage.driver.settle();
    EXPECT_EQ(!viewer->superviewPointer(), c.closes);
    if (c.closes) {
      // Every close clears both rules.
      EXPECT_FALSE(viewer->isTapToClose());
      EXPECT_FALSE(viewer->isTapLastPageToClose());
      EXPECT_TRUE(viewer->imgViews().empty());
    }
    // Each case ends by detaching and resetting, so no state carries into the next.
    viewer->removeFromWindow();
    viewer->reset();
  }
}

TEST_F(ViewerTest, ClosesByItselfAfterTheDelay) {
  viewer->loadingImgs(pictures(2));
  // Nothing happens before 3 seconds. At 3.1 the viewer is fading but still attached, and by 3.6
  // it has left the window.
  viewer->autoCloseAfter(3);
  stage.driver.advance(2.9);
  EXPECT_TRUE(viewer->superviewPointer());
  stage.driver.advance(0.2);
  EXPECT_TRUE(viewer->superviewPointer());  // fading
  stage.driver.advance(0.5);
  EXPECT_FALSE(viewer->superviewPointer());
}

TEST_F(ViewerTest, ADelayOfAnEarlierShowingNeverClosesTheNextOne) {
  viewer->loadingImgs(pictures(2));
  viewer->autoCloseAfter(3);
  stage.driver.advance(1);
  viewer->close();  // the user closed it first
  stage.driver.advance(0.5);
  ASSERT_FALSE(viewer->superviewPointer());

  // The first showing's 3-second timer would fire at 3 seconds. The second showing starts at 1.5
  // and is carried past that by the 5-second advance.
  viewer->loadingImgs(pictures(3));
  stage.driver.advance(5);
  EXPECT_TRUE(viewer->superviewPointer()) << "the second showing stays until it is closed";
  EXPECT_EQ(viewer->imgViews().size(), 3u);
}

// As a user opens it again: no page is chosen before looking.
TEST_F(ViewerTest, EveryShowingOpensOnItsFirstPicture) {
  struct Case {
    const char* name;
    std::function<void()> closeFirst;
  };
  // Three ways of ending a showing that was left on page 1 before the next one opens.
  const Case cases[] = {
      {"closed by a tap",
       [this] {
         viewer->setIsTapToClose(true);
         ASSERT_TRUE(stage.driver.tapAt(kit::Point(180, 300)));
         stage.driver.settle();
       }},
      {"swiped past the last page", [this] { settleOn(long(viewer->imgViews().size())); }},
      {"reset while shown", [this] { viewer->reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer->loadingImgs(pictures(3));
    stage.driver.settle();
    settleOn(1);
    c.closeFirst();
    stage.driver.settle();
    viewer->removeFromWindow();

    // The second showing puts red first, so the screen colour tells which page is shown.
    viewer->loadingImgs({picture(Qt::red), picture(Qt::blue)});
    stage.driver.settle();
    EXPECT_EQ(viewer->backScrollView()->contentOffset().x, 0);
    EXPECT_EQ(viewer->pageCtl()->currentPage(), 0);
    const QImage shown = stage.render();
    // The middle of the 375 by 667 screen is (187, 333). The colour there must be within 40 of
    // red.
    EXPECT_TRUE(componenttest::near(componenttest::colorAt(shown, kit::Point(187, 333)), QColor(Qt::red), 40))
        << "the first picture shows, not only the veil";
    viewer->removeFromWindow();
    viewer->reset();
    stage.driver.settle();
  }
}

TEST_F(ViewerTest, AShowingStartedWhileAnEarlierOneFadesOutStays) {
  // Each delay after close() falls inside the close's fade, so the new showing starts while the
  // old one is fading out.
  for (const double after : {0.0, 0.2, 0.39}) {
    SCOPED_TRACE(after);
    viewer->loadingImgs(pictures(3));
    stage.driver.settle();
    viewer->close();
    stage.driver.advance(after);
    viewer->loadingImgs({picture(Qt::red), picture(Qt::blue)});
    viewer->setIsTapLastPageToClose(true);
    stage.driver.settle();
    stage.driver.advance(1);
    EXPECT_EQ(viewer->superviewPointer(), &stage.driver.window()) << "the new showing is not closed";
    EXPECT_EQ(viewer->imgViews().size(), 2u);
    EXPECT_TRUE(viewer->isTapLastPageToClose()) << "its tap rules stay";
    EXPECT_DOUBLE_EQ(viewer->alpha(), 1);
    // The presentation opacity must also be 1, so the fade that was cut short is no longer dimming
    // the viewer.
    EXPECT_DOUBLE_EQ(viewer->layer()->presentation().opacity, 1);
    // It closes when asked.
    viewer->close();
    stage.driver.settle();
    EXPECT_FALSE(viewer->superviewPointer());
    EXPECT_TRUE(viewer->imgViews().empty());
    EXPECT_DOUBLE_EQ(viewer->alpha(), 1);
  }
}

// The close of a showing left on its third picture is cut short by the next showing: that one
// still opens on its own first picture, its dots on the first, without the tap rules of the
// showing that was being closed.
TEST_F(ViewerTest, AShowingStartedWhileACloseFadesOpensOnItsFirstPicture) {
  for (const double after : {-1.0, 0.0, 0.2, 0.39}) {
    // -1 marks the case with no advance at all.
    SCOPED_TRACE(after);  // -1: shown again before the close's fade began
    viewer->loadingImgs(pictures(3));
    stage.driver.settle();
    settleOn(2);
    ASSERT_EQ(viewer->pageCtl()->currentPage(), 2);
    viewer->setIsTapToClose(true);
    viewer->setIsTapLastPageToClose(true);
    viewer->close();
    if (after >= 0) stage.driver.advance(after);
    // The tap rules set above belong to the showing being closed. The new showing must not inherit
    // them, as checked below.
    viewer->loadingImgs({picture(Qt::red), picture(Qt::blue), picture(Qt::green)});
    stage.driver.settle();
    EXPECT_EQ(viewer->backScrollView()->contentOffset().x, 0);
    EXPECT_EQ(viewer->pageCtl()->currentPage(), 0);
    const QImage shown = stage.render();
    EXPECT_TRUE(componenttest::near(componenttest::colorAt(shown, kit::Point(187, 333)), QColor(Qt::red), 40))
        << "the first picture shows";
    EXPECT_FALSE(viewer->isTapToClose());
    EXPECT_FALSE(viewer->isTapLastPageToClose());
    viewer->removeFromWindow();
    viewer->reset();
    stage.driver.settle();
  }
}

TEST_F(ViewerTest, AddressesLoadThroughTheCacheAndAFailedOneKeepsItsSpinner) {
  const QString cached = QStringLiteral("https://img.example.com/commic/page-1.png");
  // Only the first address is stored in the cache. The second has nothing to load from it.
  kit::ImageCache::shared().store(picture(Qt::red), cached);
  viewer->loadingImgsWithURLs({cached, QStringLiteral("https://img.example.com/commic/page-2.png")});
  EXPECT_EQ(viewer->urls().size(), 2);
  // A page waiting for its picture shows a running spinner.
  EXPECT_TRUE(viewer->indiViews()[0]->isAnimating());
  // A barrier: the cache answers in order, so once a later query has its answer the first
  // address's answer is on the main queue.
  std::promise<void> done;
  kit::ImageCache::shared().queryAsync(cached, [&done](kit::ImageCache&, const QString&, const kit::Image&,
                                                       kit::ImageCache::Source) { done.set_value(); });
  done.get_future().wait();
  // idle() runs the main-queue work that puts the cached picture into page 0.
  stage.driver.idle();
  EXPECT_FALSE(viewer->imgViews()[0]->image().isNull());
  EXPECT_TRUE(viewer->indiViews()[0]->isHidden());
  EXPECT_FALSE(viewer->indiViews()[0]->isAnimating());
  // The second address has no answer yet, so its spinner keeps running.
  EXPECT_TRUE(viewer->indiViews()[1]->isAnimating());
  EXPECT_FALSE(viewer->pageCtl()->isHidden());
}

TEST_F(ViewerTest, TheInterfaceFileConnectsTheDotsAndTheSharedViewerIsOne) {
  const auto shared = CommicView::sharedInstance();
  EXPECT_EQ(shared, CommicView::sharedInstance());
  ASSERT_TRUE(shared->backScrollView());
  ASSERT_TRUE(shared->pageCtl());
  // The shared viewer is the delegate of its own scroll view, which is how settling on a page
  // reaches it.
  EXPECT_EQ(shared->backScrollView()->delegate().get(), shared.get());
  // The dots' value change scrolls to the page, animated.
  viewer->loadingImgs(pictures(3));
  stage.driver.settle();
  viewer->pageCtl()->setCurrentPage(2);
  // Sending ValueChanged imitates the user changing the dots. The scroll is animated, so it needs
  // the 1-second advance.
  viewer->pageCtl()->sendActionsForControlEvents(kit::ValueChanged);
  stage.driver.advance(1.0);
  EXPECT_DOUBLE_EQ(viewer->backScrollView()->contentOffset().x, 2 * w);
}

TEST_F(ViewerTest, OlderSystemsUseAPageTwentyPointsShorterAndSitTwentyDown) {
  auto old = CommicView::makeForSystem(6);
  old->loadingImgs(pictures(1));
  stage.driver.settle();
  // Older systems start 20 points down and are 667 - 20 = 647 high.
  EXPECT_EQ(old->frame(), kit::Rect(0, 20, 375, 647));
  EXPECT_DOUBLE_EQ(old->imgViews()[0]->frame().height(), 647);
  EXPECT_EQ(old->indiViews()[0]->center(), old->imgViews()[0]->center());
  // The dots are placed from the full screen height all the same.
  EXPECT_DOUBLE_EQ(old->pageCtl()->frame().maxY(), 667 - 30);
  old->removeFromWindow();
}

class SlideMenuTest : public flowtest::VirtualClockTest {
protected:
  componenttest::Stage stage;
  std::shared_ptr<SlidePopMenuView> menu;
  // Each entry is the kind and the folded flag passed to one run of the tap callback.
  std::vector<std::pair<long, bool>> reports;

  void SetUp() override {
    flowtest::VirtualClockTest::SetUp();
    // The menu is built with a 260 by 52 rectangle at (100, 200) and starts folded.
    menu = SlidePopMenuView::make(kit::Rect(100, 200, 260, 52));
    menu->setTapBlock([this](long kind, bool folded) { reports.emplace_back(kind, folded); });
    stage.view()->addSubview(menu);
    stage.driver.idle();
  }
  // Two seconds is long enough for any fold or glide in these tests to end.
  void settle() { stage.driver.advance(2.0); }
  [[nodiscard]] std::vector<std::shared_ptr<kit::Layer>> faceLayers() {
    (void)stage.render();
    return menu->layer()->sublayers();
  }
};

TEST_F(SlideMenuTest, StartsFoldedAtTheRightEndAndATapUnfoldsIt) {
  EXPECT_TRUE(menu->isfold());
  // The folded tab keeps the right edge at 360: x = 100 + 260 - 38 = 322, with width 38.
  EXPECT_EQ(menu->frame(), kit::Rect(322, 200, 38, 52));
  EXPECT_EQ(menu->fold_rect(), kit::Rect(322, 200, 38, 52));
  EXPECT_EQ(menu->ori_Rect(), kit::Rect(100, 200, 260, 52));
  auto folded = faceLayers();
  ASSERT_EQ(folded.size(), 1u);  // the arrow tab
  EXPECT_FALSE(std::static_pointer_cast<CircleImgLayer>(folded[0])->isCircle());

  // A tap on the tab unfolds the menu at once and reports kind 0, not folded.
  ASSERT_TRUE(stage.driver.tap(*menu));
  EXPECT_FALSE(menu->isfold());
  settle();
  EXPECT_EQ(menu->frame(), kit::Rect(100, 200, 260, 52));
  EXPECT_EQ(reports, (std::vector<std::pair<long, bool>>{{0, false}}));
  // Without an image or title the unfolded face is the pill alone.
  EXPECT_TRUE(faceLayers().empty());
}

TEST_F(SlideMenuTest, UnfoldedFaceShowsTheRoundPictureAndTheTitleAndTapsGoByPlace) {
  // An empty image is given, yet the round picture below still has an image.
  menu->fillMenuWithImg(kit::Image(), QStringLiteral("领流量"));
  ASSERT_TRUE(stage.driver.tap(*menu));
  settle();
  const auto layers = faceLayers();
  ASSERT_EQ(layers.size(), 2u);
  auto circle = std::dynamic_pointer_cast<CircleImgLayer>(layers[0]);
  ASSERT_TRUE(circle);
  EXPECT_TRUE(circle->isCircle());
  EXPECT_FALSE(circle->img().isNull());  // the unfold picture, whatever was given
  // The 28 by 28 circle is centred on (26, 26), the middle of the 52-point-high left square.
  EXPECT_EQ(circle->frame(), kit::Rect(26 - 14, 26 - 14, 28, 28));
  auto text = std::dynamic_pointer_cast<kit::TextLayer>(layers[1]);
  ASSERT_TRUE(text);
  // The title starts at 52 + 8 = 60 and spans 260 - 52 - 16 = 192, ending 8 points before the
  // right edge.
  EXPECT_DOUBLE_EQ(text->frame().x(), 52 + 8);
  EXPECT_DOUBLE_EQ(text->frame().width(), 260 - 52 - 16);
  EXPECT_NEAR(text->frame().center().y, 26, 1e-9);
  EXPECT_GT(text->frame().height(), 0);

  reports.clear();
  // In window terms the title covers x 160 to 352. The point (300, 226) lies inside it, halfway
  // down the 200 to 252 band.
  stage.driver.tapAt(kit::Point(300, 226));  // the title
  settle();
  EXPECT_EQ(reports, (std::vector<std::pair<long, bool>>{{1, false}}));
  EXPECT_EQ(menu->frame(), kit::Rect(100, 200, 260, 52));
  // x 120 lies on the circle, which covers 112 to 140 in window terms. A tap there folds the menu.
  stage.driver.tapAt(kit::Point(120, 226));  // the round picture folds it
  EXPECT_TRUE(menu->isfold());
  settle();
  EXPECT_EQ(menu->frame(), kit::Rect(322, 200, 38, 52));
  EXPECT_EQ(reports.back(), (std::pair<long, bool>{0, true}));
}

TEST_F(SlideMenuTest, ATitleTapWithoutACallbackChangesNothing) {
  // An empty callback must not change the state when the title is tapped.
  menu->setTapBlock({});
  ASSERT_TRUE(stage.driver.tap(*menu));
  settle();
  stage.driver.tapAt(kit::Point(300, 226));
  settle();
  EXPECT_FALSE(menu->isfold());
  EXPECT_EQ(menu->frame(), kit::Rect(100, 200, 260, 52));
}

TEST_F(SlideMenuTest, ACallbackThatReplacesItselfKeepsRunning) {
  struct Case {
    const char* name;
    kit::Point tap;  // after unfolding
    std::pair<long, bool> reported;
  };
  const Case cases[] = {
      {"the title's selection", kit::Point(300, 226), {1, false}},
      {"the end of a fold", kit::Point(120, 226), {0, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    menu->setTapBlock({});
    if (menu->isfold()) {
      ASSERT_TRUE(stage.driver.tap(*menu));
      settle();
    }
    ASSERT_FALSE(menu->isfold());
    reports.clear();
    bool alive = true;
    bool aliveAfterReplacing = false;
    // Once the local copy is reset, only the callback holds the witness, so the witness lives
    // exactly as long as the callback.
    auto witness = std::make_shared<componenttest::CallbackWitness>(alive);
    menu->setTapBlock([this, witness, &alive, &aliveAfterReplacing](long kind, bool folded) {
      bool& stillAlive = alive;
      bool& result = aliveAfterReplacing;
      auto& seen = reports;
      seen.emplace_back(kind, folded);
      // Replacing the callback from inside itself drops the stored copy of the closure that is
      // running. The next line checks that the closure still runs to its end. The new callback
      // adds 100 to the kind, so any report it makes can be told apart.
      menu->setTapBlock([&seen](long k, bool f) { seen.emplace_back(k + 100, f); });
      result = stillAlive;
    });
    witness.reset();
    stage.driver.tapAt(c.tap);
    settle();
    EXPECT_TRUE(aliveAfterReplacing) << "the callback was destroyed while it ran";
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), c.reported);
  }
}

TEST_F(SlideMenuTest, ADragRestsOnTheScreenMeasuredWithTheUnfoldedHeight) {
  struct Case {
    double toY;
    double restY;
  };
  // A drag to -300 rests at y = 0. A drag to 900 rests at 667 - 20 - 52 = 595, using the 52-point
  // unfolded height. A drag to 400 leaves the centre there, so the top is 400 - 26 = 374.
  const Case cases[] = {{-300, 0}, {900, 667 - 20 - 52}, {400, 400 - 26}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toY);
    const kit::Point from = menu->center();
    stage.driver.swipe(from, kit::Point(from.x, c.toY), 0.4, 20);
    settle();
    EXPECT_NEAR(menu->frame().y(), c.restY, 0.5);
    // A drag moves the folded and the unfolded rectangles together, so their y values stay equal.
    EXPECT_DOUBLE_EQ(menu->fold_rect().y(), menu->ori_Rect().y());
    // Drags move only vertically, so the folded tab keeps x = 322.
    EXPECT_DOUBLE_EQ(menu->frame().x(), 322);
  }
}

TEST_F(SlideMenuTest, PressesShrinkTheMenuAndStopAGlideAndLeavingRestoresIt) {
  kit::Window& window = stage.driver.window();
  // Holding a touch for 0.5 seconds shrinks the layer to a scale of 0.95.
  window.touchBegan(1, menu->center());
  stage.driver.advance(0.5);
  EXPECT_NEAR(menu->layer()->transform().decompose().scaleX, 0.95, 1e-3);
  // Moving away and lifting the touch brings the scale back to 1 within one second.
  window.touchMoved(1, kit::Point(20, 600));
  window.touchEnded(1, kit::Point(20, 600));
  stage.driver.advance(1.0);
  EXPECT_NEAR(menu->layer()->transform().decompose().scaleX, 1.0, 1e-3);
  // Touch-down stops a glide that is under way.
  const kit::Point from = menu->center();
  // A quick 0.1-second swipe of 120 points leaves a glide running under the key
  // layerPositionAnimation.
  stage.driver.swipe(from, kit::Point(from.x, from.y + 120), 0.1, 6);
  EXPECT_TRUE(
      kit::AnimationEngine::shared().animationForKey(menu->layer().get(), QStringLiteral("layerPositionAnimation")));
  // scaleToSmall removes that glide, so the menu stops where it is.
  menu->scaleToSmall();
  EXPECT_FALSE(
      kit::AnimationEngine::shared().animationForKey(menu->layer().get(), QStringLiteral("layerPositionAnimation")));
}

}  // namespace
