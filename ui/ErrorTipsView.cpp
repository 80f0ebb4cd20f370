/*
 * Shows a full-cover tips panel on a host view in one of several forms and lays it out. The static
 * operations find the host's panel by its tag or make a new styled one (constructor, then
 * initial), then call an instance form. Each form sets which of the literal picture and the add
 * button show, the retry block and the text, then calls refreshOnView. That attaches the panel if
 * it has no superview, sizes it to the host's bounds and lays it out. layoutSubviews stacks the
 * shown parts in the centred block, so each form's visibility settings decide the block's height.
 */
#include "ui/ErrorTipsView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Categories/UIColor_Common.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/NetworkReachability.h"

namespace {

constexpr double kPanelWidth = 280;
constexpr double kPictureSide = 120;
constexpr double kLiteralSide = 32;
constexpr double kGap = 12;
constexpr double kButtonWidth = 120;
constexpr double kButtonHeight = 36;

const QString kNoDataText = QStringLiteral("精彩内容,敬请期待...");
const QString kBadNetText = QStringLiteral("系统出错了...");
const QString kNoNetText = QStringLiteral("请检查网络状态...");

}  // namespace

ErrorTipsView::ErrorTipsView() {
  // The layout the panel's resource describes: a centred block with the picture on top, the
  // message under it, then the literal picture and the add button.
  tipsView_ = std::make_shared<kit::View>();
  // ScaleAspectFit keeps each picture's proportions inside the square frame layoutSubviews gives
  // it (120 or 32 points).
  tips_imgView_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("errortips_default")));
  tips_imgView_->setContentMode(kit::ContentMode::ScaleAspectFit);
  tips_literal_imgView_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("errortips_retry")));
  tips_literal_imgView_->setContentMode(kit::ContentMode::ScaleAspectFit);
  tipsLB_ = std::make_shared<kit::Label>();
  addBtn_ = std::make_shared<kit::Button>();
  tipsView_->addSubview(tips_imgView_);
  tipsView_->addSubview(tipsLB_);
  tipsView_->addSubview(tips_literal_imgView_);
  tipsView_->addSubview(addBtn_);
  addSubview(tipsView_);
  // Once added, the panel follows the host's size changes between shows.
  setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
}

void ErrorTipsView::initial() {
  setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")));
  // The tag is what panelOnView and hideError_viewOnView look for, so a panel made without initial
  // is never found again on its host.
  setTag(kTag);
  tipsView_->setBackgroundColor(kit::Color::clearColor());

  tipsLB_->setFont(kit::Font::systemFont(16));
  tipsLB_->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#3a3a3a")));
  tipsLB_->setTextAlignment(kit::TextAlignment::Center);
  // Two lines here; the shop-cart form lifts this to unlimited for its panel.
  tipsLB_->setNumberOfLines(2);
  tipsLB_->setBackgroundColor(kit::Color::clearColor());

  addBtn_->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#3a3a3a")));
  addBtn_->layer()->setCornerRadius(10);
  addBtn_->setClipsToBounds(true);
  addBtn_->setTitle(QStringLiteral("去添加"), kit::Normal);
  // Only the shop forms show the add button; layoutSubviews leaves room for it only while it is
  // shown.
  addBtn_->setHidden(true);

  // The flag keeps a second call to initial from adding a second pair of recognizers, which would
  // run the retry twice per tap.
  if (!tapInstalled_) {
    tapInstalled_ = true;
    // A weak pointer, since the recognizers are held by the panel's own pictures, and a strong one
    // would keep the panel alive through them.
    auto weak = std::weak_ptr<kit::View>(sharedView());
    // The picture takes the taps, and so does the retry sign under the message, which is what a
    // user clicks to ask again (it shows in the network-error forms only).
    for (const auto& picture : {tips_imgView_, tips_literal_imgView_}) {
      picture->addGestureRecognizer(
          std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& recognizer) {
            // Once the panel is gone the lock fails and the tap does nothing.
            if (auto self = std::static_pointer_cast<ErrorTipsView>(weak.lock())) self->img_tap(&recognizer);
          }));
    }
  }
  // Set on every call so the pictures receive the touches their recognizers need.
  tips_imgView_->setUserInteractionEnabled(true);
  tips_literal_imgView_->setUserInteractionEnabled(true);
  setNeedsLayout();
}

void ErrorTipsView::img_tap(kit::GestureRecognizer*) {
  // A copy: the block may replace itself (a retry that fails again shows a new form).
  if (auto block = refreshBlock_) block();
}

