#pragma once

#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace kit {

// A view that shows an image placed by its content mode (stretched by default), a highlighted
// image while highlighted, or a sequence of images played on the run loop's clock. It takes no
// touches by default.
class ImageView : public View {
public:
  explicit ImageView(const Rect& frame = Rect());
  // Sized to the image.
  explicit ImageView(const Image& image);

  [[nodiscard]] const Image& image() const { return image_; }
  void setImage(const Image& image);
  [[nodiscard]] const Image& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(const Image& image);
  [[nodiscard]] bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);

  // --- Frame animation ---
  [[nodiscard]] const std::vector<Image>& animationImages() const { return animationImages_; }
  void setAnimationImages(std::vector<Image> images);
  // Seconds for one round; 0 means one thirtieth of a second per image.
  [[nodiscard]] double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double seconds);
  // Rounds to play; 0 means without end.
  [[nodiscard]] int animationRepeatCount() const { return animationRepeatCount_; }
  void setAnimationRepeatCount(int count);
  void startAnimating();
  void stopAnimating();
  // False again once the rounds are played.
  [[nodiscard]] bool isAnimating() const;

  // The image showing now (a frame of the animation while it runs).
  [[nodiscard]] Image displayedImage() const;

  [[nodiscard]] Size sizeThatFits(Size size) const override;
  // The image's size; none without an image.
  [[nodiscard]] Size intrinsicContentSize() const override;
  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override;
  [[nodiscard]] Rect paintExtent() const override;

private:
  [[nodiscard]] double roundDuration() const;

  Image image_;
  Image highlightedImage_;
  bool highlighted_ = false;
  std::vector<Image> animationImages_;
  double animationDuration_ = 0;
  int animationRepeatCount_ = 0;
  bool animating_ = false;
  double animationStart_ = 0;
};

}  // namespace kit
