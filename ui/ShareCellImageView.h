#pragma once

#include "platform/ui/ImageView.h"

// An image view whose natural size follows its image within the screen's width less 40 and a
// height of 200 points, keeping the image's aspect.
class ShareCellImageView : public kit::ImageView {
public:
  using kit::ImageView::ImageView;

  [[nodiscard]] static kit::Size suitableSizeOfImg(const kit::Image& image);
  [[nodiscard]] kit::Size intrinsicContentSize() const { return suitableSizeOfImg(image()); }
  // The size offered is ignored.
  [[nodiscard]] kit::Size sizeThatFits(kit::Size size) const override { return intrinsicContentSize(); }
};
