/*
 * Draws a gauge ring: a track arc covering progressAngle_ percent of a circle with its gap centred
 * at the bottom, a progress arc along it in proportion to value over maxValue, and optionally the
 * rounded value with its unit in the middle. Values are kept between 0 and maxValue. An animated
 * change records its start value, start time and duration, and the shown value is computed from
 * the run loop clock at each draw. A frame link only asks for redraws until the sweep lands. The
 * look setters store their value, clamped where needed, and ask for a redraw.
 */
#include "shell/HomeRingView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/AnimationEngine.h"

namespace {

// Clock sums drift by a few ulps; a sweep counts as landed this close to its end.
constexpr double kClockSlack = 1e-9;

double clockNow() { return kit::RunLoop::main().now(); }

}  // namespace

HomeRingView::HomeRingView(const kit::Rect& frame) : kit::View(frame) { setBackgroundColor(kit::Color::clearColor()); }

HomeRingView::~HomeRingView() { stopFrames(); }

// ---- Value ----

double HomeRingView::clampValue(double value) const {
  // NaN and infinities become 0, since std::clamp cannot bring a NaN into range.
  if (!std::isfinite(value)) return 0;
  return std::clamp(value, 0.0, maxValue_);
}

void HomeRingView::setValue(double value) {
  value_ = clampValue(value);
  setNeedsDisplay();
}

void HomeRingView::setValueAnimateWithDuration(double value, double duration) {
  // The shown value is read before value_ changes, so an interrupted sweep goes on from where it
  // stands: halfway through 0 to 60, the new sweep starts from 30.
  const double from = displayedValue();
  value_ = clampValue(value);
  // !(duration > 0) also catches zero, negative and NaN durations; the value then jumps and any
  // running sweep and its frames stop.
  if (!(duration > 0)) {
    stopAnimation();
    return;
  }
  sweeping_ = true;
  sweepFrom_ = from;
  sweepStart_ = clockNow();
  sweepDuration_ = duration;
  if (!frameLink_) {
    // The engine's frames run in every mode: the sweep goes on while the user drags the page.
    std::weak_ptr<kit::View> weak = sharedView();
    // The link holds the view weakly, so the frames never keep it alive; a tick after the view is
    // gone does nothing.
    frameLink_ = kit::AnimationEngine::shared().addFrameLink([weak](double) {
      if (auto view = weak.lock()) static_cast<HomeRingView*>(view.get())->frameTick();
    });
  }
  kit::AnimationEngine::shared().requestFrameAfter(duration);
  setNeedsDisplay();
}

void HomeRingView::stopAnimation() {
  sweeping_ = false;
  stopFrames();
  setNeedsDisplay();
}

// The slack lets a tick whose clock sum falls a few ulps short of the end count as landed, so the
// link stops without waiting for one more frame.
bool HomeRingView::isAnimating() const { return sweeping_ && clockNow() + kClockSlack < sweepStart_ + sweepDuration_; }

double HomeRingView::displayedValue() const {
  if (!isAnimating()) return value_;
  // From 20 to 80 over 1 s, at 0.25 s in: 20 + 60 × 0.25 = 35.
  const double fraction = std::clamp((clockNow() - sweepStart_) / sweepDuration_, 0.0, 1.0);
  return sweepFrom_ + (value_ - sweepFrom_) * fraction;
}

void HomeRingView::setMaxValue(double maxValue) {
  // Zero, negative, NaN and infinite maxima are ignored. A valid new maximum clamps the current
  // value: 80 becomes 50 under a maximum of 50.
  if (!(maxValue > 0) || !std::isfinite(maxValue)) return;
  maxValue_ = maxValue;
  value_ = clampValue(value_);
  setNeedsDisplay();
}

// std::lround rounds halves away from zero: 34.5 shows as "35".
QString HomeRingView::valueText() const { return QString::number(std::lround(displayedValue())); }

void HomeRingView::frameTick() {
  // Once the sweep has landed, the link stops and this last redraw shows the final value.
  if (!isAnimating()) {
    sweeping_ = false;
    stopFrames();
  }
  setNeedsDisplay();
}

void HomeRingView::stopFrames() {
  if (frameLink_) {
    frameLink_->invalidate();
    frameLink_.reset();
  }
}

// ---- Look ----

void HomeRingView::setProgressAngle(double percent) {
  // A percent of a full turn: 100 closes the ring and 0 hides the track.
  progressAngle_ = std::clamp(percent, 0.0, 100.0);
  setNeedsDisplay();
}

void HomeRingView::setEmptyLineColor(const kit::Color& color) {
  emptyLineColor_ = color;
  setNeedsDisplay();
}

void HomeRingView::setEmptyLineWidth(double width) {
  emptyLineWidth_ = std::max(0.0, width);
  setNeedsDisplay();
}

