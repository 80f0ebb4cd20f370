#include "platform/ui/ModalShadeContainer.h"

#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace kit {

namespace {
constexpr double kGrowFrom = 0.85;
}

ModalShadeContainer::ModalShadeContainer(std::shared_ptr<View> contentView) : content_(std::move(contentView)) {
  setBackgroundColor(Color::clearColor());
  setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  shade_ = std::make_shared<Button>();
  shade_->setBackgroundColor(shadeColor_);
  shade_->addTarget(TouchUpInside, [this](Control&) {
    if (closesOnBackgroundTap_) dismiss(true);
  });
  addSubview(shade_);
  if (content_) addSubview(content_);
  declareKeys();
}

void ModalShadeContainer::setClosesOnBackgroundTap(bool on) {
  closesOnBackgroundTap_ = on;
  declareKeys();
}

void ModalShadeContainer::setContentControls(std::shared_ptr<Control> cancel,
                                             std::vector<std::shared_ptr<Control>> confirming) {
  contentCancel_ = cancel;
  contentConfirming_.assign(confirming.begin(), confirming.end());
  declareKeys();
}

void ModalShadeContainer::declareKeys() {
  DialogKeys keys;
  keys.cancel = contentCancel_;
  keys.confirming = contentConfirming_;
  // The shade's tap, where it closes the container; a card it does not close stays for Escape.
  // The keys live on the container, which the window holds while it sends them one.
  if (closesOnBackgroundTap_) keys.close = [this] { dismiss(true); };
  setDialogKeys(std::move(keys));
}

void ModalShadeContainer::setShadeColor(const Color& color) {
  shadeColor_ = color;
  shade_->setBackgroundColor(color);
}

void ModalShadeContainer::show(const std::shared_ptr<View>& host) {
  if (showing_) return;
  std::shared_ptr<View> target = host;
  if (!target) target = Window::keyWindow();
  if (!target) return;
  ++generation_;
  showing_ = true;
  setFrame(target->bounds());
  target->addSubview(sharedView());
  layoutSubviews();
  shade_->setAlpha(0);
  ViewAnimation::animate(kShowSeconds, [this] { shade_->setAlpha(1); });
  if (content_) {
    content_->setAlpha(0);
    content_->setTransform(AffineTransform::makeScale(kGrowFrom, kGrowFrom));
    ViewAnimation::animate(kShowSeconds, [this] {
      content_->setAlpha(1);
      content_->setTransform(AffineTransform());
    });
  }
}

void ModalShadeContainer::dismiss(bool animated, std::function<void()> completion) {
  if (!showing_) {
    if (completion) completion();
    return;
  }
  showing_ = false;
  const unsigned generation = generation_;
  // The window may hold the last reference: keep the container until its fade has ended.
  auto keep = sharedView();
  auto finish = [this, keep, generation, completion = std::move(completion)](bool) {
    if (generation == generation_ && !showing_) removeFromSuperview();
    if (completion) completion();
  };
  if (!animated) {
    finish(true);
    return;
  }
  ViewAnimation::animate(
      kDismissSeconds,
      [this] {
        shade_->setAlpha(0);
        if (content_) content_->setAlpha(0);
      },
      std::move(finish));
}

void ModalShadeContainer::layoutSubviews() {
  shade_->setFrame(bounds());
  if (!content_) return;
  // Centred by its centre, so a running grow-in (a transform) keeps it in place.
  content_->setCenter(Point(bounds().width() / 2, bounds().height() / 2));
}

}  // namespace kit
