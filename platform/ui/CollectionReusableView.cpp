#include "platform/ui/CollectionReusableView.h"

namespace kit {

void CollectionReusableView::applyLayoutAttributes(const CollectionViewLayoutAttributes& a) {
  // The frame is set with an identity transform so that the transform turns about its centre.
  setTransform(AffineTransform());
  setFrame(a.frame);
  setTransform(a.transform);
  setAlpha(a.alpha);
  setHidden(a.hidden);
}

}  // namespace kit
