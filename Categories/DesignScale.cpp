/*
 * Scales design sizes to screen points; the one-argument form supplies the main screen's width.
 */
#include "Categories/DesignScale.h"

#include "platform/graphics/Screen.h"

namespace DesignScale {

double scaled(double k) { return scaled(k, kit::Screen::main().size().width); }

double scaled(double k, double screenWidth) { return k * screenWidth / kDesignWidth; }

}  // namespace DesignScale
