#pragma once

#include <memory>

#include "core/model/AccountModels.h"
#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
class View;
}  // namespace kit

// One entry of the feedback timeline: the question's date as day, month name and year down the
// left, a vertical line with a coloured circle, the user's question in a white bubble and the
// operator's answer (or the automatic answer) in a blue bubble below it. Its height follows the
// two texts.
class FeedBackTableViewCell : public kit::TableViewCell {
public:
  static inline const QString kAutoAnswer = QStringLiteral("自动回复:已收到您提的问题,我们会尽快回复");

  explicit FeedBackTableViewCell(Style style = Style::Default, const QString& reuseIdentifier = QString());

  // Fills the cell: circle colour by index, question, answer and date.
  void setThreeModel(const CustomerFeedbackPostElements& record);
  [[nodiscard]] const CustomerFeedbackPostElements& threeModel() const { return threeModel_; }
  // The row number plus 1; it chooses the circle's colour at the next filling.
  [[nodiscard]] qint64 index() const { return index_; }
  void setIndex(qint64 index) { index_ = index; }

  // The row's height for a record at a content width: the answer bubble's bottom plus 5.
  [[nodiscard]] static double heightForRecord(const CustomerFeedbackPostElements& record, double width);
  // The circle's image for an index: "deedback_green", "feedBack_red" or "feedback_yellow".
  [[nodiscard]] static QString circleImageName(qint64 index);
  // "一月" to "十二月"; empty outside 1 to 12.
  [[nodiscard]] static QString monthName(int month);

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<kit::Label>& dayLab() const { return dayLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& monthLab() const { return monthLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& yearLab() const { return yearLab_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& lineView() const { return lineView_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& circleImage() const { return circleImage_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& sendLab() const { return sendLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& inLab() const { return inLab_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& sendBubble() const { return sendBubble_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& inBubble() const { return inBubble_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& leftTail() const { return leftTail_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& rightTail() const { return rightTail_; }
  [[nodiscard]] const QString& circleShown() const { return circleShown_; }

  void layoutSubviews() override;

private:
  // Lays the views out for the content width; answers the cell's height.
  double layoutForWidth(double width);
  void fillDate(const QString& askTime);

  CustomerFeedbackPostElements threeModel_;
  qint64 index_ = 0;
  QString circleShown_;
  std::shared_ptr<kit::Label> dayLab_;
  std::shared_ptr<kit::Label> monthLab_;
  std::shared_ptr<kit::Label> yearLab_;
  std::shared_ptr<kit::View> lineView_;
  std::shared_ptr<kit::ImageView> circleImage_;
  std::shared_ptr<kit::Label> sendLab_;
  std::shared_ptr<kit::Label> inLab_;
  std::shared_ptr<kit::View> sendBubble_;
  std::shared_ptr<kit::View> inBubble_;
  std::shared_ptr<kit::ImageView> leftTail_;
  std::shared_ptr<kit::ImageView> rightTail_;
};