void ErrorTipsView::showText(const QString& text) {
  tipsLB_->setText(text);
  // A new text can change the label's height, so the block is laid out again.
  setNeedsLayout();
}

void ErrorTipsView::showError_tips_when_nodata_TipMsg_onView(const std::shared_ptr<kit::View>& host,
                                                             const QString& text) {
  tips_literal_imgView_->setHidden(true);
  // No retry in this form: a tap on the picture finds no block and does nothing.
  refreshBlock_ = nullptr;
  showText(text);
  refreshOnView(host);
}

void ErrorTipsView::refreshOnView(const std::shared_ptr<kit::View>& host) {
  if (!host) return;
  // A panel already in a superview stays where it is, even if that is another host; only its frame
  // is set from this host's bounds.
  if (!superviewPointer()) host->addSubview(sharedView());
  setFrame(host->bounds());
  // Lays the parts out now rather than on the next pass, so the panel shows at its new size at
  // once.
  layoutIfNeeded();
}

void ErrorTipsView::showError_tips_when_nodata_onView(const std::shared_ptr<kit::View>& host) {
  showError_tips_when_nodata_TipMsg_onView(host, kNoDataText);
}

void ErrorTipsView::showError_tips_when_badnet_onView(const std::shared_ptr<kit::View>& host, RefreshBlock refresh) {
  tips_literal_imgView_->setHidden(false);
  // Replaces any earlier block; the two network forms differ only in their text.
  refreshBlock_ = std::move(refresh);
  showText(kBadNetText);
  refreshOnView(host);
}

void ErrorTipsView::showError_tips_when_nonet_onView(const std::shared_ptr<kit::View>& host, RefreshBlock refresh) {
  tips_literal_imgView_->setHidden(false);
  refreshBlock_ = std::move(refresh);
  showText(kNoNetText);
  refreshOnView(host);
}

void ErrorTipsView::showError_tips_when_nogoods_onViewTipMsg(const std::shared_ptr<kit::View>& host,
                                                             const QString& text) {
  tips_imgView_->setImage(kit::Image::named(QStringLiteral("myshop_nogoods")));
  tips_literal_imgView_->setHidden(true);
  addBtn_->setHidden(false);
  showText(text);
  refreshOnView(host);
}

void ErrorTipsView::showError_tips_when_shopcartnogoods_onViewTipMsg(const std::shared_ptr<kit::View>& host,
                                                                     const QString& text) {
  tips_imgView_->setImage(kit::Image::named(QStringLiteral("brand_shopcart")));
  tips_literal_imgView_->setHidden(true);
  addBtn_->setHidden(false);
  // 0 lets the label take as many lines as the text needs, and sizeThatFits in layoutSubviews then
  // answers the taller height.
  tipsLB_->setNumberOfLines(0);
  showText(text);
  refreshOnView(host);
}

std::shared_ptr<ErrorTipsView> ErrorTipsView::initFromNib() {
  auto panel = std::make_shared<ErrorTipsView>();
  // Styling right after construction also sets the tag that panelOnView relies on.
  panel->initial();
  return panel;
}

std::shared_ptr<ErrorTipsView> ErrorTipsView::panelOnView(const std::shared_ptr<kit::View>& host) {
  if (!host) return nullptr;
  // viewWithTag may give any view carrying 10010; the cast turns one that is not a panel into
  // none, and findOrCreate then makes a new panel.
  return std::dynamic_pointer_cast<ErrorTipsView>(host->viewWithTag(kTag));
}

std::shared_ptr<ErrorTipsView> ErrorTipsView::findOrCreate(const std::shared_ptr<kit::View>& host) {
  // Reusing the found panel keeps repeated shows on one host to one panel instead of stacking
  // them.
  if (auto panel = panelOnView(host)) return panel;
  return initFromNib();
}

void ErrorTipsView::hideError_viewOnView(const std::shared_ptr<kit::View>& host) {
  if (!host) return;
  const auto panel = host->viewWithTag(kTag);
  // No cast here, so whatever view carries the tag is removed.
  if (panel && panel->superviewPointer()) panel->removeFromSuperview();
}

