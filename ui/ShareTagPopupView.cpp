/*
 * Builds and runs a bottom sheet of coloured tags over a dimmed cover. make installs the cover's
 * tap; setupWithTitle then builds the sheet (blurred picture, title, tag view, cancel button) and
 * must run before appearFromRightInView, which does nothing without it. The sheet closes through
 * disappearWithComplete after a cover tap or cancel, while a tag press goes to the delegate and
 * the sheet stays. Callbacks hold the popup weakly, so once the popup is released they do nothing
 * to it.
 */
#include "ui/ShareTagPopupView.h"

#include <cmath>

#include "Categories/UIView_Common.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "ui/TagView.h"

using namespace UIView_Common;

namespace {

// An opaque colour from 0–255 channels, each divided by 255.
kit::Color rgb(int r, int g, int b) { return kit::Color::fromRGBA(r / 255.0, g / 255.0, b / 255.0, 1.0); }

// Text, background and border of the three schemes, used in turn.
std::vector<TagColorSet> tagColors() {
  return {{rgb(252, 234, 188), rgb(224, 195, 139), rgb(126, 87, 48)},
          {rgb(221, 247, 186), rgb(187, 216, 132), rgb(71, 120, 38)},
          {rgb(197, 229, 252), rgb(161, 192, 223), rgb(90, 119, 161)}};
}

}  // namespace

ShareTagPopupView::ShareTagPopupView(Key, const kit::Rect& frame) : kit::View(frame) {}

// The tap is added here rather than in the constructor because the weak pointer needs the
// shared_ptr that make_shared returns; holding it weakly keeps the recognizer from keeping the
// popup alive.
std::shared_ptr<ShareTagPopupView> ShareTagPopupView::make(const kit::Rect& frame) {
  auto popup = std::make_shared<ShareTagPopupView>(Key(), frame);
  std::weak_ptr<ShareTagPopupView> weak = popup;
  popup->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
    if (auto self = weak.lock()) self->backgroundClicked();
  }));
  return popup;
}

void ShareTagPopupView::setupWithTitle(const QString& title, const QStringList& tagList,
                                       const kit::Image& bluredBackImage) {
  const double width = UIView_Common::width(*this);
  // The sheet sits at the bottom of the cover: for a 667-point-high frame at y 0, y0 = 667 - 282 =
  // 385, truncated to a whole point.
  const double y0 = std::trunc(bottom(*this) - kSheetHeight);
  setBackgroundColor(kit::Color::fromWhite(0, 0.5));

  contentView_ = std::make_shared<kit::View>(kit::Rect(0, y0, width, kSheetHeight));
  contentView_->setBackgroundColor(kit::Color::whiteColor());
  contentView_->setClipsToBounds(true);
  addSubview(contentView_);

  blurView_ = std::make_shared<kit::ImageView>(bluredBackImage);
  // The picture view takes the image's full size; appearFromRightInView repositions it before
  // showing, so that its bottom meets the sheet's bottom.
  blurView_->setFrame(kit::Rect(contentView_->frame().origin, bluredBackImage.size()));
  blurView_->setContentMode(kit::ContentMode::Bottom);
  contentView_->addSubview(blurView_);

  titleLabel_ = std::make_shared<kit::Label>(kit::Rect(0, 10, width, 20));
  titleLabel_->setTextAlignment(kit::TextAlignment::Center);
  titleLabel_->setFont(kit::Font::boldSystemFont(18));
  titleLabel_->setBackgroundColor(kit::Color::clearColor());
  titleLabel_->setText(title);
  contentView_->addSubview(titleLabel_);

  // Tags span the sheet less 40 points on each side, from 60 to 230 points down.
  tagView_ = TagView::make(kit::Rect(40, 60, width - 80, 170), tagColors(), false, false);
  // sharedView() needs the popup to be owned by a shared_ptr, so setupWithTitle must follow make;
  // tag presses come back to tagItemPressedInTagView.
  tagView_->setDelegate(std::static_pointer_cast<ShareTagPopupView>(sharedView()));
  tagView_->setTagItems(tagList, true);
  contentView_->addSubview(tagView_);

  cancelButton_ = kit::Button::make(kit::Button::Type::Custom);
  cancelButton_->setBackgroundImage(kit::Image::named(QStringLiteral("sharePopupCancel")));
  cancelButton_->setBackgroundImage(kit::Image::named(QStringLiteral("sharePopupCancel_d")), kit::Highlighted);
  cancelButton_->sizeToFit();
  const kit::Size button = cancelButton_->bounds().size;
  // Centred horizontally at its fitted size, 230 points down the sheet, just below where the tags
  // end.
  cancelButton_->setFrame(kit::Rect((width - button.width) * 0.5, 230, button.width, button.height));
  std::weak_ptr<ShareTagPopupView> weak = std::static_pointer_cast<ShareTagPopupView>(sharedView());
  cancelButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->cancelClicked();
  });
  contentView_->addSubview(cancelButton_);
}

