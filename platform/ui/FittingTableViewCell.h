#pragma once

#include "platform/ui/TableViewCell.h"

namespace kit {

// A table cell whose rows are laid out in code and that can say how tall its content needs to
// be at a width: the bottom edge of its lowest visible content subview plus a bottom margin (the
// compressed fitting height). Subclasses place their subviews in layoutContent.
class FittingTableViewCell : public TableViewCell {
public:
  using TableViewCell::TableViewCell;

  // Lays the content out at the width and measures it.
  [[nodiscard]] double compressedFittingHeight(double width);
  [[nodiscard]] double bottomMargin() const { return bottomMargin_; }
  void setBottomMargin(double margin) { bottomMargin_ = margin; }

  void layoutSubviews() override;

protected:
  // Places the content view's subviews for the width (their heights may follow their text).
  virtual void layoutContent(double width) {}

private:
  double bottomMargin_ = 0;
};

}  // namespace kit