void ErrorTipsView::show_errorView_when_netbug_onView(const std::shared_ptr<kit::View>& host, RefreshBlock refresh) {
  if (!host) return;
  const auto panel = findOrCreate(host);
  // The wrapper is never empty, so the network forms keep a callable block; with no refresh given,
  // a tap calls it and nothing happens.
  RefreshBlock retry = [refresh = std::move(refresh)] {
    if (refresh) refresh();
  };
  // The form is chosen by reachability at the moment of this call.
  if (NetworkReachability::isNetworkAvailable()) {
    panel->showError_tips_when_badnet_onView(host, std::move(retry));
  } else {
    panel->showError_tips_when_nonet_onView(host, std::move(retry));
  }
}

void ErrorTipsView::show_errorView_when_nodata_onViewTipMessage(const std::shared_ptr<kit::View>& host,
                                                                const QString& text) {
  if (!host) return;
  findOrCreate(host)->showError_tips_when_nodata_TipMsg_onView(host, text);
}

void ErrorTipsView::showNoDataOrHide(const std::shared_ptr<kit::View>& host, bool empty, const QString& text) {
  if (empty) {
    show_errorView_when_nodata_onViewTipMessage(host, text);
  } else {
    hideError_viewOnView(host);
  }
}

void ErrorTipsView::show_errorView_when_nodata_onView(const std::shared_ptr<kit::View>& host) {
  if (!host) return;
  findOrCreate(host)->showError_tips_when_nodata_onView(host);
}

void ErrorTipsView::showError_tips_when_nogoods_onViewTipMessage(const std::shared_ptr<kit::View>& host,
                                                                 const QString& text) {
  if (!host) return;
  findOrCreate(host)->showError_tips_when_nogoods_onViewTipMsg(host, text);
}

void ErrorTipsView::showError_tips_when_shopcartnogoods_onViewTipMessage(const std::shared_ptr<kit::View>& host,
                                                                         const QString& text) {
  if (!host) return;
  findOrCreate(host)->showError_tips_when_shopcartnogoods_onViewTipMsg(host, text);
}

std::shared_ptr<ErrorTipsView> ErrorTipsView::shareInstance() {
  // A function-local static is made once, on the first call, with initialisation C++11 makes
  // thread-safe, and it lives until the process exits.
  static const std::shared_ptr<ErrorTipsView> shared = initFromNib();
  return shared;
}

void ErrorTipsView::hideError_view() {
  const auto shared = shareInstance();
  if (shared->superviewPointer()) shared->removeFromSuperview();
}

void ErrorTipsView::layoutSubviews() {
  const kit::Rect area = bounds();
  // At most 280 points, leaving at least 20 on each side: an area 300 wide gives min(280, 260) =
  // 260, and an area narrower than 40 gives 0.
  const double width = std::min(kPanelWidth, std::max(0.0, area.width() - 40));
  const double unlimited = std::numeric_limits<double>::max();

  kit::Size label = tipsLB_->sizeThatFits(kit::Size(width, unlimited));
  // sizeThatFits may answer wider than asked, so the label is held to the block's width.
  label.width = std::min(label.width, width);
  // Example: a 22-point label with the literal picture shown and the button hidden gives 120 + 12
  // + 22 + 12 + 32 = 198.
  double height = kPictureSide + kGap + label.height;
  if (!tips_literal_imgView_->isHidden()) height += kGap + kLiteralSide;
  if (!addBtn_->isHidden()) height += kGap + kButtonHeight;

  // A little above the middle, where the eye expects it.
  const double top = std::max(0.0, std::round(area.height() * 0.42 - height / 2));
  // For a 375 by 667 area and that height of 198: top = round(280.14 - 99) = 181, x = round(95 /
  // 2) = 48, width 280.
  tipsView_->setFrame(kit::Rect(std::round((area.width() - width) / 2), top, width, height));

  // Frames below are in the block's own coordinates and follow the same order and gaps as the
  // height sum, so the last shown part ends at the block's bottom.
  double y = 0;
  tips_imgView_->setFrame(kit::Rect(std::round((width - kPictureSide) / 2), y, kPictureSide, kPictureSide));
  y += kPictureSide + kGap;
  tipsLB_->setFrame(kit::Rect(std::round((width - label.width) / 2), y, label.width, label.height));
  y += label.height;
  if (!tips_literal_imgView_->isHidden()) {
    y += kGap;
    tips_literal_imgView_->setFrame(kit::Rect(std::round((width - kLiteralSide) / 2), y, kLiteralSide, kLiteralSide));
    y += kLiteralSide;
  }
  if (!addBtn_->isHidden()) {
    y += kGap;
    addBtn_->setFrame(kit::Rect(std::round((width - kButtonWidth) / 2), y, kButtonWidth, kButtonHeight));
  }
}
