#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/RowAnimator.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableLayout.h"
#include "platform/ui/TableViewDataSource.h"

namespace kit {

class PanGestureRecognizer;
class TableViewCell;
class TableViewDelegate;
class FrameLink;

// A scrolling list of rows in sections, asked of a data source and a delegate. Only the rows in
// view have cells: a cell scrolled out goes to a pool by its reuse identifier and comes back
// through dequeueReusableCell, so a list of thousands of rows costs a screenful of cells. Rows
// can be inserted, deleted and reloaded with an animation, dragged left to uncover a delete
// button (the row follows the finger or the mouse, however slowly it moves, and opens when let go
// past half the button or flicked), and tapped to select them. The plain style floats the section headers and draws
// separators under the last row down to the bottom (unless a table footer view is set); the
// grouped style has a grey background and captions.
class TableView : public ScrollView {
public:
  enum class Style { Plain, Grouped };
  enum class RowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
  enum class ScrollPosition { None, Top, Middle, Bottom };
  enum class SeparatorStyle { None, SingleLine };
  using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;

  explicit TableView(const Rect& frame = Rect(), Style style = Style::Plain);
  ~TableView() override;

  [[nodiscard]] Style style() const { return style_; }

  // --- Data source and delegate (held weakly; the delegate also hears the scroll messages) ---
  [[nodiscard]] std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  [[nodiscard]] std::shared_ptr<TableViewDelegate> tableDelegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

  // --- Look ---
  // Rows the delegate gives no height get this one (44 points by default).
  [[nodiscard]] double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  // Headers and footers with a title or view (every one in the grouped style) that the delegate
  // gives no height get these.
  [[nodiscard]] double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height);
  [[nodiscard]] double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height);
  [[nodiscard]] SeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(SeparatorStyle style);
  [[nodiscard]] const Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& color);
  [[nodiscard]] const EdgeInsets& separatorInset() const { return separatorInset_; }
  void setSeparatorInset(const EdgeInsets& inset);
  // Views above the first section and below the last, as wide as the table, as tall as given.
  [[nodiscard]] const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  [[nodiscard]] const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(std::shared_ptr<View> view);

  // --- Cells ---
  // How to make a cell for an identifier when the pool has none.
  void registerCell(const QString& identifier, CellFactory factory);
  // A cell from the pool, else a new one from the registered factory, else none.
  [[nodiscard]] std::shared_ptr<TableViewCell> dequeueReusableCell(const QString& identifier);
  // The same; for an identifier without factory and without pooled cell it logs and makes a
  // plain cell, so that a row is never lost.
  [[nodiscard]] std::shared_ptr<TableViewCell> dequeueReusableCell(const QString& identifier,
                                                                   const IndexPath& indexPath);

  // --- Data ---
  // Asks everything again; the cells in view go back to the pool and the selection is cleared.
  void reloadData();
  // The data source must already report the new counts. A count that does not match the
  // change is logged and the table reloads instead.
  void insertRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation);
  void deleteRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation);
  void reloadRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation);
  [[nodiscard]] long numberOfSections();
  [[nodiscard]] long numberOfRows(long section);

  // --- Geometry (content coordinates) ---
  [[nodiscard]] Rect rectForRow(const IndexPath& indexPath);
  [[nodiscard]] Rect rectForSection(long section);
  [[nodiscard]] Rect rectForHeader(long section);
  [[nodiscard]] Rect rectForFooter(long section);
  [[nodiscard]] std::optional<IndexPath> indexPathForRowAtPoint(Point point);
  [[nodiscard]] std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
  // The cell of a row in view (none for rows out of view).
  [[nodiscard]] std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath);
  [[nodiscard]] std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  [[nodiscard]] std::vector<IndexPath> indexPathsForVisibleRows();
  [[nodiscard]] std::shared_ptr<View> headerViewForSection(long section);
  void scrollToRow(const IndexPath& indexPath, ScrollPosition position, bool animated);

  // --- Selection ---
  [[nodiscard]] bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool on) { allowsSelection_ = on; }
  [[nodiscard]] bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }
  // Selects without telling the delegate (as on the platform); none clears the selection.
  void selectRow(const std::optional<IndexPath>& indexPath, bool animated, ScrollPosition position);
  void deselectRow(const IndexPath& indexPath, bool animated);
  [[nodiscard]] std::optional<IndexPath> indexPathForSelectedRow() const;
  [[nodiscard]] std::vector<IndexPath> indexPathsForSelectedRows() const;

  // --- Swipe to delete ---
  [[nodiscard]] std::optional<IndexPath> rowShowingDeleteConfirmation() const;
  // Slides the row open as a left drag does (when the data source lets it be edited).
  bool showDeleteConfirmation(const IndexPath& indexPath, bool animated);
  void hideDeleteConfirmation(bool animated);

  // --- Pool (tests, diagnostics) ---
  [[nodiscard]] size_t reusableCellCount() const;
  // Cells made by the data source's cellForRow since the table was made.
  [[nodiscard]] size_t cellRequestCount() const { return cellRequests_; }

  void layoutSubviews() override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override;

