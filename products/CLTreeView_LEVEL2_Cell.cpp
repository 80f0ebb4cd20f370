/*
 * Lays out the usage tree's product row, 80 points tall on a light grey background. The name and
 * the remaining amount share the top line, the total line sits under them, and a 20-point bar and
 * a bottom rule follow. setProgressValue stores the value, re-applies the bar's height and
 * colours, and then hands the value to the bar. layoutSubviews re-pins the icon, name and total
 * line to their fixed left x.
 */
#include "products/CLTreeView_LEVEL2_Cell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "products/ProductViews.h"
#include "ui/YSProgressView.h"

using ProductViews::hex;

namespace {
constexpr double kHeight = 80;
}

CLTreeView_LEVEL2_Cell::CLTreeView_LEVEL2_Cell() : kit::TableViewCell(Style::Default, kReuseIdentifier) {
  const double width = ProductViews::screenWidth();
  setFrame(kit::Rect(0, 0, width, kHeight));
  setBackgroundColor(hex("#FBFBFB"));
  headImg_ = std::make_shared<kit::ImageView>(kit::Rect(14, 10, 20, 20));
  contentView()->addSubview(headImg_);
  name_ = ProductViews::label(kit::Rect(15, 8, width * 0.6, 20), QString(), kit::Font::systemFont(15), hex("#464646"));
  contentView()->addSubview(name_);
  shengYu_ = ProductViews::label(kit::Rect(width * 0.6, 8, width * 0.4 - 15, 20), QString(), kit::Font::systemFont(13),
                                 hex("#12B7F5"), kit::TextAlignment::Right);
  contentView()->addSubview(shengYu_);
  signture_ =
      ProductViews::label(kit::Rect(15, 30, width - 30, 16), QString(), kit::Font::systemFont(12), hex("#939393"));
  contentView()->addSubview(signture_);
  // The bar starts at y 52 and is barWidth wide, 345 on a 375-wide screen. It ends at y 72, clear
  // of the rule at 79.5.
  progressView_ = std::make_shared<YSProgressView>(kit::Rect(15, 52, barWidth(width), kBarHeight));
  progressView_->setProgressHeight(kBarHeight);
  progressView_->setProgressTintColor(hex("#EEEEEE"));
  // The constructor uses the same pairing as setProgressValue, so the bar looks the same before
  // the first value arrives.
  progressView_->setTrackTintColor(hex("#12B7F5"));
  contentView()->addSubview(progressView_);
  auto rule = ProductViews::filled(kit::Rect(0, kHeight - 0.5, width, 0.5), hex("#EEEEEE"));
  rule->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleTopMargin);
  contentView()->addSubview(rule);
}

void CLTreeView_LEVEL2_Cell::setProgressValue(double value) {
  // progressValue() returns the stored value exactly as given.
  progressValue_ = value;
  // Setting the height empties the fill: a reused row's bar grows from nothing, not from the
  // width another product left.
  progressView_->setProgressHeight(kBarHeight);
  // Names as the bar has them: the "progress tint" is the track, the "track tint" the fill.
  progressView_->setProgressTintColor(hex("#EEEEEE"));
  progressView_->setTrackTintColor(hex("#12B7F5"));
  // The value is set last, after the reset above, so the fill starts from empty.
  progressView_->setProgressValue(value);
}

void CLTreeView_LEVEL2_Cell::layoutSubviews() {
  kit::TableViewCell::layoutSubviews();
  kit::Rect frame = headImg_->frame();
  frame.origin.x = 14;
  headImg_->setFrame(frame);
  frame = name_->frame();
  frame.origin.x = 15;
  name_->setFrame(frame);
  frame = signture_->frame();
  frame.origin.x = 15;
  signture_->setFrame(frame);
}
