#pragma once

#include <gtest/gtest.h>

#include "platform/graphics/Geometry.h"

// Points and rectangles compared coordinate by coordinate within eps, naming the other
// coordinate of a point on failure.
namespace geometrytest {

inline void expectNear(kit::Point a, kit::Point b, double eps = 1e-9) {
  EXPECT_NEAR(a.x, b.x, eps) << "y " << a.y << " vs " << b.y;
  EXPECT_NEAR(a.y, b.y, eps) << "x " << a.x << " vs " << b.x;
}

inline void expectNear(const kit::Rect& a, const kit::Rect& b, double eps = 1e-9) {
  EXPECT_NEAR(a.x(), b.x(), eps);
  EXPECT_NEAR(a.y(), b.y(), eps);
  EXPECT_NEAR(a.width(), b.width(), eps);
  EXPECT_NEAR(a.height(), b.height(), eps);
}

}  // namespace geometrytest
