#pragma once

#include <QString>

#include <memory>

#include "core/model/ProductModels.h"
#include "platform/ui/TableViewCell.h"

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

// A package row of the top-up centre: icon, name, the beans an order earns and, when the
// package renews, the beans each renewal earns; the order button beside them.
class AddFlowCell : public kit::TableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("AddFlowCell");

  AddFlowCell();

  void loadCell(const FlowItemModel& model);
  // The order button's action: nothing (a tap on the row opens the package).
  void clickToDing();

  [[nodiscard]] const std::shared_ptr<kit::Button>& DingButton() const { return DingButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& dingTitleLable() const { return dingTitleLable_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& dingDetailLabel1() const { return dingDetailLabel1_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& xuDingLabel() const { return xuDingLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& dingImage() const { return dingImage_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& dingDou1Img() const { return dingDou1Img_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& dingDou2Img() const { return dingDou2Img_; }

private:
  std::shared_ptr<kit::Button> DingButton_;
  std::shared_ptr<kit::Label> dingTitleLable_;
  std::shared_ptr<kit::Label> dingDetailLabel1_;
  std::shared_ptr<kit::Label> xuDingLabel_;
  std::shared_ptr<kit::ImageView> dingImage_;
  std::shared_ptr<kit::ImageView> dingDou1Img_;
  std::shared_ptr<kit::ImageView> dingDou2Img_;
};
