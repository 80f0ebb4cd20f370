/*
 * Declares a scroll view that takes item counts and cells from a weakly held data source and their
 * frames from a shared layout object. Shown cells sit in a map keyed by index path, and
 * supplementary views in one keyed by kind and index path. Pools hold scrolled-out views by
 * identifier, or by kind and identifier, for the dequeue calls to hand back. The layout is a
 * friend, so its invalidateLayout can reach the private layoutInvalidated. Selection is a set of
 * index paths, and at most one item is highlighted at a time.
 */
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace kit {

class CollectionReusableView;
class CollectionViewCell;
class CollectionViewDataSource;
class CollectionViewDelegate;

// A scrolling set of items placed by a layout object (a FlowLayout, or any subclass of
// CollectionViewLayout). Only the elements the layout puts in view get views: cells and
// supplementary views scrolled out go to pools by reuse identifier and come back through the
// dequeue calls. Items are selected by a tap.
class CollectionView : public ScrollView {
public:
  using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
  using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>()>;
  enum class ScrollPosition { None, Top, CenteredVertically, Bottom, Left, CenteredHorizontally, Right };

  // The layout is held by shared pointer, but a layout records only one collection view in its
  // back pointer, so one layout object serves one view at a time.
  CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
  ~CollectionView() override;

  [[nodiscard]] const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return layout_; }
  void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

  // --- Data source and delegate (held weakly; the delegate also hears the scroll messages) ---
  [[nodiscard]] std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  // Weak: something else must own the data source, and dataSource() returns null once it has been
  // destroyed.
  void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
  [[nodiscard]] std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return delegate_.lock(); }
  // Weak like the data source; collectionDelegate() returns null once its owner lets it go.
  void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

  // --- Reuse ---
  void registerCell(const QString& identifier, CellFactory factory);
  // Factories are keyed by the pair of kind and identifier, so one identifier can name different
  // views for headers and for footers.
  void registerSupplementaryView(const QString& kind, const QString& identifier, SupplementaryFactory factory);
  // From the pool, else from the registered factory, else (logged) a plain one so nothing is lost.
  [[nodiscard]] std::shared_ptr<CollectionViewCell> dequeueReusableCell(const QString& identifier,
                                                                        const IndexPath& indexPath);
  [[nodiscard]] std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const QString& kind,
                                                                                         const QString& identifier,
                                                                                         const IndexPath& indexPath);

  // --- Data ---
  void reloadData();
  void reloadItems(const std::vector<IndexPath>& indexPaths);
  [[nodiscard]] long numberOfSections();
  [[nodiscard]] long numberOfItems(long section);

  // --- Finding items ---
  [[nodiscard]] std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath& indexPath);
  [[nodiscard]] std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
  [[nodiscard]] std::vector<IndexPath> indexPathsForVisibleItems();
  [[nodiscard]] std::optional<IndexPath> indexPathForItemAtPoint(Point point);
  [[nodiscard]] std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
  [[nodiscard]] std::shared_ptr<CollectionReusableView> supplementaryView(const QString& kind,
                                                                          const IndexPath& indexPath);
  [[nodiscard]] std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath);
  void scrollToItem(const IndexPath& indexPath, ScrollPosition position, bool animated);

  // --- Selection ---
  [[nodiscard]] bool allowsSelection() const { return allowsSelection_; }
  // Only stores the flag; items already selected stay in the selection.
  void setAllowsSelection(bool on) { allowsSelection_ = on; }
  [[nodiscard]] bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  // Turning this off does not itself trim a selection that already holds several items.
  void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }
  // In code: the delegate is not told.
  void selectItem(const std::optional<IndexPath>& indexPath, bool animated, ScrollPosition position);
  void deselectItem(const IndexPath& indexPath, bool animated);
  [[nodiscard]] std::vector<IndexPath> indexPathsForSelectedItems() const;

  // Pooled views (tests, diagnostics).
  [[nodiscard]] size_t reusableViewCount() const;

  void layoutSubviews() override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
  void contentOffsetDidChange() override;

private:
  // Gives the layout access to layoutInvalidated, which CollectionViewLayout::invalidateLayout
  // calls through its back pointer.
  friend class CollectionViewLayout;
  void layoutInvalidated();
  void ensureLoaded();
  void prepareIfNeeded();
  void recycleAll();
  void enqueueCell(const std::shared_ptr<CollectionViewCell>& cell);
  void enqueueSupplementary(const QString& kind, const std::shared_ptr<CollectionReusableView>& view);
  void tile();
  void setItemHighlighted(const std::optional<IndexPath>& indexPath);
  void userTapped(const IndexPath& indexPath);

  std::shared_ptr<CollectionViewLayout> layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;

  bool loaded_ = false;
  bool layoutValid_ = false;
  // Starts at -1 by -1, a size no real bounds can have, so the first layout pass never matches it.
  Size preparedSize_{-1, -1};
  std::vector<long> counts_;
  std::map<QString, CellFactory> cellFactories_;
  std::map<std::pair<QString, QString>, SupplementaryFactory> supplementaryFactories_;
  // Pooled cells per reuse identifier, waiting for dequeueReusableCell.
  std::map<QString, std::vector<std::shared_ptr<CollectionViewCell>>> cellPool_;
  // Supplementary pools are keyed by kind and identifier, like their factories.
  std::map<std::pair<QString, QString>, std::vector<std::shared_ptr<CollectionReusableView>>> supplementaryPool_;
  // The cells on screen, by index path; std::map keeps them in index-path order.
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> cells_;
  // Keyed by kind as well, since a header and a footer can share one index path.
  std::map<std::pair<QString, IndexPath>, std::shared_ptr<CollectionReusableView>> supplementaries_;
  // A set, so selecting an item twice keeps a single entry.
  std::set<IndexPath> selected_;
  std::optional<IndexPath> highlighted_;
};

}  // namespace kit
