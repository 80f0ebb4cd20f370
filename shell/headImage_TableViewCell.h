#pragma once

#include <memory>

#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
}  // namespace kit

// The profile's avatar row: the title "头像" and the round avatar on the right, whose image the
// profile screen sets. A fixed 50-point row drawn on its own white panel with its own divider.
class headImage_TableViewCell : public kit::TableViewCell {
public:
  explicit headImage_TableViewCell(Style style = Style::Default, const QString& reuseIdentifier = QString());

  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLab() const { return titleLab_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& HeadImage() const { return HeadImage_; }

private:
  std::shared_ptr<kit::Label> titleLab_;
  std::shared_ptr<kit::ImageView> HeadImage_;
};
