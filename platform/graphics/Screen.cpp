#include "platform/graphics/Screen.h"

#include <atomic>
#include <cmath>

namespace kit {

namespace {
// Read from worker threads too (images decoded off the main thread ask for the scale).
std::atomic<double> gWidth{375};
std::atomic<double> gHeight{667};
std::atomic<double> gScale{2};
}  // namespace

Screen& Screen::main() {
  static Screen screen;
  return screen;
}

Rect Screen::bounds() const { return Rect(Point(), size()); }

Size Screen::size() const { return Size(gWidth.load(), gHeight.load()); }

double Screen::scale() const { return gScale.load(); }

Size Screen::pixelSize() const {
  const double scale = gScale.load();
  return Size(std::ceil(gWidth.load() * scale - 1e-9), std::ceil(gHeight.load() * scale - 1e-9));
}

void Screen::setSize(Size size) {
  gWidth.store(size.width > 0 ? size.width : 375);
  gHeight.store(size.height > 0 ? size.height : 667);
}

void Screen::setScale(double scale) { gScale.store(scale > 0 ? scale : 1); }

}  // namespace kit
