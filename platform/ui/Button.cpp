/*
 * Implements a button that keeps a title, attributed title, title colour, image and background
 * image for each exact state combination, falling back to Normal. Each setter, and each change of
 * state or tint, runs updateContent. That pushes the current values into the title label and image
 * view and marks layout, display and intrinsic size as stale. layoutParts is the one placement
 * routine behind titleRect, imageRect and layoutSubviews, and sizeThatFits measures the same
 * parts. When no image is set for the pressed or disabled state, darker or paler images are made
 * on demand through a small cache shared by all buttons.
 */
#include "platform/ui/Button.h"

#include <QPainter>

#include <cmath>
#include <vector>

#include "platform/graphics/DrawingContext.h"

namespace kit {

namespace {

// The image drawn darker (pressed) or paler (disabled), keeping its transparency. Remembered
// for the last few images, as buttons ask on every state change.
Image adjusted(const Image& image, bool darker) {
  // A null image has nothing to tint and is returned as it is, without being cached.
  if (image.isNull()) return image;
  struct Entry {
    qint64 key;
    double scale;
    bool darker;
    Image result;
  };
  // Shared by every button. Entries match on the image's cache key, scale and direction, so an
  // image that was edited, and whose cache key changed, misses.
  static std::vector<Entry> cache;
  for (const Entry& e : cache) {
    if (e.key == image.qimage().cacheKey() && e.scale == image.scale() && e.darker == darker) return e.result;
  }
  QImage pixels = image.qimage().copy();
  QPainter p(&pixels);
  if (darker) {
    // Black at about a third opacity, painted only over existing pixels, darkens them without
    // filling the transparent areas.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(pixels.rect(), QColor(0, 0, 0, 85));
  } else {
    // DestinationIn with a half-opaque fill roughly halves each pixel's alpha and keeps its
    // colour.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(pixels.rect(), QColor(0, 0, 0, 128));
  }
  p.end();
  Image result(pixels, image.scale());
  // The cache holds at most 32 entries, and the oldest is dropped first.
  if (cache.size() >= 32) cache.erase(cache.begin());
  cache.push_back({image.qimage().cacheKey(), image.scale(), darker, result});
  return result;
}

}  // namespace

Font Button::defaultTitleFont() { return Font::systemFont(15); }

Button::Button(const Rect& frame, Type type)
    : Control(frame), type_(type), titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
  titleLabel_->setFont(defaultTitleFont());
  titleLabel_->setLineBreakMode(LineBreakMode::TruncatingMiddle);
  titleLabel_->setTextAlignment(TextAlignment::Center);
  imageView_->setContentMode(ContentMode::Center);
  addSubview(imageView_);
  addSubview(titleLabel_);
  updateContent();
}

std::shared_ptr<Button> Button::make(Type type) { return std::make_shared<Button>(Rect(), type); }

template <typename T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& values, unsigned state) {
  // Only an exact state match counts: Highlighted|Selected does not find a value set for Selected
  // alone.
  auto it = values.find(state);
  if (it != values.end()) return it->second;
  return std::nullopt;
}

// --- Per-state values ---

void Button::setTitle(const QString& title, unsigned state) {
  titles_[state] = title;
  updateContent();
}

std::optional<QString> Button::titleForState(unsigned state) const {
  if (auto t = lookup(titles_, state)) return t;
  // Falls back only to Normal, never to a state that shares some of the bits.
  return lookup(titles_, Normal);
}

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state) {
  // Passing none removes the attributed title for that state, so the plain title shows again.
  if (title) {
    attributedTitles_[state] = *title;
  } else {
    attributedTitles_.erase(state);
  }
  updateContent();
}

std::optional<AttributedString> Button::attributedTitleForState(unsigned state) const {
  if (auto t = lookup(attributedTitles_, state)) return t;
  return lookup(attributedTitles_, Normal);
}

void Button::setTitleColor(const Color& color, unsigned state) {
  titleColors_[state] = color;
  updateContent();
}

std::optional<Color> Button::titleColorForState(unsigned state) const {
  if (auto c = lookup(titleColors_, state)) return c;
  if (auto c = lookup(titleColors_, Normal)) return c;
  // Never returns none: with no colour for the state or for Normal, a System button uses its tint
  // and a Custom one white. This is what lets currentTitleColor dereference the result.
  if (type_ == Type::System) return tintColor();
  return Color::whiteColor();
}

