/*
 * Draws a named image clipped to an ellipse and strokes a ring along that same ellipse.
 */
#include "Categories/UIImage_Circle.h"

#include "platform/graphics/ImageContext.h"

namespace UIImage_Circle {

kit::Image CircleImageWithName(const QString& name) { return CircleImageWithNameBorderColorInset(name, {}, 0); }

kit::Image CircleImageWithNameBorderColorInset(const QString& name, const std::optional<kit::Color>& borderColor,
                                               float inset) {
  const kit::Image image = kit::Image::named(name);
  const kit::Size size = image.size();
  // The context has the image's point size at scale 1.0, so the result keeps that size whatever
  // the inset.
  kit::ImageContext context(size, false, 1.0);
  kit::DrawingContext& c = context.context();
  c.setLineWidth(2.0);
  // Without a colour the ring is stroked in clear, so it adds nothing visible.
  c.setStrokeColor(borderColor.value_or(kit::Color::clearColor()));
  const double i = inset;
  const kit::Rect oval(i, i, size.width - 2 * i, size.height - 2 * i);
  c.beginPath();
  c.addEllipseInRect(oval);
  // The clip stays in force for the rest of the drawing, so both the image and the later ring are
  // cut to the oval.
  c.clip();
  c.drawImage(image, oval);
  c.beginPath();
  c.addEllipseInRect(oval);
  c.strokePath();
  return context.image();
}

}  // namespace UIImage_Circle
