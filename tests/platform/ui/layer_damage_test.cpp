// A window draws again only what changed: after every change the kept picture, with only the
// changed part drawn again, must be the same, pixel for pixel, as the whole tree drawn afresh, and
// the part drawn again must be no more than what the change touched.
#include <QPainter>
#include <QRegion>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerDamage.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/RetainedFrame.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/View.h"
#include "tests/support/ClockRestore.h"

using kit::AffineTransform;
using kit::Color;
using kit::Point;
using kit::Rect;
using kit::Size;
using kit::View;

namespace {

constexpr double kScale = 2;

std::shared_ptr<View> box(Rect frame, Color color) {
  auto v = std::make_shared<View>(frame);
  v->setBackgroundColor(color);
  return v;
}

// The whole tree drawn afresh as a window draws it (on black), leaving what the layers note of
// their changes alone.
QImage wholePicture(View& root, double now) {
  const Rect f = root.frame();
  QImage image(int(std::ceil(f.width() * kScale)), int(std::ceil(f.height() * kScale)),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.scale(kScale, kScale);
  painter.translate(-f.x(), -f.y());
  kit::LayerRenderer::render(*root.layer(), painter, now);
  return image;
}

// Whether two pixels differ by more than the last bits: a scaled picture drawn from another first
// pixel (the edge of the part drawn again) rounds a little differently; a stale pixel shows
// another colour.
bool differs(QRgb a, QRgb b) {
  constexpr int kRounding = 2;
  return std::abs(qRed(a) - qRed(b)) > kRounding || std::abs(qGreen(a) - qGreen(b)) > kRounding ||
         std::abs(qBlue(a) - qBlue(b)) > kRounding || std::abs(qAlpha(a) - qAlpha(b)) > kRounding;
}

// How the kept picture differs from the fresh one: empty when it does not.
std::string difference(const QImage& kept, const QImage& fresh) {
  if (kept.size() != fresh.size()) return "the pictures differ in size";
  long count = 0;
  QPoint first(-1, -1);
  for (int y = 0; y < kept.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(kept.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
    for (int x = 0; x < kept.width(); ++x) {
      if (!differs(a[x], b[x])) continue;
      if (count++ == 0) first = QPoint(x, y);
    }
  }
  if (count == 0) return {};
  return std::to_string(count) + " stale pixels, the first at (" + std::to_string(first.x()) + ", " +
         std::to_string(first.y()) + ") in device pixels";
}

class PartialRepaint : public ::testing::Test {
protected:
  void SetUp() override {
    kit::RunLoop::main().setVirtualClockForTesting(true);
    root->setBackgroundColor(Color::whiteColor());
    drawFrame();  // the first frame draws everything
  }

  [[nodiscard]] double now() const { return kit::RunLoop::main().now(); }

  // One frame of the window: draws what changed, checks the picture against a fresh one and
  // returns the part drawn again, in points.
  QRegion drawFrame() {
    const QRegion drawn = frame.update(*root, kScale, now());
    const std::string stale = difference(frame.image(), wholePicture(*root, now()));
    ++frames;
    EXPECT_EQ(stale, "") << "at frame " << frames;
    return drawn;
  }

  flowtest::ClockRestore clock;
  std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 200, 160));
  kit::RetainedFrame frame;
  int frames = 0;
};

// Whether every part drawn again lies within the rows of the rectangle, grown by the few pixels
// drawn again around each change: what is drawn again spans the window's width.
bool within(const QRegion& drawn, const QRectF& allowed) {
  const QRect rows = allowed.toAlignedRect();
  const QRect grown(-1000, rows.top() - 3, 3000, rows.height() + 6);
  return (drawn - QRegion(grown)).isEmpty();
}

TEST_F(PartialRepaint, NothingChangedDrawsNothing) {
  root->addSubview(box(Rect(10, 10, 20, 20), Color::redColor()));
  drawFrame();
  EXPECT_TRUE(drawFrame().isEmpty());
  EXPECT_TRUE(drawFrame().isEmpty());
}

// Each change of one kind, from a scene of the usual parts: it draws what a fresh picture shows,
// and no more than the part of the window the change touched.
TEST_F(PartialRepaint, EachKindOfChangeDrawsOnlyWhatItTouched) {
  struct Scene {
    std::shared_ptr<View> red, blue, card, inner, caster, child, group, masked, bordered, pill, dot;
    std::shared_ptr<kit::Label> label;
    std::shared_ptr<kit::ScrollView> scroll;
    std::shared_ptr<kit::ShapeLayer> mask;
  };
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
    QRectF touched;  // in points; the empty rectangle: any part may be drawn
  };
  const std::vector<Case> cases = {
      {"a view moves", [](Scene& s) { s.red->setFrame(Rect(14, 12, 20, 16)); }, QRectF(10, 10, 24, 18)},
      {"a view turns", [](Scene& s) { s.red->setTransform(AffineTransform::makeRotation(std::numbers::pi / 7)); },
       QRectF(4, 4, 32, 32)},
      {"a view grows", [](Scene& s) { s.red->setTransform(AffineTransform::makeScale(1.5, 1.5)); },
       QRectF(5, 6, 30, 24)},
      {"a view fades", [](Scene& s) { s.red->setAlpha(0.35); }, QRectF(10, 10, 20, 16)},
      {"a view is hidden", [](Scene& s) { s.red->setHidden(true); }, QRectF(10, 10, 20, 16)},
      {"a view leaves", [](Scene& s) { s.red->removeFromSuperview(); }, QRectF(10, 10, 20, 16)},
      {"a view comes", [](Scene& s) { s.card->addSubview(box(Rect(30, 2, 12, 12), Color::cyanColor())); },
       QRectF(80, 14, 12, 12)},
      {"a view comes to the front", [](Scene& s) { s.blue->superview()->bringSubviewToFront(s.red.get()); },
       QRectF(10, 10, 20, 16)},
      {"a colour changes", [](Scene& s) { s.blue->setBackgroundColor(Color::purpleColor()); }, QRectF(0, 0, 0, 0)},
      {"a view with a shadow moves", [](Scene& s) { s.blue->setCenter(Point(85.5, 27.25)); }, QRectF(58, 8, 50, 42)},
      {"what casts a shadow changes below it", [](Scene& s) { s.child->setFrame(Rect(12, 10, 10, 10)); },
       QRectF(140, 90, 50, 50)},
      {"a scroll view scrolls", [](Scene& s) { s.scroll->setContentOffset(Point(0, 37)); }, QRectF(120, 10, 40, 60)},
      {"a view moves within a rounded clip", [](Scene& s) { s.inner->setFrame(Rect(-6, 20, 30, 20)); },
       QRectF(50, 12, 40, 40)},
      {"a clip's corners grow", [](Scene& s) { s.card->layer()->setCornerRadius(18); }, QRectF(50, 12, 60, 44)},
      {"a text changes", [](Scene& s) { s.label->setText(QStringLiteral("更长的一行字 changed")); },
       QRectF(0, 120, 200, 30)},
      {"a mask moves", [](Scene& s) { s.mask->setPosition(Point(16, 12)); }, QRectF(10, 86, 40, 30)},
      {"a view in a translucent group moves",
       [](Scene& s) { s.group->subviews().front()->setFrame(Rect(8, 8, 14, 14)); }, QRectF(60, 60, 40, 40)},
      {"a border widens", [](Scene& s) { s.bordered->layer()->setBorderWidth(4); }, QRectF(100, 120, 30, 20)},
      {"a parent and its child move in one frame",
       [](Scene& s) {
         s.inner->setFrame(Rect(2, 2, 30, 20));
         s.card->setFrame(Rect(56, 18, 50, 36));
       },
       QRectF(50, 12, 60, 44)},
      {"a view moves half out of the window", [](Scene& s) { s.red->setFrame(Rect(-8, 150, 20, 16)); },
       QRectF(-8, 10, 40, 160)},
      // A picture stretched in a rounded clip draws its edge rows a little differently when the
      // part drawn again cuts it from the side: the part drawn spans the window's width.
      {"a view moves over the edge of a stretched picture in a rounded clip",
       [](Scene& s) { s.dot->setCenter(Point(100, 152.5)); }, QRectF(0, 140, 200, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& v : std::vector<std::shared_ptr<View>>(root->subviews())) v->removeFromSuperview();
    Scene s;
    s.red = box(Rect(10, 10, 20, 16), Color::redColor());
    s.blue = box(Rect(70, 14, 24, 20), Color::blueColor());
    s.blue->layer()->setShadowOpacity(0.7);
    s.blue->layer()->setShadowRadius(4);
    s.blue->layer()->setShadowOffset(Size(2, 3));
    s.card = box(Rect(50, 12, 50, 36), Color::greenColor());
    s.card->layer()->setCornerRadius(8);
    s.card->setClipsToBounds(true);
    s.inner = box(Rect(10, 8, 30, 20), Color::yellowColor());
    s.card->addSubview(s.inner);
    s.scroll = std::make_shared<kit::ScrollView>(Rect(120, 10, 40, 60));
    s.scroll->setContentSize(Size(40, 200));
    for (int i = 0; i < 10; ++i) {
      s.scroll->addSubview(box(Rect(0, i * 20, 40, 10), i % 2 ? Color::magentaColor() : Color::orangeColor()));
    }
    // A shadow cast by everything it draws (no shadow path, a sublayer).
    s.caster = std::make_shared<View>(Rect(150, 100, 30, 30));
    s.caster->layer()->setShadowOpacity(0.8);
    s.caster->layer()->setShadowRadius(3);
    s.child = box(Rect(4, 4, 10, 10), Color::brownColor());
    s.caster->addSubview(s.child);
    s.group = std::make_shared<View>(Rect(60, 60, 30, 30));
    s.group->setAlpha(0.5);
    s.group->addSubview(box(Rect(0, 0, 20, 20), Color::redColor()));
    s.group->addSubview(box(Rect(10, 10, 20, 20), Color::blueColor()));
    s.masked = box(Rect(10, 86, 40, 30), Color::darkGrayColor());
    s.mask = std::make_shared<kit::ShapeLayer>();
    s.mask->setPath(kit::Path::ovalInRect(Rect(0, 0, 20, 16)));
    s.mask->setBounds(Rect(0, 0, 20, 16));
    s.mask->setPosition(Point(12, 10));
    s.masked->layer()->setMask(s.mask);
    s.bordered = box(Rect(104, 124, 20, 12), Color::lightGrayColor());
    s.bordered->layer()->setBorderColor(Color::redColor());
    s.bordered->layer()->setBorderWidth(1);
    s.pill = std::make_shared<View>(Rect(110, 150.25, 80, 8));
    s.pill->layer()->setCornerRadius(4);
    s.pill->setClipsToBounds(true);
    auto stretched = std::make_shared<kit::ImageView>(s.pill->bounds());
    QImage one(2, 2, QImage::Format_ARGB32_Premultiplied);
    one.fill(QColor(18, 183, 245));
    stretched->setImage(kit::Image(one, 2));
    s.pill->addSubview(stretched);
    s.dot = box(Rect(140, 147, 4, 4), Color::blackColor());
    s.label = std::make_shared<kit::Label>(Rect(10, 124, 90, 20));
    s.label->setText(QStringLiteral("一行字"));
    for (const auto& v : {s.red, s.blue, s.card, s.scroll->sharedView(), s.caster, s.group, s.masked, s.bordered,
                          std::static_pointer_cast<View>(s.label), s.pill, s.dot}) {
      root->addSubview(v);
    }
    drawFrame();
    c.change(s);
    const QRegion drawn = drawFrame();
    EXPECT_FALSE(drawn.isEmpty()) << "the change was not drawn";
    if (!c.touched.isEmpty()) {
      EXPECT_TRUE(within(drawn, c.touched))
          << "drew again up to " << drawn.boundingRect().x() << "," << drawn.boundingRect().y() << " "
          << drawn.boundingRect().width() << "x" << drawn.boundingRect().height();
    }
    EXPECT_TRUE(drawFrame().isEmpty()) << "the frame after drew again";
  }
}

// A layer animation draws where the layer was and is on every frame of it, and once more where it
// ends; then nothing.
TEST_F(PartialRepaint, AnAnimationDrawsItsPathFrameByFrameThenRests) {
  auto mover = box(Rect(10, 10, 16, 16), Color::redColor());
  mover->layer()->setShadowOpacity(0.5);
  root->addSubview(box(Rect(0, 60, 200, 40), Color::grayColor()));
  root->addSubview(mover);
  drawFrame();
  auto animation = kit::BasicAnimation::make(QStringLiteral("position"));
  animation->setFromValue(Point(18, 18));
  animation->setToValue(Point(170, 120));
  animation->setDuration(0.25);
  mover->layer()->setPosition(Point(170, 120));
  mover->layer()->addAnimation(QStringLiteral("move"), animation);
  // One that stays where it ended, never removed: the frame after its end still shows the end.
  auto fading = box(Rect(120, 10, 30, 30), Color::blueColor());
  root->addSubview(fading);
  drawFrame();
  auto fade = kit::BasicAnimation::make(QStringLiteral("opacity"));
  fade->setFromValue(1.0);
  fade->setToValue(0.1);
  fade->setDuration(0.2 + 1.0 / 120);  // ends between two frames
  fade->setFillMode(kit::KeyPathAnimation::FillMode::Forwards);
  fade->setRemovedOnCompletion(false);
  fading->layer()->addAnimation(QStringLiteral("fade"), fade);
  int moving = 0;
  for (int i = 0; i < 30; ++i) {
    kit::RunLoop::main().advance(1.0 / 60);
    const QRegion drawn = drawFrame();
    moving += frame.isMoving();
    int area = 0;
    for (const QRect& r : drawn) area += r.width() * r.height();
    EXPECT_LT(area, 200 * 160 / 2) << "frame " << i << ": drew again more than half the window";
  }
  EXPECT_GE(moving, 14);
  EXPECT_FALSE(frame.isMoving()) << "it ended";
  EXPECT_TRUE(drawFrame().isEmpty());
}

// The spinner turns a spoke at a time: it is drawn again when the next spoke lights up, its own
// rows only, and not in between.
TEST_F(PartialRepaint, ASpinnerIsDrawnAtEachStepOnlyItsOwnRows) {
  root->addSubview(box(Rect(0, 0, 200, 160), Color::fromWhite(0.9)));
  auto spinner = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorView::Style::Gray);
  spinner->setCenter(Point(100, 80));
  root->addSubview(spinner);
  spinner->startAnimating();
  const double start = now();
  drawFrame();
  const double step = 1.0 / 12;
  EXPECT_NEAR(kit::LayerDamage::nextRedraw(*root->layer()), start + step, 1e-6);
  kit::RunLoop::main().advance(step * 0.4);
  EXPECT_TRUE(drawFrame().isEmpty()) << "between two steps";
  for (int i = 1; i <= 24; ++i) {
    kit::RunLoop::main().advance(start + i * step - now());
    const QRegion drawn = drawFrame();
    EXPECT_FALSE(drawn.isEmpty()) << "step " << i;
    EXPECT_TRUE(within(drawn, QRectF(90, 70, 20, 20))) << "step " << i;
    EXPECT_FALSE(frame.isMoving()) << "no frame-by-frame motion";
    EXPECT_NEAR(kit::LayerDamage::nextRedraw(*root->layer()), start + (i + 1) * step, 1e-6);
  }
  spinner->stopAnimating();
  drawFrame();
  kit::RunLoop::main().advance(step);
  EXPECT_TRUE(drawFrame().isEmpty()) << "stopped";
}

