#pragma once

#include "platform/graphics/Color.h"

// Mixing two colours by a fraction.
namespace UIColor_Between {

// Each channel (alpha too) is first x percent + second x (1 - percent); the fraction is not
// clamped, so 1.0 gives the first colour and 0.0 the second.
[[nodiscard]] kit::Color colorBetween(const kit::Color& first, const kit::Color& second, double percent);

}  // namespace UIColor_Between