void ShareTagPopupView::appearFromRightInView(const std::shared_ptr<kit::View>& host, bool animated) {
  // Does nothing without a host or before setupWithTitle, which creates contentView_ and
  // blurView_.
  if (!host || !contentView_) return;
  const double sheetHeight = UIView_Common::height(*contentView_);
  const kit::Size picture = blurView_->bounds().size;
  if (animated) {
    // The popup starts one width to the right and the picture one picture-width to the left inside
    // it. When the picture is as wide as the popup these cancel, so the picture stays still on
    // screen while the sheet slides in over 0.3 s.
    setOrigin(*blurView_, kit::Point(-picture.width, sheetHeight - picture.height));
    setFrame(kit::Rect(UIView_Common::width(*this), 0, UIView_Common::width(*this), UIView_Common::height(*this)));
    setBackgroundColor(kit::Color::fromWhite(0, 0.5));
    host->addSubview(sharedView());
    std::weak_ptr<ShareTagPopupView> weak = std::static_pointer_cast<ShareTagPopupView>(sharedView());
    kit::ViewAnimation::animate(0.3, [weak, sheetHeight, picture] {
      if (auto self = weak.lock()) {
        setOrigin(*self->blurView_, kit::Point(0, sheetHeight - picture.height));
        setOrigin(*self, kit::Point(0, 0));
      }
    });
    return;
  }
  // Without animation the sheet's top is only truncated to a whole point, and the picture is
  // placed flush with the sheet's bottom-left corner.
  setOrigin(*contentView_, kit::Point(0, std::trunc(top(*contentView_))));
  setOrigin(*blurView_, kit::Point(0, sheetHeight - picture.height));
  setBackgroundColor(kit::Color::fromWhite(0, 0.5));
  host->addSubview(sharedView());
}

void ShareTagPopupView::disappearWithComplete(std::function<void()> complete) {
  std::weak_ptr<ShareTagPopupView> weak = std::static_pointer_cast<ShareTagPopupView>(sharedView());
  kit::ViewAnimation::animate(
      0.3,
      [weak] {
        auto self = weak.lock();
        if (!self || !self->contentView_) return;
        // The sheet moves down to the popup's bottom edge and the picture up by its own height,
        // out of the clipped sheet, while the cover fades to clear.
        setOrigin(*self->contentView_, kit::Point(0, bottom(*self)));
        setOrigin(*self->blurView_, kit::Point(0, -UIView_Common::height(*self->blurView_)));
        self->setBackgroundColor(kit::Color::clearColor());
      },
      [weak, complete = std::move(complete)](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
        // complete runs even if the popup was released before the animation ended.
        if (complete) complete();
      });
}

// Cover taps and cancel both close without a callback and without telling the delegate.
void ShareTagPopupView::backgroundClicked() { disappearWithComplete(nullptr); }

void ShareTagPopupView::cancelClicked() { disappearWithComplete(nullptr); }

void ShareTagPopupView::tagItemPressedInTagView(TagView&, long index) {
  // Keeps the popup alive while the delegate runs, in case the delegate removes or releases it.
  const auto keep = sharedView();
  if (const auto d = delegate_.lock()) d->ShareTagPopupView(*this, index);
}
