// The dial gauge (arc width limit, the track over the value arc, the ring's geometry, the
// readout) and the paged guess-you-like strip (pages from items, the dots, the pictures' places,
// following a swipe).

#include <gtest/gtest.h>
#include <numbers>

#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ShapeLayer.h"
#include "tests/support/VirtualClockTest.h"
#include "tests/ui/ComponentTestSupport.h"
#include "ui/GuessLikeView.h"
#include "ui/led_jishu.h"
#include "ui/wendu_yuan2.h"
#include "ui/yuan2_sc.h"
#include "ui/yuan2_zj.h"

namespace {

TEST(DialGauge, ArcWidthIsCappedAtFifteenAndTheTrackIsTwoWider) {
  struct Case {
    float set;
    float kd;
  };
  // Widths above 15 are cut to 15; 15, 8 and 0 are kept as given.
  const Case cases[] = {{20, 15}, {15, 15}, {8, 8}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    wendu_yuan2 gauge(kit::Rect(0, 0, 200, 120));
    // Before any setKd the arc width is 12.
    EXPECT_EQ(gauge.kd(), 12.0f);
    gauge.setKd(c.set);
    EXPECT_EQ(gauge.kd(), c.kd);
    gauge.setZ(0.4f);
    // Drawing hands the width to both rings: the track gets kd + 2, the value arc gets kd and the
    // value z.
    gauge.draw_scdcdt(gauge.bounds());
    EXPECT_EQ(gauge.sc()->sc_kd(), c.kd + 2);
    EXPECT_EQ(gauge.zj()->zj_kd(), c.kd);
    EXPECT_EQ(gauge.zj()->z(), 0.4f);
  }
}

TEST(DialGauge, TrackLiesOverTheArcAndBothRingsShareTheCentre) {
  wendu_yuan2 gauge(kit::Rect(0, 0, 200, 120));
  // The value arc is added first and the track second, so the track is drawn over it.
  ASSERT_EQ(gauge.subviews().size(), 2u);
  EXPECT_EQ(gauge.subviews()[0], gauge.zj());
  EXPECT_EQ(gauge.subviews()[1], gauge.sc());
  gauge.draw_scdcdt(gauge.bounds());
  EXPECT_EQ(gauge.sc()->frame(), gauge.bounds());
  EXPECT_EQ(gauge.zj()->frame(), gauge.bounds());
  auto& track = *gauge.sc();
  // For 200 by 120 bounds the centre is (100, 60); with the default width 12 the track is 14 wide,
  // so bj is 53 and the band spans 46 to 60.
  track.setcanshu(track.bounds());
  // The band runs from radius 60 - 14 = 46 to 60 about (100, 60).
  EXPECT_EQ(track.point(), kit::Point(100, 60));
  EXPECT_FLOAT_EQ(track.bj() + track.sc_kd() / 2, 60);
  EXPECT_FLOAT_EQ(track.bj() - track.sc_kd() / 2, 46);
  const auto& mask = track.shapelayer();
  // Line width 14 is the default arc width 12 plus the track's 2.
  EXPECT_DOUBLE_EQ(mask->lineWidth(), 14);
  EXPECT_EQ(mask->bounds().size, kit::Size(200, 120));
  EXPECT_EQ(mask->lineCap(), kit::LineCap::Round);
  // Three quarters of the ring, turned so its gap is at the bottom.
  EXPECT_NEAR(mask->path()->length(), track.bj() * 1.5 * std::numbers::pi, 0.5);
  // A quarter-π (45°) turn places the ring's gap at the bottom.
  EXPECT_NEAR(mask->transform().decompose().rotation, std::numbers::pi / 4, 1e-9);
  track.draw_mb();
  // draw_mb installs the shape layer as the track's mask.
  EXPECT_EQ(track.layer()->mask(), mask);
}

TEST(DialGauge, AnInterfaceFileGaugeIsSetUpAsOneMadeInCode) {
  auto fromFile = wendu_yuan2::fromInterfaceFile(kit::Rect(0, 0, 150, 150));
  wendu_yuan2 inCode(kit::Rect(0, 0, 150, 150));
  EXPECT_EQ(fromFile->kd(), inCode.kd());
  ASSERT_EQ(fromFile->subviews().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<yuan2_zj>(fromFile->subviews()[0]));
  EXPECT_TRUE(std::dynamic_pointer_cast<yuan2_sc>(fromFile->subviews()[1]));
  // A gauge built from the interface file has no readout until one is set.
  EXPECT_FALSE(fromFile->led_jishu());
}

TEST(DialGauge, ReadoutSitsInTheMiddleUnderTheRingsShowingFiftyTimesTheValue) {
  wendu_yuan2 gauge(kit::Rect(0, 0, 200, 120));
  // With no readout set, draw_jishu adds no subview.
  gauge.draw_jishu(gauge.bounds());  // no readout: nothing to place
  EXPECT_EQ(gauge.subviews().size(), 2u);
  auto readout = std::make_shared<led_jishu>(kit::Rect(0, 0, 10, 10));
  gauge.setLed_jishu(readout);
  gauge.setZ(0.5f);
  gauge.draw_jishu(gauge.bounds());
  // The readout is inserted first, beneath both rings.
  EXPECT_EQ(gauge.subviews().front(), readout);
  EXPECT_EQ(readout->bounds().size, kit::Size(80, 40));
  EXPECT_EQ(readout->center(), kit::Point(100, 60));
  // The readout shows 50 × 0.5 = 25.
  EXPECT_FLOAT_EQ(readout->z(), 25);
}

class GuessLikeTest : public flowtest::VirtualClockTest {};

TEST_F(GuessLikeTest, PagesCountTwoItemsEachAndDotsShowFromTwoPages) {
  struct Case {
    long items;
    bool dots;
    long pages;
    bool dotsShown;
  };
  // Pages are items divided by two, rounded up: 3 gives 2, 8 gives 4, 9 gives 5, 0 gives 0; dots
  // show only when enabled and there are at least two pages.
  const Case cases[] = {{0, true, 0, false}, {1, true, 1, false},  {2, true, 1, false}, {3, true, 2, true},
                        {8, true, 4, true},  {3, false, 2, false}, {9, false, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    auto strip = GuessLikeView::make(kit::Rect(0, 0, 375, 150));
    strip->initWithArrayCount(c.items, false, c.dots);
    EXPECT_EQ(strip->totalPageNum(), c.pages);
    EXPECT_EQ(!strip->pageCtrl()->isHidden(), c.dotsShown);
    // The dot count is only checked when dots are enabled.
    if (c.dots) EXPECT_EQ(strip->pageCtrl()->numberOfPages(), c.pages);
  }
}

TEST_F(GuessLikeTest, PicturesSitOnePerPageWhateverThePageCount) {
  componenttest::Stage stage;
  auto strip = GuessLikeView::make(kit::Rect(0, 100, 375, 150));
  stage.view()->addSubview(strip);
  strip->initWithArrayCount(3, true, true);
  // Four pictures for three items (two pages) show that layout places every picture, not only one
  // per page.
  for (int i = 0; i < 4; ++i) strip->scrollView()->addSubview(std::make_shared<kit::ImageView>());
  strip->scrollView()->addSubview(std::make_shared<kit::View>(kit::Rect(1, 2, 3, 4)));  // not a picture: left alone
  strip->setNeedsLayout();
  strip->layoutIfNeeded();
  // Page width is taken from the main screen, not the strip's frame.
  const double w = kit::Screen::main().size().width;
  int k = 0;
  for (const auto& subview : strip->scrollView()->subviews()) {
    if (!std::dynamic_pointer_cast<kit::ImageView>(subview)) continue;
    EXPECT_EQ(subview->frame(), kit::Rect(w * k, 0, w, 150)) << k;
    ++k;
  }
  EXPECT_EQ(k, 4);
  EXPECT_EQ(strip->scrollView()->subviews().back()->frame(), kit::Rect(1, 2, 3, 4));
  // Content size follows the page count, 2 × w, not the four pictures.
  EXPECT_EQ(strip->scrollView()->contentSize(), kit::Size(2 * w, 150));
  // The 50 by 20 dots are centred, (375 - 50) / 2 = 162.5, and sit 15 above the strip's 150-high
  // bottom.
  EXPECT_EQ(strip->pageCtrl()->frame(), kit::Rect((375 - 50) / 2.0, 135, 50, 20));
  // The heading picture sticks out above the strip, on the strip itself.
  const auto heading = std::find_if(strip->subviews().begin(), strip->subviews().end(),
                                    [](const auto& v) { return v->frame() == kit::Rect(0, -6, 83, 21); });
  EXPECT_NE(heading, strip->subviews().end());
}

TEST_F(GuessLikeTest, DotsFollowTheSettledPageOfASwipeOnly) {
  componenttest::Stage stage;
  auto strip = GuessLikeView::make(kit::Rect(0, 100, 375, 150));
  stage.view()->addSubview(strip);
  // Six items give three pages, numbered 0 to 2.
  strip->initWithArrayCount(6, false, true);
  for (int i = 0; i < 3; ++i) strip->scrollView()->addSubview(std::make_shared<kit::ImageView>());
  stage.driver.idle();
  // A leftward swipe of 240 points in 0.15 seconds pages forward one.
  stage.driver.swipe(kit::Point(300, 170), kit::Point(60, 170), 0.15);
  stage.driver.advance(1.0);  // the paging glide
  EXPECT_EQ(strip->pageCtrl()->currentPage(), 1);
  // An offset set without a swipe ends no deceleration: the dots stay.
  strip->scrollView()->setContentOffset(kit::Point(750, 0));
  stage.driver.advance(1.0);
  EXPECT_EQ(strip->pageCtrl()->currentPage(), 1);
  // Settling on a page past the count (the page number equals the count) leaves the dots alone.
  strip->scrollView()->setContentOffset(kit::Point(3 * 375, 0));
  // 3 × 375 gives page 3, equal to the three-page count, so the dots stay on 1.
  strip->scrollViewDidEndDecelerating(*strip->scrollView());
  EXPECT_EQ(strip->pageCtrl()->currentPage(), 1);
  // An offset of 850 lies inside page 2 (850 / 375 ≈ 2.27), so the dots move to 2.
  strip->scrollView()->setContentOffset(kit::Point(2 * 375 + 100, 0));
  strip->scrollViewDidEndDecelerating(*strip->scrollView());
  EXPECT_EQ(strip->pageCtrl()->currentPage(), 2);
}

}  // namespace
