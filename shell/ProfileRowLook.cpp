/*
 * Builds the white panel, title label and divider for one fixed profile row. addPanel adds the
 * panel to the row itself, puts the label and divider on it, returns the panel, and also hands out
 * the label through titleLab.
 */
#include "shell/ProfileRowLook.h"

#include "Categories/UIColor_Common.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace ProfileRowLook {

std::shared_ptr<kit::View> addPanel(kit::TableViewCell& row, const QString& title,
                                    std::shared_ptr<kit::Label>* titleLab) {
  const kit::Size screen = kit::Screen::main().size();
  auto panel = std::make_shared<kit::View>(kit::Rect(0, 0, screen.width, kRowHeight));
  panel->setBackgroundColor(kit::Color::whiteColor());
  row.addSubview(panel);

  // The label is 49 points tall, so it ends where the divider starts, on the panel's last point.
  auto label = std::make_shared<kit::Label>(kit::Rect(15, 0, 200, 49));
  label->setFont(kit::Font::systemFont(16));
  label->setText(title);
  panel->addSubview(label);
  // titleLab may be null; then the label can be reached only through the panel.
  if (titleLab) *titleLab = label;

  auto divider = std::make_shared<kit::View>(kit::Rect(15, 49, screen.height - 30, 1));
  divider->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#EEEEEE")));
  panel->addSubview(divider);
  return panel;
}

}  // namespace ProfileRowLook
