/*
 * Keeps at most one banner current through file-wide state: a weak pointer to that banner and the
 * single tap handler. showWithText either reuses the current banner over the same host or removes
 * the old one and slides a new one down from above the host's top edge. Each banner runs a hide
 * timer that calls slideOut, which slides it up and then removes it, while withdraw removes it at
 * once. The leaving_ flag marks a banner on its way out, so that it is neither reused nor reported
 * as current.
 */
#include "shell/HomePushBanner.h"

#include "Categories/UIColor_Common.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewAnimation.h"

namespace {

struct BannerState {
  // Weak, so the state never keeps a banner alive by itself; once the host and any timer or caller
  // let go, lock finds nothing.
  std::weak_ptr<HomePushBanner> current;
  HomePushBanner::TapHandler handler;
};

BannerState& state() {
  static BannerState shared;
  return shared;
}

}  // namespace

std::shared_ptr<HomePushBanner> HomePushBanner::showWithText(const QString& text,
                                                             const std::shared_ptr<kit::View>& host) {
  if (!host) return nullptr;
  if (auto old = state().current.lock()) {
    // Up (or still sliding in) over the same host: the newer text takes its place there, with no
    // second slide, and its time starts again.
    if (!old->leaving_ && old->superview() == host) {
      old->label_->setText(text);
      old->startHideTimer();
      kit::log(QStringLiteral("push banner: text replaced"));
      return old;
    }
    // An old banner that is leaving, or that sits over another host, goes at once with no slide.
    // Stopping its timer keeps that timer from starting a slide-out later.
    old->takeAway();
    if (old->hideTimer_) old->hideTimer_->invalidate();
  }
  const double width = host->bounds().width();
  // It starts one full height above the host's top edge (y -64) and slides down to y 0.
  auto banner = std::make_shared<HomePushBanner>(kit::Rect(0, -kHeight, width, kHeight));
  banner->label_->setText(text);
  host->addSubview(banner);
  state().current = banner;
  kit::ViewAnimation::animate(kSlideSeconds, [banner, width] { banner->setFrame(kit::Rect(0, 0, width, kHeight)); });
  banner->startHideTimer();
  kit::log(QStringLiteral("push banner: shown"));
  return banner;
}

void HomePushBanner::startHideTimer() {
  if (hideTimer_) hideTimer_->invalidate();
  // The timer holds the banner weakly, so a pending hide never keeps it alive; if the banner is
  // gone, the timer does nothing when it fires.
  std::weak_ptr<HomePushBanner> weak = std::static_pointer_cast<HomePushBanner>(sharedView());
  hideTimer_ = kit::Timer::scheduled(kDisplaySeconds, false, [weak](kit::Timer&) {
    if (auto self = weak.lock()) self->slideOut();
  });
}

void HomePushBanner::setTapHandler(TapHandler handler) { state().handler = std::move(handler); }

void HomePushBanner::dismiss(const std::shared_ptr<HomePushBanner>& banner) {
  if (banner) banner->slideOut();
}

void HomePushBanner::withdraw() {
  const auto banner = state().current.lock();
  // It is cleared first, so current and showWithText no longer see this banner even while it is
  // being taken down.
  state().current.reset();
  if (!banner) return;
  // Marked as leaving, so a later dismiss or timer fire returns early in slideOut.
  banner->leaving_ = true;
  if (banner->hideTimer_) {
    banner->hideTimer_->invalidate();
    banner->hideTimer_.reset();
  }
  banner->takeAway();
}

std::shared_ptr<HomePushBanner> HomePushBanner::current() {
  auto banner = state().current.lock();
  // A banner that is sliding out is still held in the state but is reported as no banner.
  return banner && !banner->leaving_ ? banner : nullptr;
}

HomePushBanner::HomePushBanner(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::fromWhite(0.1, 0.88));
  setAutoresizingMask(kit::FlexibleWidth);
  auto title = std::make_shared<kit::Label>(kit::Rect(15, 20, frame.width() - 30, 18));
  title->setText(QStringLiteral("雾岚星语站"));
  title->setFont(kit::Font::boldSystemFont(13));
  title->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")));
  title->setUserInteractionEnabled(false);
  addSubview(title);
  label_ = std::make_shared<kit::Label>(kit::Rect(15, 38, frame.width() - 30, 20));
  label_->setFont(kit::Font::systemFont(14));
  label_->setTextColor(kit::Color::whiteColor());
  label_->setUserInteractionEnabled(false);
  addSubview(label_);
  tapArea_ = std::make_shared<kit::Button>(bounds());
  tapArea_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tapArea_->addTarget(kit::TouchUpInside, [this](kit::Control&) {
    // The handler may dismiss this banner; keep it alive through the call.
    auto self = std::static_pointer_cast<HomePushBanner>(sharedView());
    if (self && state().handler) state().handler(*self);
  });
  addSubview(tapArea_);
}

HomePushBanner::~HomePushBanner() {
  if (hideTimer_) hideTimer_->invalidate();
}

QString HomePushBanner::text() const { return label_->text(); }

void HomePushBanner::takeAway() {
  // takeAway can be reached twice, for example by withdraw during a slide-out and then by the
  // slide's end; only the first call removes the banner and logs.
  if (!superview()) return;
  removeFromSuperview();
  kit::log(QStringLiteral("push banner: gone"));
}

void HomePushBanner::slideOut() {
  if (leaving_) return;
  // Once it is leaving, another dismiss or timer fire is ignored.
  leaving_ = true;
  if (hideTimer_) {
    hideTimer_->invalidate();
    hideTimer_.reset();
  }
  auto self = std::static_pointer_cast<HomePushBanner>(sharedView());
  if (!self) return;
  const kit::Rect frame = this->frame();
  // Weak: the slide lives on the banner's own layer, so holding the banner there would keep a
  // banner taken away with its host until the slide's end, and for ever when that end never runs.
  kit::ViewAnimation::animate(
      kSlideSeconds, [&] { self->setFrame(kit::Rect(0, -kHeight, frame.width(), kHeight)); },
      [weak = std::weak_ptr<HomePushBanner>(self)](bool) {
        if (const auto banner = weak.lock()) banner->takeAway();
      });
}
