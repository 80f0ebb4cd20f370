#include <gtest/gtest.h>
#include <numbers>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TextLayer.h"
#include "platform/ui/View.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ClockRestore.h"

using kit::Color;
using kit::Point;
using kit::Rect;
using kit::View;
using uitest::distance;
using uitest::pixel;
using uitest::render;

namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kWhite(255, 255, 255);
const QColor kClear(0, 0, 0, 0);

std::shared_ptr<View> box(Rect frame, Color color) {
  auto v = std::make_shared<View>(frame);
  v->setBackgroundColor(color);
  return v;
}

// Draws a red diagonal and counts how often it was asked to.
class Sketch : public View {
public:
  using View::View;
  mutable int draws = 0;
  Color ink = Color::redColor();
  void drawRect(kit::DrawingContext& context, const Rect&) override {
    ++draws;
    context.setFillColor(ink);
    context.fillRect(Rect(0, 0, bounds().width() / 2, bounds().height()));
  }
};

}  // namespace

TEST(ViewRender, BackgroundsAtTheDeviceScale) {
  auto root = box(Rect(0, 0, 20, 10), Color::whiteColor());
  root->addSubview(box(Rect(5, 2, 4, 3), Color::redColor()));
  const QImage img = render(*root, 2);
  ASSERT_EQ(img.size(), QSize(40, 20));
  EXPECT_EQ(pixel(img, 10, 4), kRed);    // point (5, 2)
  EXPECT_EQ(pixel(img, 17, 9), kRed);    // point (8.5, 4.5)
  EXPECT_EQ(pixel(img, 18, 4), kWhite);  // point (9, 2): just past it
  EXPECT_EQ(pixel(img, 9, 4), kWhite);
  // A root not at the origin still fills the image.
  root->setFrame(Rect(100, 100, 20, 10));
  EXPECT_EQ(pixel(render(*root, 1), 0, 0), kWhite);
}

TEST(ViewRender, HiddenAndClearViewsDrawNothing) {
  auto root = box(Rect(0, 0, 10, 10), Color::whiteColor());
  auto hidden = box(Rect(0, 0, 10, 10), Color::redColor());
  hidden->setHidden(true);
  root->addSubview(hidden);
  auto none = std::make_shared<View>(Rect(0, 0, 10, 10));  // no background
  root->addSubview(none);
  EXPECT_EQ(pixel(render(*root, 1), 5, 5), kWhite);
}

TEST(ViewRender, CornerRadiusRoundsTheBackgroundAndClipsWhenAsked) {
  auto root = box(Rect(0, 0, 40, 40), Color::whiteColor());
  auto card = box(Rect(0, 0, 40, 40), Color::redColor());
  card->layer()->setCornerRadius(20);
  auto child = box(Rect(0, 0, 40, 40), Color::blueColor());
  card->addSubview(child);
  root->addSubview(card);
  // Without clipping the square child covers the corners.
  QImage img = render(*root, 2);
  EXPECT_EQ(pixel(img, 1, 1), kBlue);
  child->setBackgroundColor(std::nullopt);
  img = render(*root, 2);
  EXPECT_EQ(pixel(img, 1, 1), kWhite);  // the rounded red leaves the corner
  EXPECT_EQ(pixel(img, 40, 40), kRed);
  child->setBackgroundColor(Color::blueColor());
  card->setClipsToBounds(true);
  img = render(*root, 2);
  EXPECT_EQ(pixel(img, 1, 1), kWhite);  // clipped to the circle
  EXPECT_EQ(pixel(img, 78, 2), kWhite);
  EXPECT_EQ(pixel(img, 40, 40), kBlue);
  EXPECT_EQ(pixel(img, 40, 2), kBlue);  // the top of the circle
}

TEST(ViewRender, BorderIsDrawnInsideTheBoundsAboveSubviews) {
  auto root = box(Rect(0, 0, 20, 20), Color::whiteColor());
  auto framed = box(Rect(0, 0, 20, 20), Color::blueColor());
  framed->layer()->setBorderWidth(2);
  framed->layer()->setBorderColor(Color::redColor());
  framed->addSubview(box(Rect(0, 0, 20, 20), Color::greenColor()));
  root->addSubview(framed);
  const QImage img = render(*root, 2);
  EXPECT_EQ(pixel(img, 0, 20), kRed);  // within the 2-point (4-pixel) border
  EXPECT_EQ(pixel(img, 3, 20), kRed);
  EXPECT_EQ(pixel(img, 5, 20), kGreen);  // inside it, the subview
  EXPECT_EQ(pixel(img, 39, 39), kRed);
}

