/*
 * Builds and runs a bottom sheet that lists share ways. Each of the two popup functions creates a
 * sheet covering the back view and stores the callback and title. It then builds the panel (title,
 * pages of way buttons, an optional copy band, the cancel button, keyboard keys) and slides it up.
 * Way buttons report their index to the stored callback. Cancel, a tap on the background and
 * copying all close the sheet through disappearWithComplete, which removes it once the animation
 * ends. Methods are called through the sheet's shared_ptr; weakSelf and sharedView depend on that.
 */
#include "earn/SharePopupView.h"

#include <cmath>
#include <map>

#include "Categories/UIColor_Common.h"
#include "Categories/UIImage_Scale.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Pasteboard.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "ui/HairlineView.h"
#include "ui/Tip.h"
#include "ui/UIView_Graphic.h"

namespace {

// A name maps to an image name, and lookups need an exact match. The table is built once, on first
// use.
const std::map<QString, QString>& wayImages() {
  static const std::map<QString, QString> table = {
      {QStringLiteral("新浪微博"), QStringLiteral("inviteInputWeibo")},
      {QStringLiteral("腾讯微博"), QStringLiteral("inviteInputTweibo")},
      {QStringLiteral("人人网"), QStringLiteral("inviteInputRenren")},
      {QStringLiteral("微信好友"), QStringLiteral("inviteInputWeixin")},
      {QStringLiteral("微信朋友圈"), QStringLiteral("inviteInputWeixinFriends")},
      {QStringLiteral("QQ空间"), QStringLiteral("inviteInputQzone")},
      {QStringLiteral("QQ好友"), QStringLiteral("inviteInputQQ")},
      {QStringLiteral("短信"), QStringLiteral("inviteInputSms")},
      {QStringLiteral("好友动态"), QStringLiteral("inviteInputFriendDynamic")},
  };
  return table;
}

kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

}  // namespace

SharePopupView::SharePopupView(const kit::Rect& frame) : kit::View(frame) {}

// This only works while the sheet is owned by a shared_ptr, which both popup functions set up
// before building.
std::weak_ptr<SharePopupView> SharePopupView::weakSelf() {
  return std::static_pointer_cast<SharePopupView>(sharedView());
}

// --- Showing ---

std::shared_ptr<SharePopupView> SharePopupView::popupInViewtitlecopyTextsocialListsocailButtonClicked(
    const std::shared_ptr<kit::View>& backView, const QString& title, const std::optional<QString>& copyText,
    const QStringList& socialList, SocialButtonClicked socailButtonClicked) {
  // The sheet covers the back view's whole bounds, in the back view's own coordinates.
  auto sheet =
      std::make_shared<SharePopupView>(kit::Rect(0, 0, backView->bounds().width(), backView->bounds().height()));
  std::weak_ptr<SharePopupView> weak = sheet;
  sheet->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& tap) {
    if (tap.state() != kit::GestureRecognizer::Recognized) return;
    if (auto self = weak.lock()) self->backgroundClicked();
  }));
  // The title must be stored before building, because addTitleonView reads title_ rather than its
  // argument's source.
  sheet->socialButtonClicked_ = std::move(socailButtonClicked);
  sheet->title_ = title;
  // Kept so that copyTaped can put the text on the pasteboard later.
  sheet->aCopyText_ = copyText;
  sheet->initContentViewWithSocialListcopyTextbackView(socialList, copyText, backView);
  // This must come last, because appearInView reads the panel's finished frame as the top to slide
  // to.
  sheet->appearInView(backView);
  return sheet;
}

