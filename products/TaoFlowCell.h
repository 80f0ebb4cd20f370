#pragma once

#include <QString>

#include <memory>

#include "core/model/ProductModels.h"
#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
}  // namespace kit

class TaoFlowCellDeleage;

// A discount offer's row: its picture, title, how many took part and its likes; a tap on the
// like icon or count sends a like through the delegate instead of opening the offer.
class TaoFlowCell : public kit::TableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("TaoFlowCell");

  TaoFlowCell();

  void loadCell(const AgioListModel& model);
  void ClickZhanImg();

  [[nodiscard]] std::shared_ptr<TaoFlowCellDeleage> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TaoFlowCellDeleage> delegate) { delegate_ = std::move(delegate); }
  [[nodiscard]] qint64 agioId() const { return agioId_; }

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& taoImg() const { return taoImg_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& taoTitleLabel() const { return taoTitleLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& taoCanYuLabel() const { return taoCanYuLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& taoZhanImg() const { return taoZhanImg_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& taoZhanLabel() const { return taoZhanLabel_; }

private:
  // The like icon and count answer taps (once the cell is held by a shared pointer).
  void installTaps();

  bool tapsInstalled_ = false;
  std::weak_ptr<TaoFlowCellDeleage> delegate_;
  qint64 agioId_ = 0;
  std::shared_ptr<kit::ImageView> taoImg_;
  std::shared_ptr<kit::Label> taoTitleLabel_;
  std::shared_ptr<kit::Label> taoCanYuLabel_;
  std::shared_ptr<kit::ImageView> taoZhanImg_;
  std::shared_ptr<kit::Label> taoZhanLabel_;
};
