/*
 * An image view whose layer sweeps horizontally without end. make() builds the view and subscribes
 * it to the app-became-active notification, and that notification rebuilds the sweep. It then runs
 * initialize(), which sets the picture and the first sweep. The observer handle is stored in
 * activeObserver_.
 */
#include "ui/LineProgreesFrontView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/ApplicationNotifications.h"
#include "platform/ui/BasicAnimation.h"

LineProgreesFrontView::LineProgreesFrontView(Key, const kit::Rect& frame) : kit::ImageView(frame) {}

std::shared_ptr<LineProgreesFrontView> LineProgreesFrontView::make(const kit::Rect& frame) {
  auto view = std::make_shared<LineProgreesFrontView>(Key(), frame);
  // The closure holds the view weakly, so the view does not keep itself alive through its own
  // observer.
  std::weak_ptr<LineProgreesFrontView> weak = view;
  view->activeObserver_ = kit::NotificationCenter::defaultCenter().observe(kit::ApplicationDidBecomeActiveNotification,
                                                                           [weak](const kit::Notification&) {
                                                                             if (auto self = weak.lock())
                                                                               self->becameActive();
                                                                           });
  view->initialize();
  return view;
}

void LineProgreesFrontView::initialize() {
  setImage(kit::Image::named(QStringLiteral("progressLine")));
  setContentMode(kit::ContentMode::ScaleAspectFit);
  layer()->addAnimation(QStringLiteral("animation"), mediumProgressAnimation());
}

std::shared_ptr<kit::BasicAnimation> LineProgreesFrontView::mediumProgressAnimation() const {
  // The width is read each time a sweep is built, so a rebuild follows the current frame; for
  // example, width 80 runs from -80 to 160.
  const double width = frame().width();
  auto sweep = kit::BasicAnimation::make(QStringLiteral("position.x"));
  sweep->setFromValue(-width);
  sweep->setToValue(width * 2);
  sweep->setDuration(kSweepDuration);
  sweep->setCurve(kit::AnimationCurve::linear());
  sweep->setFillMode(kit::KeyPathAnimation::FillMode::Both);
  sweep->setRepeatCount(kit::KeyPathAnimation::RepeatForever);
  return sweep;
}

void LineProgreesFrontView::becameActive() {
  // Every animation on the layer is removed, not only the sweep, before a fresh sweep is added.
  layer()->removeAllAnimations();
  layer()->addAnimation(QStringLiteral("animation"), mediumProgressAnimation());
}
