/*
 * Lays out one drawer row on a white strip 70 points narrower than the screen: the icon at x 40,
 * the title 20 points after it, the red dot at the title's right edge, and a hidden separator at y
 * 49. loadCellWithImageName refills the icon, the title and the dot on every reuse. The menu
 * controller decides which row shows the line.
 */
#include "shell/Left_ViewTableViewCell.h"

#include "Categories/UIColor_Common.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

Left_ViewTableViewCell::Left_ViewTableViewCell(const QString& reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier) {
  const double width = kit::Screen::main().size().width;
  // With a 375-point screen the strip is 305 wide and the line is 235 wide, ending 30 points
  // before the strip's edge.
  const double rowWidth = width - 70;

  auto strip = std::make_shared<kit::View>(kit::Rect(0, 0, rowWidth, kHeight));
  strip->setBackgroundColor(kit::Color::whiteColor());
  contentView()->addSubview(strip);

  HeadImage_ = std::make_shared<kit::ImageView>(kit::Rect(40, 15, 20, 20));
  HeadImage_->setImage(kit::Image::named(QStringLiteral("LeftSilde_play")));
  strip->addSubview(HeadImage_);

  titleLab_ = std::make_shared<kit::Label>(kit::Rect(HeadImage_->frame().maxX() + 20, 15, 65, 20));
  titleLab_->setFont(kit::Font::systemFont(16));
  titleLab_->setTextColor(kit::Color::blackColor());
  strip->addSubview(titleLab_);

  // Placed at the title's right edge (x 145) on the title's top line.
  RedPointView_ = std::make_shared<kit::ImageView>(kit::Rect(titleLab_->frame().maxX(), 15, 5, 5));
  RedPointView_->setImage(kit::Image::named(QStringLiteral("LeftSilde_redpoint")));
  strip->addSubview(RedPointView_);

  line_ = std::make_shared<kit::View>(kit::Rect(40, 49, rowWidth - 40 - 30, 0.5));
  line_->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#EEEEEE")));
  // Hidden by default; cellForRow sets it for every row it fills.
  line_->setHidden(true);
  strip->addSubview(line_);
}

void Left_ViewTableViewCell::loadCellWithImageName(const QString& imageName, const QString& title, bool showRedPoint) {
  HeadImage_->setImage(kit::Image::named(imageName));
  titleLab_->setText(title);
  RedPointView_->setHidden(!showRedPoint);
}

// Only forwards to the base class and adds no selection look of its own.
void Left_ViewTableViewCell::setSelected(bool selected, bool animated) {
  kit::TableViewCell::setSelected(selected, animated);
}
