/*
 * Measures the laid-out cell's fitting height at its current width, plus one.
 */
#include "ui/BaseCell.h"

double BaseCell::dynamicHeight() {
  layoutIfNeeded();
  return compressedFittingHeight(bounds().width()) + 1.0;
}
