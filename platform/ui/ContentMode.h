/*
 * Works out where content of a given size is drawn inside a box for each content mode. The two
 * scaling modes keep the aspect ratio and centre the result, the stretching modes return the box
 * itself, and every other mode keeps the content's own size and pins it to the centre, an edge or
 * a corner.
 */
#pragma once

#include "platform/graphics/Geometry.h"

namespace kit {

// How content of one size is placed in a box (the platform's values; layers call it gravity).
enum class ContentMode {
  ScaleToFill = 0,
  ScaleAspectFit = 1,
  ScaleAspectFill = 2,
  Redraw = 3,
  Center = 4,
  Top = 5,
  Bottom = 6,
  Left = 7,
  Right = 8,
  TopLeft = 9,
  TopRight = 10,
  BottomLeft = 11,
  BottomRight = 12,
};

// Where content of `size` lands in `box` for the mode (may reach outside the box).
inline Rect placeContent(ContentMode mode, Size size, const Rect& box) {
  // A zero or negative size has nothing to place, so it gets an empty rect at the box's origin
  // whatever the mode.
  if (size.width <= 0 || size.height <= 0) return Rect(box.origin, Size());
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return box;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      const double sx = box.width() / size.width;
      const double sy = box.height() / size.height;
      // For a 200x100 box and 100x100 content, sx is 2 and sy is 1. Fit takes 1, giving a 100x100
      // rect at x 50. Fill takes 2, giving 200x200 at y -50, which reaches past the box.
      const double k = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      const Size s(size.width * k, size.height * k);
      return Rect(box.midX() - s.width / 2, box.midY() - s.height / 2, s.width, s.height);
    }
    default: break;
  }
  // Start from centred; each edge mode then moves only its own axis, so Top stays centred
  // horizontally and Center keeps both values.
  double x = box.midX() - size.width / 2;
  double y = box.midY() - size.height / 2;
  switch (mode) {
    case ContentMode::Top: y = box.minY(); break;
    case ContentMode::Bottom: y = box.maxY() - size.height; break;
    case ContentMode::Left: x = box.minX(); break;
    case ContentMode::Right: x = box.maxX() - size.width; break;
    case ContentMode::TopLeft:
      x = box.minX();
      y = box.minY();
      break;
    case ContentMode::TopRight:
      x = box.maxX() - size.width;
      y = box.minY();
      break;
    case ContentMode::BottomLeft:
      x = box.minX();
      y = box.maxY() - size.height;
      break;
    case ContentMode::BottomRight:
      x = box.maxX() - size.width;
      y = box.maxY() - size.height;
      break;
    default: break;
  }
  return Rect(x, y, size.width, size.height);
}

}  // namespace kit