std::shared_ptr<SharePopupView> SharePopupView::popupInViewtitlesocialListsocailButtonClicked(
    const std::shared_ptr<kit::View>& backView, const QString& title, const QStringList& socialList,
    SocialButtonClicked socailButtonClicked) {
  auto sheet =
      std::make_shared<SharePopupView>(kit::Rect(0, 0, backView->bounds().width(), backView->bounds().height()));
  std::weak_ptr<SharePopupView> weak = sheet;
  sheet->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& tap) {
    if (tap.state() != kit::GestureRecognizer::Recognized) return;
    if (auto self = weak.lock()) self->backgroundClicked();
  }));
  sheet->socialButtonClicked_ = std::move(socailButtonClicked);
  sheet->title_ = title;
  sheet->initContentViewWithSocialListbackView(socialList, backView);
  sheet->appearInView(backView);
  return sheet;
}

// --- Building ---

void SharePopupView::makePanel(double height) {
  const double width = bounds().width();
  // The panel is pinned to the sheet's bottom: a sheet 667 tall with a 328 panel puts its top at
  // 339.
  contentView_ = std::make_shared<kit::View>(kit::Rect(0, bounds().height() - height, width, height));
  contentView_->setBackgroundColor(kit::Color::whiteColor());
  contentView_->setClipsToBounds(true);
  // Over the window there is no tab bar to keep clear of, and this app shows its screens without one.
  addSubview(contentView_);
}

void SharePopupView::initContentViewWithSocialListcopyTextbackView(const QStringList& socialList,
                                                                   const std::optional<QString>& copyText,
                                                                   const std::shared_ptr<kit::View>& backView) {
  // Empty copy text counts as none, so there is no band and no copy button.
  const bool hasCopy = copyText && !copyText->isEmpty();
  // With copy text the panel is 282 + 46 = 328 tall.
  const double height = kPanelHeight + (hasCopy ? kCopyBandHeight : 0);
  makePanel(height);
  addTitleonView(title_, contentView_);
  initPageControl();
  addButtonsOfSocialListonView(socialList, contentView_);
  if (hasCopy) addCopyTextonView(*copyText, contentView_);

  const double screenWidth = kit::Screen::main().bounds().width();
  cancelButton_ = kit::Button::make(kit::Button::Type::System);
  cancelButton_->layer()->setCornerRadius(5);
  cancelButton_->setBackgroundColor(hex("#12B7F5"));
  cancelButton_->setTitle(QStringLiteral("取消"));
  cancelButton_->setTitleColor(kit::Color::whiteColor());
  // The cancel button sits 50 above the panel's bottom (278 in a 328 panel). Its width comes from
  // the screen, not from the sheet.
  cancelButton_->setFrame(kit::Rect(15, height - 50, screenWidth - 30, 35));
  auto weak = weakSelf();
  cancelButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->cancelClicked();
  });
  contentView_->addSubview(cancelButton_);
  // This runs after every button exists, because declareKeys reads the way buttons, the copy
  // button and cancelButton_.
  declareKeys();
}

void SharePopupView::initContentViewWithSocialListbackView(const QStringList& socialList,
                                                           const std::shared_ptr<kit::View>& backView) {
  makePanel(kPanelHeight);
  addTitleonView(title_, contentView_);
  initPageControl();
  addButtonsOfSocialListonView(socialList, contentView_);

  cancelButton_ = kit::Button::make(kit::Button::Type::Custom);
  cancelButton_->setBackgroundImage(kit::Image::named(QStringLiteral("sharePopupCancel")), kit::Normal);
  cancelButton_->setBackgroundImage(kit::Image::named(QStringLiteral("sharePopupCancel_d")), kit::Highlighted);
  // The button is sized to its image, centred across the sheet, and then given a fixed top of 230.
  cancelButton_->sizeToFit();
  cancelButton_->setCenter(kit::Point(bounds().width() / 2, cancelButton_->center().y));
  kit::Rect frame = cancelButton_->frame();
  frame.origin.y = 230;
  cancelButton_->setFrame(frame);
  auto weak = weakSelf();
  cancelButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->cancelClicked();
  });
  contentView_->addSubview(cancelButton_);
  declareKeys();
}