// Controls that draw a motion themselves (a switch's thumb sliding, a bar filling) are drawn
// again on every frame of it, and the picture keeps up.
TEST_F(PartialRepaint, ControlsThatDrawTheirOwnMotionKeepThePictureUpToDate) {
  auto toggle = std::make_shared<kit::Switch>(Rect(20, 20, 51, 31));
  auto bar = std::make_shared<kit::ProgressView>(Rect(20, 80, 150, 4));
  root->addSubview(toggle);
  root->addSubview(bar);
  drawFrame();
  toggle->setOn(true, true);
  bar->setProgress(0.8, true);
  int drawnFrames = 0;
  for (int i = 0; i < 40; ++i) {
    kit::RunLoop::main().advance(1.0 / 60);
    drawnFrames += !drawFrame().isEmpty();
  }
  EXPECT_GE(drawnFrames, 10);
  EXPECT_TRUE(drawFrame().isEmpty()) << "both at rest";
}

// Animated images step through their frames, each drawn when it is due.
TEST_F(PartialRepaint, AnImageAnimationDrawsEachImageWhenItIsDue) {
  std::vector<kit::Image> images;
  for (const Color& c : {Color::redColor(), Color::greenColor(), Color::blueColor()}) {
    QImage pixels(8, 8, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(c.toQColor());
    images.emplace_back(pixels, 1.0);
  }
  auto view = std::make_shared<kit::ImageView>(Rect(40, 40, 16, 16));
  view->setAnimationImages(images);
  view->setAnimationDuration(0.3);
  view->setAnimationRepeatCount(2);
  view->setImage(images[0]);
  root->addSubview(view);
  view->startAnimating();
  const double start = now();
  drawFrame();
  for (int i = 1; i <= 7; ++i) {
    kit::RunLoop::main().advance(start + i * 0.1 + 0.001 - now());
    EXPECT_TRUE(within(drawFrame(), QRectF(40, 40, 16, 16))) << "image " << i;
  }
  EXPECT_EQ(kit::LayerDamage::nextRedraw(*root->layer()), kit::LayerDamage::kNever) << "the animation ended";
}

// Many random changes of a tree of many kinds of views, each frame compared with a fresh
// picture: moves, turns, fades, clips, shadows, scrolling, order, views leaving and coming.
TEST_F(PartialRepaint, ARandomRunOfChangesLeavesNoStalePixel) {
  std::mt19937 random(20270107);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  auto number = [&](double from, double to) { return from + (to - from) * double(random() % 1000) / 1000.0; };
  const std::vector<Color> colours = {Color::redColor(),    Color::greenColor(), Color::blueColor(),
                                      Color::yellowColor(), Color::cyanColor(),  Color::fromRGBA(0.2, 0.4, 0.6, 0.5)};
  std::vector<std::shared_ptr<View>> views{root};
  auto scroll = std::make_shared<kit::ScrollView>(Rect(100, 40, 80, 100));
  scroll->setContentSize(Size(80, 400));
  root->addSubview(scroll);
  views.push_back(scroll);
  for (int i = 0; i < 14; ++i) {
    auto v = box(Rect(number(-10, 180), number(-10, 140), number(4, 60), number(4, 60)), colours[size_t(pick(6))]);
    views[size_t(pick(int(views.size())))]->addSubview(v);
    views.push_back(v);
  }
  // Scaled pictures and text among them.
  QImage shades(37, 23, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < shades.height(); ++y) {
    for (int x = 0; x < shades.width(); ++x) shades.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) % 256));
  }
  for (int i = 0; i < 3; ++i) {
    auto picture =
        std::make_shared<kit::ImageView>(Rect(number(0, 150), number(0, 120), number(10, 50), number(10, 50)));
    picture->setImage(kit::Image(shades, 1.0));
    views[size_t(pick(int(views.size())))]->addSubview(picture);
    views.push_back(picture);
  }
  auto words = std::make_shared<kit::Label>(Rect(20, 100, 120, 30));
  words->setText(QStringLiteral("流量 moves"));
  root->addSubview(words);
  views.push_back(words);
  drawFrame();
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    const int changes = 1 + pick(3);
    for (int n = 0; n < changes; ++n) {
      auto& v = views[size_t(1 + pick(int(views.size()) - 1))];
      switch (pick(12)) {
        case 0: v->setFrame(Rect(number(-20, 180), number(-20, 150), number(2, 70), number(2, 70))); break;
        case 1: v->setTransform(AffineTransform::makeRotation(number(-1, 1)).scaledBy(number(0.5, 1.5), 1)); break;
        case 2: v->setAlpha(pick(4) == 0 ? 0 : number(0.2, 1)); break;
        case 3: v->setHidden(!v->isHidden()); break;
        case 4:
          if (v == words) {
            words->setText(pick(2) ? QStringLiteral("短") : QStringLiteral("一行更长的字 and more"));
          } else {
            v->setBackgroundColor(colours[size_t(pick(6))]);
          }
          break;
        case 5:
          v->layer()->setShadowOpacity(pick(2) ? 0 : number(0.3, 1));
          v->layer()->setShadowOffset(Size(number(-4, 4), number(-4, 4)));
          break;
        case 6:
          v->setClipsToBounds(!v->clipsToBounds());
          v->layer()->setCornerRadius(pick(2) ? 0 : number(2, 12));
          break;
        case 7: scroll->setContentOffset(Point(0, number(0, 300))); break;
        case 8: {
          // Moves to another place in the tree (never under itself), or leaves it for a while.
          auto to = views[size_t(pick(int(views.size())))];
          if (to == v || to->isDescendantOf(v.get())) {
            v->removeFromSuperview();
          } else {
            to->addSubview(v);
          }
          break;
        }
        case 9:
          if (auto parent = v->superview()) parent->sendSubviewToBack(v.get());
          break;
        case 10: v->setCenter(Point(v->center().x + number(-15, 15), v->center().y + number(-15, 15))); break;
        default: v->layer()->setBorderWidth(pick(2) ? 0 : number(0.5, 3)); break;
      }
    }
    // Views out of the tree come back now and then.
    if (pick(5) == 0) {
      for (const auto& v : views) {
        if (v != root && !v->superview()) root->addSubview(v);
      }
    }
    drawFrame();
    if (HasFailure()) break;
  }
}

}  // namespace
