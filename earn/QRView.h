#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace kit {
class DrawingContext;
class ImageView;
class Timer;
}  // namespace kit

// The scanner's overlay: the screen dimmed but for a clear scan square in the middle, framed
// by a thin line and red corner marks, with a scan line that walks down the square one point
// per 0.02 s tick and jumps back to the top near its bottom.
class QRView : public kit::View {
public:
  explicit QRView(const kit::Rect& frame = kit::Rect());
  ~QRView() override;

  // The clear square's size (centred on the screen).
  [[nodiscard]] kit::Size transparentArea() const { return transparentArea_; }
  void setTransparentArea(kit::Size area);
  // The clear square in this view's space: the square of transparentArea centred on the main
  // screen, which is where the overlay draws it.
  [[nodiscard]] kit::Rect scanRect() const;

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& qrLine() const { return qrLine_; }
  [[nodiscard]] double qrLineY() const { return qrLineY_; }

  // --- Scan line ---
  // The first layout makes the line and starts its timer.
  void layoutSubviews() override;
  void initQRLine();
  // One tick: the line moves to qrLineY over 0.02 s; when that ends, qrLineY moves on.
  void show();

  // --- Drawing ---
  void drawRect(kit::DrawingContext& context, const kit::Rect& rect) override;
  void addScreenFillRect(kit::DrawingContext& context, const kit::Rect& rect);
  void addCenterClearRect(kit::DrawingContext& context, const kit::Rect& rect);
  void addWhiteRect(kit::DrawingContext& context, const kit::Rect& rect);
  void addCornerLineWithContext(kit::DrawingContext& context, const kit::Rect& rect);
  // Two strokes of two points each, added to the context's path.
  void addLine(const kit::Point pointA[2], const kit::Point pointB[2], kit::DrawingContext& context);

  // Seconds between two steps of the scan line.
  static constexpr double kLineTick = 0.02;

private:
  kit::Size transparentArea_;
  std::shared_ptr<kit::ImageView> qrLine_;
  double qrLineY_ = 0;
  std::shared_ptr<kit::Timer> timer_;
};
