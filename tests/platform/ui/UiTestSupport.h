#pragma once

// Small helpers for the view tests: touches through hit testing, pixels of rendered trees.

#include <QColor>
#include <QImage>

#include <memory>

#include "platform/ui/LayerRenderer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace uitest {

// A touch that goes down at a point of the root's space, optionally moves, and lifts (or is
// cancelled), delivered to the view that hit testing finds, as the window does.
struct Gesture {
  std::shared_ptr<kit::View> root;
  std::shared_ptr<kit::View> target;
  std::shared_ptr<kit::Touch> touch;

  Gesture(std::shared_ptr<kit::View> r, kit::Point down, int tapCount = 1) : root(std::move(r)) {
    const auto inRoot = root->convertPointFrom(down, nullptr);
    target = root->hitTest(inRoot);
    touch = std::make_shared<kit::Touch>(down, target, 0, tapCount);
    if (target) target->touchesBegan({touch}, event());
  }
  kit::Event event() const { return kit::Event{0, {touch}}; }
  void moveTo(kit::Point p) {
    touch->moveTo(p, 0);
    touch->setPhase(kit::Touch::Phase::Moved);
    if (target) target->touchesMoved({touch}, event());
  }
  void lift() {
    touch->setPhase(kit::Touch::Phase::Ended);
    if (target) target->touchesEnded({touch}, event());
  }
  void cancel() {
    touch->setPhase(kit::Touch::Phase::Cancelled);
    if (target) target->touchesCancelled({touch}, event());
  }
};

// A tap at a point given in the root's superview space (the window's space for a root at 0,0).
inline std::shared_ptr<kit::View> tap(const std::shared_ptr<kit::View>& root, kit::Point at) {
  Gesture g(root, at);
  g.lift();
  return g.target;
}

inline QImage render(kit::View& root, double scale = 2) { return kit::LayerRenderer::renderToImage(root, scale); }

// The colour of a pixel, straight (not premultiplied) RGBA.
inline QColor pixel(const QImage& image, int x, int y) { return QColor::fromRgba(qUnpremultiply(image.pixel(x, y))); }

// Channel distance, for colours that went through blending.
inline int distance(const QColor& a, const QColor& b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
                   std::abs(a.alpha() - b.alpha())});
}

}  // namespace uitest
