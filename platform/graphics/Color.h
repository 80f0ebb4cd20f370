#pragma once

#include <memory>

class QColor;
class QBrush;

namespace kit {

class Image;

// An immutable colour: red, green and blue (extended range: 0.0 to 1.0 on screen, values beyond
// are kept and clamped only when drawn) and alpha from 0.0 to 1.0; or a pattern that tiles an
// image.
class Color {
public:
  // Opaque black.
  Color() = default;

  static Color fromRGBA(double red, double green, double blue, double alpha = 1.0);
  static Color fromWhite(double white, double alpha = 1.0);
  // Hue, saturation and brightness from 0.0 to 1.0.
  static Color fromHSB(double hue, double saturation, double brightness, double alpha = 1.0);
  // Fills tile the image from the origin of the drawing space.
  static Color fromPatternImage(const Image& image);

  // The platform's named colours.
  static Color clearColor() { return fromRGBA(0, 0, 0, 0); }
  static Color blackColor() { return fromWhite(0); }
  static Color whiteColor() { return fromWhite(1); }
  static Color grayColor() { return fromWhite(0.5); }
  static Color lightGrayColor() { return fromWhite(2.0 / 3.0); }
  static Color darkGrayColor() { return fromWhite(1.0 / 3.0); }
  static Color redColor() { return fromRGBA(1, 0, 0); }
  static Color greenColor() { return fromRGBA(0, 1, 0); }
  static Color blueColor() { return fromRGBA(0, 0, 1); }
  static Color cyanColor() { return fromRGBA(0, 1, 1); }
  static Color yellowColor() { return fromRGBA(1, 1, 0); }
  static Color magentaColor() { return fromRGBA(1, 0, 1); }
  static Color orangeColor() { return fromRGBA(1, 0.5, 0); }
  static Color purpleColor() { return fromRGBA(0.5, 0, 0.5); }
  static Color brownColor() { return fromRGBA(0.6, 0.4, 0.2); }
  static Color lightTextColor() { return fromWhite(1, 0.6); }
  static Color darkTextColor() { return fromWhite(0); }
  // The default tint of controls.
  static Color systemBlueColor() { return fromRGBA(0, 122.0 / 255.0, 1); }

  [[nodiscard]] double red() const;
  [[nodiscard]] double green() const;
  [[nodiscard]] double blue() const;
  [[nodiscard]] double alpha() const { return a_; }
  [[nodiscard]] Color withAlpha(double alpha) const;
  [[nodiscard]] bool isPattern() const { return pattern_ != nullptr; }
  [[nodiscard]] const Image* patternImage() const { return pattern_.get(); }
  // Fully transparent (alpha 0), which draws nothing.
  [[nodiscard]] bool isClear() const { return a_ <= 0; }

  // For the platform's drawing code.
  [[nodiscard]] QColor toQColor() const;
  [[nodiscard]] QBrush toBrush() const;
  static Color fromQColor(const QColor& color);

  friend bool operator==(const Color& l, const Color& r) {
    return l.r_ == r.r_ && l.g_ == r.g_ && l.b_ == r.b_ && l.a_ == r.a_ && l.pattern_ == r.pattern_;
  }

private:
  Color(double r, double g, double b, double a) : r_(r), g_(g), b_(b), a_(a) {}
  double r_ = 0, g_ = 0, b_ = 0, a_ = 1;
  std::shared_ptr<const Image> pattern_;
};

}  // namespace kit
