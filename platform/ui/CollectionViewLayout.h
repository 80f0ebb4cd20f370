#pragma once

#include <optional>
#include <vector>

#include "platform/ui/CollectionViewLayoutAttributes.h"

namespace kit {

class CollectionView;

// Decides where a collection view's cells and supplementary views go. The collection view calls
// prepareLayout once per layout pass (after reloadData, invalidateLayout or a change of its
// size), then asks for the content size and for the elements in the part it shows. Subclasses
// compute their frames in prepareLayout and answer the queries from what they kept.
class CollectionViewLayout {
public:
  CollectionViewLayout() = default;
  virtual ~CollectionViewLayout() = default;
  CollectionViewLayout(const CollectionViewLayout&) = delete;
  CollectionViewLayout& operator=(const CollectionViewLayout&) = delete;

  // The collection view using this layout (none while unused).
  [[nodiscard]] CollectionView* collectionView() const { return collectionView_; }

  virtual void prepareLayout() {}
  [[nodiscard]] virtual Size collectionViewContentSize() const { return Size(); }
  [[nodiscard]] virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const Rect& rect) const = 0;
  [[nodiscard]] virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const IndexPath& indexPath) const = 0;
  [[nodiscard]] virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
      const QString& kind, const IndexPath& indexPath) const {
    return std::nullopt;
  }
  [[nodiscard]] virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForDecorationViewOfKind(
      const QString& kind, const IndexPath& indexPath) const {
    return std::nullopt;
  }
  // Asked when the collection view's size differs from the one of the last layout pass; true
  // (the default) asks for a new pass.
  [[nodiscard]] virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const { return true; }

  // Asks for a new layout pass before the next layout of the collection view.
  void invalidateLayout();

private:
  friend class CollectionView;
  CollectionView* collectionView_ = nullptr;
};

}  // namespace kit
