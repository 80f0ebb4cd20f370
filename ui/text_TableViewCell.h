#pragma once

#include <QString>

#include <memory>

#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
}  // namespace kit

// A 50-point profile row built in code: a title on the left, a right-aligned value and a rule
// under both, on a white strip laid over the cell.
class text_TableViewCell : public kit::TableViewCell {
public:
  explicit text_TableViewCell(Style style = Style::Default, const QString& reuseIdentifier = QString());

  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLab() const { return titleLab_; }
  void setTitleLab(std::shared_ptr<kit::Label> label) { titleLab_ = std::move(label); }
  [[nodiscard]] const std::shared_ptr<kit::Label>& nameLab() const { return nameLab_; }
  void setNameLab(std::shared_ptr<kit::Label> label) { nameLab_ = std::move(label); }
  // The cell never makes or places it; an owner may.
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& HeadImage() const { return headImage_; }
  void setHeadImage(std::shared_ptr<kit::ImageView> image) { headImage_ = std::move(image); }

private:
  std::shared_ptr<kit::ImageView> headImage_;
  std::shared_ptr<kit::Label> titleLab_;
  std::shared_ptr<kit::Label> nameLab_;
};
