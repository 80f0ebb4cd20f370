/*
 * Gives every delegate question a default answer, so a subclass overrides only what it needs: all
 * items may be highlighted and selected, the notifications do nothing, and each flow-layout
 * question returns no value. Because it extends ScrollViewDelegate, the one object set as delegate
 * receives both the item messages and the scroll messages.
 */
#pragma once

#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace kit {

class CollectionView;
class CollectionViewCell;
class CollectionViewLayout;

// What a collection view tells and asks its delegate, besides the scroll view's messages, and
// the per-item questions of the flow layout (none: the layout's own setting).
class CollectionViewDelegate : public ScrollViewDelegate {
public:
  // Returning false keeps that item from being highlighted; the default lets every item highlight.
  virtual bool shouldHighlightItem(CollectionView& collectionView, const IndexPath& indexPath) { return true; }
  // Returning false refuses selection of that item; the default allows all of them.
  virtual bool shouldSelectItem(CollectionView& collectionView, const IndexPath& indexPath) { return true; }
  virtual void didSelectItem(CollectionView& collectionView, const IndexPath& indexPath) {}
  virtual void didDeselectItem(CollectionView& collectionView, const IndexPath& indexPath) {}
  // Does nothing by default; an override can set per-item state on the cell just before it is
  // shown.
  virtual void willDisplayCell(CollectionView& collectionView, CollectionViewCell& cell, const IndexPath& indexPath) {}

  // --- Flow layout ---
  virtual std::optional<Size> sizeForItem(CollectionView& collectionView, CollectionViewLayout& layout,
                                          const IndexPath& indexPath) {
    return std::nullopt;
  }
  // Insets and spacings are asked per section, so each section can differ while the others keep
  // the layout's values.
  virtual std::optional<EdgeInsets> insetForSection(CollectionView& collectionView, CollectionViewLayout& layout,
                                                    long section) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumLineSpacingForSection(CollectionView& collectionView,
                                                             CollectionViewLayout& layout, long section) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumInteritemSpacingForSection(CollectionView& collectionView,
                                                                  CollectionViewLayout& layout, long section) {
    return std::nullopt;
  }
  // Header and footer sizes are asked per section as well, independently of each other.
  virtual std::optional<Size> referenceSizeForHeader(CollectionView& collectionView, CollectionViewLayout& layout,
                                                     long section) {
    return std::nullopt;
  }
  virtual std::optional<Size> referenceSizeForFooter(CollectionView& collectionView, CollectionViewLayout& layout,
                                                     long section) {
    return std::nullopt;
  }
};

}  // namespace kit
