#pragma once

#include <deque>

#include "platform/ui/GestureRecognizer.h"

namespace kit {

// Recognises a drag: it begins once the fingers' centre has moved 10 points, reports every move
// as Changed and ends when the last finger lifts. Translation is counted from where the fingers
// went down; velocity is measured over the last tenth of a second on the run loop's clock.
class PanGestureRecognizer : public GestureRecognizer {
public:
  using GestureRecognizer::GestureRecognizer;

  [[nodiscard]] int minimumNumberOfTouches() const { return minimumTouches_; }
  void setMinimumNumberOfTouches(int n) { minimumTouches_ = n < 1 ? 1 : n; }
  [[nodiscard]] int maximumNumberOfTouches() const { return maximumTouches_; }
  void setMaximumNumberOfTouches(int n) { maximumTouches_ = n < 1 ? 1 : n; }

  // In a view's space (none: the window's): how far the fingers moved.
  [[nodiscard]] Point translationInView(const View* view) const;
  // Makes the translation read `translation` from here on (handlers often reset it to zero).
  void setTranslation(Point translation, const View* view);
  // Points per second in a view's space.
  [[nodiscard]] Point velocityInView(const View* view) const;

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

protected:
  // The distance the fingers must move before the pan begins.
  [[nodiscard]] virtual double hysteresis() const { return 10; }

private:
  struct Sample {
    double time;
    Point position;
  };
  [[nodiscard]] Point centroidExcluding(const TouchSet& leaving) const;
  void addSample(double time);

  int minimumTouches_ = 1;
  int maximumTouches_ = 1 << 20;
  Point centroid_;     // window space, of the touches last seen
  Point accumulated_;  // total movement of the centre in window space
  Point offset_;       // subtracted so that setTranslation holds
  std::deque<Sample> samples_;
};

}  // namespace kit
