#pragma once

#include "platform/ui/Control.h"

namespace kit {

// A row of dots, one per page, the current one brighter. A tap on either side of the current dot
// moves one page that way and sends ValueChanged.
class PageControl : public Control {
public:
  explicit PageControl(const Rect& frame = Rect());

  [[nodiscard]] long numberOfPages() const { return numberOfPages_; }
  void setNumberOfPages(long pages);
  // Kept within 0 and the last page.
  [[nodiscard]] long currentPage() const { return currentPage_; }
  void setCurrentPage(long page);
  [[nodiscard]] bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool hides);
  [[nodiscard]] const Color& pageIndicatorTintColor() const { return dotColor_; }
  void setPageIndicatorTintColor(const Color& color);
  [[nodiscard]] const Color& currentPageIndicatorTintColor() const { return currentDotColor_; }
  void setCurrentPageIndicatorTintColor(const Color& color);

  // The size the dots of a number of pages need.
  [[nodiscard]] static Size sizeForNumberOfPages(long pages);
  // Where dot i is drawn.
  [[nodiscard]] Rect dotRect(long index) const;

  [[nodiscard]] Size sizeThatFits(Size size) const override;
  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override { return numberOfPages_ > 0; }
  // The dots may reach past a narrow control.
  [[nodiscard]] Rect paintExtent() const override;

protected:
  void endTracking(const Touch* touch, const Event* event) override;

private:
  long numberOfPages_ = 0;
  long currentPage_ = 0;
  bool hidesForSinglePage_ = false;
  Color dotColor_ = Color::fromWhite(1, 0.3);
  Color currentDotColor_ = Color::whiteColor();
};

}  // namespace kit
