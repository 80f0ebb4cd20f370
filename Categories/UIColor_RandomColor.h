#pragma once

#include <QtGlobal>

#include <array>

#include "platform/graphics/Color.h"

// A random pastel from a fixed list of fourteen (with repeats, which weight the draw).
namespace UIColor_RandomColor {

struct Rgb {
  double red, green, blue;
};
inline constexpr std::array<Rgb, 14> kColors = {{{0.4, 0.8, 0.8},
                                                 {0.8, 1.0, 0.4},
                                                 {1.0, 0.6, 0.8},
                                                 {1.0, 0.6, 0.6},
                                                 {1.0, 0.8, 0.6},
                                                 {1.0, 0.4, 0.4},
                                                 {1.0, 1.0, 0.4},
                                                 {0.6, 0.8, 0.4},
                                                 {1.0, 1.0, 0.6},
                                                 {1.0, 0.6, 0.8},
                                                 {1.0, 0.4, 0.4},
                                                 {0.2, 0.6, 0.6},
                                                 {1.0, 0.6, 0.8},
                                                 {0.8, 1.0, 0.0}}};

// Entry (a uniformly random 32-bit number modulo 14) of the list, opaque.
[[nodiscard]] kit::Color randomColor();
// The entry a given random number picks.
[[nodiscard]] kit::Color colorForRandomNumber(quint32 number);

}  // namespace UIColor_RandomColor
