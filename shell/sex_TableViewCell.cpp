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

// A check box that also answers beside itself: a 20-point circle is a small target, and people
// tap the word next to it. Its touch area (its own coordinates) covers the box, its label and the
// space around them, over the row's height.
class CheckBox : public kit::Button {
public:
  explicit CheckBox(const kit::Rect& frame) : kit::Button(frame) {}
  void setTouchArea(const kit::Rect& area) { touchArea_ = area; }
  [[nodiscard]] bool pointInside(kit::Point point, const kit::Event* event) const override {
    return touchArea_.contains(point) || kit::Button::pointInside(point, event);
  }

private:
  kit::Rect touchArea_;
};

// The area from `left` to `right` (the panel's x) over the row's height, in the box's coordinates.
kit::Rect touchAreaOf(const kit::View& box, double left, double right, double rowHeight) {
  const kit::Rect frame = box.frame();
  return kit::Rect(left - frame.minX(), -frame.minY(), right - left, rowHeight);
}

}  // namespace

sex_TableViewCell::sex_TableViewCell(Style style, const QString& reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier) {
  const double width = kit::Screen::main().size().width;
  auto panel = ProfileRowLook::addPanel(*this, QStringLiteral("性别"), &titleLab_);

  // From the right: "女", the female box, "男", the male box.
  auto female = boxLabel(kit::Rect(width - 35, 15, 20, 20), QStringLiteral("女"));
  auto femaleBox = std::make_shared<CheckBox>(kit::Rect(female->frame().minX() - 25, 15, 20, 20));
  auto male = boxLabel(kit::Rect(femaleBox->frame().minX() - 40, 15, 20, 20), QStringLiteral("男"));
  auto maleBox = std::make_shared<CheckBox>(kit::Rect(male->frame().minX() - 25, 15, 20, 20));
  // Each box answers from 10 points before it to 10 points after its word; the two areas meet in
  // the gap between "男" and the female box.
  const double rowHeight = 50;
  maleBox->setTouchArea(touchAreaOf(*maleBox, maleBox->frame().minX() - 10, male->frame().maxX() + 10, rowHeight));
  femaleBox->setTouchArea(
      touchAreaOf(*femaleBox, femaleBox->frame().minX() - 10, female->frame().maxX() + 10, rowHeight));
  btn1_ = femaleBox;
  btn2_ = maleBox;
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
