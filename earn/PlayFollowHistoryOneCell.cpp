/*
 * Builds the totals row: three columns, each a large blue number over a grey caption, with two
 * vertical rules between them. Each number starts at "0" until loadCell writes the counts.
 * layoutSubviews splits the width into equal thirds, so the columns follow the row's width.
 */
#include "earn/PlayFollowHistoryOneCell.h"

#include "earn/EarnCellParts.h"

using EarnCellParts::hex;
using EarnCellParts::label;

PlayFollowHistoryOneCell::PlayFollowHistoryOneCell() : kit::TableViewCell(Style::Default, kReuseIdentifier) {
  contentView()->setBackgroundColor(kit::Color::whiteColor());
  // The caption order matches the order of numbers below: all records, then this month, then this
  // week.
  const char* const names[] = {"累计", "本月", "本周"};
  // Pointers to the members let one loop create and add all three number labels.
  std::shared_ptr<kit::Label>* numbers[] = {&total_, &month_, &week_};
  for (int i = 0; i < 3; ++i) {
    *numbers[i] = label(22, "#12B7F5", true, kit::TextAlignment::Center);
    (*numbers[i])->setText(QStringLiteral("0"));
    contentView()->addSubview(*numbers[i]);
    captions_[i] = label(13, "#939393", false, kit::TextAlignment::Center);
    captions_[i]->setText(QString::fromUtf8(names[i]));
    contentView()->addSubview(captions_[i]);
  }
  // Both rules are created here; layoutSubviews positions them.
  for (auto& rule : rules_) {
    rule = std::make_shared<kit::View>();
    rule->setBackgroundColor(hex("#EEEEEE"));
    contentView()->addSubview(rule);
  }
}

void PlayFollowHistoryOneCell::loadCell(qint64 total, qint64 month, qint64 week) {
  total_->setText(QString::number(total));
  month_->setText(QString::number(month));
  week_->setText(QString::number(week));
}

void PlayFollowHistoryOneCell::layoutSubviews() {
  kit::TableViewCell::layoutSubviews();
  // At width 375 each column is 125 wide, and the rules fall at x 125 and 250.
  const double column = bounds().width() / 3;
  const std::shared_ptr<kit::Label>* numbers[] = {&total_, &month_, &week_};
  for (int i = 0; i < 3; ++i) {
    (*numbers[i])->setFrame(kit::Rect(column * i, 12, column, 28));
    captions_[i]->setFrame(kit::Rect(column * i, 44, column, 18));
  }
  // The rules run from y 18 to 58, beside the number and caption of each column.
  for (int i = 0; i < 2; ++i) rules_[i]->setFrame(kit::Rect(column * (i + 1), 18, 1, 40));
}
