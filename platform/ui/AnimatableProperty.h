#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace kit {

class Layer;
class View;

// A value of some object that the animation engine can drive: its name, a read step, a write
// step and a threshold (the change below which it counts as at rest). Values are lists of
// numbers (one for an alpha, two for a point or a scale, four for a frame). The ready-made
// properties hold their object weakly: once it is gone, reading gives none and the engine
// drops the animation.
class AnimatableProperty {
public:
  using Values = std::vector<double>;
  using Read = std::function<std::optional<Values>()>;
  using Write = std::function<void(const Values& values)>;

  AnimatableProperty(QString name, Read read, Write write, double threshold);
  // A property of one number, for custom properties such as a progress value.
  static AnimatableProperty scalar(QString name, std::function<double()> read, std::function<void(double)> write,
                                   double threshold);

  // --- Ready-made properties ---
  static AnimatableProperty layerPosition(const std::shared_ptr<Layer>& layer);
  // The x and y scale of the layer's transform (its rotation and translation stay).
  static AnimatableProperty layerScaleXY(const std::shared_ptr<Layer>& layer);
  static AnimatableProperty layerRotation(const std::shared_ptr<Layer>& layer);
  static AnimatableProperty layerOpacity(const std::shared_ptr<Layer>& layer);
  static AnimatableProperty viewAlpha(const std::shared_ptr<View>& view);
  static AnimatableProperty viewCenter(const std::shared_ptr<View>& view);
  static AnimatableProperty viewFrame(const std::shared_ptr<View>& view);
  static AnimatableProperty viewScaleXY(const std::shared_ptr<View>& view);

  [[nodiscard]] const QString& name() const { return name_; }
  [[nodiscard]] double threshold() const { return threshold_; }
  // None when the object is gone.
  [[nodiscard]] std::optional<Values> read() const { return read_ ? read_() : std::nullopt; }
  void write(const Values& values) const {
    if (write_) write_(values);
  }

  // Conversions for the common value kinds.
  static Values values(double v) { return {v}; }
  static Values values(Point p) { return {p.x, p.y}; }
  static Values values(Size s) { return {s.width, s.height}; }
  static Values values(const Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

private:
  QString name_;
  Read read_;
  Write write_;
  double threshold_ = 0.01;
};

}  // namespace kit
