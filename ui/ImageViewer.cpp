/*
 * Shows one image over a host view: make builds the viewer with its image view and weakly held
 * tap, pinch and close handlers; showFromRect adds it to the host and grows the image from the
 * tapped rectangle; pinched and setZoomScale resize the image view and content size by hand; close
 * shrinks the image back to the saved rectangle and then removes the viewer. closing_ makes close
 * run once and stops pinching during the shrink.
 */
#include "ui/ImageViewer.h"

#include <algorithm>

#include "Categories/UIView_Common.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"

ImageViewer::ImageViewer(const kit::Rect& frame) : kit::ScrollView(frame) {}

std::shared_ptr<ImageViewer> ImageViewer::make(const kit::Rect& frame) {
  auto viewer = std::make_shared<ImageViewer>(frame);
  viewer->imageView_ = std::make_shared<kit::ImageView>(frame);
  viewer->imageView_->setUserInteractionEnabled(false);
  viewer->addSubview(viewer->imageView_);
  viewer->setBackgroundColor(kit::Color::blackColor());
  viewer->setScrollEnabled(true);
  viewer->setContentSize(frame.size);
  std::weak_ptr<ImageViewer> weak = viewer;
  auto tap = std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& recognizer) {
    if (recognizer.state() != kit::GestureRecognizer::Recognized) return;
    if (auto self = weak.lock()) self->tap();
  });
  viewer->addGestureRecognizer(tap);
  viewer->addGestureRecognizer(std::make_shared<kit::PinchGestureRecognizer>([weak](kit::GestureRecognizer& pinch) {
    if (auto self = weak.lock()) self->pinched(pinch);
  }));
  viewer->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(viewer));
  // Any tap closes it; so does Escape. It has nothing to confirm.
  kit::DialogKeys keys;
  keys.close = [weak] {
    if (auto self = weak.lock()) self->close();
  };
  viewer->setDialogKeys(std::move(keys));
  return viewer;
}

const kit::Image& ImageViewer::image() const { return imageView_->image(); }

void ImageViewer::setImage(const kit::Image& image) { imageView_->setImage(image); }

void ImageViewer::showFromRect(const kit::Rect& rect, const std::shared_ptr<kit::View>& view, bool animated) {
  if (!view) return;
  oriRect_ = rect;
  const double width = kit::Screen::main().bounds().width();
  // The tapped rectangle's aspect, not the image's own, decides the height.
  const double height = rect.width() > 0 ? rect.height() / rect.width() * width : 0;
  // Centres the image in the host; an image taller than the host starts at y = 0 and scrolls.
  const double y = std::max((UIView_Common::height(*view) - height) * 0.5, 0.0);
  imageView_->setFrame(rect);
  unzoomedSize_ = kit::Size(width, height);
  // Each show restarts at scale 1, and setZoomScale multiplies the unzoomed size saved here.
  zoomScale_ = 1;
  setContentSize(kit::Size(width, height));
  view->addSubview(sharedView());
  auto image = imageView_;
  kit::ViewAnimation::animate(kAnimationSeconds,
                              [image, y, width, height] { image->setFrame(kit::Rect(0, y, width, height)); });
}

void ImageViewer::tap() { close(); }

void ImageViewer::close() {
  if (closing_) return;
  closing_ = true;
  setBackgroundColor(kit::Color::clearColor());
  setContentOffset(kit::Point(0, 0));
  auto image = imageView_;
  const kit::Rect back = oriRect_;
  // Weak: the shrink lives on the viewer's own image, so holding the viewer there would keep a
  // viewer taken away with its window until the shrink's end, and for ever when that end never runs.
  kit::ViewAnimation::animate(
      kAnimationSeconds, [image, back] { image->setFrame(back); },
      [weak = std::weak_ptr<kit::View>(sharedView())](bool) {
        if (const auto self = weak.lock()) self->removeFromSuperview();
      });
}

// --- Zooming ---

void ImageViewer::setZoomScale(double scale) {
  // Example: a request of 3.0 is clamped to 2.0, so a 375 by 187.5 image becomes 750 by 375.
  zoomScale_ = std::clamp(scale, kMinimumZoomScale, kMaximumZoomScale);
  const kit::Size zoomed(unzoomedSize_.width * zoomScale_, unzoomedSize_.height * zoomScale_);
  kit::Rect frame = imageView_->frame();
  frame.size = zoomed;
  imageView_->setFrame(frame);
  setContentSize(zoomed);
  scrollViewDidZoom();
}

void ImageViewer::scrollViewDidZoom() {
  const kit::Size content = contentSize();
  // A margin appears only along an axis where the content is smaller than the bounds, so a smaller
  // image sits in the middle and a larger one fills the content.
  const double dx = std::max((bounds().width() - content.width) * 0.5, 0.0);
  const double dy = std::max((bounds().height() - content.height) * 0.5, 0.0);
  imageView_->setCenter(kit::Point(content.width * 0.5 + dx, content.height * 0.5 + dy));
}

void ImageViewer::pinched(kit::GestureRecognizer& recognizer) {
  auto& pinch = static_cast<kit::PinchGestureRecognizer&>(recognizer);
  if (closing_) return;
  // The scale at Began is kept, and each change multiplies it by the pinch's scale: from 1.5 a
  // pinch of 2 asks for 3.0, clamped to 2.0.
  if (pinch.state() == kit::GestureRecognizer::State::Began) pinchStartScale_ = zoomScale_;
  if (pinch.state() == kit::GestureRecognizer::State::Began ||
      pinch.state() == kit::GestureRecognizer::State::Changed) {
    setZoomScale(pinchStartScale_ * pinch.scale());
  }
}
