#pragma once

#include <memory>

#include "platform/ui/GestureRecognizer.h"

namespace kit {

class Timer;

// Recognises one or more taps of one or more fingers: each tap must stay within 10 points of
// where it began, and the next tap must begin within 0.35 s of the last one ending.
class TapGestureRecognizer : public GestureRecognizer {
public:
  using GestureRecognizer::GestureRecognizer;
  ~TapGestureRecognizer() override;

  [[nodiscard]] int numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps < 1 ? 1 : taps; }
  [[nodiscard]] int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;
  [[nodiscard]] bool yieldsToControls() const override;
  [[nodiscard]] bool awaitsFurtherTouches() const override;

private:
  void stopTimer();

  int tapsRequired_ = 1;
  int touchesRequired_ = 1;
  int tapsDone_ = 0;
  int fingersInTap_ = 0;
  bool inTap_ = false;
  Point tapStart_;
  Point firstTapStart_;
  std::shared_ptr<Timer> timer_;
};

}  // namespace kit
