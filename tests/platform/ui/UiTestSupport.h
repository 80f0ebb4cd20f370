#pragma once

// Small helpers for the view tests: touches through hit testing, pixels of rendered trees.

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdlib>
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

// Where, inside a rectangle of the picture (in pixels), the pixels differ from the background
// by more than the tolerance: the bounding box of the ink (empty when there is none).
inline QRect inkBounds(const QImage& image, const QRect& area, const QColor& background, int tolerance = 60) {
  QRect ink;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (distance(pixel(image, x, y), background) > tolerance) ink = ink.united(QRect(x, y, 1, 1));
    }
  }
  return ink;
}

// How many pixels inside the rectangle are within the tolerance of a colour.
inline int countColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 24) {
  int count = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (distance(pixel(image, x, y), colour) <= tolerance) ++count;
    }
  }
  return count;
}

}  // namespace uitest
