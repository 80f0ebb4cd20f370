/*
 * Draws a spinner of ten spokes and turns it by asking for a redraw every 0.1 seconds. The angle
 * comes from a step counter that is shared by the whole process. Each start and each redraw moves
 * the counter on by one.
 */
#include "ui/DDIndicator.h"

#include <cmath>

#include "platform/foundation/Timer.h"
#include "platform/graphics/DrawingContext.h"

namespace {
// One step for all indicators of the process.
int stage = 0;
}  // namespace

DDIndicator::DDIndicator(const kit::Rect& frame) : kit::View(frame) { setBackgroundColor(kit::Color::clearColor()); }

DDIndicator::~DDIndicator() {
  // Stops the run loop from firing the timer once the view is gone.
  if (timer_) timer_->invalidate();
}

int DDIndicator::stageForTesting() { return stage; }

void DDIndicator::startAnimating() {
  // A new timer is made only when there is none or the old one was invalidated, so starting twice
  // does not add a second timer.
  if (!timer_ || !timer_->isValid()) {
    std::weak_ptr<DDIndicator> weak = std::static_pointer_cast<DDIndicator>(sharedView());
    timer_ = kit::Timer::make(0.1, true, [weak](kit::Timer&) {
      if (auto self = weak.lock()) self->setNeedsDisplay();
    });
    kit::RunLoop::main().addTimer(timer_, kit::RunLoopMode::Common);
  }
  setHidden(false);
  ++stage;
}

void DDIndicator::stopAnimating() {
  setHidden(true);
  if (timer_) timer_->invalidate();
}

void DDIndicator::drawRect(kit::DrawingContext& context, const kit::Rect&) {
  context.setLineWidth(2.0);
  // The spokes cover steps stage+1 to stage+10, each a tenth of π apart, so together they span
  // half a circle. Alpha rises from 0.1 for the first spoke to 1.0 for the last.
  for (int i = 1; i <= 10; ++i) {
    context.setStrokeColor(getColorForStage(i + stage, 0.1 * i));
    context.beginPath();
    context.moveTo(pointOnOuterCirecleWithAngel(i + stage));
    context.addLineTo(pointOnInnerCirecleWithAngel(i + stage));
    context.strokePath();
  }
  // Each redraw advances the shared step, so the next frame is turned one twentieth of a turn
  // further.
  ++stage;
}

kit::Color DDIndicator::getColorForStage(int, double alpha) const { return kit::Color::fromRGBA(1, 1, 1, alpha); }

kit::Point DDIndicator::pointOnCircle(int step, double radius) const {
  const kit::Rect f = frame();
  // 0.314… is π/10, so step 5 points straight down the view's y axis (90°).
  const double angle = step * 0.3141592653589793;
  return kit::Point(f.width() * 0.5 + radius * std::cos(angle), f.height() * 0.5 + radius * std::sin(angle));
}

kit::Point DDIndicator::pointOnInnerCirecleWithAngel(int step) const {
  return pointOnCircle(step, frame().height() * 0.25);
}

kit::Point DDIndicator::pointOnOuterCirecleWithAngel(int step) const {
  return pointOnCircle(step, frame().height() * 0.5);
}
