#include "ui/CircleImgLayer.h"

#include "platform/graphics/DrawingContext.h"

void CircleImgLayer::fillWithImg(const kit::Image& image, bool circle) {
  img_ = image;
  isCircle_ = circle;
  setNeedsDisplay();
}

void CircleImgLayer::drawCircle() {
  setBackgroundColor(kit::Color::clearColor());
  setCornerRadius(bounds().height() / 2);
  setMasksToBounds(true);
  setBorderColor(kit::Color::whiteColor());
  setBorderWidth(1);
}

void CircleImgLayer::drawInContext(kit::DrawingContext& context) {
  if (isCircle_) drawCircle();
  const double w = bounds().width();
  const double h = bounds().height();
  context.save();
  // The image is drawn the right way up into a flipped context, as the platform's layers do.
  context.scale(1, -1);
  context.translate(0, -h);
  context.drawImageFlipped(img_, isCircle_ ? kit::Rect(0, 0, h, h) : kit::Rect(0, 0, w, h));
  context.restore();
}
