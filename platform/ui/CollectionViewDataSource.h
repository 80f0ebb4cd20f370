#pragma once

#include <QString>

#include <memory>

#include "platform/ui/IndexPath.h"

namespace kit {

class CollectionReusableView;
class CollectionView;
class CollectionViewCell;

// What a collection view asks for its items; the item count and the cell are required.
class CollectionViewDataSource {
public:
  virtual ~CollectionViewDataSource() = default;

  virtual long numberOfSections(CollectionView& collectionView) { return 1; }
  virtual long numberOfItems(CollectionView& collectionView, long section) = 0;
  virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& collectionView,
                                                          const IndexPath& indexPath) = 0;
  // A view for a supplementary element the layout places (a section header or footer).
  virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElement(CollectionView& collectionView,
                                                                              const QString& kind,
                                                                              const IndexPath& indexPath) {
    return nullptr;
  }
};

}  // namespace kit
