#pragma once

#include <memory>

#include "platform/ui/CollectionReusableView.h"

namespace kit {

// One item of a collection view: a content view for the item's views, optional background and
// selected background, and the selected and highlighted states the collection view sets (a
// subclass may override the setters to change its look, calling these first).
class CollectionViewCell : public CollectionReusableView {
public:
  explicit CollectionViewCell(const Rect& frame = Rect());

  [[nodiscard]] const std::shared_ptr<View>& contentView() const { return contentView_; }
  [[nodiscard]] const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  [[nodiscard]] const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);

  [[nodiscard]] bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  [[nodiscard]] bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);

  void prepareForReuse() override;
  void layoutSubviews() override;

private:
  void updateBackgrounds();

  std::shared_ptr<View> contentView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  bool selected_ = false;
  bool highlighted_ = false;
};

}  // namespace kit
