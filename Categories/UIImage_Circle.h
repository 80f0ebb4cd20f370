#pragma once

#include <QString>

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

// Bundle images cut to the ellipse of their bounds, optionally ringed.
namespace UIImage_Circle {

[[nodiscard]] kit::Image CircleImageWithName(const QString& name);
// The image drawn into the ellipse inset by `inset` on every side, with a 2-point ring of the
// colour stroked on that ellipse; the clip keeps only its inner half. A missing image draws
// nothing inside the ring.
[[nodiscard]] kit::Image CircleImageWithNameBorderColorInset(const QString& name,
                                                             const std::optional<kit::Color>& borderColor, float inset);

}  // namespace UIImage_Circle
