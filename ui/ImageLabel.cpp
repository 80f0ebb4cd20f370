/*
 * Keeps a tail image beside the label's text: each change of text, attributed text or image calls
 * layoutImage, which measures the text at the frame's height and places the image from the
 * alignment. The sizing methods add 1.25 image widths to the label's own size, the image plus its
 * quarter-width gap.
 */
#include "ui/ImageLabel.h"

#include "platform/ui/ImageView.h"

ImageLabel::ImageLabel(const kit::Rect& frame) : kit::Label(frame) {}

std::shared_ptr<ImageLabel> ImageLabel::fromInterfaceFile(const kit::Rect& frame) {
  auto label = std::make_shared<ImageLabel>(frame);
  label->tailImageAlignment_ = Top;
  return label;
}

void ImageLabel::setTailImage(const kit::Image& image) {
  if (!tailImageView_) {
    // A new image view is sized to its image, so only a replaced image needs sizeToFit.
    tailImageView_ = std::make_shared<kit::ImageView>(image);
    addSubview(tailImageView_);
  } else {
    tailImageView_->setImage(image);
    tailImageView_->sizeToFit();
  }
  layoutImage();
}

void ImageLabel::setText(const QString& text) {
  kit::Label::setText(text);
  layoutImage();
}

void ImageLabel::setAttributedText(std::optional<kit::AttributedString> text) {
  kit::Label::setAttributedText(std::move(text));
  layoutImage();
}

void ImageLabel::layoutImage() {
  if (!tailImageView_) return;
  const double height = frame().height(), width = frame().width();
  // 10000 acts as unbounded width, so this is the one-line text width.
  const kit::Size text = kit::Label::sizeThatFits(kit::Size(10000, height));
  const kit::Size image = tailImageView_->frame().size;
  // Otherwise x is just after the text: 80 + 16 × 0.25 = 84 for text 80 wide and an image 16 wide.
  double x = text.width + image.width * 0.25;
  double y = 0;
  switch (tailImageAlignment_) {
    case Top: y = 0; break;
    case Center: y = (height - image.height) / 2; break;
    case Bottom: y = height - image.height; break;
    case TextTop: y = (height - text.height) / 2; break;
    case TextBottom: y = (height + text.height) / 2 - image.height; break;
    case AfterCentredText:
      y = (height - image.height) / 2;
      // Example: frame 200 wide, text 80 wide, image 16 wide: the centred text ends at 140, so x =
      // 140 + 4 = 144.
      x = (text.width + width) / 2 + image.width * 0.25;
      break;
    default: y = 0; break;
  }
  tailImageView_->setFrame(kit::Rect(double(float(x)), double(float(y)), image.width, image.height));
}

void ImageLabel::sizeToFit() {
  kit::View::sizeToFit();
  if (!tailImageView_) return;
  const kit::Rect f = frame();
  setFrame(kit::Rect(f.x(), f.y(), tailImageView_->frame().maxX() + 2.0, f.height()));
}

kit::Size ImageLabel::sizeThatFits(kit::Size size) const {
  kit::Size fitted = kit::Label::sizeThatFits(size);
  if (tailImageView_) fitted.width += 1.25 * tailImageView_->frame().width();
  return fitted;
}

kit::Size ImageLabel::intrinsicContentSize() const {
  // The label's own natural size (measured without the image), then room for the image.
  kit::Size size = kit::Label::sizeThatFits(kit::Size());
  if (tailImageView_) size.width += 1.25 * tailImageView_->frame().width();
  return size;
}
