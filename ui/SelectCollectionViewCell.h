#pragma once

#include <QString>

#include <memory>

#include "platform/ui/CollectionViewCell.h"

namespace kit {
class Label;
}

// One choice of the select popup: a title, grey, red while selected, that shrinks while
// pressed and springs back when released (the animation engine, key "scaleAnimation").
class SelectCollectionViewCell : public kit::CollectionViewCell {
public:
  // The cell as its interface file lays it out: the title pinned inside the content view by
  // constraints; then awakeFromNib.
  [[nodiscard]] static std::shared_ptr<SelectCollectionViewCell> fromInterfaceFile();
  explicit SelectCollectionViewCell(const kit::Rect& frame = kit::Rect());

  // Grey title in the 16-point system font.
  void awakeFromNib();
  void loadCell(const QString& text);
  // The content view's smallest size under its constraints (the popup sizes items by it).
  [[nodiscard]] kit::Size cellSize() const;

  void setSelected(bool selected) override;
  void setHighlighted(bool highlighted) override;

  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLB() const { return titleLB_; }

  static kit::Color grey();  // 120, 120, 120
  static kit::Color red();   // 224, 59, 61

private:
  std::shared_ptr<kit::Label> titleLB_;
};
