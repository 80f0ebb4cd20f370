#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"

namespace kit {
class ImageView;
}

// A one-line label with an optional image just after its text (a quarter of the image's width
// after it), placed vertically by one of six alignments, whose sizes make room for the image.
class ImageLabel : public kit::Label {
public:
  // Top, centred, bottom, level with the text's top, level with its bottom, and centred after
  // horizontally centred text.
  enum TailAlignment : std::uint64_t {
    Top = 0,
    Center = 1,
    Bottom = 2,
    TextTop = 3,
    TextBottom = 4,
    AfterCentredText = 5
  };

  // Made in code: alignment 1 (centred).
  explicit ImageLabel(const kit::Rect& frame = kit::Rect());
  // As an interface file makes it: alignment 0.
  [[nodiscard]] static std::shared_ptr<ImageLabel> fromInterfaceFile(const kit::Rect& frame);

  // The first image makes the image view (sized to it); later ones replace its image and size.
  void setTailImage(const kit::Image& image);
  void setText(const QString& text) override;
  void setAttributedText(std::optional<kit::AttributedString> text) override;
  // Places the tail image for the current text and frame.
  void layoutImage();
  // The platform's sizing, then with a tail image the width ends 2 points after the image.
  void sizeToFit();
  [[nodiscard]] kit::Size sizeThatFits(kit::Size size) const override;
  [[nodiscard]] kit::Size intrinsicContentSize() const override;

  [[nodiscard]] std::uint64_t tailImageAlignment() const { return tailImageAlignment_; }
  // Takes effect at the next layoutImage.
  void setTailImageAlignment(std::uint64_t alignment) { tailImageAlignment_ = alignment; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& tailImageView() const { return tailImageView_; }

private:
  std::shared_ptr<kit::ImageView> tailImageView_;
  std::uint64_t tailImageAlignment_ = Center;
};
