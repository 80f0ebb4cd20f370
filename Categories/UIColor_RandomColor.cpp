/*
 * Picks an opaque colour from kColors by reducing a number modulo the list length.
 */
#include "Categories/UIColor_RandomColor.h"

#include <QRandomGenerator>

namespace UIColor_RandomColor {

kit::Color colorForRandomNumber(quint32 number) {
  // Example: 30 % 14 = 2 picks {1.0, 0.6, 0.8}.
  const Rgb& c = kColors[number % kColors.size()];
  return kit::Color::fromRGBA(c.red, c.green, c.blue, 1.0);
}

kit::Color randomColor() { return colorForRandomNumber(QRandomGenerator::global()->generate()); }

}  // namespace UIColor_RandomColor
