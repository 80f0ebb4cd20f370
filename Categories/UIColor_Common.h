#pragma once

#include <QString>

#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// Colours the app writes as hex text ("#12B7F5"), gradient pattern colours and one fixed
// near-black: the colour category every screen uses.
namespace UIColor_Common {

// Every "#" is removed, then the leading hexadecimal number of the rest is read the way the
// platform's hex scanner reads it (leading white space skipped, optional 0x, either case, stops
// at the first other character, saturates at 32 bits). Bits 16-23, 8-15 and 0-7 give red, green
// and blue; alpha is always 1.0. Text without a leading hex digit gives black; nothing fails.
[[nodiscard]] kit::Color colorFromHexString(const QString& hexString);

// The 32-bit value the hex scan above reads from the text (for callers that need the number).
[[nodiscard]] quint32 scanHexValue(const QString& text);

// A pattern colour tiling a gradient image of the frame's size (one pixel per point): style 0
// left to right, style 1 radial from the centre out to the smaller side, any other style top
// to bottom. The image also becomes gradientImage().
[[nodiscard]] kit::Color colorWithGradientStyle(int style, const kit::Rect& frame,
                                                const std::vector<kit::Color>& colors);

// Hue 0, saturation 0, brightness 0.17.
[[nodiscard]] kit::Color flatBlackColor();

// The image the last colorWithGradientStyle call made (one slot for the process, main thread).
void setGradientImage(const kit::Image& image);
[[nodiscard]] kit::Image gradientImage();

}  // namespace UIColor_Common
