/*
 * Shows one shared pop-up ad: popupInView builds a fresh picture view over the host and asks the
 * current loader for the picture. The loader may answer on any thread; a non-null picture is
 * posted to the main thread, where pictureArrived checks that the picture view is still the
 * current one, sizes and centres it, places the close button and adds the popup to the host. Taps
 * on the shade or the close button only close it; a tap on the picture closes it and then calls
 * onTap. Tests can swap the loader through a slot guarded by a mutex.
 */
#include "ui/PopupAdView.h"

#include <cmath>
#include <mutex>

#include "core/util/CommonHelper.h"
#include "core/util/MainThread.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

// Guards the loader slot, since tests may set it from one thread while a show reads it on another.
std::mutex& loaderMutex() {
  static std::mutex mutex;
  return mutex;
}

PopupAdView::PictureLoader& loaderSlot() {
  static PopupAdView::PictureLoader loader;
  return loader;
}

// Returns a copy taken under the lock, so the load itself runs outside the lock. An empty slot
// falls back to the platform loader.
PopupAdView::PictureLoader currentLoader() {
  std::lock_guard lock(loaderMutex());
  if (loaderSlot()) return loaderSlot();
  // The platform's loader: the shared picture cache, then the network (http and https only).
  return [](const QString& address, std::function<void(const kit::Image&)> done) {
    (void)kit::ImageLoader::shared().loadImage(address,
                                               [done = std::move(done)](const kit::ImageLoader::Result& result) {
                                                 // The platform's result is passed on as it is, so a
                                                 // failed load reaches the caller as a null image.
                                                 if (done) done(result.image);
                                               });
  };
}

}  // namespace

PopupAdView::PopupAdView(Key, const kit::Rect& frame) : kit::View(frame) {}

PopupAdView& PopupAdView::sharedInstance() {
  // The lambda runs once, so build runs only once. It runs after make_shared because build takes a
  // weak pointer from sharedView().
  static const std::shared_ptr<PopupAdView> instance = [] {
    auto popup = std::make_shared<PopupAdView>(Key(), kit::Rect());
    popup->build();
    return popup;
  }();
  return *instance;
}

void PopupAdView::build() {
  setBackgroundColor(kit::Color::fromWhite(0.5, 0.5));
  // The handlers hold the popup weakly and do nothing once it is gone.
  std::weak_ptr<PopupAdView> weak = std::static_pointer_cast<PopupAdView>(sharedView());
  addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
    if (auto self = weak.lock()) self->backTaped();
  }));
  closeButton_ = kit::Button::make(kit::Button::Type::Custom);
  closeButton_->setImage(kit::Image::named(QStringLiteral("close")));
  closeButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->close();
  });
  // Sizes the button to its image; pictureArrived later reads these bounds to place it.
  closeButton_->sizeToFit();
  addSubview(closeButton_);
}

void PopupAdView::setPictureLoaderForTesting(PictureLoader loader) {
  std::lock_guard lock(loaderMutex());
  loaderSlot() = std::move(loader);
}

void PopupAdView::popupInView(const std::shared_ptr<kit::View>& host, const QString& imageUrl, Callback onDisplay,
                              Callback onTap) {
  // With no host nothing changes, not even the stored tap callback.
  if (!host) return;
  // The old view is dropped, so a load still running for it finds its weak pointer expired in
  // pictureArrived and shows nothing.
  if (imageView_) {
    imageView_->removeFromSuperview();
    imageView_.reset();
  }
  onTap_ = std::move(onTap);
  // The popup takes the host's full bounds, so the grey shade covers the host and pictureArrived
  // measures the fitting box from these bounds.
  setFrame(host->bounds());

  imageView_ = std::make_shared<kit::ImageView>(host->bounds());
  imageView_->setContentMode(kit::ContentMode::ScaleToFill);
  imageView_->setUserInteractionEnabled(true);
  imageView_->layer()->setCornerRadius(7);
  imageView_->setClipsToBounds(true);
  std::weak_ptr<PopupAdView> weak = std::static_pointer_cast<PopupAdView>(sharedView());
  imageView_->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
    if (auto self = weak.lock()) self->imageTaped();
  }));

  // All captures are weak. If the popup, the host or this picture view is gone when the picture
  // arrives, nothing is shown.
  std::weak_ptr<kit::ImageView> requested = imageView_;
  std::weak_ptr<kit::View> weakHost = host;
  currentLoader()(imageUrl, [weak, requested, weakHost, onDisplay](const kit::Image& picture) {
    // A null image returns here, before anything is posted, so onDisplay never runs for a failed
    // load.
    if (picture.isNull()) return;  // nothing shows, nobody is told
    MainThread::post(weak, [requested, weakHost, onDisplay, picture](PopupAdView& self) {
      if (auto host = weakHost.lock()) self.pictureArrived(requested, host, picture, onDisplay);
    });
  });
}

void PopupAdView::pictureArrived(const std::weak_ptr<kit::ImageView>& requested, const std::shared_ptr<kit::View>& host,
                                 const kit::Image& picture, const Callback& onDisplay) {
  // A later show replaced the picture view: this picture is no longer wanted.
  const auto view = requested.lock();
  // Only the most recent request may lay itself out. A picture for a replaced view is thrown away.
  if (!view || view != imageView_) return;
  // The box is the popup's bounds less kMargin in each direction. For example, 375 by 667 bounds
  // give a 335 by 627 box for fitMinSize.
  const kit::Size maximum(bounds().width() - kMargin, bounds().height() - kMargin);
  const kit::Size size = CommonHelper::fitMinSize(picture.size(), maximum);
  view->setBounds(kit::Rect(kit::Point(), size));
  view->setImage(picture);
  view->setCenter(host->bounds().center());
  const kit::Rect shown = view->frame();
  const kit::Size button = closeButton_->bounds().size;
  // Top right corner, inset 5. For a picture spanning x 20 to 355 from y 100 and a 30 by 30
  // button, the button goes at (320, 105).
  closeButton_->setFrame(kit::Rect(shown.maxX() - button.width - 5, shown.y() + 5, button.width, button.height));
  addSubview(view);
  // The picture view was added after the button, so the button is brought back on top.
  bringSubviewToFront(closeButton_.get());
  // The popup joins the host only now, so it appears only once a picture has been laid out.
  host->addSubview(sharedView());
  if (onDisplay) onDisplay(*this);
}

void PopupAdView::close() { removeFromSuperview(); }

void PopupAdView::backTaped() { close(); }

void PopupAdView::imageTaped() {
  // A strong reference held across close() and the callback.
  const auto keep = sharedView();
  close();
  // A copy: the callback may set another callback while it runs.
  const Callback onTap = onTap_;
  if (onTap) onTap(*this);
}
