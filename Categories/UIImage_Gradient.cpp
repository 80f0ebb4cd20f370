/*
 * Draws two-colour vertical gradients into image contexts opened with scale 0, keeping the
 * colours' alpha.
 */
#include "Categories/UIImage_Gradient.h"

#include "platform/graphics/Gradient.h"
#include "platform/graphics/ImageContext.h"

namespace UIImage_Gradient {

kit::Image imageWithVerticalGradientFromColorToColorSize(const kit::Color& from, const kit::Color& to, kit::Size size) {
  kit::ImageContext context(size, false, 0);
  const kit::Gradient gradient({from, to}, {0.0, 1.0});
  // The gradient runs from y 0 to the full height, and stops 0 and 1 put the exact colours at the
  // top and bottom edges.
  context.context().drawLinearGradient(gradient, kit::Point(0, 0), kit::Point(0, size.height));
  return context.image();
}

kit::Image imageWithBottomHalfGradientFromColorToColorSize(const kit::Color& from, const kit::Color& to,
                                                           kit::Size size) {
  kit::ImageContext context(size, false, 0);
  // The top half is filled flat first; for a height of 100 that covers y 0 to 50.
  context.context().fillRect(kit::Rect(0, 0, size.width, size.height * 0.5), from);
  const kit::Gradient gradient({from, to}, {0.0, 1.0});
  // The clip limits the gradient to the bottom half, from height/2 to height. Save and restore end
  // the clip before the image is taken.
  context.context().save();
  context.context().clipToRect(kit::Rect(0, size.height * 0.5, size.width, size.height * 0.5));
  context.context().drawLinearGradient(gradient, kit::Point(0, size.height * 0.5), kit::Point(0, size.height));
  context.context().restore();
  return context.image();
}

}  // namespace UIImage_Gradient
