/*
 * Builds a history row as a white 50-point strip holding a clock icon, a time, a reason, a bean
 * icon and a count, drawn over a dashed rule. loadCell fills the three texts and asks for layout.
 * layoutSubviews sizes each label to its text. The time and reason are stacked on the left, and
 * the count is right-aligned against the bean icon.
 */
#include "earn/DouRecTableViewCell.h"

#include "earn/EarnCellParts.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"

using EarnCellParts::hex;

namespace {

// The near-unbounded size lets the label report its text's own width.
double fittedWidth(const kit::Label& label) { return label.sizeThatFits(kit::Size(100000, 100000)).width; }

}  // namespace

DouRecTableViewCell::DouRecTableViewCell(Style style, const QString& reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier) {
  // The strip takes the main screen's width at construction, not the cell's.
  const double width = kit::Screen::main().bounds().width();
  strip_ = std::make_shared<kit::View>(kit::Rect(0, 0, width, 50));
  strip_->setBackgroundColor(kit::Color::whiteColor());
  timeImage_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("rec_time")));
  timeLab_ = EarnCellParts::label(12, "#939393");
  titleLab_ = std::make_shared<kit::Label>();
  douImage_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("rec_dou")));
  DouLab_ = std::make_shared<kit::Label>();
  DouLab_->setTextColor(hex("#6DCAF7"));
  for (const auto& part :
       std::initializer_list<std::shared_ptr<kit::View>>{timeImage_, timeLab_, titleLab_, douImage_, DouLab_}) {
    strip_->addSubview(part);
  }
  contentView()->addSubview(strip_);

  rule_ = std::make_shared<kit::ShapeLayer>();
  kit::Path path;
  // The rule lies just under the 50-point strip, inside the 51-point row height.
  path.moveTo(kit::Point(0, 50));
  path.addLineTo(kit::Point(width, 50));
  rule_->setPath(path);
  rule_->setStrokeColor(hex("#BEBEBE"));
  rule_->setFillColor(std::nullopt);
  rule_->setLineWidth(1.0);
  rule_->setLineJoin(kit::LineJoin::Round);
  // Dashes of 3 points, separated by gaps of 1 point.
  rule_->setLineDashPattern({3, 1});
  layer()->addSublayer(rule_);
}

QString DouRecTableViewCell::scoreText(qint64 score) {
  // 5 gives "+5", 0 gives "0", -5 gives "-5".
  return score >= 1 ? QStringLiteral("+%1").arg(score) : QString::number(score);
}

void DouRecTableViewCell::loadCell(const CustomerScoreHistoryElements& element) {
  timeLab_->setText(element.createTime);
  titleLab_->setText(element.resion);
  DouLab_->setText(scoreText(element.score));
  setNeedsLayout();
}

void DouRecTableViewCell::layoutSubviews() {
  kit::TableViewCell::layoutSubviews();
  const double width = strip_->bounds().width();
  // (50 - 15) / 2 = 17.5 centres the 15-point icon vertically.
  timeImage_->setFrame(kit::Rect(15, (50 - 15) / 2.0, 15, 15));
  timeLab_->setFrame(kit::Rect(35, 5, fittedWidth(*timeLab_), 20));
  // The time ends at y 25, so the reason sits at 30 and ends at the strip's bottom, 50.
  titleLab_->setFrame(kit::Rect(35, timeLab_->frame().maxY() + 5, fittedWidth(*titleLab_), 20));
  douImage_->setFrame(kit::Rect(width - 15 - 11.5, (50 - 13) / 2.0, 11.5, 13));
  const double dou = fittedWidth(*DouLab_);
  // The count ends 2 points left of the bean icon: with icon x = width - 26.5, it starts at width
  // - 28.5 - its own width.
  DouLab_->setFrame(kit::Rect(douImage_->frame().x() - 2 - dou, (50 - 15) / 2.0, dou, 15));
}