void Button::setImage(const Image& image, unsigned state) {
  images_[state] = image;
  updateContent();
}

std::optional<Image> Button::imageForState(unsigned state) const {
  if (auto i = lookup(images_, state)) return i;
  return lookup(images_, Normal);
}

void Button::setBackgroundImage(const Image& image, unsigned state) {
  backgroundImages_[state] = image;
  updateContent();
}

std::optional<Image> Button::backgroundImageForState(unsigned state) const {
  if (auto i = lookup(backgroundImages_, state)) return i;
  return lookup(backgroundImages_, Normal);
}

// --- Current values ---

QString Button::currentTitle() const {
  if (auto a = attributedTitleForState(state())) return a->string();
  return titleForState(state()).value_or(QString());
}

Color Button::currentTitleColor() const {
  const unsigned s = state();
  Color color = *titleColorForState(s);
  // A system button fades while pressed and greys out while disabled unless told otherwise.
  if (type_ == Type::System) {
    // Only a colour set for the exact state escapes this; a tint of alpha 1 shows at 0.2 while
    // pressed.
    if ((s & Highlighted) && !titleColors_.count(s)) color = color.withAlpha(color.alpha() * 0.2);
    // This comes after the pressed fade and replaces it when both the Highlighted and Disabled
    // bits are set.
    if ((s & Disabled) && !titleColors_.count(s)) color = Color::fromWhite(0.5, 0.5);
  }
  return color;
}

Image Button::currentImage() const {
  const unsigned s = state();
  const Image base = imageForState(s).value_or(Image());
  // An image set for the exact state is shown untouched, and only a fallback image is darkened or
  // paled. Pressed takes precedence over disabled.
  if (base.isNull() || images_.count(s)) return base;
  if ((s & Highlighted) && adjustsWhenHighlighted_) return adjusted(base, true);
  if ((s & Disabled) && adjustsWhenDisabled_) return adjusted(base, false);
  return base;
}

Image Button::currentBackgroundImage() const {
  const unsigned s = state();
  const Image base = backgroundImageForState(s).value_or(Image());
  if (base.isNull() || backgroundImages_.count(s)) return base;
  // adjusted builds a new Image from the pixels and the scale alone, so the cap insets are put
  // back to keep the image stretchable.
  if ((s & Highlighted) && adjustsWhenHighlighted_) return adjusted(base, true).resizable(base.capInsets());
  if ((s & Disabled) && adjustsWhenDisabled_) return adjusted(base, false).resizable(base.capInsets());
  return base;
}

void Button::setFont(const Font& font) {
  titleLabel_->setFont(font);
  // The font changes the title's measured size, so both the layout and the intrinsic size are
  // stale.
  setNeedsLayout();
  invalidateIntrinsicContentSize();
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
  contentInsets_ = insets;
  setNeedsLayout();
  invalidateIntrinsicContentSize();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
  titleInsets_ = insets;
  // Title and image insets only move the parts; sizeThatFits ignores them, so the intrinsic size
  // stays valid.
  setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets) {
  imageInsets_ = insets;
  setNeedsLayout();
}

void Button::setAdjustsImageWhenHighlighted(bool on) {
  adjustsWhenHighlighted_ = on;
  updateContent();
}

void Button::setAdjustsImageWhenDisabled(bool on) {
  adjustsWhenDisabled_ = on;
  updateContent();
}

void Button::stateDidChange() { updateContent(); }

void Button::tintColorDidChange() { updateContent(); }

void Button::updateContent() {
  const unsigned s = state();
  // An attributed title wins and keeps its own colours; the title colour is set only for a plain
  // title.
  if (auto attributed = attributedTitleForState(s)) {
    titleLabel_->setAttributedText(*attributed);
  } else {
    titleLabel_->setText(titleForState(s).value_or(QString()));
    titleLabel_->setTextColor(currentTitleColor());
  }
  imageView_->setImage(currentImage());
  setNeedsLayout();
  setNeedsDisplay();
  invalidateIntrinsicContentSize();
}

// --- Placement ---

Size Button::titleSize() const {
  // An empty title takes no width, so an image-only button centres its image alone.
  if (titleLabel_->text().isEmpty()) return {};
  return titleLabel_->sizeThatFits(Size());
}

