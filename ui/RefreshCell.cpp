/*
 * A table row shown while more content loads: a gray spinner and a grey tip label, built once in
 * the constructor and centred together as one pair by layoutSubviews.
 */
#include "ui/RefreshCell.h"

#include "Categories/UIColor_Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

RefreshCell::RefreshCell() : kit::TableViewCell(Style::Default, QStringLiteral("RefreshCell")) {
  setFrame(kit::Rect(0, 0, 320, 44));
  setSelectionStyle(SelectionStyle::None);
  indicator_ = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorView::Style::Gray);
  indicator_->setHidesWhenStopped(true);
  contentView()->addSubview(indicator_);
  tipsLB_ = std::make_shared<kit::Label>();
  tipsLB_->setText(QStringLiteral("正在加载..."));
  tipsLB_->setFont(kit::Font::systemFont(14));
  tipsLB_->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#939393")));
  contentView()->addSubview(tipsLB_);
}

void RefreshCell::animate() {
  indicator_->setHidesWhenStopped(true);
  indicator_->setHidden(false);
  indicator_->startAnimating();
}

void RefreshCell::layoutSubviews() {
  // The pair is a 20-point spinner, an 8-point gap and the label at its fitted width, centred as
  // one block. In a 320 by 44 content view with text 60 wide, the total is 88 and x is 116, so the
  // spinner sits at 116,12 and the label at 144 with full height.
  kit::TableViewCell::layoutSubviews();
  const kit::Rect b = contentView()->bounds();
  const kit::Size text = tipsLB_->sizeThatFits(kit::Size(b.width(), b.height()));
  const double spinner = 20;
  const double total = spinner + 8 + text.width;
  const double x = (b.width() - total) / 2;
  indicator_->setFrame(kit::Rect(x, (b.height() - spinner) / 2, spinner, spinner));
  tipsLB_->setFrame(kit::Rect(x + spinner + 8, 0, text.width, b.height()));
}
