/*
 * Forwards a layout's invalidation to its collection view, if one is attached.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionView.h"

namespace kit {

void CollectionViewLayout::invalidateLayout() {
  if (collectionView_) collectionView_->layoutInvalidated();
}

}  // namespace kit
