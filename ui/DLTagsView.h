/*
 * Declares a view that turns a list of texts into tappable tag labels. The style fields are read
 * only by setTags, and the width_ and height_ it records are what both size queries return.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/View.h"
#include "ui/DLTagsViewDelegate.h"

namespace kit {
class GestureRecognizer;
}

// Texts laid out as capsule tag labels in rows that wrap at a preferred width; reports which
// tag was tapped. Each new list rebuilds the view from scratch. Main thread.
class DLTagsView : public kit::View {
public:
  explicit DLTagsView(const kit::Rect& frame = kit::Rect()) : kit::View(frame) {}

  [[nodiscard]] const QStringList& tags() const { return tags_; }
  // Lays the view out again for the texts.
  void setTags(const QStringList& tags);

  // Zero until setTags lays out a non-empty list.
  [[nodiscard]] kit::Size intrinsicContentSize() const override { return kit::Size(width_, height_); }
  // The size the last layout needs, whatever the given size.
  [[nodiscard]] kit::Size sizeThatFits(kit::Size) const override { return kit::Size(width_, height_); }

  // Called by each label's tap recognizer and passed on only to a delegate that still exists.
  void tagTaped(kit::GestureRecognizer& recognizer, long index);

  [[nodiscard]] const kit::Color& tagColor() const { return tagColor_; }
  // The style setters only store their value; labels already shown keep their look until the next
  // setTags.
  void setTagColor(const kit::Color& color) { tagColor_ = color; }
  [[nodiscard]] const std::optional<kit::Color>& tagBackgroundColor() const { return tagBackgroundColor_; }
  void setTagBackgroundColor(std::optional<kit::Color> color) { tagBackgroundColor_ = std::move(color); }
  [[nodiscard]] const std::optional<kit::Color>& borderColor() const { return borderColor_; }
  void setBorderColor(std::optional<kit::Color> color) { borderColor_ = std::move(color); }
  [[nodiscard]] const kit::Font& tagFont() const { return tagFont_; }
  void setTagFont(const kit::Font& font) { tagFont_ = font; }
  [[nodiscard]] double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  // Compared with each label's right edge plus the right margin; at the default of 0, every tag
  // opens its own row.
  void setPreferredMaxLayoutWidth(double width) { preferredMaxLayoutWidth_ = width; }
  [[nodiscard]] const kit::EdgeInsets& margin() const { return margin_; }
  void setMargin(const kit::EdgeInsets& margin) { margin_ = margin; }
  [[nodiscard]] kit::Point itemSpace() const { return itemSpace_; }
  // x is the gap between tags in a row, y the gap between rows.
  void setItemSpace(kit::Point space) { itemSpace_ = space; }
  // Empty once the delegate has been freed; the view never owns it.
  [[nodiscard]] std::shared_ptr<DLTagsViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DLTagsViewDelegate> delegate) { delegate_ = std::move(delegate); }

private:
  QStringList tags_;
  kit::Color tagColor_ = kit::Color::blackColor();
  std::optional<kit::Color> tagBackgroundColor_;
  std::optional<kit::Color> borderColor_;
  kit::Font tagFont_;
  double preferredMaxLayoutWidth_ = 0;
  kit::EdgeInsets margin_;
  kit::Point itemSpace_;
  std::weak_ptr<DLTagsViewDelegate> delegate_;
  double width_ = 0;
  double height_ = 0;
};