void SharePopupView::declareKeys() {
  // The ways (and the copy button) are the sheet's choices; one alone is what Return takes.
  kit::DialogKeys keys;
  keys.cancel = cancelButton_;
  // Return's choices are the ways in list order, followed by the copy button when there is one.
  keys.confirming.assign(wayButtons_.begin(), wayButtons_.end());
  if (copyButton_) keys.confirming.push_back(copyButton_);
  setDialogKeys(std::move(keys));
}

void SharePopupView::addTitleonView(const QString& title, const std::shared_ptr<kit::View>& onView) {
  const double width = bounds().width();
  titleLabel_ = std::make_shared<kit::Label>(kit::Rect(0, 10, width, 20));
  titleLabel_->setTextAlignment(kit::TextAlignment::Center);
  titleLabel_->setFont(kit::Font::boldSystemFont(18));
  titleLabel_->setBackgroundColor(kit::Color::clearColor());
  titleLabel_->setText(title);
  onView->addSubview(titleLabel_);
  // A hairline runs under the title at y 40, inset 15 on each side.
  onView->addSubview(std::make_shared<HairlineView>(kit::Rect(15, 40, width - 30, 1), hex("#FBFBFB")));
}

void SharePopupView::initPageControl() {
  pageControl_ = std::make_shared<kit::PageControl>();
  // The indicator only shows the page; scrolling moves it, through scrollViewDidEndDecelerating.
  pageControl_->setUserInteractionEnabled(false);
  pageControl_->setPageIndicatorTintColor(kit::Color::fromRGBA(0.5, 0.5, 0.5, 0.3));
  pageControl_->setCurrentPageIndicatorTintColor(kit::Color::fromRGBA(0.5, 0.5, 0.5, 1.0));
}

void SharePopupView::addButtonsOfSocialListonView(const QStringList& socialList,
                                                  const std::shared_ptr<kit::View>& onView) {
  const double width = bounds().width();
  const double screenWidth = kit::Screen::main().bounds().width();
  scrollView_ = std::make_shared<kit::ScrollView>(kit::Rect(0, kPagesTop, width, kPagesHeight));
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  // The sheet is the scroll delegate so that it hears when a page change settles.
  scrollView_->setDelegate(std::static_pointer_cast<SharePopupView>(sharedView()));
  const long n = socialList.size();
  // This rounds up: 9 ways make (9 + 7) / 8 = 2 pages, and 0 ways make 0 pages.
  const long pages = (n + kPerPage - 1) / kPerPage;
  scrollView_->setContentSize(kit::Size(width * double(pages), 183));

  // Four 45-point buttons (180) share the screen width less 50, with three equal gaps between
  // them. At 375 the step is 48.33 + 45 = 93.33, which puts the columns at 25, 118.3, 211.7 and
  // 305, the last ending at 350.
  const double step = (screenWidth - 50 - 180) / 3 + kButtonSide;
  auto weak = weakSelf();
  for (long i = 0; i < n; ++i) {
    // For example, way 9 falls on page 1, row 0, column 1.
    const long page = i / kPerPage;
    const long row = (i % kPerPage) / kPerRow;
    const long column = i % kPerRow;
    const QString& name = socialList[int(i)];
    auto button = kit::Button::make(kit::Button::Type::Custom);
    // A name outside the table gives a null image, so the button shows no picture.
    button->setBackgroundImage(imageWithType(name, false), kit::Normal);
    button->setFrame(kit::Rect(double(column) * step + 25 + double(page) * width, double(row) * kRowPitch + 10,
                               kButtonSide, kButtonSide));
    // The tag is the way's index in socialList, and it is what the callback receives.
    button->setTag(i);
    button->addTarget(kit::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = weak.lock()) self->socialButtonClicked(static_cast<const kit::Button&>(sender));
    });
    scrollView_->addSubview(button);
    wayButtons_.push_back(button);

    auto label = std::make_shared<kit::Label>(
        kit::Rect(double(column) * step + 5 + double(page) * width, double(row) * kRowPitch + 60, 85, 14));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(kit::Font::systemFont(14));
    label->setBackgroundColor(kit::Color::clearColor());
    label->setText(name);
    scrollView_->addSubview(label);
    wayLabels_.push_back(label);
  }
  onView->addSubview(scrollView_);
  setupPageControlWithScrollViewonViewPageCount(scrollView_, onView, pages);
}

