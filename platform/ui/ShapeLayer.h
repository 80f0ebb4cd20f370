#pragma once

#include <optional>
#include <vector>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Layer.h"

namespace kit {

// A layer that draws a path: filled, then stroked from strokeStart to strokeEnd (fractions of
// the path's length) with the line settings. The path is in the layer's own space and may reach
// past its bounds. Fill colour, stroke colour, line width and the stroke ends are animatable.
class ShapeLayer : public Layer {
public:
  ShapeLayer() = default;

  [[nodiscard]] const std::optional<Path>& path() const { return path_; }
  void setPath(std::optional<Path> path);
  // Black by default; none fills nothing.
  [[nodiscard]] const std::optional<Color>& fillColor() const { return model().fillColor; }
  void setFillColor(std::optional<Color> color);
  // None by default: no stroke.
  [[nodiscard]] const std::optional<Color>& strokeColor() const { return model().strokeColor; }
  void setStrokeColor(std::optional<Color> color);
  [[nodiscard]] double lineWidth() const { return model().lineWidth; }
  void setLineWidth(double width);
  [[nodiscard]] double strokeStart() const { return model().strokeStart; }
  void setStrokeStart(double fraction);
  [[nodiscard]] double strokeEnd() const { return model().strokeEnd; }
  void setStrokeEnd(double fraction);
  [[nodiscard]] LineCap lineCap() const { return lineCap_; }
  void setLineCap(LineCap cap);
  [[nodiscard]] LineJoin lineJoin() const { return lineJoin_; }
  void setLineJoin(LineJoin join);
  [[nodiscard]] double miterLimit() const { return miterLimit_; }
  void setMiterLimit(double limit);
  [[nodiscard]] const std::vector<double>& lineDashPattern() const { return dashPattern_; }
  void setLineDashPattern(std::vector<double> pattern);
  [[nodiscard]] double lineDashPhase() const { return dashPhase_; }
  void setLineDashPhase(double phase);
  [[nodiscard]] bool usesEvenOddFillRule() const { return evenOdd_; }
  void setUsesEvenOddFillRule(bool evenOdd);

  void renderContent(DrawingContext& context, const LayerProperties& values) const override;
  [[nodiscard]] Rect contentExtent(const LayerProperties& values) const override;
  [[nodiscard]] bool hasContent() const override;

private:
  const Path& trimmedPath(double start, double end) const;

  std::optional<Path> path_;
  LineCap lineCap_ = LineCap::Butt;
  LineJoin lineJoin_ = LineJoin::Miter;
  double miterLimit_ = 10;
  std::vector<double> dashPattern_;
  double dashPhase_ = 0;
  bool evenOdd_ = false;
  // The last trimmed stroke, kept while the path and the ends stay the same.
  mutable Path trimmed_;
  mutable double trimmedStart_ = -1, trimmedEnd_ = -1;
  mutable bool trimmedValid_ = false;
};

}  // namespace kit
