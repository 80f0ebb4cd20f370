#pragma once

#include <QString>

#include <memory>

#include "core/model/EarnModels.h"
#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
class ShapeLayer;
}  // namespace kit

// A row of the bean history: when, why, and how many beans ("+5" for a gain, "-5" or "0"
// otherwise), on a white strip over a dashed rule.
class DouRecTableViewCell : public kit::TableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("cell");
  static constexpr double kHeight = 51;

  explicit DouRecTableViewCell(Style style = Style::Default, const QString& reuseIdentifier = kReuseIdentifier);
  void loadCell(const CustomerScoreHistoryElements& element);
  // "+%ld" for 1 or more, else "%ld".
  [[nodiscard]] static QString scoreText(qint64 score);

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& timeImage() const { return timeImage_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& douImage() const { return douImage_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& timeLab() const { return timeLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLab() const { return titleLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& DouLab() const { return DouLab_; }
  [[nodiscard]] const std::shared_ptr<kit::ShapeLayer>& dashedRule() const { return rule_; }

  void layoutSubviews() override;

private:
  std::shared_ptr<kit::View> strip_;
  std::shared_ptr<kit::ImageView> timeImage_;
  std::shared_ptr<kit::ImageView> douImage_;
  std::shared_ptr<kit::Label> timeLab_;
  std::shared_ptr<kit::Label> titleLab_;
  std::shared_ptr<kit::Label> DouLab_;
  std::shared_ptr<kit::ShapeLayer> rule_;
};
