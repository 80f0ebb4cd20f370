#pragma once

#include <memory>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace kit {
class Label;
class Timer;
}  // namespace kit

// A spinner of ten white spokes over half a circle, faint to full, turning one twentieth of a
// turn at every redraw; while it runs a 0.1-second timer asks for redraws. The step it has
// reached is shared by all indicators, so two running at once each turn faster.
class DDIndicator : public kit::View {
public:
  explicit DDIndicator(const kit::Rect& frame);
  ~DDIndicator() override;

  // Starts the redraw timer (when not running), shows the view and moves one step on.
  void startAnimating();
  // Hides the view and stops the timer.
  void stopAnimating();
  void drawRect(kit::DrawingContext& context, const kit::Rect& rect) override;
  // White at the alpha (the stage is not used).
  [[nodiscard]] kit::Color getColorForStage(int stage, double alpha) const;
  // Points at step x 1/20 turn on circles of half and a quarter of the height around the centre.
  [[nodiscard]] kit::Point pointOnInnerCirecleWithAngel(int step) const;
  [[nodiscard]] kit::Point pointOnOuterCirecleWithAngel(int step) const;
  void test() {}

  [[nodiscard]] const std::shared_ptr<kit::Timer>& timer() const { return timer_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& label() const { return label_; }
  void setLabel(std::shared_ptr<kit::Label> label) { label_ = std::move(label); }

  // The shared step (tests).
  [[nodiscard]] static int stageForTesting();

private:
  [[nodiscard]] kit::Point pointOnCircle(int step, double radius) const;

  std::shared_ptr<kit::Timer> timer_;
  std::shared_ptr<kit::Label> label_;
};
