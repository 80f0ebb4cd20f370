/*
 * A table row cell: a white, clipping view with a content view for the standard labels and image,
 * optional background and selected-background views, an accessory at the right end, a half-point
 * separator along the bottom, and a delete button uncovered by swiping. Most parts are made on
 * first access, added as subviews, and mark layout as needed. layoutSubviews then places
 * everything from the bounds, the swipe offset and the style. A swipe offset moves the content
 * view, accessory and separator left by the same amount, while the delete button, kept below the
 * content view, slides in from the right edge. Selection and highlight share one look, which
 * updateSelectionLook recomputes whenever either flag, the selection style or the selected
 * background changes.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace kit {

namespace {

constexpr double kMargin = 15;
// Width kept free at the right for a standard chevron or checkmark; a custom accessory view
// reserves its own width plus two margins instead.
constexpr double kAccessoryArea = 33;
constexpr double kDeleteButtonMinimumWidth = 74;

Color separatorGrey() { return Color::fromRGBA(200 / 255.0, 199 / 255.0, 204 / 255.0); }
Color detailGrey() { return Color::fromRGBA(142 / 255.0, 142 / 255.0, 147 / 255.0); }

// The chevron or checkmark drawn at a row's right end.
class StandardAccessory : public View {
public:
  explicit StandardAccessory(TableViewCell::AccessoryType type) : type_(type) {
    setUserInteractionEnabled(false);
    // A checkmark is drawn in 14 by 13 points and a chevron in 8 by 13; the cell's layout reads
    // these bounds to place the accessory.
    setBounds(Rect(0, 0, type == TableViewCell::AccessoryType::Checkmark ? 14 : 8, 13));
  }
  [[nodiscard]] bool paintsContent() const override { return true; }
  void paint(DrawingContext& context) const override {
    const Rect b = bounds();
    Path path;
    // Saving and restoring keeps the line width, caps, joins and stroke colour from leaking into
    // later drawing.
    context.save();
    context.setLineWidth(2);
    context.setLineCap(LineCap::Round);
    context.setLineJoin(LineJoin::Round);
    if (type_ == TableViewCell::AccessoryType::Checkmark) {
      path.moveTo(Point(b.x() + 1, b.midY()));
      path.addLineTo(Point(b.x() + 5, b.maxY() - 1.5));
      path.addLineTo(Point(b.maxX() - 1, b.y() + 1));
      context.setStrokeColor(tintColor());
    } else {
      path.moveTo(Point(b.x() + 1.5, b.y() + 1.5));
      path.addLineTo(Point(b.maxX() - 1.5, b.midY()));
      path.addLineTo(Point(b.x() + 1.5, b.maxY() - 1.5));
      context.setStrokeColor(Color::fromRGBA(199 / 255.0, 199 / 255.0, 204 / 255.0));
    }
    context.stroke(path);
    context.restore();
  }

private:
  TableViewCell::AccessoryType type_;
};

}  // namespace

TableViewCell::TableViewCell(Style style, const QString& reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(reuseIdentifier) {
  setBackgroundColor(Color::whiteColor());
  // Clipping hides the delete button, which sits just past the right edge while the offset is 0,
  // and whatever the swipe pushes off the left.
  setClipsToBounds(true);
  contentView_ = std::make_shared<View>(bounds());
  addSubview(contentView_);
  separator_ = std::make_shared<View>();
  separator_->setBackgroundColor(separatorGrey());
  separator_->setUserInteractionEnabled(false);
  addSubview(separator_);
}

TableViewCell::~TableViewCell() = default;

// --- Parts ---

std::shared_ptr<Label> TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    // Value2 puts a small, right-aligned, blue title in a narrow left column; every other style
    // uses 17 points.
    textLabel_->setFont(Font::systemFont(style_ == Style::Value2 ? 12 : 17));
    if (style_ == Style::Value2) {
      textLabel_->setTextAlignment(TextAlignment::Right);
      textLabel_->setTextColor(Color::systemBlueColor());
    }
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  // The default style never has a detail label, so callers get none and layout never looks for
  // one.
  if (style_ == Style::Default) return nullptr;
  if (!detailLabel_) {
    detailLabel_ = std::make_shared<Label>();
    switch (style_) {
      case Style::Value1:
        detailLabel_->setFont(Font::systemFont(17));
        detailLabel_->setTextColor(detailGrey());
        detailLabel_->setTextAlignment(TextAlignment::Right);
        break;
      case Style::Value2: detailLabel_->setFont(Font::systemFont(15)); break;
      // Any other style with a detail label (Subtitle here) uses the small 12-point line under the
      // title.
      default: detailLabel_->setFont(Font::systemFont(12)); break;
    }
    contentView_->addSubview(detailLabel_);
    setNeedsLayout();
  }
  return detailLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    imageView_->setContentMode(ContentMode::ScaleAspectFit);
    // Index 0 keeps the image beneath labels already in the content view.
    contentView_->insertSubview(imageView_, 0);
    setNeedsLayout();
  }
  return imageView_;
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

std::shared_ptr<View> TableViewCell::selectedBackgroundView() {
  if (!selectedBackgroundView_) {
    selectedBackgroundView_ = std::make_shared<View>();
    selectedBackgroundView_->setBackgroundColor(Color::fromRGBA(217 / 255.0, 217 / 255.0, 217 / 255.0));
    selectedBackgroundView_->setUserInteractionEnabled(false);
    selectedBackgroundView_->setHidden(true);
    // Below the content view, so the labels draw over the grey; it stays hidden until
    // updateSelectionLook shows it.
    insertSubviewBelow(selectedBackgroundView_, contentView_.get());
    setNeedsLayout();
  }
  return selectedBackgroundView_;
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  if (selectedBackgroundView_) {
    selectedBackgroundView_->setHidden(true);
    insertSubviewBelow(selectedBackgroundView_, contentView_.get());
  }
  // A replacement starts hidden and is shown at once if the cell is already selected or
  // highlighted; clearing it while shown makes a default grey one.
  updateSelectionLook();
  setNeedsLayout();
}

// --- Accessory ---

void TableViewCell::setAccessoryType(AccessoryType type) {
  if (type == accessoryType_) return;
  accessoryType_ = type;
  if (standardAccessory_) standardAccessory_->removeFromSuperview();
  standardAccessory_.reset();
  if (type != AccessoryType::None) {
    // Any accessory type other than Checkmark is drawn as the chevron.
    const auto shape = type == AccessoryType::Checkmark ? AccessoryType::Checkmark : AccessoryType::DisclosureIndicator;
    standardAccessory_ = std::make_shared<StandardAccessory>(shape);
    // A custom accessory view wins. The standard one is kept but only added back when the custom
    // view is cleared.
    if (!accessoryView_) addSubview(standardAccessory_);
  }
  setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) {
    if (standardAccessory_) standardAccessory_->removeFromSuperview();
    addSubview(accessoryView_);
  } else if (standardAccessory_) {
    addSubview(standardAccessory_);
  }
  setNeedsLayout();
}

double TableViewCell::accessoryWidth() const {
  // For example, a 51-wide custom view reserves 81 points, a standard accessory 33, and none 0.
  if (accessoryView_) return accessoryView_->bounds().width() + 2 * kMargin;
  return accessoryType_ == AccessoryType::None ? 0 : kAccessoryArea;
}

// --- Selection ---

void TableViewCell::setSelectionStyle(SelectionStyle style) {
  selectionStyle_ = style;
  updateSelectionLook();
}

// The animated flag is ignored; the look changes at once.
void TableViewCell::setSelected(bool selected, bool) {
  if (selected_ == selected) return;
  selected_ = selected;
  updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  updateSelectionLook();
}

void TableViewCell::updateSelectionLook() {
  const bool show = (selected_ || highlighted_) && selectionStyle_ != SelectionStyle::None;
  // Showing the look creates the default selected background if there is none yet.
  if (show) (void)selectedBackgroundView();
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!show);
  if (textLabel_) textLabel_->setHighlighted(show);
  if (detailLabel_) detailLabel_->setHighlighted(show);
  if (imageView_) imageView_->setHighlighted(show);
}

// --- Separator ---

void TableViewCell::setSeparatorInset(const EdgeInsets& inset) {
  separatorInset_ = inset;
  setNeedsLayout();
}

void TableViewCell::setShowsSeparator(bool on) {
  showsSeparator_ = on;
  separator_->setHidden(!on);
}

void TableViewCell::setSeparatorColor(const Color& color) { separator_->setBackgroundColor(color); }

// --- Swipe to delete ---

void TableViewCell::setSwipeOffset(double offset) {
  // Negative offsets clamp to 0. Laying out at once lets the frames follow each drag step without
  // waiting for the next layout pass.
  swipeOffset_ = std::max(0.0, offset);
  setNeedsLayout();
  layoutIfNeeded();
}

void TableViewCell::showDeleteConfirmation(const QString& title, std::function<void()> action) {
  if (!deleteButton_) {
    deleteButton_ = std::make_shared<Button>();
    deleteButton_->setBackgroundColor(Color::fromRGBA(1, 59 / 255.0, 48 / 255.0));
    deleteButton_->setTitleColor(Color::whiteColor());
    deleteButton_->setFont(Font::systemFont(17));
    insertSubviewBelow(deleteButton_, contentView_.get());
  }
  deleteButton_->setTitle(title);
  // Dropping the previous targets keeps a reused cell from running an earlier row's delete action.
  deleteButton_->removeTargets(AllEvents);
  deleteButton_->addTarget(TouchUpInside, [action = std::move(action)](Control&) {
    if (action) action();
  });
  // The title's width plus 30 points of padding, never under 74: a 50-point title gives 80, a
  // 30-point one gives 74.
  const double width = std::max(kDeleteButtonMinimumWidth, text::sizeWithFont(title, deleteButton_->font()).width + 30);
  // The height is taken from the cell now, and layoutSubviews later matches it to the bounds
  // anyway.
  deleteButton_->setBounds(Rect(0, 0, width, bounds().height()));
  setNeedsLayout();
}

void TableViewCell::hideDeleteConfirmation() {
  if (deleteButton_) deleteButton_->removeFromSuperview();
  deleteButton_.reset();
  setSwipeOffset(0);
}

void TableViewCell::prepareForReuse() {
  // A pooled cell comes back unselected, unhighlighted, closed and fully opaque, whatever state
  // its last row left it in.
  setSelected(false, false);
  setHighlighted(false, false);
  hideDeleteConfirmation();
  setAlpha(1);
}

// --- Layout ---

void TableViewCell::layoutSubviews() {
  const Rect b = bounds();
  const double shift = -swipeOffset_;
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
  const double accessory = accessoryWidth();
  // The content view loses the accessory area: a 320-wide cell with a chevron gets 287 points,
  // moved left by the swipe offset.
  contentView_->setFrame(Rect(shift, 0, std::max(0.0, b.width() - accessory), b.height()));
  if (deleteButton_) {
    const double w = deleteButton_->bounds().width();
    // The button's left edge is the width minus the offset, capped at the button's width. With an
    // 80-wide button in a 320 cell, offset 40 puts it at 280 (half shown), and any offset from 80
    // upward pins it at 240.
    deleteButton_->setFrame(Rect(b.width() - std::min(swipeOffset_, w), 0, w, b.height()));
  }
  View* shown = accessoryView_ ? accessoryView_.get() : standardAccessory_.get();
  if (shown) {
    const Size s = shown->bounds().size;
    // Right-aligned one margin from the edge, centred vertically, and moved with the swipe like
    // the content.
    shown->setFrame(Rect(b.width() - kMargin - s.width + shift, (b.height() - s.height) / 2, s.width, s.height));
  }
  const double line = 0.5;
  // Its width ignores the swipe shift, so a swiped separator ends short of the right edge by the
  // offset.
  separator_->setFrame(Rect(separatorInset_.left + shift, b.height() - line,
                            std::max(0.0, b.width() - separatorInset_.left - separatorInset_.right), line));

  // The standard parts, by style.
  const Rect c = contentView_->bounds();
  double x = kMargin;
  if (imageView_ && !imageView_->image().isNull()) {
    Size s = imageView_->image().size();
    // An image taller than the row shrinks to the row's height with its aspect kept: 60 by 88 in a
    // 44 row becomes 30 by 44, and the text then starts at 15 + 30 + 15 = 60.
    if (s.height > c.height()) s = Size(s.width * c.height() / s.height, c.height());
    imageView_->setFrame(Rect(kMargin, (c.height() - s.height) / 2, s.width, s.height));
    x = kMargin + s.width + kMargin;
  } else if (imageView_) {
    // An image view without an image takes no space, and text starts at the plain margin.
    imageView_->setFrame(Rect());
  }
  const double right = c.width() - kMargin;
  // A detail label with empty text counts as absent, so the title gets the whole width and no gap.
  const bool hasDetail = detailLabel_ && !detailLabel_->text().isEmpty();
  switch (style_) {
    case Style::Default:
      if (textLabel_) textLabel_->setFrame(Rect(x, 0, std::max(0.0, right - x), c.height()));
      break;
    case Style::Value1: {
      double detailWidth = 0;
      if (hasDetail) {
        // The detail takes its fitted width, capped at the space left, flush right. The title
        // fills what remains, less a 6-point gap.
        detailWidth = std::min(detailLabel_->sizeThatFits(Size(right - x, c.height())).width, right - x);
        detailLabel_->setFrame(Rect(right - detailWidth, 0, detailWidth, c.height()));
      }
      if (textLabel_) {
        const double gap = hasDetail ? 6 : 0;
        textLabel_->setFrame(Rect(x, 0, std::max(0.0, right - x - detailWidth - gap), c.height()));
      }
      break;
    }
    case Style::Value2:
      // Fixed columns: a 67-point title, then the detail 73 points after the start, which leaves a
      // 6-point gap.
      if (textLabel_) textLabel_->setFrame(Rect(x, 0, 67, c.height()));
      if (detailLabel_) detailLabel_->setFrame(Rect(x + 73, 0, std::max(0.0, right - x - 73), c.height()));
      break;
    case Style::Subtitle: {
      const double textH = textLabel_ ? std::ceil(textLabel_->font().lineHeight()) : 0;
      const double detailH = hasDetail ? std::ceil(detailLabel_->font().lineHeight()) : 0;
      // Title and detail stack as whole line heights centred together. Without detail text the
      // title is centred alone in the row.
      const double top = (c.height() - textH - detailH) / 2;
      if (textLabel_) textLabel_->setFrame(Rect(x, top, std::max(0.0, right - x), textH));
      if (detailLabel_) detailLabel_->setFrame(Rect(x, top + textH, std::max(0.0, right - x), detailH));
      break;
    }
  }
}

}  // namespace kit
