/*
 * Draws one row of the customer feedback timeline: a date column of day, month and year, a
 * vertical line with a coloured circle, the question in a white bubble and the answer in a blue
 * one below it. setThreeModel stores a record, picks the circle from the row's index_, fills the
 * texts and date, and asks for layout. layoutSubviews then places everything through
 * layoutForWidth, which also returns the row's height. heightForRecord runs the same path on one
 * kept template row, so the table can size a row before any cell shows it.
 */
#include "shell/FeedBackTableViewCell.h"

#include <QDate>
#include <QStringList>

#include "Categories/UIColor_Common.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kDateWidth = 50;
constexpr double kDateHeight = 20;
constexpr double kInset = 10;

// Turns a hex colour literal into a colour through UIColor_Common.
kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

std::shared_ptr<kit::Label> dateLabel() {
  auto label = std::make_shared<kit::Label>();
  label->setTextAlignment(kit::TextAlignment::Center);
  return label;
}

// A rounded, clipping background for one message; its label is added as a subview, so the label's
// frame is relative to the bubble.
std::shared_ptr<kit::View> bubble(const kit::Color& colour) {
  auto view = std::make_shared<kit::View>();
  view->setBackgroundColor(colour);
  view->layer()->setCornerRadius(5);
  view->setClipsToBounds(true);
  return view;
}

// Places the text 10 points in from its bubble's left, top and right, as high as its text needs,
// and the bubble as high as its text's bottom plus 10.
void placeBubble(kit::View& bubbleView, kit::Label& text, const kit::Rect& area) {
  const double textWidth = std::max(0.0, area.width() - 2 * kInset);
  // An empty text gets no height, so its bubble is 20 points high; the 1e6 height only leaves the
  // wrapping label unbounded downward.
  const double textHeight = text.text().isEmpty() ? 0 : text.sizeThatFits(kit::Size(textWidth, 1e6)).height;
  text.setFrame(kit::Rect(kInset, kInset, textWidth, textHeight));
  bubbleView.setFrame(kit::Rect(area.minX(), area.minY(), area.width(), kInset + textHeight + kInset));
}

}  // namespace

FeedBackTableViewCell::FeedBackTableViewCell(Style style, const QString& reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier) {
  setBackgroundColor(hex("#FBFBFB"));
  yearLab_ = dateLabel();
  monthLab_ = dateLabel();
  // "十一月" and "十二月" are wider than the 50-point column at the default size: they shrink to fit.
  monthLab_->setAdjustsFontSizeToFitWidth(true);
  monthLab_->setMinimumScaleFactor(0.5);
  dayLab_ = dateLabel();
  circleImage_ = std::make_shared<kit::ImageView>();
  circleShown_ = QStringLiteral("feedBack_red");
  circleImage_->setImage(kit::Image::named(circleShown_));

  sendLab_ = std::make_shared<kit::Label>();
  sendLab_->setTextColor(kit::Color::blackColor());
  sendLab_->setNumberOfLines(0);
  sendBubble_ = bubble(hex("#FFFFFF"));
  sendBubble_->addSubview(sendLab_);

  inLab_ = std::make_shared<kit::Label>();
  inLab_->setBackgroundColor(hex("#12B7F5"));
  inLab_->setTextColor(hex("#FFFFFF"));
  inLab_->setNumberOfLines(0);
  inBubble_ = bubble(hex("#12B7F5"));
  inBubble_->addSubview(inLab_);

  lineView_ = std::make_shared<kit::View>();
  lineView_->setBackgroundColor(hex("#BEBEBE"));
  leftTail_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("feedback_left")));
  rightTail_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("feedback_right")));

  const auto& content = contentView();
  // Added in this order, so the circle is drawn over the line it sits on.
  for (const std::shared_ptr<kit::View>& part :
       {std::static_pointer_cast<kit::View>(yearLab_), std::static_pointer_cast<kit::View>(monthLab_),
        std::static_pointer_cast<kit::View>(dayLab_), lineView_, std::static_pointer_cast<kit::View>(circleImage_),
        sendBubble_, inBubble_, std::static_pointer_cast<kit::View>(leftTail_),
        std::static_pointer_cast<kit::View>(rightTail_)}) {
    content->addSubview(part);
  }
}

QString FeedBackTableViewCell::circleImageName(qint64 index) {
  // Adding 3 before the second modulo keeps negative indexes in 0 to 2: -1 gives -1, then 2, so
  // red; 0 is yellow, 1 green, 2 red, repeating every three rows.
  switch (((index % 3) + 3) % 3) {
    case 2: return QStringLiteral("feedBack_red");
    case 1: return QStringLiteral("deedback_green");
    default: return QStringLiteral("feedback_yellow");
  }
}

