/*
 * Declares the totals row of the play record lists. It has three count labels, which loadCell sets
 * from whole numbers and the getters expose, together with their captions and two dividing rules.
 */
#pragma once

#include <QString>

#include <memory>

#include "platform/ui/TableViewCell.h"

namespace kit {
class Label;
}

// The totals row of the play record lists: all records, this month's and this week's.
class PlayFollowHistoryOneCell : public kit::TableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("PlayFollowHistoryOneCell");
  // The contents end at y 62 (caption at 44, 18 high), so 76 leaves a 14-point bottom margin.
  static constexpr double kHeight = 76;

  PlayFollowHistoryOneCell();
  void loadCell(qint64 total, qint64 month, qint64 week);

  // These getters return the count labels, not their captions.
  [[nodiscard]] const std::shared_ptr<kit::Label>& HistoryOneTotal() const { return total_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& HistoryOneMonth() const { return month_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& HistoryOneWeek() const { return week_; }

  void layoutSubviews() override;

private:
  std::shared_ptr<kit::Label> total_;
  std::shared_ptr<kit::Label> month_;
  std::shared_ptr<kit::Label> week_;
  // Captions are indexed like the numbers: 0 total, 1 month, 2 week.
  std::shared_ptr<kit::Label> captions_[3];
  std::shared_ptr<kit::View> rules_[2];
};
