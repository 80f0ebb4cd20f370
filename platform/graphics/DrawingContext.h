#pragma once

#include <functional>
#include <vector>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextAttributes.h"

class QPainter;

namespace kit {

class TextLayout;

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class BlendMode {
  Normal,
  Multiply,
  Screen,
  Overlay,
  Darken,
  Lighten,
  Clear,
  Copy,
  SourceIn,
  SourceOut,
  SourceAtop,
  DestinationOver,
  DestinationIn,
  DestinationOut,
  DestinationAtop,
  Xor,
  PlusLighter
};
enum class PathDrawingMode { Fill, EvenOddFill, Stroke, FillStroke, EvenOddFillStroke };

// Where drawing goes: the platform's drawing context over a QPainter, in points with y down.
// It keeps a current path, fill and stroke colours and line settings; save() and restore() keep
// and bring back all of them together with the transform and the clip.
//
// A context may be made lazily: the target is only created on the first call, so a view whose
// drawing code draws nothing costs no bitmap.
class DrawingContext {
public:
  explicit DrawingContext(QPainter* painter);
  explicit DrawingContext(std::function<QPainter*()> makePainter);
  ~DrawingContext();
  DrawingContext(const DrawingContext&) = delete;
  DrawingContext& operator=(const DrawingContext&) = delete;

  // The painter (made on first use). For the platform's own drawing code.
  QPainter& painter();
  // True once anything was asked of the context.
  [[nodiscard]] bool wasUsed() const { return painter_ != nullptr; }

  // --- State ---
  void save();
  void restore();
  void translate(double dx, double dy);
  void scale(double sx, double sy);
  void rotate(double angle);
  void concat(const AffineTransform& t);
  // The current transform from user space to device pixels (the device scale included).
  [[nodiscard]] AffineTransform ctm();
  void setFillColor(const Color& color);
  void setStrokeColor(const Color& color);
  void setLineWidth(double width);
  void setLineCap(LineCap cap);
  void setLineJoin(LineJoin join);
  void setMiterLimit(double limit);
  // Lengths in points, alternating drawn and skipped; an empty list draws solid lines.
  void setLineDash(double phase, const std::vector<double>& lengths);
  void setAlpha(double alpha);
  void setBlendMode(BlendMode mode);
  void setShouldAntialias(bool on);

  // --- The current path ---
  void beginPath();
  void moveTo(Point p);
  void addLineTo(Point p);
  void addCurveTo(Point end, Point control1, Point control2);
  void addQuadCurveTo(Point end, Point control);
  // As Path::addArc: clockwise on the y-down screen means towards growing angles.
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void addRect(const Rect& r);
  void addEllipseInRect(const Rect& r);
  void addPath(const Path& path);
  void closePath();
  [[nodiscard]] const Path& currentPath() const { return path_; }
  // Each of these uses up the current path.
  void fillPath(bool evenOdd = false);
  void strokePath();
  void drawPath(PathDrawingMode mode);
  void clip(bool evenOdd = false);

  // --- Shapes ---
  void fillRect(const Rect& r);
  void fillRect(const Rect& r, const Color& color);
  void strokeRect(const Rect& r);
  // Makes the rectangle transparent.
  void clearRect(const Rect& r);
  void fillEllipseInRect(const Rect& r);
  void strokeEllipseInRect(const Rect& r);
  void fill(const Path& path);
  void fill(const Path& path, const Color& color);
  void stroke(const Path& path);
  void clipToRect(const Rect& r);
  void clipTo(const Path& path);

  // --- Images ---
  // Upright in the rectangle (a resizable image keeps its caps); alpha multiplies.
  void drawImage(const Image& image, const Rect& rect, double alpha = 1.0, BlendMode mode = BlendMode::Normal);
  void drawImage(const Image& image, Point topLeft);
  // The image mirrored top to bottom in the rectangle: what drawing a bitmap straight into a
  // y-up context gives, for code that flips the context itself before drawing.
  void drawImageFlipped(const Image& image, const Rect& rect);

  // --- Text ---
  // One line from the top-left point.
  void drawText(const QString& text, Point topLeft, const TextAttributes& attributes);
  // Wrapped within the rectangle; lines that do not fit are left out.
  void drawText(const QString& text, const Rect& rect, const TextAttributes& attributes);
  void drawText(const AttributedString& text, const Rect& rect);
  void drawText(const TextLayout& layout, const Rect& rect);

  // --- Gradients ---
  void drawLinearGradient(const Gradient& gradient, Point start, Point end, unsigned options = 0);
  void drawRadialGradient(const Gradient& gradient, Point startCenter, double startRadius, Point endCenter,
                          double endRadius, unsigned options = 0);

private:
  void applyPen();
  void setPenDirty() { penDirty_ = true; }

  QPainter* painter_ = nullptr;
  std::function<QPainter*()> makePainter_;
  Path path_;
  // Pen settings kept apart so that the dash pattern can follow the width.
  struct Stroke {
    Color color = Color::blackColor();
    double width = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    double miterLimit = 10;
    double dashPhase = 0;
    std::vector<double> dash;
  };
  Stroke stroke_;
  Color fill_ = Color::blackColor();
  std::vector<std::pair<Stroke, Color>> saved_;
  bool penDirty_ = true;
};

}  // namespace kit