void SharePopupView::setupPageControlWithScrollViewonViewPageCount(const std::shared_ptr<kit::ScrollView>& scrollView,
                                                                   const std::shared_ptr<kit::View>& onView,
                                                                   long pageCount) {
  const kit::Size size = kit::PageControl::sizeForNumberOfPages(pageCount);
  const kit::Rect pages = scrollView->frame();
  // The indicator is centred across the pages, with its bottom 20 below theirs: the pages end at
  // 45 + 188 = 233, so the indicator ends at 253.
  pageControl_->setFrame(kit::Rect(pages.x() + (pages.width() - size.width) / 2, pages.maxY() + 20 - size.height,
                                   size.width, size.height));
  pageControl_->setNumberOfPages(pageCount);
  pageControl_->setCurrentPage(0);
  // With a single page the indicator is hidden.
  pageControl_->setHidesForSinglePage(true);
  onView->addSubview(pageControl_);
}

// The copy text in the band above the cancel button, with the button that copies it.
void SharePopupView::addCopyTextonView(const QString& copyText, const std::shared_ptr<kit::View>& onView) {
  const double width = bounds().width();
  // The band starts at 45 + 188 + 10 = 243 and ends at 273, just above the cancel button at 278.
  const double top = kPagesTop + kPagesHeight + 10;
  auto band = std::make_shared<kit::View>(kit::Rect(15, top, width - 30, 30));
  band->setBackgroundColor(hex("#EEEEEE"));
  band->layer()->setCornerRadius(5);
  // The label leaves 70 at the right for the 56-wide copy button.
  copyLabel_ = std::make_shared<kit::Label>(kit::Rect(10, 0, band->bounds().width() - 70, 30));
  copyLabel_->setFont(kit::Font::systemFont(13));
  copyLabel_->setTextColor(hex("#939393"));
  copyLabel_->setText(copyText);
  band->addSubview(copyLabel_);
  copyButton_ = kit::Button::make(kit::Button::Type::System);
  copyButton_->setFrame(kit::Rect(band->bounds().width() - 56, 0, 56, 30));
  copyButton_->setTitle(QStringLiteral("复制"));
  copyButton_->setFont(kit::Font::systemFont(14));
  copyButton_->setTitleColor(hex("#12B7F5"));
  auto weak = weakSelf();
  copyButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->copyTaped();
  });
  band->addSubview(copyButton_);
  onView->addSubview(band);
}

void SharePopupView::appearInView(const std::shared_ptr<kit::View>& backView) {
  // The built top is recorded, in whole points, before the panel is moved below the sheet's bottom
  // edge. The animation brings the panel back to this top while the sheet darkens to half-black.
  shownTop_ = std::trunc(contentView_->frame().y());
  kit::Rect frame = contentView_->frame();
  frame.origin.y = bounds().maxY();
  contentView_->setFrame(frame);
  setBackgroundColor(kit::Color::clearColor());
  backView->addSubview(sharedView());
  auto panel = contentView_;
  const double top = shownTop_;
  // The animation holds the sheet strongly so it stays alive until the animation runs.
  auto self = sharedView();
  kit::ViewAnimation::animate(kAnimationSeconds, [panel, top, self] {
    kit::Rect shown = panel->frame();
    shown.origin.y = top;
    panel->setFrame(shown);
    self->setBackgroundColor(kit::Color::fromRGBA(0, 0, 0, 0.5));
  });
}

