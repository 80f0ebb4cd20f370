/*
 * Lays out a 46-point record row. The phone number fills the left 45% and the time is
 * right-aligned in the rest. loadCell shows an absent value as empty text.
 */
#include "products/AddFlowHistoryCell.h"

#include "platform/ui/Label.h"
#include "products/ProductViews.h"

using ProductViews::hex;

AddFlowHistoryCell::AddFlowHistoryCell() : kit::TableViewCell(Style::Default, kReuseIdentifier) {
  const double width = ProductViews::screenWidth();
  setFrame(kit::Rect(0, 0, width, 46));
  setBackgroundColor(kit::Color::whiteColor());
  moblieLabel_ =
      ProductViews::label(kit::Rect(15, 13, width * 0.45, 20), QString(), kit::Font::systemFont(15), hex("#464646"));
  contentView()->addSubview(moblieLabel_);
  timeLabel_ = ProductViews::label(kit::Rect(width * 0.45, 13, width * 0.55 - 15, 20), QString(),
                                   kit::Font::systemFont(13), hex("#939393"), kit::TextAlignment::Right);
  contentView()->addSubview(timeLabel_);
  // Half-point separator on the row's bottom edge (46 - 0.5), inset 15 points on the left.
  contentView()->addSubview(ProductViews::filled(kit::Rect(15, 45.5, width - 15, 0.5), hex("#EEEEEE")));
}

void AddFlowHistoryCell::loadCell(const FlowTradingHistoryModel& model) {
  moblieLabel_->setText(model.mobile.value_or(QString()));
  timeLabel_->setText(model.createTime.value_or(QString()));
}