protected:
  void contentOffsetDidChange() override;

private:
  friend class RowDrag;
  // Loading and geometry.
  void ensureLoaded();
  void rebuildLayout();
  [[nodiscard]] double headerHeightFor(long section, TableViewDataSource* ds, TableViewDelegate* dl);
  [[nodiscard]] double footerHeightFor(long section, TableViewDataSource* ds, TableViewDelegate* dl);
  void updateContentSize();
  void placeTableHeaderAndFooter();

  // Cells.
  [[nodiscard]] std::shared_ptr<TableViewCell> makeCell(const IndexPath& indexPath);
  void configure(TableViewCell& cell, const IndexPath& indexPath);
  void enqueue(const std::shared_ptr<TableViewCell>& cell);
  void recycleAll();
  void tileCells();
  void tileSections();
  [[nodiscard]] std::shared_ptr<View> makeSectionView(long section, bool header);
  [[nodiscard]] Rect floatingHeaderFrame(long section) const;

  // Updates (TableViewUpdates.cpp).
  [[nodiscard]] bool countsMatch(const std::vector<long>& expected, const char* what);
  void applyRowChange(const std::vector<IndexPath>& inserted, const std::vector<IndexPath>& deleted,
                      const std::vector<IndexPath>& reloaded, RowAnimation animation);
  [[nodiscard]] Rect animationStartFrame(const Rect& target, RowAnimation animation) const;

  // Touches and selection.
  void userTapped(const IndexPath& indexPath);
  void setRowHighlighted(const std::optional<IndexPath>& indexPath);
  // The row drag: begins for a mostly sideways drag to the left that starts on an editable row.
  [[nodiscard]] bool rowDragShouldBegin(Point start, Point translation);
  void rowDragged();
  // The cell of the row with its delete button in place (not yet moved); none when the row
  // cannot be deleted or has no cell.
  std::shared_ptr<TableViewCell> prepareDeleteConfirmation(const IndexPath& indexPath);
  void animateSwipe(const std::shared_ptr<TableViewCell>& cell, double to, bool animated);
  // Stops the row motion under way; a row other than `next` that was sliding is put where it was
  // going.
  void stopSwipeFrames(const TableViewCell* next = nullptr);
  void commitDelete(const std::weak_ptr<TableViewCell>& cell);

  Style style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = 44;
  double sectionHeaderHeight_;
  double sectionFooterHeight_;
  SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
  Color separatorColor_;
  EdgeInsets separatorInset_{0, 15, 0, 0};
  std::shared_ptr<View> tableHeaderView_;
  std::shared_ptr<View> tableFooterView_;
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;

  bool loaded_ = false;
  TableLayout layout_;
  std::map<QString, CellFactory> factories_;
  std::map<QString, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> cells_;
  std::map<long, std::shared_ptr<View>> headers_;
  std::map<long, std::shared_ptr<View>> footers_;
  std::set<IndexPath> selected_;
  std::optional<IndexPath> highlighted_;
  bool touchConsumed_ = false;
  // Where the touch on the table went down, in window points.
  Point touchStart_;
  size_t cellRequests_ = 0;
  RowAnimator animator_;

  std::shared_ptr<PanGestureRecognizer> rowDrag_;
  // The row being dragged open, and where its offset stood when the drag began.
  std::weak_ptr<TableViewCell> draggedCell_;
  double rowDragStartOffset_ = 0;
  std::weak_ptr<TableViewCell> swipedCell_;
  std::shared_ptr<FrameLink> swipeLink_;
  std::weak_ptr<TableViewCell> swipeLinkCell_;
  double swipeLinkTarget_ = 0;
};

}  // namespace kit
