#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

namespace kit {
class Label;
}

// A number shown as a row of digit wheels that roll to the value: the decimal digits, padded on
// the left with "0" to the minimum length, one column of equal width per digit across the view.
// Until a value is set it shows no digits; setting one lays the wheels out; startAnimation rolls
// each wheel to its digit. Main thread.
class RollingNumberLabel : public kit::View {
public:
  static constexpr double kDefaultDuration = 1.0;

  explicit RollingNumberLabel(const kit::Rect& frame = kit::Rect());

  [[nodiscard]] qint64 value() const { return value_; }
  void setValue(qint64 value);
  [[nodiscard]] int minLength() const { return minLength_; }
  void setMinLength(int length);
  [[nodiscard]] const kit::Font& font() const { return font_; }
  void setFont(const kit::Font& font);
  [[nodiscard]] const kit::Color& textColor() const { return textColor_; }
  void setTextColor(const kit::Color& color);
  [[nodiscard]] double animationDuration() const { return duration_; }
  void setAnimationDuration(double seconds) { duration_ = seconds; }

  // Rolls every wheel from where it stands to the value's digit.
  void startAnimation();
  // The digits the value shows (padded), as text; empty before a value was set.
  [[nodiscard]] QString text() const;
  // The digit each wheel stands on now, as text (the wheels between their places read the nearer).
  [[nodiscard]] QString shownDigits() const;
  [[nodiscard]] long columnCount() const { return long(wheels_.size()); }

  void layoutSubviews() override;

private:
  struct Wheel {
    std::shared_ptr<kit::View> window;
    std::shared_ptr<kit::View> strip;
    std::vector<std::shared_ptr<kit::Label>> digits;
    int target = 0;
  };

  void rebuild();
  void placeWheel(Wheel& wheel, double digit) const;

  qint64 value_ = 0;
  bool hasValue_ = false;
  int minLength_ = 1;
  kit::Font font_ = kit::Font::boldSystemFont(42);
  kit::Color textColor_ = kit::Color::blackColor();
  double duration_ = kDefaultDuration;
  std::vector<Wheel> wheels_;
};
