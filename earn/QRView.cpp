/*
 * Draws the scanner's overlay and animates its scan line. drawRect fills the main screen's area
 * with translucent grey, clears the centred square, strokes its frame and adds red corner marks.
 * scanRect gives the controller the same square. The first layout makes the line and a repeating
 * timer whose ticks call show: each animates the line to qrLineY_, and the animation's end moves
 * qrLineY_ on by one point, back to the top near the bottom. The destructor stops the timer.
 */
#include "earn/QRView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewAnimation.h"

namespace {

// Each corner mark's arm is 15 points long and sits 0.7 points inside the square's edge.
constexpr double kCornerLength = 15;
constexpr double kCornerInset = 0.7;

}  // namespace

QRView::QRView(const kit::Rect& frame) : kit::View(frame) {}

QRView::~QRView() {
  if (timer_) timer_->invalidate();
}

// Only a redraw is asked for; a scan line that was already made keeps its old width.
void QRView::setTransparentArea(kit::Size area) {
  transparentArea_ = area;
  setNeedsDisplay();
}

kit::Rect QRView::scanRect() const {
  // The square is centred on the main screen's bounds, not on this view's, so it matches what
  // drawRect draws. Example: 375×667 with 200×200 gives (87.5, 233.5, 200, 200).
  const kit::Rect screen = kit::Screen::main().bounds();
  return kit::Rect(screen.width() / 2 - transparentArea_.width / 2, screen.height() / 2 - transparentArea_.height / 2,
                   transparentArea_.width, transparentArea_.height);
}

// --- Scan line ---

void QRView::layoutSubviews() {
  kit::View::layoutSubviews();
  // Later layouts keep the existing line and timer, so only one timer ever moves the line.
  if (qrLine_) return;
  initQRLine();
  std::weak_ptr<kit::View> weakSelf = sharedView();
  // The timer holds the view weakly; fire runs the first tick at once instead of after 0.02 s.
  timer_ = kit::Timer::scheduled(kLineTick, true, [weakSelf](kit::Timer&) {
    if (auto self = std::static_pointer_cast<QRView>(weakSelf.lock())) self->show();
  });
  timer_->fire();
}

void QRView::initQRLine() {
  const kit::Rect b = bounds();
  // The 2-point line starts at the square's top edge, centred on this view's bounds, which equal
  // the screen's for the full-screen overlay.
  qrLine_ = std::make_shared<kit::ImageView>(kit::Rect(b.width() / 2 - transparentArea_.width / 2,
                                                       b.height() / 2 - transparentArea_.height / 2,
                                                       transparentArea_.width, 2));
  qrLine_->setImage(kit::Image::named(QStringLiteral("qr_scan_line")));
  qrLine_->setContentMode(kit::ContentMode::ScaleToFill);
  addSubview(qrLine_);
  qrLineY_ = qrLine_->frame().y();
}

void QRView::show() {
  if (!qrLine_) return;
  std::weak_ptr<kit::View> weakSelf = sharedView();
  const std::shared_ptr<kit::ImageView> line = qrLine_;
  // The line is taken by value and the target row is read now; the completion may change qrLineY_
  // only after the move.
  const double y = qrLineY_;
  kit::ViewAnimation::animate(
      kLineTick,
      [line, y] {
        const kit::Rect f = line->frame();
        line->setFrame(kit::Rect(f.x(), y, f.width(), f.height()));
      },
      [weakSelf](bool) {
        auto self = std::static_pointer_cast<QRView>(weakSelf.lock());
        if (!self) return;
        const double height = self->frame().height();
        const double area = self->transparentArea_.height;
        // Example: a 667-point view with a 200-point square wraps once qrLineY_ passes 429.5,
        // going back to 233.5 and then 234.5.
        if (self->qrLineY_ > height / 2 + area / 2 - 4) self->qrLineY_ = height / 2 - area / 2;
        self->qrLineY_ += 1.0;
      });
}

// --- Drawing ---

void QRView::drawRect(kit::DrawingContext& context, const kit::Rect& rect) {
  // The whole view is redrawn from the screen's bounds, whatever area rect asks for.
  const kit::Rect screen = kit::Screen::main().bounds();
  const kit::Rect square = scanRect();
  // The order matters: the grey fill comes first, clearing then cuts the square out of it, and the
  // frame and corners are drawn over the cleared edge.
  addScreenFillRect(context, screen);
  addCenterClearRect(context, square);
  addWhiteRect(context, square);
  addCornerLineWithContext(context, square);
}

void QRView::addScreenFillRect(kit::DrawingContext& context, const kit::Rect& rect) {
  context.setFillColor(kit::Color::fromRGBA(40 / 255.0, 40 / 255.0, 40 / 255.0, 0.5));
  context.fillRect(rect);
}

void QRView::addCenterClearRect(kit::DrawingContext& context, const kit::Rect& rect) { context.clearRect(rect); }

void QRView::addWhiteRect(kit::DrawingContext& context, const kit::Rect& rect) {
  // Once in the context's current stroke (black, 1 point, in a fresh context), then again in
  // half-transparent white, thinner: a fine light frame with a dark edge.
  context.strokeRect(rect);
  context.setStrokeColor(kit::Color::fromRGBA(1, 1, 1, 0.5));
  context.setLineWidth(0.8);
  context.addRect(rect);
  context.strokePath();
}

void QRView::addCornerLineWithContext(kit::DrawingContext& context, const kit::Rect& rect) {
  // All eight arms share this width and colour and go out in one stroke at the end.
  context.setLineWidth(2.0);
  context.setStrokeColor(kit::Color::fromRGBA(228 / 255.0, 74 / 255.0, 74 / 255.0, 1.0));
  const double left = rect.minX() + kCornerInset;
  const double top = rect.minY() + kCornerInset;
  const double right = rect.maxX() - kCornerInset;
  const double bottom = rect.maxY() - kCornerInset;
  // The bottom-left horizontal and top-right vertical arms are 15.7 points long, while the other
  // six are 15. Example: a square at x 87.5 puts its left arms at x 88.2.
  const double longer = kCornerLength + kCornerInset;

  const kit::Point topLeftA[2] = {{left, top + kCornerLength}, {left, top}};
  const kit::Point topLeftB[2] = {{left, top}, {left + kCornerLength, top}};
  addLine(topLeftA, topLeftB, context);

  const kit::Point bottomLeftA[2] = {{left, bottom - kCornerLength}, {left, bottom}};
  const kit::Point bottomLeftB[2] = {{left, bottom}, {left + longer, bottom}};
  addLine(bottomLeftA, bottomLeftB, context);

  const kit::Point topRightA[2] = {{right - kCornerLength, top}, {right, top}};
  const kit::Point topRightB[2] = {{right, top}, {right, top + longer}};
  addLine(topRightA, topRightB, context);

  const kit::Point bottomRightA[2] = {{right - kCornerLength, bottom}, {right, bottom}};
  const kit::Point bottomRightB[2] = {{right, bottom - kCornerLength}, {right, bottom}};
  addLine(bottomRightA, bottomRightB, context);

  context.strokePath();
}

void QRView::addLine(const kit::Point pointA[2], const kit::Point pointB[2], kit::DrawingContext& context) {
  // Each segment starts with its own move, so the two arms are separate subpaths, not one joined
  // line.
  context.moveTo(pointA[0]);
  context.addLineTo(pointA[1]);
  context.moveTo(pointB[0]);
  context.addLineTo(pointB[1]);
}
