#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/Layer.h"

// Draws an image in a layer, optionally as a white-rimmed circle (the sliding pop menu's round
// picture and its folded arrow tab).
class CircleImgLayer : public kit::Layer {
public:
  void fillWithImg(const kit::Image& image, bool circle);
  void fillWithImg(const kit::Image& image) { fillWithImg(image, true); }
  void drawInContext(kit::DrawingContext& context) override;
  // Clear background, corner radius half the height, clipping, a white rim of 1 point.
  void drawCircle();
  void drawShadow() {}

  [[nodiscard]] const kit::Image& img() const { return img_; }
  [[nodiscard]] bool isCircle() const { return isCircle_; }

private:
  kit::Image img_;
  bool isCircle_ = false;
};
