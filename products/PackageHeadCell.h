#pragma once

#include <memory>

#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
}  // namespace kit

// The head row of a package's detail page: icon, name, the beans line and, on the exchange
// detail, the remaining count.
class PackageHeadCell : public kit::TableViewCell {
public:
  explicit PackageHeadCell(bool withNumber);

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& cell0Img() const { return cell0Img_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& cell0Title() const { return cell0Title_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& cell0Detail() const { return cell0Detail_; }
  // None on the order detail.
  [[nodiscard]] const std::shared_ptr<kit::Label>& cell0NumberLabel() const { return cell0NumberLabel_; }

private:
  std::shared_ptr<kit::ImageView> cell0Img_;
  std::shared_ptr<kit::Label> cell0Title_;
  std::shared_ptr<kit::Label> cell0Detail_;
  std::shared_ptr<kit::Label> cell0NumberLabel_;
};
