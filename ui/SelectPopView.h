#pragma once

#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"
#include "ui/SelectPopViewDelegate.h"

namespace kit {
class CollectionView;
class Control;
class ImageView;
class TableView;
class ViewController;
}  // namespace kit

class UpDownPopBtn;

// A drop-down chooser over a screen: under the screen's top bar a table grows downward, one row
// per criterion, each with its title at the left and its choices in a horizontally scrolling
// strip, one of them selected. The done button and the footer close it. Choices, done and
// cancel go to the delegate. Main thread.
class SelectPopView : public kit::View,
                      public kit::TableViewDataSource,
                      public kit::TableViewDelegate,
                      public kit::CollectionViewDataSource,
                      public kit::CollectionViewDelegate {
  struct Key {
    explicit Key() = default;
  };

public:
  // A new popup as its interface file lays it out, then initlize.
  [[nodiscard]] static std::shared_ptr<SelectPopView> getInstance();
  // Made only through the class's factory, which finishes the set-up.
  SelectPopView(Key, const kit::Rect& frame);

  void initlize();
  // Shows the popup over the controller's view: "titles", "dataArray" (a list of choice texts
  // per row) and "selectArray" (a selected index per row; [0, 0, 0] when absent or empty).
  void showPopViewOnCtl(const std::shared_ptr<kit::ViewController>& controller, const QVariantMap& data);
  // Close on the next pass of the run loop, after telling the delegate (cancel / done).
  void hidePopView();
  void doneBtn();
  void footView();
  void hide();
  void setDataSource(const QVariant&) {}

  // --- Outlets ---
  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& imgView() const { return imgView_; }
  [[nodiscard]] const std::shared_ptr<kit::LayoutConstraint>& topCon() const { return topCon_; }
  [[nodiscard]] const std::shared_ptr<kit::LayoutConstraint>& heightCon() const { return heightCon_; }
  [[nodiscard]] const std::shared_ptr<kit::Control>& footViewControl() const { return footView_; }
  [[nodiscard]] const std::shared_ptr<UpDownPopBtn>& doneButton() const { return doneBtn_; }

  // --- Data ---
  [[nodiscard]] const QStringList& titles() const { return titles_; }
  [[nodiscard]] const std::vector<QStringList>& dataArray() const { return dataArray_; }
  [[nodiscard]] const std::vector<long>& selects() const { return selects_; }
  [[nodiscard]] std::shared_ptr<SelectPopViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SelectPopViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // The strip of a row while its cell shows.
  [[nodiscard]] std::shared_ptr<kit::CollectionView> stripForRow(long row) const;

  // --- Table ---
  long numberOfRows(kit::TableView& tableView, long section) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::optional<double> heightForRow(kit::TableView&, const kit::IndexPath&) override { return kRowHeight; }

  // --- Strips ---
  long numberOfItems(kit::CollectionView& collectionView, long section) override;
  std::shared_ptr<kit::CollectionViewCell> cellForItem(kit::CollectionView& collectionView,
                                                       const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::CollectionReusableView> viewForSupplementaryElement(kit::CollectionView& collectionView,
                                                                           const QString& kind,
                                                                           const kit::IndexPath& indexPath) override;
  std::optional<kit::Size> sizeForItem(kit::CollectionView& collectionView, kit::CollectionViewLayout& layout,
                                       const kit::IndexPath& indexPath) override;
  std::optional<kit::EdgeInsets> insetForSection(kit::CollectionView&, kit::CollectionViewLayout&, long) override {
    return kit::EdgeInsets(5, 5, 5, 5);
  }
  void didSelectItem(kit::CollectionView& collectionView, const kit::IndexPath& indexPath) override;
  void didDeselectItem(kit::CollectionView& collectionView, const kit::IndexPath& indexPath) override;

  static constexpr double kRowHeight = 44;
  static constexpr long kTitleLabelTag = 1001;

private:
  void loadInterface();
  [[nodiscard]] const QStringList& choicesOf(const kit::CollectionView& strip) const;

  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::ImageView> imgView_;
  std::shared_ptr<kit::LayoutConstraint> topCon_;
  std::shared_ptr<kit::LayoutConstraint> heightCon_;
  std::shared_ptr<kit::Control> footView_;
  std::shared_ptr<UpDownPopBtn> doneBtn_;
  QStringList titles_;
  std::vector<QStringList> dataArray_;
  std::vector<long> selects_;
  std::weak_ptr<SelectPopViewDelegate> delegate_;
};
