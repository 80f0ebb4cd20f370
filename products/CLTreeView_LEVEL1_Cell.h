#pragma once

#include <memory>

#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
}  // namespace kit

class CLTreeViewNode;

// The tree kit's middle row: an arrow and a name indented by the node's depth, and a child
// count. The usage tree makes no such rows; the kit keeps the kind for trees of three levels.
class CLTreeView_LEVEL1_Cell : public kit::TableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("level1cell");

  CLTreeView_LEVEL1_Cell();

  std::shared_ptr<CLTreeViewNode> node;
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& arrowView() const { return arrowView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& sonCount() const { return sonCount_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& name() const { return name_; }

  void layoutSubviews() override;

private:
  std::shared_ptr<kit::ImageView> arrowView_;
  std::shared_ptr<kit::Label> sonCount_;
  std::shared_ptr<kit::Label> name_;
};
