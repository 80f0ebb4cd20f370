#include "shell/sex_TableViewCell.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/ProfileRowLook.h"

namespace {

std::shared_ptr<kit::Label> boxLabel(const kit::Rect& frame, const QString& text) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setText(text);
  return label;
}

}  // namespace

sex_TableViewCell::sex_TableViewCell(Style style, const QString& reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier) {
  const double width = kit::Screen::main().size().width;
  auto panel = ProfileRowLook::addPanel(*this, QStringLiteral("性别"), &titleLab_);

  // From the right: "女", the female box, "男", the male box.
  auto female = boxLabel(kit::Rect(width - 35, 15, 20, 20), QStringLiteral("女"));
  btn1_ = std::make_shared<kit::Button>(kit::Rect(female->frame().minX() - 25, 15, 20, 20));
  auto male = boxLabel(kit::Rect(btn1_->frame().minX() - 40, 15, 20, 20), QStringLiteral("男"));
  btn2_ = std::make_shared<kit::Button>(kit::Rect(male->frame().minX() - 25, 15, 20, 20));
  btn1_->setTag(kFemaleTag);
  btn2_->setTag(kMaleTag);
  for (const auto& box : {btn1_, btn2_}) {
    box->setImage(kit::Image::named(QStringLiteral("MyInfo_gou_1")), kit::Normal);
    box->setImage(kit::Image::named(QStringLiteral("MyInfo_gou_2")), kit::Selected);
    // The row owns its boxes, so it outlives their actions.
    box->addTarget(kit::TouchUpInside, [this](kit::Control& sender) { btn(sender); });
    panel->addSubview(box);
  }
  panel->addSubview(female);
  panel->addSubview(male);
}

void sex_TableViewCell::btn(kit::Control& sender) {
  sender.setSelected(true);
  const bool male = sender.tag() != kFemaleTag;
  (male ? btn1_ : btn2_)->setSelected(false);
  if (auto listener = delegate()) listener->SexTableViewCellDelegateChooseSex(male ? 1 : 2);
}
