/*
 * Blends two colours channel by channel with a linear weight on the first.
 */
#include "Categories/UIColor_Between.h"

namespace UIColor_Between {

kit::Color colorBetween(const kit::Color& first, const kit::Color& second, double percent) {
  // Example: percent 0.25 with red channels 1.0 and 0.0 gives 0.25. Values outside 0 to 1
  // extrapolate.
  const double q = 1.0 - percent;
  return kit::Color::fromRGBA(first.red() * percent + second.red() * q, first.green() * percent + second.green() * q,
                              first.blue() * percent + second.blue() * q, first.alpha() * percent + second.alpha() * q);
}

}  // namespace UIColor_Between
