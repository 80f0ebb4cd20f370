#pragma once

#include <memory>

#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
}  // namespace kit

class CLTreeViewNode;

// The usage tree's type row: the type's name on the left, what is left of it on the right and
// an arrow that turns down while the type's products show.
class CLTreeView_LEVEL0_Cell : public kit::TableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("level0cell");

  CLTreeView_LEVEL0_Cell();

  std::shared_ptr<CLTreeViewNode> node;
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& arrowView() const { return arrowView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& name() const { return name_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& zongShengyu() const { return zongShengyu_; }

  void layoutSubviews() override;

private:
  std::shared_ptr<kit::ImageView> arrowView_;
  std::shared_ptr<kit::Label> name_;
  std::shared_ptr<kit::Label> zongShengyu_;
};
