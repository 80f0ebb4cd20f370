/*
 * Builds an LED-style readout once, guarded by built_: two gradient sublayers (an orange-to-white
 * plate and a diagonal white sheen) and two labels, the value and a "℃" mark. Nothing is sized at
 * build time. Each drawRect hands its rectangle to cshcs, which frames the layers and labels and
 * picks fonts scaled to the height. setZ stores the value and asks for a redraw, so the label text
 * follows it.
 */
#include "ui/led_jishu.h"

#include "platform/foundation/Text.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ShapeLayer.h"
#include "ui/LedDigitsLabel.h"

namespace {
const QString kLcdFace = QStringLiteral("DBLCDTempBlack");
}

// The constructor and awakeFromNib both call csh; the built_ flag makes the second call return at
// once.
led_jishu::led_jishu(const kit::Rect& frame) : kit::View(frame) { csh(); }

std::shared_ptr<led_jishu> led_jishu::fromInterfaceFile(const kit::Rect& frame) {
  auto view = std::make_shared<led_jishu>(frame);
  view->awakeFromNib();
  return view;
}

void led_jishu::awakeFromNib() { csh(); }

void led_jishu::csh() {
  if (built_) return;  // the parts are made once, whichever way the view was made
  built_ = true;
  gradientlayer_ = std::make_shared<kit::GradientLayer>();
  arrayColor_ = {kit::Color::fromRGBA(1.0, 0.50196, 0.0, 1.0), kit::Color::whiteColor()};
  gradientlayer_->setColors(arrayColor_);
  gradientlayer_->setStartPoint(kit::Point(0.0, 0.0));
  // An end point at y 1.5 lies past the bottom edge, so in the layer's unit space the bottom shows
  // a colour two thirds of the way from orange to white.
  gradientlayer_->setEndPoint(kit::Point(0.0, 1.5));
  gradientlayer_->setCornerRadius(7.0);
  gradientlayer2_ = std::make_shared<kit::GradientLayer>();
  arrayColor2_ = {kit::Color::clearColor(), kit::Color::fromWhite(1, 0.3), kit::Color::clearColor()};
  gradientlayer2_->setColors(arrayColor2_);
  gradientlayer2_->setStartPoint(kit::Point(0.0, 0.0));
  gradientlayer2_->setEndPoint(kit::Point(0.7, 0.5));
  gradientlayer2_->setCornerRadius(7.0);
  label_ = std::make_shared<LedDigitsLabel>();
  label_->setTextAlignment(kit::TextAlignment::Center);
  label_->setTextColor(kit::Color::blackColor());
  label2_ = std::make_shared<kit::Label>();
  label2_->setTextAlignment(kit::TextAlignment::Center);
  label2_->setTextColor(kit::Color::redColor());
  layer()->addSublayer(gradientlayer_);
  layer()->addSublayer(gradientlayer2_);
  insertSubview(label_, 1);
  insertSubview(label2_, 1);
}

std::shared_ptr<kit::Label> led_jishu::label() const { return label_; }

void led_jishu::setZ(float z) {
  z_ = z;
  // The text is rewritten only in cshcs during the next draw pass.
  setNeedsDisplay();
}

void led_jishu::cshcs(const kit::Rect& rect) {
  const double w = rect.width(), h = rect.height();
  gradientlayer_->setFrame(rect);
  gradientlayer2_->setFrame(rect);
  label_->setFrame(rect);
  // The fonts follow the rectangle's height: a 60-point-high rectangle gives a 30-point value and
  // a 15-point mark.
  font1_ = kit::Font::named(kLcdFace, h * 0.5);
  label_->setFont(font1_);
  // Two decimals: a z of 36.5 shows "36.50".
  label_->setText(kit::text::format(QStringLiteral("%.2f"), {double(z_)}));
  // The mark takes the right fifth of the width and the top third of the height: in a 100 x 60
  // rectangle it is (80, 0, 20, 20).
  label2_->setFrame(kit::Rect(w * 4 / 5, 0, w / 5, h / 3));
  font2_ = kit::Font::named(kLcdFace, h * 0.25);
  label2_->setFont(font2_);
  label2_->setText(QStringLiteral("℃"));
}

// Layout happens inside the draw pass, so a change in size or value shows only after a redraw is
// requested.
void led_jishu::drawRect(kit::DrawingContext&, const kit::Rect& rect) { cshcs(rect); }

void led_jishu::draw_yy() {
  // A white shadow offset 5 points right and down, at full opacity.
  layer()->setShadowOffset(kit::Size(5.0, 5.0));
  layer()->setShadowRadius(5.0);
  layer()->setShadowColor(kit::Color::whiteColor());
  layer()->setShadowOpacity(1.0);
}