void HomeRingView::setProgressColor(const kit::Color& color) {
  progressColor_ = color;
  setNeedsDisplay();
}

void HomeRingView::setProgressLineWidth(double width) {
  progressLineWidth_ = std::max(0.0, width);
  setNeedsDisplay();
}

void HomeRingView::setShowValueString(bool show) {
  showValueString_ = show;
  setNeedsDisplay();
}

void HomeRingView::setValueFont(const QString& fontName, double valueSize, double unitSize) {
  fontName_ = fontName;
  valueFontSize_ = valueSize;
  unitFontSize_ = unitSize;
  setNeedsDisplay();
}

void HomeRingView::setUnitString(const QString& unit) {
  unitString_ = unit;
  setNeedsDisplay();
}

void HomeRingView::setFontColor(const kit::Color& color) {
  fontColor_ = color;
  setNeedsDisplay();
}

// ---- Geometry ----

double HomeRingView::startAngle() const {
  // The opening is centred on the bottom (angle π/2); the arc starts at its lower left end.
  const double span = 2 * std::numbers::pi * progressAngle_ / 100.0;
  // For 75: the span is 1.5π, so the arc starts at π/2 + 0.25π = 0.75π and a full value ends at
  // 2.25π, which leaves a quarter-turn gap around the bottom.
  return std::numbers::pi / 2 + (2 * std::numbers::pi - span) / 2;
}

double HomeRingView::endAngleForValue(double value) const {
  const double span = 2 * std::numbers::pi * progressAngle_ / 100.0;
  // The ratio is clamped, so no value can run the arc past the track's end.
  return startAngle() + span * std::clamp(value / maxValue_, 0.0, 1.0);
}

double HomeRingView::radius() const {
  const kit::Rect b = bounds();
  const double widest = std::max(emptyLineWidth_, progressLineWidth_);
  // Half the thicker line is taken off so the stroke stays inside the bounds: 100 by 120 bounds
  // with widths 8 and 12 give 50 − 6 = 44.
  return std::max(0.0, std::min(b.width(), b.height()) / 2 - widest / 2);
}

void HomeRingView::drawRect(kit::DrawingContext& context, const kit::Rect& rect) {
  const kit::Point centre = bounds().center();
  const double r = radius();
  // With no room for a ring, nothing is drawn, not even the text.
  if (r <= 0) return;
  context.save();
  context.setLineCap(kit::LineCap::Round);

  // The track is drawn only when it would show: a nonzero width, a colour that is not clear and a
  // nonzero angle.
  if (emptyLineWidth_ > 0 && !emptyLineColor_.isClear() && progressAngle_ > 0) {
    context.beginPath();
    context.addArc(centre, r, startAngle(), endAngleForValue(maxValue_), true);
    context.setStrokeColor(emptyLineColor_);
    context.setLineWidth(emptyLineWidth_);
    context.strokePath();
  }

  const double shown = displayedValue();
  // At 0 the progress arc is skipped, since its round caps would still paint a dot at the start.
  if (shown > 0 && progressLineWidth_ > 0 && !progressColor_.isClear()) {
    context.beginPath();
    context.addArc(centre, r, startAngle(), endAngleForValue(shown), true);
    context.setStrokeColor(progressColor_);
    context.setLineWidth(progressLineWidth_);
    context.strokePath();
  }

  if (showValueString_) {
    const kit::Font valueFont = kit::Font::named(fontName_, valueFontSize_);
    const kit::Font unitFont = kit::Font::named(fontName_, unitFontSize_);
    const QString number = valueText();
    const kit::Size numberSize = kit::text::sizeWithFont(number, valueFont);
    const kit::Size unitSize = kit::text::sizeWithFont(unitString_, unitFont);
    // The number and the unit are centred together as one run across the ring, and the number
    // alone is centred in height.
    const double left = centre.x - (numberSize.width + unitSize.width) / 2;
    const double top = centre.y - numberSize.height / 2;
    kit::TextAttributes valueAttributes;
    valueAttributes.font = valueFont;
    valueAttributes.foregroundColor = fontColor_;
    context.drawText(number, kit::Point(left, top), valueAttributes);
    // The unit sits on the number's baseline.
    kit::TextAttributes unitAttributes;
    unitAttributes.font = unitFont;
    unitAttributes.foregroundColor = fontColor_;
    // Lines up both baselines: the number's top plus its ascender is the baseline, and the unit's
    // ascender is taken back off it. With ascenders of 30 and 12, the unit's top sits 18 points
    // below the number's top.
    const double unitTop = top + valueFont.ascender() - unitFont.ascender();
    context.drawText(unitString_, kit::Point(left + numberSize.width, unitTop), unitAttributes);
  }
  context.restore();
}