TEST(ViewRender, AlphaBlendsAndAppliesToTheWholeGroup) {
  auto root = box(Rect(0, 0, 20, 20), Color::whiteColor());
  auto faded = box(Rect(0, 0, 20, 20), Color::redColor());
  faded->setAlpha(0.5);
  root->addSubview(faded);
  QImage img = render(*root, 1);
  EXPECT_LE(distance(pixel(img, 10, 10), QColor(255, 127, 127)), 2);
  // Overlapping subviews of a faded view fade as one: the overlap is not darker.
  faded->setBackgroundColor(std::nullopt);
  faded->addSubview(box(Rect(0, 0, 15, 20), Color::blueColor()));
  faded->addSubview(box(Rect(5, 0, 15, 20), Color::blueColor()));
  img = render(*root, 1);
  EXPECT_LE(distance(pixel(img, 2, 10), QColor(127, 127, 255)), 2);
  EXPECT_LE(distance(pixel(img, 10, 10), QColor(127, 127, 255)), 2);
  // Alpha multiplies down the tree.
  auto inner = box(Rect(0, 0, 20, 20), Color::blackColor());
  inner->setAlpha(0.5);
  auto outer = std::make_shared<View>(Rect(0, 0, 20, 20));
  outer->setAlpha(0.5);
  outer->addSubview(inner);
  auto root2 = box(Rect(0, 0, 20, 20), Color::whiteColor());
  root2->addSubview(outer);
  EXPECT_LE(distance(pixel(render(*root2, 1), 10, 10), QColor(191, 191, 191)), 2);
}

TEST(ViewRender, TransformsAndClippingPlaceThePixels) {
  auto root = box(Rect(0, 0, 100, 100), Color::whiteColor());
  auto bar = box(Rect(40, 45, 20, 10), Color::redColor());
  root->addSubview(bar);
  bar->setTransform(kit::AffineTransform::makeRotation(std::numbers::pi / 2));  // now 10 wide, 20 high
  QImage img = render(*root, 1);
  EXPECT_EQ(pixel(img, 50, 42), kRed);
  EXPECT_EQ(pixel(img, 42, 50), kWhite);
  bar->setTransform(kit::AffineTransform::makeScale(2, 2));  // (30, 40, 40, 20)
  img = render(*root, 1);
  EXPECT_EQ(pixel(img, 32, 42), kRed);
  EXPECT_EQ(pixel(img, 28, 42), kWhite);

  // A clipping view cuts its subview at its bounds.
  auto clip = std::make_shared<View>(Rect(0, 0, 30, 30));
  clip->setClipsToBounds(true);
  clip->addSubview(box(Rect(20, 20, 30, 30), Color::blueColor()));
  root->addSubview(clip);
  img = render(*root, 1);
  EXPECT_EQ(pixel(img, 25, 25), kBlue);
  EXPECT_NE(pixel(img, 35, 25), kBlue);
}

TEST(ViewRender, ShadowFallsOutsideAtItsOffset) {
  auto root = box(Rect(0, 0, 100, 100), Color::whiteColor());
  auto card = box(Rect(20, 20, 40, 40), Color::whiteColor());
  card->layer()->setShadowColor(Color::blackColor());
  card->layer()->setShadowOpacity(1);
  card->layer()->setShadowOffset(kit::Size(10, 10));
  card->layer()->setShadowRadius(0);
  root->addSubview(card);
  QImage img = render(*root, 1);
  EXPECT_EQ(pixel(img, 65, 65), QColor(0, 0, 0));  // below right of the card
  EXPECT_EQ(pixel(img, 40, 40), kWhite);           // the card covers its own shadow
  EXPECT_EQ(pixel(img, 15, 15), kWhite);           // nothing up and left
  // A blurred shadow fades out from the edge.
  card->layer()->setShadowRadius(8);
  card->layer()->setShadowOffset(kit::Size(0, 0));
  img = render(*root, 1);
  const int near = pixel(img, 62, 40).red();
  const int far = pixel(img, 70, 40).red();
  EXPECT_LT(near, far);
  EXPECT_LT(near, 200);
  EXPECT_EQ(pixel(img, 95, 40), kWhite);
  // Clipping to bounds cuts the shadow away.
  card->setClipsToBounds(true);
  EXPECT_EQ(pixel(render(*root, 1), 62, 40), kWhite);
}

