#pragma once

#include <QString>

#include <memory>

#include "core/model/ProductModels.h"
#include "platform/ui/TableViewCell.h"

namespace kit {
class Label;
}

// One record of a package's order or exchange records: the (masked) phone number and the time.
class AddFlowHistoryCell : public kit::TableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("AddFlowHistoryCell");

  AddFlowHistoryCell();

  void loadCell(const FlowTradingHistoryModel& model);

  [[nodiscard]] const std::shared_ptr<kit::Label>& moblieLabel() const { return moblieLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& timeLabel() const { return timeLabel_; }

private:
  std::shared_ptr<kit::Label> moblieLabel_;
  std::shared_ptr<kit::Label> timeLabel_;
};
