/*
 * Builds a fixed profile row in its constructor: a white 50-point strip as wide as the main
 * screen, holding a title, a right-aligned value and a light grey 1-point rule. The widths come
 * from the screen, not from the cell.
 */
#include "ui/text_TableViewCell.h"

#include "Categories/UIColor_Common.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"

text_TableViewCell::text_TableViewCell(Style style, const QString& reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier) {
  const double w = kit::Screen::main().bounds().width();
  auto strip = std::make_shared<kit::View>(kit::Rect(0, 0, w, 50));
  strip->setBackgroundColor(kit::Color::whiteColor());
  addSubview(strip);

  titleLab_ = std::make_shared<kit::Label>(kit::Rect(15, 0, 200, 49));
  titleLab_->setText(QStringLiteral("昵称"));
  titleLab_->setFont(kit::Font::systemFont(16));
  strip->addSubview(titleLab_);

  // x = w − 215 leaves a 15-point right margin: on a 375-point screen the label spans 160 to 360.
  nameLab_ = std::make_shared<kit::Label>(kit::Rect(w - 15 - 200, 0, 200, 49));
  nameLab_->setText(QString(""));
  nameLab_->setTextAlignment(kit::TextAlignment::Right);
  nameLab_->setFont(kit::Font::systemFont(16));
  strip->addSubview(nameLab_);

  auto rule = std::make_shared<kit::View>(kit::Rect(15, 49, w - 30, 1));
  rule->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#EEEEEE")));
  strip->addSubview(rule);
}
