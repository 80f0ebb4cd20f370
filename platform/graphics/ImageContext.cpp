/*
 * Makes an off-screen bitmap of size × scale pixels and turns what has been drawn on it into an
 * Image. The DrawingContext asks for its painter lazily through beginPainter. That painter draws
 * on the real bitmap, or on a 1×1 scratch bitmap when the size was refused. image() copies the
 * pixels; if a painter is active, it pauses it and restores its transform so drawing can go on.
 */
#include "platform/graphics/ImageContext.h"

#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/graphics/Screen.h"

namespace kit {

namespace {
// A per-side pixel bound: 5000 points at scale 3 is 15000 pixels and is accepted; at scale 4 it is
// 20000 and is refused.
constexpr double kMaxPixels = 16384;
}

ImageContext::ImageContext(Size size, bool opaque, double scale)
    : size_(size), scale_(scale > 0 && std::isfinite(scale) ? scale : Screen::main().scale()) {
  // Rounding up keeps partial pixels: 10.2 points at scale 2 is 20.4, which becomes 21 pixels.
  const double w = std::ceil(size.width * scale_);
  const double h = std::ceil(size.height * scale_);
  if (std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w <= kMaxPixels && h <= kMaxPixels) {
    pixels_ = QImage(int(w), int(h), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    pixels_.fill(opaque ? QColor(Qt::black) : QColor(Qt::transparent));
  } else {
    log(QStringLiteral("image context of invalid size %1 x %2").arg(size.width).arg(size.height));
    // The scratch bitmap gives drawing a target, so callers need not check isValid() before
    // drawing.
    scratch_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
  }
  context_ = std::make_unique<DrawingContext>([this] { return beginPainter(); });
}

ImageContext::~ImageContext() {
  // The drawing context goes first, so nothing reaches the painter after it ends, and the painter
  // ends while its bitmap still exists.
  context_.reset();
  if (painter_) painter_->end();
}

QPainter* ImageContext::beginPainter() {
  painter_ = std::make_unique<QPainter>(pixels_.isNull() ? &scratch_ : &pixels_);
  painter_->setRenderHint(QPainter::Antialiasing);
  painter_->setRenderHint(QPainter::SmoothPixmapTransform);
  // From here on, drawing is in points; the painter maps them to pixels.
  painter_->scale(scale_, scale_);
  return painter_.get();
}

Image ImageContext::image() {
  if (pixels_.isNull()) return {};
  // Reading while a painter is active on the bitmap is not allowed: end, copy, carry on.
  QImage copy;
  if (painter_ && painter_->isActive()) {
    // end() and begin() reset the painter's state, so the transform is saved here and the render
    // hints are set again below.
    const QTransform transform = painter_->worldTransform();
    painter_->end();
    copy = pixels_.copy();
    painter_->begin(&pixels_);
    painter_->setRenderHint(QPainter::Antialiasing);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform);
    painter_->setWorldTransform(transform);
  } else {
    copy = pixels_.copy();
  }
  // The Image carries the scale, so its size in points is its pixels divided by scale.
  return Image(copy, scale_);
}

}  // namespace kit