TEST(ViewRender, ShapeLayerStrokesFromStartToEnd) {
  auto root = box(Rect(0, 0, 100, 100), Color::whiteColor());
  auto ring = std::make_shared<kit::ShapeLayer>();
  ring->setFrame(Rect(0, 0, 100, 100));
  // Clockwise from the right (angle 0) all the way round.
  ring->setPath(kit::Path::arc(Point(50, 50), 40, 0, 2 * std::numbers::pi, true));
  ring->setFillColor(std::nullopt);
  ring->setStrokeColor(Color::redColor());
  ring->setLineWidth(6);
  ring->setStrokeEnd(0.5);  // right, bottom, left: the lower half
  root->layer()->addSublayer(ring);
  QImage img = render(*root, 1);
  EXPECT_EQ(pixel(img, 50, 90), kRed);    // bottom
  EXPECT_EQ(pixel(img, 50, 10), kWhite);  // top not yet
  ring->setStrokeStart(0.3);
  ring->setStrokeEnd(1);
  img = render(*root, 1);
  EXPECT_EQ(pixel(img, 78, 78), kWhite);  // lower right (up to 0.3 of the turn) is gone
  EXPECT_EQ(pixel(img, 10, 50), kRed);    // left
  EXPECT_EQ(pixel(img, 50, 10), kRed);    // top
  EXPECT_EQ(pixel(img, 89, 48), kRed);    // back round to the right
  // A fill with no stroke colour fills the whole path whatever the ends.
  ring->setStrokeColor(std::nullopt);
  ring->setFillColor(Color::blueColor());
  ring->setStrokeEnd(0.1);
  EXPECT_EQ(pixel(render(*root, 1), 50, 50), kBlue);
}

TEST(ViewRender, ShapeLayerDashesAndCaps) {
  auto root = box(Rect(0, 0, 100, 20), Color::whiteColor());
  auto line = std::make_shared<kit::ShapeLayer>();
  kit::Path path;
  path.moveTo(Point(0, 10));
  path.addLineTo(Point(100, 10));
  line->setPath(path);
  line->setStrokeColor(Color::redColor());
  line->setLineWidth(2);
  line->setLineDashPattern({3, 1});
  root->layer()->addSublayer(line);  // a zero-sized layer still draws its path
  const QImage img = render(*root, 2);
  EXPECT_EQ(pixel(img, 2, 20), kRed);    // point 1: in the first dash
  EXPECT_EQ(pixel(img, 7, 20), kWhite);  // point 3.5: the gap
  EXPECT_EQ(pixel(img, 9, 20), kRed);    // point 4.5: the next dash
}

TEST(ViewRender, GradientLayerRunsFromStartToEndPoint) {
  auto root = box(Rect(0, 0, 100, 40), Color::whiteColor());
  auto gradient = std::make_shared<kit::GradientLayer>();
  gradient->setFrame(Rect(0, 0, 100, 40));
  gradient->setColors({Color::redColor(), Color::blueColor()});
  gradient->setStartPoint(Point(0, 0.5));
  gradient->setEndPoint(Point(1, 0.5));
  root->layer()->addSublayer(gradient);
  QImage img = render(*root, 1);
  EXPECT_LE(distance(pixel(img, 0, 20), kRed), 4);
  EXPECT_LE(distance(pixel(img, 99, 20), kBlue), 4);
  EXPECT_LE(distance(pixel(img, 50, 20), QColor(127, 0, 127)), 4);
  // By default it runs top to bottom; locations move the stops.
  gradient->setStartPoint(Point(0.5, 0));
  gradient->setEndPoint(Point(0.5, 1));
  gradient->setLocations({0.5, 1.0});
  img = render(*root, 1);
  EXPECT_EQ(pixel(img, 50, 5), kRed);
  EXPECT_LE(distance(pixel(img, 50, 39), kBlue), 10);
  // The corner radius rounds it.
  gradient->setCornerRadius(20);
  EXPECT_EQ(pixel(render(*root, 1), 0, 0), kWhite);
}

TEST(ViewRender, MaskLayerCutsByItsAlpha) {
  auto root = box(Rect(0, 0, 100, 100), Color::whiteColor());
  auto masked = box(Rect(0, 0, 100, 100), Color::redColor());
  auto mask = std::make_shared<kit::ShapeLayer>();
  mask->setPath(kit::Path::ovalInRect(Rect(25, 25, 50, 50)));
  mask->setFillColor(Color::blackColor());
  masked->layer()->setMask(mask);
  root->addSubview(masked);
  const QImage img = render(*root, 1);
  EXPECT_EQ(pixel(img, 50, 50), kRed);
  EXPECT_EQ(pixel(img, 10, 10), kWhite);
  EXPECT_EQ(pixel(img, 27, 27), kWhite);  // outside the circle, inside its square
  // A layer cannot mask itself.
  masked->layer()->setMask(masked->layer());
  EXPECT_EQ(masked->layer()->mask(), mask);
}

