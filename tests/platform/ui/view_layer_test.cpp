/*
 * Exercises layer geometry, sublayer order and coordinate conversion, key-path reads and writes on
 * the property set, value interpolation, keyed animations, and the change counter a window uses to
 * decide when to draw. Hold is an animation that holds one key path at a fixed value for a set
 * time and appends to a shared log how it ended, so the tests can tell a finished animation from a
 * stopped one. The animation tests put the main run loop on a virtual clock, so advance() moves
 * time by exact amounts.
 */
#include <gtest/gtest.h>
#include <numbers>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerDamage.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/View.h"
#include "tests/support/ClockRestore.h"

using kit::AnimatableValue;
using kit::Color;
using kit::Layer;
using kit::LayerProperties;
using kit::Point;
using kit::Rect;
using kit::Size;

namespace {

// An animation that sets one key path to a fixed value for a while and records its end.
class Hold : public kit::LayerAnimation {
public:
  // log is borrowed, not owned: the list it points at must outlive the animation, because didStop
  // appends to it.
  Hold(QString path, AnimatableValue value, double seconds, QStringList* log, QString name)
      : path_(std::move(path)), value_(value), seconds_(seconds), log_(log), name_(std::move(name)) {}
  void didStart(Layer&, double now) override { start_ = now; }
  void apply(LayerProperties& p, double) const override { p.setValue(path_, value_); }
  // Time is measured from start_, which didStart sets; an animation with seconds 1.0 that starts
  // at t reports finished from t + 1.0 onwards, so it is finished at t + 1.5.
  bool isFinished(double now) const override { return now - start_ >= seconds_; }
  // Appends "name:done" when the animation ran to its end and "name:stopped" when it was removed
  // or replaced, which is why the tests compare the whole log.
  void didStop(bool finished) override { *log_ << name_ + (finished ? ":done" : ":stopped"); }

private:
  QString path_;
  AnimatableValue value_;
  double seconds_;
  double start_ = 0;
  QStringList* log_;
  QString name_;
};

}  // namespace

TEST(ViewLayer, AnchorPointPositionAndFrame) {
  Layer layer;
  layer.setFrame(Rect(10, 20, 100, 50));
  // With the anchor at the centre, the position is the frame's midpoint: 10 + 100 / 2 = 60 and 20
  // + 50 / 2 = 45.
  EXPECT_EQ(layer.position(), Point(60, 45));
  layer.setAnchorPoint(Point(0, 0));  // the position stays; the layer moves
  // With the anchor at the top-left corner, the frame's origin is the unchanged position (60, 45).
  EXPECT_EQ(layer.frame(), Rect(60, 45, 100, 50));
  layer.setTransform(kit::AffineTransform::makeScale(2, 2));  // grows from its top-left now
  // Scaling by 2 about a top-left anchor keeps the origin and doubles the size, from 100 × 50 to
  // 200 × 100.
  EXPECT_EQ(layer.frame(), Rect(60, 45, 200, 100));
}

TEST(ViewLayer, ConvertBetweenLayersAndSublayerOrder) {
  auto root = std::make_shared<Layer>();
  root->setFrame(Rect(0, 0, 300, 300));
  auto a = std::make_shared<Layer>(), b = std::make_shared<Layer>(), c = std::make_shared<Layer>();
  a->setFrame(Rect(100, 0, 50, 50));
  b->setFrame(Rect(0, 100, 50, 50));
  root->addSublayer(a);
  root->addSublayer(b);
  // c goes directly under a, which gives the order c, a, b.
  root->insertSublayerBelow(c, a.get());
  EXPECT_EQ(root->sublayers(), (std::vector<std::shared_ptr<Layer>>{c, a, b}));
  // c is already a sublayer, so it leaves its old slot instead of appearing twice and lands just
  // above b.
  root->insertSublayerAbove(c, b.get());
  EXPECT_EQ(root->sublayers(), (std::vector<std::shared_ptr<Layer>>{a, b, c}));
  root->addSublayer(a);  // again: to the top
  EXPECT_EQ(root->sublayers(), (std::vector<std::shared_ptr<Layer>>{b, c, a}));
  const auto d = std::make_shared<Layer>();
  // The replacement takes c's index, and c is detached from root.
  root->replaceSublayer(c.get(), d);
  EXPECT_EQ(root->sublayers(), (std::vector<std::shared_ptr<Layer>>{b, d, a}));
  EXPECT_EQ(c->superlayer(), nullptr);
  // a's (5, 5) is (105, 5) in root, because a sits at x 100; b sits at y 100, so in b's space the
  // point is (105, -95).
  EXPECT_EQ(a->convertPointTo(Point(5, 5), b.get()), Point(105, -95));
  EXPECT_EQ(b->convertPointFrom(Point(5, 5), a.get()), Point(105, -95));
  // With a null target the rect ends up offset by a's position in root, 100 to the right, since
  // root sits at the origin.
  EXPECT_EQ(a->convertRectTo(Rect(0, 0, 10, 10), nullptr), Rect(100, 0, 10, 10));
  // Cycles are refused.
  a->addSublayer(root);
  EXPECT_EQ(root->superlayer(), nullptr);
  a->addSublayer(a);
  EXPECT_TRUE(a->sublayers().empty());
}

