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

// A package row of the bean exchange: icon, name, the beans it costs and a button showing the
// exchange state (the row, not the button, takes the tap).
class DuiFlowCell : public kit::TableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("DuiFlowCell");

  DuiFlowCell();

  void loadCell(const FlowItemModel& model);

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& duiImage() const { return duiImage_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& duiTitle() const { return duiTitle_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& duiDetail() const { return duiDetail_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& duiButton() const { return duiButton_; }

private:
  std::shared_ptr<kit::ImageView> duiImage_;
  std::shared_ptr<kit::Label> duiTitle_;
  std::shared_ptr<kit::Label> duiDetail_;
  std::shared_ptr<kit::ImageView> bean_;
  std::shared_ptr<kit::Button> duiButton_;
};
