#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"

namespace kit {
class Button;
class TableView;
}  // namespace kit

// A drop-down menu in a light grey speech bubble whose top edge carries a small curved arrow
// pointing at a point: rows of 44 points with a title and optionally an icon each. Choosing a
// row reports its index and closes the menu; a tap outside closes it too. It grows out of the
// arrow tip when shown and shrinks back into it when closed. One showing per menu. Main thread.
class PullDownMenuView : public kit::View, public kit::TableViewDataSource, public kit::TableViewDelegate {
  struct Key {
    explicit Key() = default;
  };

public:
  using SelectRow = std::function<void(long index)>;
  static constexpr double kRowHeight = 44;

  PullDownMenuView(Key, const kit::Rect& frame);
  // Empty frame, the default border colour, clear background.
  [[nodiscard]] static std::shared_ptr<PullDownMenuView> make(const kit::Rect& frame = kit::Rect());
  // Hangs below the point (window coordinates), sized for the titles; icons are used only when
  // there is one image name per title.
  [[nodiscard]] static std::shared_ptr<PullDownMenuView> initWithPoint(kit::Point point, const QStringList& titles,
                                                                       const QStringList& images);

  // The menu's frame for the current titles and point.
  [[nodiscard]] kit::Rect getViewFrame() const;
  // Onto the key window inside a full-screen transparent button, growing out of the arrow.
  void show();
  void dismiss() { dismiss(true); }
  void dismiss(bool animated);

  void drawRect(kit::DrawingContext& context, const kit::Rect& rect) override;

  // --- Rows ---
  long numberOfRows(kit::TableView& tableView, long section) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::optional<double> heightForRow(kit::TableView&, const kit::IndexPath&) override { return kRowHeight; }
  void didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

  [[nodiscard]] kit::Point showPoint() const { return showPoint_; }
  void setShowPoint(kit::Point point) { showPoint_ = point; }
  [[nodiscard]] const QStringList& titleArray() const { return titleArray_; }
  void setTitleArray(const QStringList& titles) { titleArray_ = titles; }
  [[nodiscard]] const QStringList& imageArray() const { return imageArray_; }
  void setImageArray(const QStringList& images) { imageArray_ = images; }
  [[nodiscard]] const SelectRow& selectRowAtIndex() const { return selectRowAtIndex_; }
  void setSelectRowAtIndex(SelectRow block) { selectRowAtIndex_ = std::move(block); }
  [[nodiscard]] const kit::Color& borderColor() const { return borderColor_; }
  void setBorderColor(const kit::Color& color) { borderColor_ = color; }
  // Made on first use.
  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView();
  [[nodiscard]] std::shared_ptr<kit::Button> backButton() const { return backButton_.lock(); }

private:
  [[nodiscard]] bool hasIcons() const { return imageArray_.size() == titleArray_.size() && !titleArray_.isEmpty(); }
  [[nodiscard]] kit::Point arrowPoint() const;

  kit::Point showPoint_;
  QStringList titleArray_;
  QStringList imageArray_;
  SelectRow selectRowAtIndex_;
  kit::Color borderColor_;
  std::shared_ptr<kit::TableView> tableView_;
  // Weak: the full-screen button holds the menu as its subview, and the window holds the button
  // while the menu shows.
  std::weak_ptr<kit::Button> backButton_;
};