TEST(ViewLayer, KeyPathsReadAndWriteThePropertySet) {
  LayerProperties p;
  p.bounds = Rect(0, 0, 10, 20);
  struct Case {
    QString path;
    AnimatableValue value;
  };
  // The cases mix whole properties with dotted sub-keys that change only part of a value, such as
  // one coordinate or one part of the transform.
  const Case cases[] = {
      {QStringLiteral("position"), Point(3, 4)},
      {QStringLiteral("position.x"), 7.0},
      {QStringLiteral("bounds.size.width"), 30.0},
      {QStringLiteral("opacity"), 0.25},
      {QStringLiteral("cornerRadius"), 6.0},
      {QStringLiteral("strokeEnd"), 0.4},
      {QStringLiteral("backgroundColor"), Color::redColor()},
      {QStringLiteral("shadowOffset"), Size(2, 2)},
      {QStringLiteral("transform.rotation.z"), 0.5},
      {QStringLiteral("transform.scale"), 1.5},
  };
  for (const Case& c : cases) {
    // Each path must both accept the write and read the value back.
    ASSERT_TRUE(p.setValue(c.path, c.value)) << c.path.toStdString();
    const auto back = p.value(c.path);
    ASSERT_TRUE(back.has_value()) << c.path.toStdString();
    // Doubles are compared with a tolerance, because sub-keys such as the rotation are read back
    // through a decomposed transform.
    if (const double* d = std::get_if<double>(&c.value)) {
      EXPECT_NEAR(std::get<double>(*back), *d, 1e-12) << c.path.toStdString();
    } else {
      EXPECT_EQ(*back, c.value) << c.path.toStdString();
    }
  }
  // Sub-keys of the transform keep the other parts.
  EXPECT_NEAR(p.transform.decompose().rotation, 0.5, 1e-12);
  EXPECT_NEAR(p.transform.decompose().scaleX, 1.5, 1e-12);
  // The "position.x" case changed x to 7 and kept the y of 4 that the "position" case wrote.
  EXPECT_EQ(p.position, Point(7, 4));
  // Wrong kinds and unknown paths are refused and change nothing.
  EXPECT_FALSE(p.setValue(QStringLiteral("opacity"), Point(1, 1)));
  // The refused write leaves the 0.25 set by the opacity case.
  EXPECT_EQ(p.opacity, 0.25);
  EXPECT_FALSE(p.setValue(QStringLiteral("no.such.path"), 1.0));
  EXPECT_FALSE(p.value(QStringLiteral("no.such.path")).has_value());
  // A nil colour reads as clear.
  EXPECT_EQ(std::get<Color>(*p.value(QStringLiteral("strokeColor"))), Color::clearColor());
}

TEST(ViewLayer, InterpolateBetweenValues) {
  // 0 + (10 − 0) × 0.25 = 2.5.
  EXPECT_EQ(std::get<double>(kit::interpolate(0.0, 10.0, 0.25)), 2.5);
  EXPECT_EQ(std::get<Point>(kit::interpolate(Point(0, 0), Point(10, 20), 0.5)), Point(5, 10));
  // Each field moves halfway: x goes from 0 to 5, and the width goes from 10 to 20, between 10 and
  // 30.
  EXPECT_EQ(std::get<Rect>(kit::interpolate(Rect(0, 0, 10, 10), Rect(10, 10, 30, 30), 0.5)), Rect(5, 5, 20, 20));
  const Color mid = std::get<Color>(kit::interpolate(Color::blackColor(), Color::whiteColor(), 0.5));
  EXPECT_NEAR(mid.red(), 0.5, 1e-12);
  // A half turn through the parts is a quarter turn at the middle, not a collapse through zero.
  const auto turn = std::get<kit::AffineTransform>(
      kit::interpolate(kit::AffineTransform(), kit::AffineTransform::makeRotation(std::numbers::pi * 0.99), 0.5));
  EXPECT_NEAR(turn.decompose().scaleX, 1, 1e-9);
  EXPECT_NEAR(turn.decompose().rotation, std::numbers::pi * 0.495, 1e-9);
  // Different kinds jump at the middle.
  EXPECT_EQ(std::get<double>(kit::interpolate(1.0, Point(2, 2), 0.4)), 1.0);
}