// The panel slides down and the dimming clears. Removal and the completion wait for the
// animation's end; the finished flag is ignored.
void SharePopupView::disappearWithComplete(Completion completion) {
  auto panel = contentView_;
  auto self = sharedView();
  const double bottom = bounds().maxY();
  kit::ViewAnimation::animate(
      kAnimationSeconds,
      [panel, self, bottom] {
        kit::Rect hidden = panel->frame();
        hidden.origin.y = bottom;
        panel->setFrame(hidden);
        self->setBackgroundColor(kit::Color::clearColor());
      },
      [self, completion = std::move(completion)](bool) {
        self->removeFromSuperview();
        if (completion) completion();
      });
}

// The whole sheet, panel and dimming alike, moves left by its own width, and is then removed.
void SharePopupView::disappearToLeftWithComplete(Completion completion) {
  auto self = sharedView();
  const double width = bounds().width();
  kit::ViewAnimation::animate(
      kAnimationSeconds,
      [self, width] {
        kit::Rect gone = self->frame();
        gone.origin.x = -width;
        self->setFrame(gone);
      },
      [self, completion = std::move(completion)](bool) {
        self->removeFromSuperview();
        if (completion) completion();
      });
}

void SharePopupView::copyTaped() {
  // With no copy text an empty string is copied.
  kit::Pasteboard::generalPasteboard().setString(aCopyText_.value_or(QString()));
  // The success tip is shown only once the sheet has closed.
  disappearWithComplete([] { Tip::tipSuccess(kCopied, nullptr); });
}

kit::Image SharePopupView::imageWithType(const QString& name, bool isPress) {
  const auto found = wayImages().find(name);
  if (found == wayImages().end()) return {};
  return kit::Image::named(isPress ? found->second + QStringLiteral("_d") : found->second);
}

void SharePopupView::addBlurOfbackView(const std::shared_ptr<kit::View>& backView,
                                       const std::shared_ptr<kit::View>& onView) {
  // A null screenshot adds nothing and leaves the stored picture unchanged.
  const kit::Image picture = UIView_Graphic::screenshot(backView);
  if (picture.isNull()) return;
  // A light blur: the picture drawn small and back again softens it; the light veil follows.
  const kit::Size full = picture.size();
  // The picture is shrunk to an eighth, with at least 1 in each direction, then scaled back:
  // 375×667 becomes 47×83 and then returns to full size.
  const kit::Image small = UIImage_Scale::imageScaledToSize(
      picture, kit::Size(std::max(1.0, std::round(full.width / 8)), std::max(1.0, std::round(full.height / 8))));
  bluredBackground_ = UIImage_Scale::imageScaledToSize(small, full);
  auto image = std::make_shared<kit::ImageView>(bluredBackground_);
  const kit::Rect target = onView->bounds();
  // The picture's bottom lines up with the bottom of the target view.
  image->setFrame(kit::Rect(0, target.maxY() - full.height, full.width, full.height));
  auto veil = std::make_shared<kit::View>(image->bounds());
  veil->setBackgroundColor(kit::Color::fromWhite(1, 0.3));
  image->addSubview(veil);
  onView->addSubview(image);
}

// --- Reactions ---

void SharePopupView::socialButtonClicked(const kit::Button& button) {
  // This holds the sheet alive while the callback runs, even if the callback closes it.
  const auto keep = sharedView();
  const SocialButtonClicked clicked = socialButtonClicked_;  // a copy: the callback may drop the sheet
  // The index passed on is the button's tag, which is its position in the list.
  if (clicked) clicked(*this, qint32(button.tag()));
}

// It closes the sheet with no completion, the same as a tap on the background.
void SharePopupView::cancelClicked() { disappearWithComplete({}); }

void SharePopupView::backgroundClicked() { disappearWithComplete({}); }

void SharePopupView::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) {
  const double width = bounds().width();
  if (width <= 0) return;
  // The page is the offset divided by the width, truncated, with 0.9 added so an offset slightly
  // short of a page edge still counts: at width 375, an offset of 374.5 gives page 1.
  pageControl_->setCurrentPage(long((scrollView.contentOffset().x + 0.9) / width));
}
