#pragma once

#include <QString>

#include <memory>

#include "platform/ui/View.h"

namespace kit {

class Button;
class ImageView;
class Label;

// One row of a table: a content view for the row's own views, the standard text label, detail
// label and image view of the cell styles (made on first use), an accessory on the right
// (disclosure chevron, checkmark or a view), a background and a selected background shown while
// the row is highlighted or selected, and the separator line under the row. The table reuses
// cells by their reuse identifier; prepareForReuse() is the place to clear a row's state.
class TableViewCell : public View {
public:
  enum class Style { Default, Value1, Value2, Subtitle };
  enum class SelectionStyle { None, Blue, Gray, Default };
  enum class AccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };

  explicit TableViewCell(Style style = Style::Default, const QString& reuseIdentifier = QString());
  ~TableViewCell() override;

  [[nodiscard]] Style style() const { return style_; }
  [[nodiscard]] const QString& reuseIdentifier() const { return reuseIdentifier_; }

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<View>& contentView() const { return contentView_; }
  [[nodiscard]] std::shared_ptr<Label> textLabel();
  // None for the Default style.
  [[nodiscard]] std::shared_ptr<Label> detailTextLabel();
  [[nodiscard]] std::shared_ptr<ImageView> imageView();
  [[nodiscard]] const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  // Made on first use: a light grey fill.
  [[nodiscard]] std::shared_ptr<View> selectedBackgroundView();
  void setSelectedBackgroundView(std::shared_ptr<View> view);

  // --- Accessory ---
  [[nodiscard]] AccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(AccessoryType type);
  // A custom accessory replaces the standard one.
  [[nodiscard]] const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> view);

  // --- Selection ---
  [[nodiscard]] SelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(SelectionStyle style);
  [[nodiscard]] bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated);
  void setSelected(bool selected) { setSelected(selected, false); }
  [[nodiscard]] bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated);
  void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }

  // --- Separator (set by the table) ---
  [[nodiscard]] const EdgeInsets& separatorInset() const { return separatorInset_; }
  void setSeparatorInset(const EdgeInsets& inset);
  [[nodiscard]] bool showsSeparator() const { return showsSeparator_; }
  void setShowsSeparator(bool on);
  void setSeparatorColor(const Color& color);

  // --- Swipe to delete (driven by the table) ---
  // How far the row is slid left to uncover its delete button.
  [[nodiscard]] double swipeOffset() const { return swipeOffset_; }
  void setSwipeOffset(double offset);
  [[nodiscard]] std::shared_ptr<Button> deleteConfirmationButton() const { return deleteButton_; }
  void showDeleteConfirmation(const QString& title, std::function<void()> action);
  void hideDeleteConfirmation();

  // Called before a reused cell is handed out again.
  virtual void prepareForReuse();

  void layoutSubviews() override;

private:
  void updateSelectionLook();
  [[nodiscard]] double accessoryWidth() const;

  Style style_;
  QString reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  std::shared_ptr<View> standardAccessory_;
  std::shared_ptr<View> accessoryView_;
  std::shared_ptr<View> separator_;
  std::shared_ptr<Button> deleteButton_;
  AccessoryType accessoryType_ = AccessoryType::None;
  SelectionStyle selectionStyle_ = SelectionStyle::Default;
  EdgeInsets separatorInset_{0, 15, 0, 0};
  double swipeOffset_ = 0;
  bool showsSeparator_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
};

}  // namespace kit
