/*
 * Keeps the label's natural width and lifts its height to at least 30.
 */
#include "ui/AutoContentLabel.h"

#include <algorithm>

kit::Size AutoContentLabel::intrinsicContentSize() const {
  const kit::Size natural = kit::Label::intrinsicContentSize();
  return kit::Size(natural.width, std::max(natural.height, 30.0));
}
