#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace kit {

// Recognises a quick straight stroke in one of the allowed directions: at least 30 points along
// it, no more than half that across, within 0.5 s of the finger going down.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
  // The platform's bits.
  enum Direction : unsigned { Right = 1u << 0, Left = 1u << 1, Up = 1u << 2, Down = 1u << 3 };

  using GestureRecognizer::GestureRecognizer;

  [[nodiscard]] unsigned direction() const { return direction_; }
  void setDirection(unsigned directions) { direction_ = directions; }
  [[nodiscard]] int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
  unsigned direction_ = Right;
  int touchesRequired_ = 1;
  Point start_;
  double startTime_ = 0;
};

}  // namespace kit
