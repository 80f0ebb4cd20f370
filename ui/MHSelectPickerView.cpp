/*
 * Builds the date sheet in code and lays it out. loadFromNib adds the two buttons and the wheel as
 * subviews, which own them, and records them in the weak outlets. awakeFromNib then gives the
 * separator its size, and layoutSubviews places every part from the sheet's bounds.
 */
#include "ui/MHSelectPickerView.h"

#include "Categories/UIColor_Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"

namespace {
constexpr double kButtonWidth = 60;
constexpr double kMargin = 10;
}  // namespace

std::shared_ptr<MHSelectPickerView> MHSelectPickerView::loadFromNib() {
  // The 320 by 216 frame is only a starting size; the owner sets the real frame afterwards.
  auto sheet = std::make_shared<MHSelectPickerView>(kit::Rect(0, 0, 320, 216));
  sheet->setBackgroundColor(kit::Color::whiteColor());

  auto cancel = std::make_shared<kit::Button>();
  cancel->setTitle(QStringLiteral("取消"));
  cancel->setTitleColor(UIColor_Common::colorFromHexString(QStringLiteral("#939393")));
  cancel->setFont(kit::Font::systemFont(16));
  sheet->addSubview(cancel);
  sheet->setCancleBtn(cancel);

  auto confirm = std::make_shared<kit::Button>();
  confirm->setTitle(QStringLiteral("确定"));
  confirm->setTitleColor(UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")));
  confirm->setFont(kit::Font::systemFont(16));
  sheet->addSubview(confirm);
  sheet->setConfirmBtn(confirm);

  auto picker = std::make_shared<kit::DatePicker>();
  sheet->addSubview(picker);
  sheet->setDatePicker(picker);

  // Until this runs, both separator sizes are 0, so the separator has no size.
  sheet->awakeFromNib();
  return sheet;
}

MHSelectPickerView::MHSelectPickerView(const kit::Rect& frame)
    : kit::View(frame), line_(std::make_shared<kit::View>()) {
  line_->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#EEEEEE")));
  line_->setUserInteractionEnabled(false);
  addSubview(line_);
}

void MHSelectPickerView::awakeFromNib() {
  setLineWidth(1.0);
  setLineHeight(0.5);
}

void MHSelectPickerView::setLineWidth(double value) {
  lineWidth_ = value;
  // Changing a size only marks the sheet for layout; the separator moves on the next layout pass.
  setNeedsLayout();
}

void MHSelectPickerView::setLineHeight(double value) {
  lineHeight_ = value;
  setNeedsLayout();
}

void MHSelectPickerView::layoutSubviews() {
  const kit::Rect b = bounds();
  if (auto cancel = cancleBtn()) cancel->setFrame(kit::Rect(kMargin, 0, kButtonWidth, kBarHeight));
  if (auto confirm = confirmBtn())
    confirm->setFrame(kit::Rect(b.width() - kMargin - kButtonWidth, 0, kButtonWidth, kBarHeight));
  line_->setFrame(kit::Rect(0, kBarHeight, b.width() * lineWidth_, lineHeight_));
  if (auto picker = datePicker()) {
    picker->setFrame(kit::Rect(0, kBarHeight + lineHeight_, b.width(), b.height() - kBarHeight - lineHeight_));
  }
}