void Button::layoutParts(Rect* titleOut, Rect* imageOut) const {
  const Rect content = bounds().standardized().inset(contentInsets_);
  const Size image = currentImage().size();
  Size title = titleSize();
  // The title is squeezed into what the image and the title insets leave: 100 wide, a 20-wide
  // image and insets of 5 on each side leave 70.
  const double room = content.width() - image.width - titleInsets_.left - titleInsets_.right;
  if (title.width > room) title.width = std::max(0.0, room);
  const ContentHorizontalAlignment h = contentHorizontalAlignment();
  const ContentVerticalAlignment v = contentVerticalAlignment();
  // Fill stretches the title over all the room beside the image, with the block starting at the
  // left edge.
  if (h == ContentHorizontalAlignment::Fill) title.width = std::max(0.0, room);

  const double total = image.width + title.width;
  // Image and title are placed as one block. With content 100 wide starting at 0, a 20-wide image
  // and a 50-wide title centre as a 70-wide block at x 15, putting the image at 15 and the title
  // at 35.
  double x = content.midX() - total / 2;
  if (h == ContentHorizontalAlignment::Left || h == ContentHorizontalAlignment::Fill) x = content.minX();
  if (h == ContentHorizontalAlignment::Right) x = content.maxX() - total;

  auto placeY = [&](double height) {
    switch (v) {
      case ContentVerticalAlignment::Top: return content.minY();
      case ContentVerticalAlignment::Bottom: return content.maxY() - height;
      case ContentVerticalAlignment::Fill: return content.minY();
      default: return content.midY() - height / 2;
    }
  };
  // The insets move each part: by half their difference when centred, by the near inset when
  // aligned to an edge.
  auto shiftX = [&](const EdgeInsets& e) {
    switch (h) {
      case ContentHorizontalAlignment::Left:
      case ContentHorizontalAlignment::Fill: return e.left;
      case ContentHorizontalAlignment::Right: return -e.right;
      default: return (e.left - e.right) / 2;
    }
  };
  auto shiftY = [&](const EdgeInsets& e) {
    switch (v) {
      case ContentVerticalAlignment::Top:
      case ContentVerticalAlignment::Fill: return e.top;
      case ContentVerticalAlignment::Bottom: return -e.bottom;
      default: return (e.top - e.bottom) / 2;
    }
  };
  // With vertical Fill, both parts take the content's full height, starting from its top.
  const double imageHeight = v == ContentVerticalAlignment::Fill ? content.height() : image.height;
  const double titleHeight = v == ContentVerticalAlignment::Fill ? content.height() : title.height;
  if (imageOut) {
    *imageOut = Rect(x + shiftX(imageInsets_), placeY(imageHeight) + shiftY(imageInsets_), image.width, imageHeight);
  }
  if (titleOut) {
    *titleOut = Rect(x + image.width + shiftX(titleInsets_), placeY(titleHeight) + shiftY(titleInsets_), title.width,
                     titleHeight);
  }
}

Rect Button::titleRect() const {
  Rect r;
  layoutParts(&r, nullptr);
  return r;
}

Rect Button::imageRect() const {
  Rect r;
  layoutParts(nullptr, &r);
  return r;
}

void Button::layoutSubviews() {
  Rect title, image;
  layoutParts(&title, &image);
  titleLabel_->setFrame(title);
  imageView_->setFrame(image);
  // Parts with nothing to show are hidden as well as placed.
  titleLabel_->setHidden(titleLabel_->text().isEmpty());
  imageView_->setHidden(imageView_->image().isNull());
}

Size Button::intrinsicContentSize() const { return sizeThatFits(Size()); }

// The offered size is ignored. A 20x20 image, a 50x18 title and content insets of 5 on each side
// give 80x30, which a 100x40 background raises to 100x40.
Size Button::sizeThatFits(Size) const {
  const Size image = currentImage().size();
  const Size title = titleSize();
  // The background image is shown whole at least, as on the platform.
  const Size background = currentBackgroundImage().size();
  return Size(
      std::max(background.width, image.width + title.width + contentInsets_.left + contentInsets_.right),
      std::max(background.height, std::max(image.height, title.height) + contentInsets_.top + contentInsets_.bottom));
}

void Button::paint(DrawingContext& context) const {
  const Image background = currentBackgroundImage();
  // The background is stretched over the whole bounds; the title and image draw in their own
  // subviews.
  if (!background.isNull()) context.drawImage(background, bounds());
}

}  // namespace kit
