#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace kit {
class ImageView;
}

// A full-screen, zoomable view of one image that grows out of the place on screen where the
// image was tapped and shrinks back into it on a tap. Pinching zooms between 0.5 and 2.0 and
// keeps a smaller image centred; an image taller than the host scrolls. The host view holds it
// until it is removed. Main thread.
class ImageViewer : public kit::ScrollView, public kit::ScrollViewDelegate {
public:
  static constexpr double kAnimationSeconds = 0.3;
  static constexpr double kMinimumZoomScale = 0.5;
  static constexpr double kMaximumZoomScale = 2.0;

  explicit ImageViewer(const kit::Rect& frame);
  // A viewer of the frame: black, its image view stretched over it, a tap closing it.
  static std::shared_ptr<ImageViewer> make(const kit::Rect& frame);

  [[nodiscard]] const kit::Image& image() const;
  void setImage(const kit::Image& image);

  // Adds the viewer over the view and grows the image from the rectangle (in the view's space)
  // to the screen's width, with the rectangle's aspect, over 0.3 s. It always animates.
  void showFromRect(const kit::Rect& rect, const std::shared_ptr<kit::View>& view, bool animated);
  // The animated close: the image shrinks back to where it came from, then the viewer goes.
  void close();
  void tap();

  // --- Zooming ---
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& viewForZoomingInScrollView() const { return imageView_; }
  [[nodiscard]] double zoomScale() const { return zoomScale_; }
  // Clamped to the limits; the content grows with the image and stays centred.
  void setZoomScale(double scale);
  void scrollViewDidZoom();

  [[nodiscard]] const kit::Rect& originalRect() const { return oriRect_; }
  [[nodiscard]] bool isClosing() const { return closing_; }

private:
  void pinched(kit::GestureRecognizer& recognizer);

  std::shared_ptr<kit::ImageView> imageView_;
  kit::Rect oriRect_;
  kit::Size unzoomedSize_;
  double zoomScale_ = 1;
  double pinchStartScale_ = 1;
  bool closing_ = false;
};
