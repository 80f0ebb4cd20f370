/*
 * Draws one dot per page, centred in the bounds, and turns a tap into a single-page step. The page
 * count and current page are clamped on every set, and each setter marks the control for
 * repainting.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"

namespace kit {

namespace {
// Dot diameter and centre-to-centre spacing, leaving a 9-point gap between dots.
constexpr double kDot = 7;
constexpr double kPitch = 16;
}  // namespace

PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(long pages) {
  // Negative counts become 0; setting the current page again clamps it into the new range.
  numberOfPages_ = std::max(0L, pages);
  setCurrentPage(currentPage_);
  setNeedsDisplay();
}

void PageControl::setCurrentPage(long page) {
  // With 5 pages, 7 becomes 4 and -2 becomes 0; with no pages the current page stays 0.
  currentPage_ = numberOfPages_ > 0 ? std::clamp(page, 0L, numberOfPages_ - 1) : 0;
  setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides) {
  hidesForSinglePage_ = hides;
  setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const Color& color) {
  dotColor_ = color;
  setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const Color& color) {
  currentDotColor_ = color;
  setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(long pages) {
  // 5 pages need 4 × 16 + 7 = 71 points of width; the height is fixed at 37.
  return Size(pages > 0 ? double(pages - 1) * kPitch + kDot : 0, 37);
}

Size PageControl::sizeThatFits(Size) const { return sizeForNumberOfPages(numberOfPages_); }

Rect PageControl::dotRect(long index) const {
  const Rect b = bounds();
  const double width = sizeForNumberOfPages(numberOfPages_).width;
  // x0 centres the row: with bounds 100 wide and 5 pages, x0 = 50 - 35.5 = 14.5, and dot 2 starts
  // at 46.5.
  const double x0 = b.midX() - width / 2;
  return Rect(x0 + double(index) * kPitch, b.midY() - kDot / 2, kDot, kDot);
}

void PageControl::paint(DrawingContext& context) const {
  // Nothing is drawn without pages, or with one page when hidesForSinglePage is set.
  if (numberOfPages_ <= 0 || (hidesForSinglePage_ && numberOfPages_ == 1)) return;
  for (long i = 0; i < numberOfPages_; ++i) {
    context.fill(Path::ovalInRect(dotRect(i)), i == currentPage_ ? currentDotColor_ : dotColor_);
  }
}

Rect PageControl::paintExtent() const {
  if (numberOfPages_ <= 0) return bounds();
  // With no pages the bounds are returned; otherwise the first and last dots give the full reach
  // of the row.
  return bounds().united(dotRect(0)).united(dotRect(numberOfPages_ - 1));
}

void PageControl::endTracking(const Touch* touch, const Event*) {
  // Only a touch lifting inside the control, with at least two pages, steps the page.
  if (!touch || numberOfPages_ <= 1 || !isInsideForTracking(touch->locationInView(this))) return;
  const double x = touch->locationInView(this).x;
  const long before = currentPage_;
  // A tap left of the current dot's centre steps back. Since setCurrentPage clamps, a left tap on
  // page 0 leaves the page unchanged and sends no ValueChanged.
  setCurrentPage(x < dotRect(currentPage_).midX() ? currentPage_ - 1 : currentPage_ + 1);
  if (currentPage_ != before) sendActionsForControlEvents(ValueChanged);
}

}  // namespace kit
