#pragma once

#include <map>
#include <memory>
#include <optional>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace kit {

// A control with a title, an image and a background image for each state. A value missing for
// the current state falls back to the Normal one. The image and title sit side by side, placed
// by the content alignments within the bounds less the content insets; the image and title
// insets shift each of them by half the difference of opposite insets (negative values move
// them outwards), as on the platform. The background image fills the bounds.
class Button : public Control {
public:
  enum class Type { Custom, System };

  explicit Button(const Rect& frame = Rect(), Type type = Type::Custom);
  static std::shared_ptr<Button> make(Type type = Type::Custom);
  // The title font a button has until it is given another.
  [[nodiscard]] static Font defaultTitleFont();

  [[nodiscard]] Type buttonType() const { return type_; }

  // --- Per-state values (state: a ControlState combination) ---
  void setTitle(const QString& title, unsigned state = Normal);
  [[nodiscard]] std::optional<QString> titleForState(unsigned state) const;
  void setAttributedTitle(std::optional<AttributedString> title, unsigned state = Normal);
  [[nodiscard]] std::optional<AttributedString> attributedTitleForState(unsigned state) const;
  void setTitleColor(const Color& color, unsigned state = Normal);
  [[nodiscard]] std::optional<Color> titleColorForState(unsigned state) const;
  void setImage(const Image& image, unsigned state = Normal);
  [[nodiscard]] std::optional<Image> imageForState(unsigned state) const;
  void setBackgroundImage(const Image& image, unsigned state = Normal);
  [[nodiscard]] std::optional<Image> backgroundImageForState(unsigned state) const;

  // --- What shows now ---
  [[nodiscard]] QString currentTitle() const;
  [[nodiscard]] Color currentTitleColor() const;
  [[nodiscard]] Image currentImage() const;
  [[nodiscard]] Image currentBackgroundImage() const;

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  [[nodiscard]] const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  // The title label's font.
  [[nodiscard]] const Font& font() const { return titleLabel_->font(); }
  void setFont(const Font& font);

  // --- Placement ---
  [[nodiscard]] const EdgeInsets& contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(const EdgeInsets& insets);
  [[nodiscard]] const EdgeInsets& titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(const EdgeInsets& insets);
  [[nodiscard]] const EdgeInsets& imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(const EdgeInsets& insets);
  // Darken the image while highlighted / lighten it while disabled when no image is set for
  // those states.
  [[nodiscard]] bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool on);
  [[nodiscard]] bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
  void setAdjustsImageWhenDisabled(bool on);

  // Where the title and the image go for the current bounds and state.
  [[nodiscard]] Rect titleRect() const;
  [[nodiscard]] Rect imageRect() const;

  void layoutSubviews() override;
  [[nodiscard]] Size sizeThatFits(Size size) const override;
  // The image and title side by side with the content insets, at least the background image.
  [[nodiscard]] Size intrinsicContentSize() const override;
  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override { return !currentBackgroundImage().isNull(); }

protected:
  void stateDidChange() override;
  void tintColorDidChange() override;

private:
  template <typename T>
  static std::optional<T> lookup(const std::map<unsigned, T>& values, unsigned state);
  void updateContent();
  void layoutParts(Rect* titleOut, Rect* imageOut) const;
  [[nodiscard]] Size titleSize() const;

  Type type_;
  std::map<unsigned, QString> titles_;
  std::map<unsigned, AttributedString> attributedTitles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, Image> images_;
  std::map<unsigned, Image> backgroundImages_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentInsets_;
  EdgeInsets titleInsets_;
  EdgeInsets imageInsets_;
  bool adjustsWhenHighlighted_ = true;
  bool adjustsWhenDisabled_ = true;
};

}  // namespace kit
