/*
 * Parses hex colour text, builds gradient pattern colours and keeps the last gradient image in one
 * process-wide slot. colorFromHexString removes "#" and relies on scanHexValue for the number.
 * colorWithGradientStyle renders an image either by drawing a radial gradient into an image
 * context or by rendering a configured gradient layer. It then stores that image through
 * setGradientImage before wrapping it as a pattern colour.
 */
#include "Categories/UIColor_Common.h"

#include <algorithm>
#include <limits>

#include "platform/foundation/Text.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/LayerRenderer.h"

namespace UIColor_Common {
namespace {

// Returns -1 for any character that is not a hex digit; this is the scan's stop signal.
int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// A function-local static, created on first use and shared by setGradientImage and gradientImage.
kit::Image& gradientSlot() {
  static kit::Image image;
  return image;
}

}  // namespace

quint32 scanHexValue(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && (kit::text::isWhitespace(text[i]) || kit::text::isNewline(text[i]))) ++i;
  // The prefix is skipped only when a character follows the "0"; a lone "0" is read as the digit
  // 0.
  if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) i += 2;
  quint64 value = 0;
  bool saturated = false;
  for (; i < n; ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) break;
    if (!saturated) {
      // A 64-bit accumulator lets the first step past 32 bits be detected without wrapping. After
      // that, digits are still consumed but no longer added.
      value = value * 16 + static_cast<quint64>(digit);
      if (value > std::numeric_limits<quint32>::max()) saturated = true;
    }
  }
  return saturated ? std::numeric_limits<quint32>::max() : static_cast<quint32>(value);
}

kit::Color colorFromHexString(const QString& hexString) {
  QString rest = hexString;
  rest.remove(u'#');
  const quint32 value = scanHexValue(rest);
  // Example: "#12B7F5" reads 0x12B7F5, giving red 0x12/255, green 0xB7/255 and blue 0xF5/255. Bits
  // 24-31 are dropped, so "#FF12B7F5" gives the same colour.
  return kit::Color::fromRGBA(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0,
                              1.0);
}

kit::Color colorWithGradientStyle(int style, const kit::Rect& frame, const std::vector<kit::Color>& colors) {
  auto layer = std::make_shared<kit::GradientLayer>();
  layer->setFrame(frame);
  kit::Image image;
  if (style == 1) {
    const double width = frame.width();
    const double height = frame.height();
    kit::ImageContext context(kit::Size(width, height), false, 1.0);
    // With an invalid context or no colours, nothing is drawn, but the context's image is still
    // taken below.
    if (context.isValid() && !colors.empty()) {
      // Two stops at the ends, as the radial style is drawn for a pair of colours; other
      // lengths spread their colours evenly.
      const kit::Gradient gradient = colors.size() == 2 ? kit::Gradient(colors, {0.0, 1.0}) : kit::Gradient(colors);
      const kit::Point center(width * 0.5, height * 0.5);
      // Example: a 200 x 100 frame gives radius 100 about (100, 50). DrawsAfterEndLocation paints
      // past that circle in the last colour, out to the corners.
      const double radius = static_cast<float>(std::min(width, height));
      context.context().drawRadialGradient(gradient, center, 0, center, radius, kit::Gradient::DrawsAfterEndLocation);
    }
    image = context.image();
  } else {
    layer->setColors(colors);
    // Only style 0 sets points. Every style other than 0 and 1 keeps the layer's default
    // direction.
    if (style == 0) {
      layer->setStartPoint(kit::Point(0.0, 0.5));
      layer->setEndPoint(kit::Point(1.0, 0.5));
    }
    // The layer in its own space, one pixel per point.
    image = kit::LayerRenderer::renderLayerToImage(*layer, 1.0);
  }
  // The slot is updated before returning, so gradientImage() reflects this call.
  setGradientImage(image);
  return kit::Color::fromPatternImage(image);
}

kit::Color flatBlackColor() { return kit::Color::fromHSB(0.0, 0.0, 0.17, 1.0); }

void setGradientImage(const kit::Image& image) { gradientSlot() = image; }

kit::Image gradientImage() { return gradientSlot(); }

}  // namespace UIColor_Common
