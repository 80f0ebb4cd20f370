#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace kit {

class View;

// One finger on the screen: where it is in the window's space, where it was, which view it
// started on. The window (or the test driver) makes and moves touches.
class Touch {
public:
  enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

  Touch(Point locationInWindow, const std::shared_ptr<View>& view, double timestamp = 0, int tapCount = 1);

  [[nodiscard]] Phase phase() const { return phase_; }
  [[nodiscard]] double timestamp() const { return timestamp_; }
  [[nodiscard]] int tapCount() const { return tapCount_; }
  [[nodiscard]] std::shared_ptr<View> view() const { return view_.lock(); }
  [[nodiscard]] Point locationInWindow() const { return location_; }
  [[nodiscard]] Point previousLocationInWindow() const { return previous_; }
  // In a view's space; none: the window's space.
  [[nodiscard]] Point locationInView(const View* view) const;
  [[nodiscard]] Point previousLocationInView(const View* view) const;

  // Moves the touch (the previous location becomes the old one).
  void moveTo(Point locationInWindow, double timestamp);
  void setPhase(Phase phase) { phase_ = phase; }
  void setTapCount(int count) { tapCount_ = count; }

private:
  Phase phase_ = Phase::Began;
  Point location_;
  Point previous_;
  double timestamp_ = 0;
  int tapCount_ = 1;
  std::weak_ptr<View> view_;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// The touches of one moment of input.
struct Event {
  double timestamp = 0;
  TouchSet allTouches;
};

}  // namespace kit
