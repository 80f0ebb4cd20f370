// The gauge arc (its geometry for a rectangle, the stroke end from the value with its clamps,
// what shows lit) and the LED readout (its text and fonts, the unit mark's place, its look).

#include <cmath>
#include <gtest/gtest.h>

#include "platform/host/OffscreenRenderer.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "tests/support/VirtualClockTest.h"
#include "tests/ui/ComponentTestSupport.h"
#include "ui/led_jishu.h"
#include "ui/yuan2_zj.h"

namespace {

TEST(GaugeArc, FitsTheRingIntoTheRectangle) {
  struct Case {
    kit::Rect rect;
    float bj;
    kit::Point center;
    kit::Rect rect1, rect2;
  };
  const Case cases[] = {
      {{0, 0, 200, 200}, 94, {100, 100}, {0, 0, 100, 200}, {100, 0, 100, 200}},
      {{0, 0, 200, 100}, 44, {100, 50}, {50, 0, 50, 100}, {100, 0, 50, 100}},
      // The rectangle's origin is not added.
      {{10, 20, 200, 200}, 94, {100, 100}, {0, 0, 100, 200}, {100, 0, 100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect.width());
    yuan2_zj arc(kit::Rect(0, 0, 200, 200));
    EXPECT_EQ(arc.zj_kd(), 12.0f);
    arc.setcanshu(c.rect);
    EXPECT_EQ(arc.bj(), c.bj);
    EXPECT_EQ(arc.point(), c.center);
    EXPECT_EQ(arc.rect1(), c.rect1);
    EXPECT_EQ(arc.rect2(), c.rect2);
    EXPECT_EQ(arc.gradientlayer1()->frame(), c.rect1);
    EXPECT_EQ(arc.layer_d()->frame(), c.rect);
    EXPECT_EQ(arc.shapelayer()->lineWidth(), 12);
    // The arc (radius bj - 2) runs a quarter turn to a full turn: from the bottom of the ring
    // through its left and top to its right, before the layer's quarter-of-a-half-turn rotation.
    const kit::Path& path = arc.apath();
    const double r = c.bj - 2.0;
    EXPECT_NEAR(path.bounds().x(), c.center.x - r, 1e-6);
    EXPECT_NEAR(path.bounds().y(), c.center.y - r, 1e-6);
    EXPECT_NEAR(path.bounds().maxX(), c.center.x + r, 1e-6);
    EXPECT_NEAR(path.bounds().maxY(), c.center.y + r, 1e-6);
    EXPECT_NEAR(path.length(), r * 1.5 * M_PI, 0.01 * r);
    EXPECT_NEAR(path.currentPoint().x, c.center.x + r, 1e-6);
    EXPECT_NEAR(path.currentPoint().y, c.center.y, 1e-6);
    EXPECT_EQ(arc.layer_d()->mask(), arc.shapelayer());
    EXPECT_EQ(arc.layer()->sublayers().back(), arc.layer_d());
  }
  // The shape layer is rotated on the first pass only.
  yuan2_zj arc(kit::Rect(0, 0, 200, 200));
  arc.setcanshu(kit::Rect(0, 0, 200, 200));
  const kit::Rect rotated = arc.shapelayer()->frame();
  EXPECT_NEAR(arc.shapelayer()->transform().decompose().rotation, M_PI / 4, 1e-12);
  EXPECT_NEAR(rotated.width(), 200 * std::sqrt(2.0), 1e-6);
  arc.setcanshu(kit::Rect(0, 0, 100, 100));
  EXPECT_EQ(arc.shapelayer()->frame(), rotated);
}

TEST(GaugeArc, TheStrokeEndFollowsTheValueWithinItsClamps) {
  yuan2_zj arc(kit::Rect(0, 0, 200, 200));
  struct Step {
    float z;
    float strokeEnd;
  };
  // In order, each after the one before (rising or falling from the last drawn fraction).
  const Step steps[] = {
      {0.5f, 0.501f}, {0.9995f, 1.0f}, {0.0f, 0.001f},   {-0.3f, 0.001f},
      {1.5f, 1.0f},   {0.2f, 0.201f},  {0.998f, 0.999f}, {0.9991f, 1.0f},
  };
  for (const Step& s : steps) {
    arc.setZ(s.z);
    arc.setcanshu(kit::Rect(0, 0, 200, 200));
    EXPECT_FLOAT_EQ(arc.z1(), s.strokeEnd) << s.z;
    EXPECT_NEAR(arc.shapelayer()->strokeEnd(), s.strokeEnd, 1e-6) << s.z;
  }
}

TEST(GaugeArc, ShowsTheValueOnlyAtTheNextDrawPass) {
  auto back = std::make_shared<kit::View>(kit::Rect(0, 0, 200, 200));
  back->setBackgroundColor(kit::Color::blackColor());
  auto arc = std::make_shared<yuan2_zj>(kit::Rect(0, 0, 200, 200));
  back->addSubview(arc);
  arc->setZ(0.5f);
  QImage image = kit::OffscreenRenderer::renderToQImage(*back, 1);
  // Half the arc from the lower left over to the top: the left side lit, the right side dark,
  // the opening at the bottom dark.
  auto lit = [&](double degrees) {
    const double a = degrees * M_PI / 180;
    return qGray(image.pixel(int(100 + 92 * std::cos(a)), int(100 + 92 * std::sin(a)))) > 200;
  };
  EXPECT_TRUE(lit(180));
  EXPECT_TRUE(lit(225));
  EXPECT_FALSE(lit(0));
  EXPECT_FALSE(lit(90));
  // A new value alone changes nothing shown...
  arc->setZ(1.0f);
  EXPECT_FALSE(arc->layer()->needsDisplay());
  image = kit::OffscreenRenderer::renderToQImage(*back, 1);
  EXPECT_FALSE(lit(0));
  // ...until something asks for a draw pass, such as a new ring width.
  arc->setZj_kd(12.0f);
  EXPECT_TRUE(arc->layer()->needsDisplay());
  image = kit::OffscreenRenderer::renderToQImage(*back, 1);
  EXPECT_TRUE(lit(0));
  EXPECT_TRUE(lit(270));
  EXPECT_FALSE(lit(90));
}

TEST(LedReadout, ShowsTheValueWithTwoDecimalsAndTheUnitMark) {
  struct Case {
    float z;
    const char* text;
  };
  for (const Case& c : {Case{23.456f, "23.46"}, Case{0.0f, "0.00"}, Case{-3.5f, "-3.50"}, Case{100.004f, "100.00"}}) {
    led_jishu led(kit::Rect(0, 0, 100, 40));
    led.setZ(c.z);
    led.cshcs(kit::Rect(0, 0, 100, 40));
    EXPECT_EQ(led.label()->text(), QString::fromLatin1(c.text));
  }
  led_jishu led(kit::Rect(0, 0, 100, 40));
  led.cshcs(kit::Rect(0, 0, 100, 40));
  EXPECT_EQ(led.font1().pointSize(), 20);
  EXPECT_EQ(led.font1().fontName(), QStringLiteral("DBLCDTempBlack"));
  EXPECT_TRUE(led.label()->font().isSegmentDisplay());
  EXPECT_EQ(led.label()->frame(), kit::Rect(0, 0, 100, 40));
  EXPECT_EQ(led.label2()->text(), QStringLiteral("℃"));
  EXPECT_EQ(led.label2()->frame().origin, kit::Point(80, 0));
  EXPECT_EQ(led.label2()->frame().width(), 20);
  EXPECT_NEAR(led.label2()->frame().height(), 13.333, 0.001);
  EXPECT_EQ(led.font2().pointSize(), 10);
  EXPECT_EQ(led.label2()->textColor(), kit::Color::redColor());
  EXPECT_EQ(led.gradientlayer()->frame(), kit::Rect(0, 0, 100, 40));
  EXPECT_EQ(led.gradientlayer()->cornerRadius(), 7.0);
  EXPECT_EQ(led.arrayColor().front(), kit::Color::fromRGBA(1.0, 0.50196, 0.0, 1.0));
  EXPECT_EQ(led.subviews().front(), led.label());
  // A new value asks for a draw pass.
  EXPECT_TRUE(led.layer()->needsDisplay());
  led.layer()->displayIfNeeded();
  EXPECT_FALSE(led.layer()->needsDisplay());
  led.setZ(1.0f);
  EXPECT_TRUE(led.layer()->needsDisplay());
  // The glow.
  led.draw_yy();
  EXPECT_EQ(led.layer()->shadowOffset(), kit::Size(5, 5));
  EXPECT_EQ(led.layer()->shadowRadius(), 5);
  EXPECT_EQ(led.layer()->shadowColor(), kit::Color::whiteColor());
  EXPECT_EQ(led.layer()->shadowOpacity(), 1);
}

TEST(LedReadout, DrawsSegmentsOnAnOrangePlate) {
  auto led = std::make_shared<led_jishu>(kit::Rect(0, 0, 160, 64));
  led->setZ(88.88f);
  const QImage image = kit::OffscreenRenderer::renderToQImage(*led, 2);
  // Orange at the top of the plate, lighter further down (the gradient runs to white).
  EXPECT_TRUE(componenttest::near(componenttest::colorAt(image, kit::Point(6, 6)), QColor(255, 136, 20), 30));
  // "88.88": every segment of the first digit dark (black on orange).
  const double digit = led->label()->font().capHeight();
  const double cell = 0.62 * digit;
  const double total = 4 * cell + 0.22 * digit;
  const double left = (160 - total) / 2, top = (64 - digit) / 2;
  int dark = 0;
  for (int y = int(top * 2); y < int((top + digit) * 2); ++y) {
    for (int x = int(left * 2); x < int((left + cell) * 2); ++x) dark += qGray(image.pixel(x, y)) < 60;
  }
  EXPECT_GT(dark, 100);
  // The unit mark in red at the top right.
  int red = 0;
  for (int y = 0; y < 42; ++y) {
    for (int x = 256; x < 320; ++x) {
      const QColor c = QColor::fromRgba(image.pixel(x, y));
      red += c.red() > 200 && c.green() < 90 && c.blue() < 90;
    }
  }
  EXPECT_GT(red, 5);
}

}  // namespace
