/*
 * One shared, half-transparent overlay. Each initPopViewTipInView resets the previous show and
 * covers the host's bounds. It then adds a fresh picture with a red title, plays a grow-and-settle
 * animation and starts a one-second repeating timer that removes the overlay once totalTime_ ticks
 * have counted. A tap on the overlay closes it; the timer and the gesture hold it only weakly.
 */
#include "ui/PopViewTip.h"

#include "platform/foundation/Timer.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"

PopViewTip::PopViewTip(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::fromWhite(0.5, 0.5));
}

PopViewTip::~PopViewTip() { stopTimer(); }

PopViewTip& PopViewTip::shareInstance() {
  // Kept in a shared_ptr so that sharedView can give the timer and the gesture weak references.
  static const std::shared_ptr<PopViewTip> instance = std::make_shared<PopViewTip>();
  return *instance;
}

void PopViewTip::initPopViewTipInView(const std::shared_ptr<kit::View>& host, std::int64_t seconds,
                                      const QString& title, const QString& message, Callback onDisplay,
                                      Callback onTap) {
  if (!host) return;
  // The tap recognizer is added once to the shared instance, and later shows reuse it.
  if (!tapInstalled_) {
    tapInstalled_ = true;
    std::weak_ptr<PopViewTip> weak = std::static_pointer_cast<PopViewTip>(sharedView());
    addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
      if (auto self = weak.lock()) self->backTaped();
    }));
  }
  // A new show starts afresh: the last show's count, timer and picture go.
  stopTimer();
  currentTime_ = 0;
  // The old picture carries the old title label, so removing it clears both.
  if (picture_) picture_->removeFromSuperview();

  onTap_ = std::move(onTap);
  setFrame(host->bounds());
  const double width = host->bounds().width();
  picture_ = std::make_shared<kit::ImageView>(kit::Rect(40, 150, width - 80, 260));
  picture_->setImage(kit::Image::named(QStringLiteral("iosbg")));
  addSubview(picture_);

  // The title is centred in the picture, which is the host width minus 80; a host of 375 gives a
  // 295 picture and x 47.5.
  titleLabel_ = std::make_shared<kit::Label>(kit::Rect((picture_->bounds().width() - 200) / 2, 30, 200, 50));
  titleLabel_->setTextAlignment(kit::TextAlignment::Center);
  titleLabel_->setText(title);
  titleLabel_->setFont(kit::Font::systemFont(25));
  titleLabel_->setTextColor(kit::Color::redColor());
  picture_->addSubview(titleLabel_);

  host->addSubview(sharedView());
  // With seconds of 1 or less, the immediate first tick removes the overlay at once.
  totalTime_ = seconds;
  grow();
  StartTime(1);
}

void PopViewTip::grow() {
  std::weak_ptr<kit::ImageView> weak = picture_;
  auto scaleTo = [weak](double scale) {
    return [weak, scale] {
      if (auto p = weak.lock()) p->setTransform(kit::AffineTransform::makeScale(scale, scale));
    };
  };
  // The picture starts from scale 0, reaches 1.0 over one second, drops to 0.8 in half a second
  // and returns to 1.0 in another half.
  picture_->setTransform(kit::AffineTransform::makeScale(0, 0));
  kit::ViewAnimation::animate(1.0, scaleTo(1.0), [scaleTo](bool) {
    kit::ViewAnimation::animate(0.5, scaleTo(0.8), [scaleTo](bool) { kit::ViewAnimation::animate(0.5, scaleTo(1.0)); });
  });
}

// The argument is the tick interval, not the count.
void PopViewTip::StartTime(std::int64_t seconds) {
  stopTimer();
  std::weak_ptr<PopViewTip> weak = std::static_pointer_cast<PopViewTip>(sharedView());
  timer_ = kit::Timer::scheduled(double(seconds), true, [weak](kit::Timer&) {
    if (auto self = weak.lock()) self->timerFired();
  });
  // The first tick counts at once; the tick may end the timer, so it is held while it fires.
  const auto timer = timer_;
  timer->fire();
}

void PopViewTip::timerFired() {
  ++currentTime_;
  // With seconds of 3, ticks 1, 2 and 3 come at about 0, 1 and 2 seconds, and the third removes
  // the overlay.
  if (currentTime_ >= totalTime_) {
    stopTimer();
    removeFromSuperview();
  }
}

void PopViewTip::stopTimer() {
  // invalidate stops further ticks; the reset lets a later show tell that no timer runs.
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void PopViewTip::close() { removeFromSuperview(); }

void PopViewTip::backTaped() { close(); }

void PopViewTip::imageTaped() {
  // The view is held so that it stays alive through close and the callback.
  const auto keep = sharedView();
  close();
  // A copy: the callback may set another callback while it runs.
  const Callback onTap = onTap_;
  if (onTap) onTap(*this);
}
