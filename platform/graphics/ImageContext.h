#pragma once

#include <QImage>
#include <QPainter>

#include <memory>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"

namespace kit {

// A bitmap to draw into that becomes a new Image: the platform's image context. Drawing is in
// points from the top left; the bitmap has size x scale pixels.
class ImageContext {
public:
  // Scale 0 means the device scale. A transparent context starts clear, an opaque one black. A
  // size that is empty, not finite or beyond 16384 pixels a side makes no bitmap: drawing goes
  // nowhere and image() is the null image.
  explicit ImageContext(Size size, bool opaque = false, double scale = 0);
  ~ImageContext();
  ImageContext(const ImageContext&) = delete;
  ImageContext& operator=(const ImageContext&) = delete;

  [[nodiscard]] bool isValid() const { return !pixels_.isNull(); }
  [[nodiscard]] Size size() const { return size_; }
  [[nodiscard]] double scale() const { return scale_; }
  DrawingContext& context() { return *context_; }

  // What has been drawn so far. Drawing may go on afterwards.
  [[nodiscard]] Image image();

private:
  QPainter* beginPainter();

  Size size_;
  double scale_ = 1;
  QImage pixels_;
  QImage scratch_;  // a bitmap that soaks up drawing when the real one could not be made
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<DrawingContext> context_;
};

}  // namespace kit
