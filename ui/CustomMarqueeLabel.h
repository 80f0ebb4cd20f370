#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace kit {
class ScrollView;
}

class ImageLabel;

// A running-text strip: text that fits stands centred and still; wider text scrolls left at a
// constant speed in an endless seamless loop, two copies of it 25 points apart passing through
// a scroll view by view animations (linear, one pass per text width plus 25 points).
class CustomMarqueeLabel : public kit::View {
  struct Key {
    explicit Key() = default;
  };

public:
  static constexpr double kGap = 25.0;
  static constexpr float kDefaultSpeed = 50.0f;

  [[nodiscard]] static std::shared_ptr<CustomMarqueeLabel> make(const kit::Rect& frame);
  // With a speed in points per second (0 or less: 50).
  [[nodiscard]] static std::shared_ptr<CustomMarqueeLabel> make(const kit::Rect& frame, float scrollSpeed);
  // Made only through the class's factory, which finishes the set-up.
  CustomMarqueeLabel(Key, const kit::Rect& frame);

  void initMarqueeLabel();
  [[nodiscard]] std::shared_ptr<ImageLabel> settingLabel() const;

  [[nodiscard]] QString text() const;
  void setText(const QString& text);
  // Ends the running pass (a new one starts from the beginning); unless compare is on and the
  // text is the same, lays the text out again and picks still or scrolling anew.
  void setTextCompare(const QString& text, bool compare);
  void setTextColor(const kit::Color& color);
  // A given colour to both copies, a given font to both; no new layout.
  void setTextColorFont(const std::optional<kit::Color>& color, const std::optional<kit::Font>& font);
  void setTextColorBackColor(const kit::Color& color, const kit::Color& backColor);
  // "Helvetica" at the size, then a new layout.
  void setFontSize(double size);
  void setSpeed(float speed);
  // The image after both copies; a new layout without ending the running pass.
  void setTailImage(const kit::Image& image);
  [[nodiscard]] bool permitScrolling() const { return permitScrolling_; }
  // On, for text wider than the strip, starts the loop (text that fits leaves it off); off lets
  // the pass end and starts none.
  void setPermitScrolling(bool permit);
  void resetLabel(ImageLabel& label);
  void reSizeLabel(ImageLabel& label);
  void setupScroll();
  void scrollLabel();

  [[nodiscard]] const std::shared_ptr<kit::ScrollView>& backScrollView() const { return backScrollView_; }
  [[nodiscard]] const std::shared_ptr<ImageLabel>& frontLB() const { return frontLB_; }
  [[nodiscard]] const std::shared_ptr<ImageLabel>& behindLB() const { return behindLB_; }
  [[nodiscard]] float scrollSpeed() const { return scrollSpeed_; }
  [[nodiscard]] double delayInterval() const { return delayInterval_; }
  // Seconds one pass takes at the current text width and speed.
  [[nodiscard]] double passDuration() const;

private:
  std::shared_ptr<kit::ScrollView> backScrollView_;
  std::shared_ptr<ImageLabel> frontLB_;
  std::shared_ptr<ImageLabel> behindLB_;
  float scrollSpeed_ = 0;
  double delayInterval_ = 0;
  bool permitScrolling_ = false;
  unsigned long pass_ = 0;  // counts the passes started; see scrollLabel
};