TEST(ViewLayer, AnimationSlotsByKeyAndTheirEnds) {
  auto& loop = kit::RunLoop::main();
  const flowtest::ClockRestore restore;
  loop.setVirtualClockForTesting(true);
  QStringList log;
  auto layer = std::make_shared<Layer>();
  layer->setOpacity(1);
  layer->addAnimation(QStringLiteral("fade"),
                      std::make_shared<Hold>(QStringLiteral("opacity"), 0.5, 1.0, &log, QStringLiteral("a")));
  // The presentation shows the animated 0.5, while the model keeps the 1 that was set directly.
  EXPECT_EQ(layer->presentation().opacity, 0.5);
  EXPECT_EQ(layer->model().opacity, 1);
  // The same key replaces (and stops) the running one.
  layer->addAnimation(QStringLiteral("fade"),
                      std::make_shared<Hold>(QStringLiteral("opacity"), 0.2, 1.0, &log, QStringLiteral("b")));
  EXPECT_EQ(log, QStringList{QStringLiteral("a:stopped")});
  EXPECT_EQ(layer->animationKeys(), QStringList{QStringLiteral("fade")});
  EXPECT_EQ(layer->presentation().opacity, 0.2);
  // Without a key, each gets a key of its own.
  layer->addAnimation(QString(), std::make_shared<Hold>(QStringLiteral("cornerRadius"), 4.0, 2.0, &log, "c"));
  layer->addAnimation(QString(), std::make_shared<Hold>(QStringLiteral("borderWidth"), 1.0, 2.0, &log, "d"));
  // One entry for "fade" plus a generated key for each of the two unkeyed animations.
  EXPECT_EQ(layer->animationKeys().size(), 3);
  EXPECT_TRUE(layer->hasRunningAnimations(loop.now()));
  loop.advance(1.5);
  layer->updateAnimations(loop.now());
  // After 1.5 seconds the one-second animation b has finished, while the two-second animations c
  // and d are still running.
  EXPECT_EQ(log, (QStringList{"a:stopped", "b:done"}));
  // Once b is gone, the presentation falls back to the model's opacity of 1, while c still holds
  // the corner radius at 4.
  EXPECT_EQ(layer->presentation().opacity, 1);
  EXPECT_EQ(layer->presentation().cornerRadius, 4);
  layer->removeAllAnimations();
  // The animations that are still running end as stopped, not done.
  EXPECT_EQ(log, (QStringList{"a:stopped", "b:done", "c:stopped", "d:stopped"}));
  EXPECT_FALSE(layer->hasAnimations());
  EXPECT_EQ(layer->animationForKey(QStringLiteral("fade")), nullptr);
}

TEST(ViewLayer, ChangesAreCountedSoAWindowKnowsToDraw) {
  auto& loop = kit::RunLoop::main();
  const flowtest::ClockRestore restore;
  loop.setVirtualClockForTesting(true);
  auto view = std::make_shared<kit::View>(Rect(0, 0, 10, 10));
  // The baseline is taken after a first render, so only changes made after it are compared.
  kit::LayerRenderer::renderToImage(*view, 1);
  const auto before = Layer::changeCount();
  kit::LayerRenderer::renderToImage(*view, 1);
  EXPECT_EQ(Layer::changeCount(), before);  // nothing moved: no need to draw again
  view->setBackgroundColor(Color::redColor());
  EXPECT_GT(Layer::changeCount(), before);
  QStringList log;
  view->layer()->addAnimation(QStringLiteral("x"),
                              std::make_shared<Hold>(QStringLiteral("opacity"), 0.5, 1.0, &log, QStringLiteral("x")));
  const QRectF window(0, 0, 10, 10);
  // A running animation asks for the next frame, and for one more once it ended.
  EXPECT_TRUE(kit::LayerDamage::collect(*view->layer(), window, loop.now()).moving);
  EXPECT_TRUE(kit::LayerDamage::collect(*view->layer(), window, loop.now() + 0.5).moving);
  // At 1.5 seconds the one-second animation has ended, so no next frame is needed.
  const auto last = kit::LayerDamage::collect(*view->layer(), window, loop.now() + 1.5);
  EXPECT_FALSE(last.moving);
  EXPECT_FALSE(last.rects.empty()) << "the frame where it ended";
  // A collect after the ending frame finds nothing left to redraw.
  EXPECT_TRUE(kit::LayerDamage::collect(*view->layer(), window, loop.now() + 1.6).rects.empty());
}