QString FeedBackTableViewCell::monthName(int month) {
  static const char* const names[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                      "七月", "八月", "九月", "十月", "十一月", "十二月"};
  // Anything outside 1 to 12, including the 0 that intValue gives for an unreadable month, yields
  // an empty name.
  return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

void FeedBackTableViewCell::setThreeModel(const CustomerFeedbackPostElements& record) {
  threeModel_ = record;
  circleShown_ = circleImageName(index_);
  circleImage_->setImage(kit::Image::named(circleShown_));
  sendLab_->setText(record.askContent);
  // An unanswered record shows kAutoAnswer instead of an empty blue bubble.
  inLab_->setText(record.answerContent.isEmpty() ? kAutoAnswer : record.answerContent);
  fillDate(record.askTime);
  setNeedsLayout();
}

void FeedBackTableViewCell::fillDate(const QString& askTime) {
  if (askTime.isEmpty()) {
    // The record the screen adds after a send: today.
    const QDate today = QDate::currentDate();
    dayLab_->setText(QString::number(today.day()));
    yearLab_->setText(QString::number(today.year()));
    monthLab_->setText(monthName(today.month()));
    return;
  }
  // Only the text before the first space counts, split on '-' into year, month and day. The day
  // goes through intValue, so a leading zero drops, while the year is shown exactly as written.
  const QStringList parts = askTime.section(u' ', 0, 0).split(u'-');
  if (parts.size() < 3) {
    // Not a date this row can read: no date rather than an earlier row's.
    dayLab_->setText(QString());
    monthLab_->setText(QString());
    yearLab_->setText(QString());
    return;
  }
  dayLab_->setText(QString::number(kit::text::intValue(parts[2])));
  yearLab_->setText(parts[0]);
  const QString month = monthName(kit::text::intValue(parts[1]));
  // A month outside 1 to 12 leaves the label as it was.
  if (!month.isEmpty()) monthLab_->setText(month);
}

void FeedBackTableViewCell::layoutSubviews() {
  kit::TableViewCell::layoutSubviews();
  layoutForWidth(contentView()->bounds().width());
}

double FeedBackTableViewCell::layoutForWidth(double width) {
  // Trace at a width of 320: the date column ends at x 60, the line sits at 70, the bubbles start
  // at 93 and are 217 wide, which leaves 197 for their text.
  dayLab_->setFrame(kit::Rect(10, 10, kDateWidth, kDateHeight));
  monthLab_->setFrame(kit::Rect(10, dayLab_->frame().maxY(), kDateWidth, kDateHeight));
  yearLab_->setFrame(kit::Rect(10, monthLab_->frame().maxY(), kDateWidth, kDateHeight));
  const double lineX = dayLab_->frame().maxX() + 10;
  const double bubbleX = lineX + 3 + 20;
  const double bubbleWidth = width - 10 - bubbleX;
  placeBubble(*sendBubble_, *sendLab_, kit::Rect(bubbleX, 15, bubbleWidth, 0));
  // The answer bubble starts 15 below the question bubble, so its top moves with the question's
  // height.
  placeBubble(*inBubble_, *inLab_, kit::Rect(bubbleX, sendBubble_->frame().maxY() + 15, bubbleWidth, 0));
  const double height = inBubble_->frame().maxY() + 5;
  // The line covers the whole row, taking the content height when the row is taller than its texts
  // need.
  lineView_->setFrame(kit::Rect(lineX, 0, 3, std::max(height, contentView()->bounds().height())));
  // Centres the 25-point circle on the 3-point line: 1.5 is the line's half width, 12.5 the
  // circle's.
  circleImage_->setFrame(kit::Rect(lineX + 1.5 - 12.5, 20, 25, 25));
  leftTail_->setFrame(kit::Rect(sendBubble_->frame().minX() - 5, 25, 5, 10));
  rightTail_->setFrame(kit::Rect(sendBubble_->frame().maxX(), sendBubble_->frame().maxY() + 25, 5, 10));
  return height;
}

double FeedBackTableViewCell::heightForRecord(const CustomerFeedbackPostElements& record, double width) {
  // A template row filled with the record, laid out at the width.
  // Kept for the process (views must not be torn down after the toolkit).
  static kit::NoDestructor<std::shared_ptr<FeedBackTableViewCell>> templateRow(
      std::make_shared<FeedBackTableViewCell>());
  const auto& cell = *templateRow;
  cell->setFrame(kit::Rect(0, 0, width, 44));
  // The row's index only picks the circle image, so the template's index leaves the height
  // unchanged.
  cell->setThreeModel(record);
  // The same height layoutSubviews would give at this width: the answer bubble's bottom plus 5.
  return cell->layoutForWidth(width);
}
