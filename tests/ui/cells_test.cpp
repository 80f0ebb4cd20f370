// Small rows and row parts: the profile row's geometry, the share image's natural size, the base
// cell's instance and height, the loading row, the shimmering load-more row and the blank
// no-more-data text of the footer.

#include <gtest/gtest.h>
#include <ostream>

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/ShimmerView.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BaseCell.h"
#include "ui/LoadMoreShimeCell.h"
#include "ui/RefreshCell.h"
#include "ui/RefreshFooter_EndRefreshSetLabel.h"
#include "ui/ShareCellImageView.h"
#include "ui/text_TableViewCell.h"

namespace {

// Sets the screen to the given width and 568 high for one test. previous is read before the
// constructor body runs, and the destructor restores it.
struct ScreenWidth {
  kit::Size previous = kit::Screen::main().size();
  explicit ScreenWidth(double width) { kit::Screen::main().setSize(kit::Size(width, 568)); }
  ~ScreenWidth() { kit::Screen::main().setSize(previous); }
};

// A blank image at scale 1, so its point size equals its pixel size; only that size matters to
// these tests.
kit::Image picture(double w, double h) {
  kit::ImageContext context(kit::Size(w, h), true, 1);
  return context.image();
}

struct ShareCase {
  double w, h;
  kit::Size expected;
};
// Names each parameter in gtest's output as width x height.
void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class ShareImageSize : public ::testing::TestWithParam<ShareCase> {};

// On a 320-point screen, the limits are 280 wide (320 − 40) and 200 high, and the size shrinks
// keeping its proportions. 560×140 halves to 280×70. 300×600 is bound by height and becomes
// 100×200. 279×199 and the exact bounds pass unchanged.
TEST_P(ShareImageSize, FitsWithinTheWidthLessFortyAndTwoHundredHigh) {
  ScreenWidth screen(320);
  EXPECT_EQ(ShareCellImageView::suitableSizeOfImg(picture(GetParam().w, GetParam().h)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShareImageSize,
                         ::testing::Values(ShareCase{100, 100, {100, 100}}, ShareCase{560, 140, {280, 70}},
                                           ShareCase{300, 600, {100, 200}}, ShareCase{279, 199, {279, 199}},
                                           ShareCase{280, 100, {280, 100}}, ShareCase{100, 200, {100, 200}}));

// A subclass that builds its own row (what its interface file held).
class PriceCell : public BaseCell {
public:
  // The price label's bottom sits at 12 + 30 = 42 points, which the height test below depends on.
  PriceCell() {
    price->setFrame(kit::Rect(10, 12, 100, 30));
    contentView()->addSubview(price);
  }
  std::shared_ptr<kit::Label> price = std::make_shared<kit::Label>();
};

}  // namespace

// Setting an image updates the intrinsic size at once, without a layout pass.
TEST(ShareImage, NoImageHasNoSizeAndANewImageChangesItAtOnce) {
  ScreenWidth screen(320);
  ShareCellImageView view;
  EXPECT_EQ(view.intrinsicContentSize(), kit::Size(0, 0));
  view.setImage(picture(560, 140));
  EXPECT_EQ(view.intrinsicContentSize(), kit::Size(280, 70));
  EXPECT_EQ(view.sizeThatFits(kit::Size(10, 10)), kit::Size(280, 70)) << "the offered size is ignored";
}

// On a 375-point screen, the value label spans 160 to 360, ending where the rule ends. The rule
// runs from 15 to 360, 345 wide, on the strip's last row at y 49.
TEST(ProfileRow, OnA375PointScreenTheValueStartsAt160AndTheRuleSpans15To360) {
  ScreenWidth screen(375);
  text_TableViewCell cell;
  EXPECT_EQ(cell.nameLab()->frame(), kit::Rect(160, 0, 200, 49));
  EXPECT_EQ(cell.nameLab()->textAlignment(), kit::TextAlignment::Right);
  EXPECT_EQ(cell.titleLab()->frame(), kit::Rect(15, 0, 200, 49));
  EXPECT_EQ(cell.titleLab()->text(), QStringLiteral("昵称"));
  const auto strip = cell.titleLab()->superview();
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->superviewPointer(), &cell) << "the strip lies on the cell itself, not its content view";
  EXPECT_EQ(strip->frame(), kit::Rect(0, 0, 375, 50));
  const auto rule = strip->subviews().back();
  EXPECT_EQ(rule->frame(), kit::Rect(15, 49, 345, 1));
  EXPECT_EQ(rule->backgroundColor(), kit::Color::fromRGBA(0xEE / 255.0, 0xEE / 255.0, 0xEE / 255.0));
  EXPECT_FALSE(cell.HeadImage());
}

// getInstance builds the subclass asked for. dynamicHeight follows the content: both cases give
// the price label's bottom plus one point, 42 + 1 = 43 and then 12 + 60 + 1 = 73.
TEST(BaseCellTest, InstanceIsTheClassAskedForAndItsHeightFollowsItsContent) {
  auto cell = BaseCell::getInstance<PriceCell>();
  ASSERT_TRUE(std::dynamic_pointer_cast<PriceCell>(cell));
  EXPECT_EQ(BaseCell::cellHeight(), 0.0);
  cell->setFrame(kit::Rect(0, 0, 320, 44));
  EXPECT_EQ(cell->dynamicHeight(), 43);
  cell->price->setFrame(kit::Rect(10, 12, 100, 60));
  EXPECT_EQ(cell->dynamicHeight(), 73);
}

class LoadingRows : public flowtest::VirtualClockTest {};

// The loading row's spinner starts only when animate is called and is hidden again once stopped.
// The load-more row shimmers as soon as it is built, with its text moved into the shimmer view
// inside the content view.
TEST_F(LoadingRows, TheLoadingRowSpinsWhenAskedAndTheLoadMoreRowShimmersFromTheStart) {
  auto loading = RefreshCell::getInstance();
  EXPECT_FALSE(loading->indicator()->isAnimating());
  loading->animate();
  EXPECT_TRUE(loading->indicator()->isAnimating());
  EXPECT_FALSE(loading->indicator()->isHidden());
  loading->indicator()->stopAnimating();
  EXPECT_TRUE(loading->indicator()->isHidden()) << "hidden while stopped";

  auto more = LoadMoreShimeCell::getInstance();
  ASSERT_TRUE(more->shimmerView());
  EXPECT_TRUE(more->shimmerView()->isShimmering());
  EXPECT_EQ(more->tipsLB()->superview(), more->shimmerView()) << "the text moved into the shimmer view";
  EXPECT_EQ(more->shimmerView()->superviewPointer(), more->contentView().get());
  EXPECT_EQ(more->shimmerView()->shimmeringAnimationOpacity(), 0.3);
  EXPECT_EQ(more->shimmerView()->shimmeringOpacity(), 0.5);
  EXPECT_EQ(more->shimmerView()->shimmeringHighlightLength(), 0.7);
  EXPECT_EQ(more->tipsLB()->textColor(), kit::Color::fromRGBA(0xFB / 255.0, 0xFB / 255.0, 0xFB / 255.0));
  more->setFrame(kit::Rect(0, 0, 375, 50));
  more->layoutIfNeeded();
  EXPECT_EQ(more->shimmerView()->frame().size, more->contentView()->bounds().size) << "it fills the row";
}

// The no-more-data title starts non-empty. After the call it is an empty string, and the footer's
// state is Idle.
TEST(FooterText, NoMoreDataTextIsBlankedAndTheStateStays) {
  kit::RefreshFooter footer;
  EXPECT_FALSE(footer.titleForState(kit::RefreshControl::State::NoMoreData).isEmpty());
  RefreshFooter_EndRefreshSetLabel::endRefreshingWithNoMoreDataSetLabel(footer);
  EXPECT_EQ(footer.titleForState(kit::RefreshControl::State::NoMoreData), QString(""));
  EXPECT_EQ(footer.state(), kit::RefreshControl::State::Idle);
}
