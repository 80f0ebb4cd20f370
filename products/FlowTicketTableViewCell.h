#pragma once

#include <QString>

#include <memory>

#include "core/model/ProductModels.h"
#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
}  // namespace kit

// One data coupon on its card: the coloured head with the region badge and the amount, the
// title, the coupon code, the end of validity and, once used or expired, a stamp.
class FlowTicketTableViewCell : public kit::TableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("cell");

  // The three pictures a coupon shows by its region kind and status (an empty stamp: none).
  struct Look {
    QString head;
    QString angle;
    QString stamp;
  };
  [[nodiscard]] static Look lookFor(qint64 ticketType, qint64 status);

  FlowTicketTableViewCell(Style style = Style::Default, const QString& reuseIdentifier = kReuseIdentifier);

  void loadCell(const ticketListModel& model);

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& HeadImage() const { return HeadImage_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& angleImage() const { return angleImage_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& bigNumLab() const { return bigNumLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLab() const { return titleLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& secretNumLab() const { return secretNumLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& dataLab() const { return dataLab_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& usedImage() const { return usedImage_; }

private:
  void placeAmount();

  std::shared_ptr<kit::ImageView> HeadImage_;
  std::shared_ptr<kit::ImageView> angleImage_;
  std::shared_ptr<kit::Label> bigNumLab_;
  std::shared_ptr<kit::Label> unitLab_;
  std::shared_ptr<kit::Label> titleLab_;
  std::shared_ptr<kit::Label> secretNumLab_;
  std::shared_ptr<kit::Label> dataLab_;
  std::shared_ptr<kit::ImageView> usedImage_;
};
