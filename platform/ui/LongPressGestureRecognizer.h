#pragma once

#include <memory>

#include "platform/ui/GestureRecognizer.h"

namespace kit {

class Timer;

// Recognises fingers held still: it begins once they have stayed down for the minimum
// duration (0.5 s on the run loop's clock by default) within the allowable movement, then
// reports moves as Changed and ends when they lift.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
  using GestureRecognizer::GestureRecognizer;
  ~LongPressGestureRecognizer() override;

  [[nodiscard]] double minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds < 0 ? 0 : seconds; }
  [[nodiscard]] double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double points) { allowableMovement_ = points; }
  [[nodiscard]] int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

private:
  void stopTimer();

  double minimumPressDuration_ = 0.5;
  double allowableMovement_ = 10;
  int touchesRequired_ = 1;
  Point start_;
  std::shared_ptr<Timer> timer_;
};

}  // namespace kit
