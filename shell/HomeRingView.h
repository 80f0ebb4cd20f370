#pragma once

#include <QString>

#include <memory>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace kit {
class FrameLink;
}

// The home screen's circular progress bar: a track and a value arc over part of a circle that is
// open at the bottom, with the value as a whole number and a unit in its middle. Its value can
// sweep on the run loop's clock.
//
// A sweep runs from the value shown when it starts to whatever value the ring holds while it
// runs, and lands there at its duration. So setting a value at once while a sweep runs only
// moves the sweep's end: the home screen starts the sweep and then sets the final percentage.
class HomeRingView : public kit::View {
public:
  explicit HomeRingView(const kit::Rect& frame = kit::Rect());
  ~HomeRingView() override;

  // --- Value ---
  [[nodiscard]] double value() const { return value_; }
  // The held value, kept between 0 and the maximum. A running sweep heads for it.
  void setValue(double value);
  // Holds the value and sweeps the shown value to it over `duration` seconds.
  void setValueAnimateWithDuration(double value, double duration);
  // Ends a running sweep: the ring shows its held value at once.
  void stopAnimation();
  [[nodiscard]] bool isAnimating() const;
  // What the ring shows now: the held value, or a point of the running sweep.
  [[nodiscard]] double displayedValue() const;
  // The value of a full arc (100 unless set).
  [[nodiscard]] double maxValue() const { return maxValue_; }
  void setMaxValue(double maxValue);
  // The whole number the middle shows for the displayed value (rounded to the nearest).
  [[nodiscard]] QString valueText() const;

  // --- Look ---
  // The share of a full circle that the track spans, in percent (75 unless set).
  [[nodiscard]] double progressAngle() const { return progressAngle_; }
  void setProgressAngle(double percent);
  [[nodiscard]] const kit::Color& emptyLineColor() const { return emptyLineColor_; }
  void setEmptyLineColor(const kit::Color& color);
  [[nodiscard]] double emptyLineWidth() const { return emptyLineWidth_; }
  void setEmptyLineWidth(double width);
  [[nodiscard]] const kit::Color& progressColor() const { return progressColor_; }
  void setProgressColor(const kit::Color& color);
  [[nodiscard]] double progressLineWidth() const { return progressLineWidth_; }
  void setProgressLineWidth(double width);
  [[nodiscard]] bool showValueString() const { return showValueString_; }
  void setShowValueString(bool show);
  void setValueFont(const QString& fontName, double valueSize, double unitSize);
  [[nodiscard]] const QString& unitString() const { return unitString_; }
  void setUnitString(const QString& unit);
  [[nodiscard]] const kit::Color& fontColor() const { return fontColor_; }
  void setFontColor(const kit::Color& color);

  // --- Geometry (view space) ---
  // Angles on the y-down screen, growing clockwise; the arc grows from the start angle.
  [[nodiscard]] double startAngle() const;
  [[nodiscard]] double endAngleForValue(double value) const;
  [[nodiscard]] double radius() const;

  void drawRect(kit::DrawingContext& context, const kit::Rect& rect) override;

private:
  void frameTick();
  void stopFrames();
  [[nodiscard]] double clampValue(double value) const;

  double value_ = 0;
  double maxValue_ = 100;
  // The running sweep: where it started, when, and for how long.
  bool sweeping_ = false;
  double sweepFrom_ = 0;
  double sweepStart_ = 0;
  double sweepDuration_ = 0;
  std::shared_ptr<kit::FrameLink> frameLink_;

  double progressAngle_ = 75;
  kit::Color emptyLineColor_ = kit::Color::whiteColor();
  double emptyLineWidth_ = 10;
  kit::Color progressColor_ = kit::Color::blackColor();
  double progressLineWidth_ = 10;
  bool showValueString_ = true;
  QString fontName_ = QStringLiteral("HelveticaNeue-Thin");
  double valueFontSize_ = 60;
  double unitFontSize_ = 22;
  QString unitString_ = QStringLiteral("%");
  kit::Color fontColor_ = kit::Color::whiteColor();
};
