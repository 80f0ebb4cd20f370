/*
 * Builds a load-more row in code and hands its label to a shimmer view that fills the content
 * view. The constructor calls animate(), so the row shimmers from creation.
 */
#include "ui/LoadMoreShimeCell.h"

#include "Categories/UIColor_Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShimmerView.h"

LoadMoreShimeCell::LoadMoreShimeCell() : kit::TableViewCell(Style::Default, QStringLiteral("LoadMoreShimeCell")) {
  setFrame(kit::Rect(0, 0, 320, 44));
  setSelectionStyle(SelectionStyle::None);
  // The label is framed to the content bounds once, with no autoresizing mask.
  tipsLB_ = std::make_shared<kit::Label>(contentView()->bounds());
  tipsLB_->setText(QStringLiteral("上拉加载更多"));
  tipsLB_->setFont(kit::Font::systemFont(14));
  tipsLB_->setTextAlignment(kit::TextAlignment::Center);
  contentView()->addSubview(tipsLB_);
  // What loading the row's interface file ends with.
  tipsLB_->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")));
  // animate() needs tipsLB_ to exist already, which is why it runs last.
  animate();
}

void LoadMoreShimeCell::animate() {
  // Each call adds a new shimmer view; the autoresizing mask keeps it filling the content view.
  shimmer_ = std::make_shared<kit::ShimmerView>(bounds());
  contentView()->addSubview(shimmer_);
  shimmer_->setFrame(contentView()->bounds());
  shimmer_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  shimmer_->setShimmeringAnimationOpacity(0.3);
  shimmer_->setShimmeringOpacity(0.5);
  shimmer_->setShimmeringHighlightLength(0.7);
  shimmer_->setContentView(tipsLB_);
  shimmer_->setShimmering(true);
}