TEST(ViewRender, DrawRectIsCachedUntilSetNeedsDisplay) {
  auto root = box(Rect(0, 0, 40, 20), Color::whiteColor());
  auto sketch = std::make_shared<Sketch>(Rect(0, 0, 40, 20));
  root->addSubview(sketch);
  QImage img = render(*root, 2);
  EXPECT_EQ(sketch->draws, 1);
  EXPECT_EQ(pixel(img, 10, 10), kRed);
  EXPECT_EQ(pixel(img, 60, 10), kWhite);
  // Changing what it would draw shows nothing until it is asked to draw again.
  sketch->ink = Color::blueColor();
  img = render(*root, 2);
  EXPECT_EQ(sketch->draws, 1);
  EXPECT_EQ(pixel(img, 10, 10), kRed);
  sketch->setNeedsDisplay();
  img = render(*root, 2);
  EXPECT_EQ(sketch->draws, 2);
  EXPECT_EQ(pixel(img, 10, 10), kBlue);
  // A resize stretches the kept drawing unless the content mode asks for a redraw.
  sketch->setFrame(Rect(0, 0, 20, 20));
  img = render(*root, 2);
  EXPECT_EQ(sketch->draws, 2);
  EXPECT_EQ(pixel(img, 15, 10), kBlue);  // left half of 20 wide, stretched
  sketch->setContentMode(kit::ContentMode::Redraw);
  render(*root, 2);
  sketch->setFrame(Rect(0, 0, 30, 20));
  render(*root, 2);
  EXPECT_EQ(sketch->draws, 4);
  // A hidden view is not asked to draw.
  sketch->setHidden(true);
  sketch->setNeedsDisplay();
  render(*root, 2);
  EXPECT_EQ(sketch->draws, 4);
}

TEST(ViewRender, TextLayerDrawsFromTheTopLeft) {
  auto root = box(Rect(0, 0, 200, 60), Color::whiteColor());
  auto text = std::make_shared<kit::TextLayer>();
  text->setFrame(Rect(10, 10, 180, 40));
  text->setString(QStringLiteral("流量"));
  text->setFontSize(20);
  text->setForegroundColor(Color::blackColor());
  root->layer()->addSublayer(text);
  const QImage img = render(*root, 1);
  int top = 60, bottom = 0, left = 200;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (pixel(img, x, y).red() < 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
      }
    }
  }
  EXPECT_GE(top, 10);
  EXPECT_LT(top, 18);
  EXPECT_LT(bottom, 34);
  EXPECT_GE(left, 10);
  EXPECT_LT(left, 15);
}

TEST(ViewRender, AnimationsAreReadAtTheRunLoopClock) {
  // A stand-in animation: opacity from 0 to 1 over one second.
  class Fade : public kit::LayerAnimation {
  public:
    double start = 0;
    void didStart(kit::Layer&, double now) override { start = now; }
    void apply(kit::LayerProperties& p, double now) const override { p.opacity = std::clamp(now - start, 0.0, 1.0); }
    bool isFinished(double now) const override { return now - start >= 1; }
  };
  auto& loop = kit::RunLoop::main();
  const flowtest::ClockRestore restore;
  loop.setVirtualClockForTesting(true);
  auto root = box(Rect(0, 0, 10, 10), Color::whiteColor());
  auto dot = box(Rect(0, 0, 10, 10), Color::blackColor());
  root->addSubview(dot);
  auto fade = std::make_shared<Fade>();
  dot->layer()->addAnimation(QStringLiteral("fade"), fade);
  EXPECT_EQ(dot->alpha(), 1);  // the model is untouched
  EXPECT_EQ(pixel(render(*root, 1), 5, 5), kWhite);
  loop.advance(0.5);
  EXPECT_LE(distance(pixel(render(*root, 1), 5, 5), QColor(127, 127, 127)), 2);
  loop.advance(0.6);
  EXPECT_EQ(pixel(render(*root, 1), 5, 5), QColor(0, 0, 0));
  EXPECT_FALSE(dot->layer()->hasAnimations());  // finished and gone
}
