/*
 * Implements a one-line editable text field. The text and selection live in an EditableText, and a
 * TextEditLayout is rebuilt by relayout whenever the shown text, font, alignment, secure mode or
 * editing state changes. Drawing and the caret place that layout in the active text rect, shifted
 * by alignment and a scroll offset. Typed, pasted and deleted text becomes an Edit that replace
 * applies only after the delegate's shouldChangeCharacters agrees; it then relays out and sends
 * EditingChanged and the change notification. Editing begins in becomeFirstResponder, after a tap
 * or a clear, and ends through resignFirstResponder or a move to another window, each with
 * actions, a delegate call and a notification in that order.
 */
#include "platform/ui/TextField.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/TextFieldDelegate.h"

namespace kit {

namespace {

// The clear button is a square this size, placed 6 points in from the right edge and centred
// vertically (see clearButtonRect and sizeThatFits).
constexpr double kClearButtonSize = 19;
// Also reserved by scrollOffset and caretRect so that a caret at the very end of the text stays
// inside the area.
constexpr double kCaretWidth = 2;

Color placeholderGrey() { return Color::fromRGBA(199 / 255.0, 199 / 255.0, 205 / 255.0); }

// Insets of the text within the border, by border style.
double sideInset(TextField::BorderStyle style) {
  // Applied to both sides: textRect takes it from the left and at least from the right, and
  // sizeThatFits adds it twice.
  switch (style) {
    case TextField::BorderStyle::RoundedRect: return 7;
    case TextField::BorderStyle::Line:
    case TextField::BorderStyle::Bezel: return 3;
    default: return 0;
  }
}

}  // namespace

// The initial relayout builds a layout from the default font and empty text.
TextField::TextField(const Rect& frame) : Control(frame) {
  setContentVerticalAlignment(ContentVerticalAlignment::Center);
  relayout();
}

TextField::~TextField() = default;

// --- Text ---

void TextField::setText(const QString& text) {
  // Text set here is not put to the delegate and sends no events.
  value_.setText(text);
  relayout();
}

void TextField::setPlaceholder(const QString& placeholder) {
  placeholder_ = placeholder;
  // Dropping the attributed placeholder makes paint draw this plain one in grey.
  attributedPlaceholder_.reset();
  setNeedsDisplay();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
  attributedPlaceholder_ = std::move(placeholder);
  // Keeping the plain string in step lets paint's emptiness check work for an attributed
  // placeholder too; clearing the attributed one empties both.
  placeholder_ = attributedPlaceholder_ ? attributedPlaceholder_->string() : QString();
  setNeedsDisplay();
}

QString TextField::displayedText() const {
  if (!secure_) return value_.text();
  // One dot per UTF-16 unit, so indices in the shown text match those of value_. A character
  // outside the basic plane therefore shows as two dots.
  return QString(value_.text().size(), QChar(0x2022));
}

// Replacing each break with one space keeps the length, so caret indices stay valid. A wrap width
// of 0 keeps the layout on one line.
void TextField::relayout() {
  QString shown = displayedText();
  // One line: line breaks show as spaces.
  shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
  shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
  layout_.setText(shown, font_, 0, alignment_);
  setNeedsDisplay();
}

// --- Look ---

void TextField::setFont(const Font& font) {
  font_ = font;
  relayout();
}

void TextField::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  relayout();
}

void TextField::setBorderStyle(BorderStyle style) {
  borderStyle_ = style;
  // For a rounded border without a background colour, the view's background becomes clear; paint
  // fills the rounded shape white itself.
  if (style == BorderStyle::RoundedRect && !backgroundColor()) setBackgroundColor(Color::clearColor());
  setNeedsDisplay();
}

void TextField::setClearButtonMode(ViewMode mode) {
  clearButtonMode_ = mode;
  setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
  secure_ = secure;
  // Switching between dots and text changes widths, so the layout is rebuilt.
  relayout();
}

void TextField::setSelectedRange(TextRange range) {
  value_.setSelectedRange(range);
  selectionDidChange();
}

void TextField::selectionDidChange() { setNeedsDisplay(); }

// --- Placement ---

Rect TextField::borderRect(const Rect& bounds) const { return bounds; }

Rect TextField::textRect(const Rect& bounds) const {
  const double inset = sideInset(borderStyle_);
  double right = inset;
  // The right inset grows to cover the clear button. With bounds at x 0 and width 200, the
  // button's x is 175, so the right inset is max(inset, 25).
  if (isClearButtonShown()) right = std::max(right, bounds.width() - clearButtonRect(bounds).x());
  // Clamped so that a narrow field gives an empty area, never a negative width.
  return Rect(bounds.x() + inset, bounds.y(), std::max(0.0, bounds.width() - inset - right), bounds.height());
}

Rect TextField::placeholderRect(const Rect& bounds) const { return textRect(bounds); }

Rect TextField::editingRect(const Rect& bounds) const { return textRect(bounds); }

Rect TextField::clearButtonRect(const Rect& bounds) const {
  return Rect(bounds.maxX() - kClearButtonSize - 6, bounds.y() + (bounds.height() - kClearButtonSize) / 2,
              kClearButtonSize, kClearButtonSize);
}

bool TextField::isClearButtonShown() const {
  // Empty text never shows the button, whatever the mode.
  if (value_.text().isEmpty()) return false;
  switch (clearButtonMode_) {
    case ViewMode::Never: return false;
    case ViewMode::WhileEditing: return editing_;
    case ViewMode::UnlessEditing: return !editing_;
    case ViewMode::Always: return true;
  }
  // Reached only for a value outside the enum.
  return false;
}

// Both rects default to textRect; a subclass can make them differ.
Rect TextField::activeTextRect() const { return editing_ ? editingRect(bounds()) : textRect(bounds()); }

double TextField::alignmentOffset(const Rect& area) const {
  // When the text is wider than the area, it starts at the left and scrollOffset shifts it
  // instead.
  const double free = area.width() - layout_.size().width;
  if (free <= 0) return 0;
  switch (alignment_) {
    case TextAlignment::Center: return free / 2;
    case TextAlignment::Right: return free;
    default: return 0;
  }
}

double TextField::scrollOffset(const Rect& area) const {
  // Recomputed from the caret on each call rather than remembered. With area 100, text 300 and
  // caret x 250, the result is clamp(152, 0, 202) = 152, so the caret's left edge lands 98 in;
  // with a caret x of 20 it is 0.
  if (!editing_ || layout_.size().width <= area.width()) return 0;
  const double caretX = layout_.caretPoint(value_.caret()).x;
  return std::clamp(caretX - area.width() + kCaretWidth, 0.0, layout_.size().width - area.width() + kCaretWidth);
}

Point TextField::textOrigin() const {
  const Rect area = activeTextRect();
  // Vertically centres one line of the layout in the area.
  return Point(area.x() + alignmentOffset(area) - scrollOffset(area),
               area.y() + (area.height() - layout_.lineHeight()) / 2);
}

std::optional<Rect> TextField::caretRect() const {
  if (!editing_) return std::nullopt;
  const Rect area = activeTextRect();
  const double x = textOrigin().x + layout_.caretPoint(value_.caret()).x;
  const double h = layout_.lineHeight();
  // The min keeps a caret at the far right edge visible. Right-aligned text that fills to maxX
  // would otherwise put the caret wholly outside the clip.
  return Rect(std::min(x, area.maxX() - kCaretWidth), area.y() + (area.height() - h) / 2, kCaretWidth, h);
}

Size TextField::sizeThatFits(Size) const {
  const double inset = sideInset(borderStyle_);
  // The given size is ignored. Height is the rounded-up line height plus 10 for a rounded border
  // or 4 otherwise; width adds both insets and, when shown, the clear button with its 6-point
  // margin.
  const double height = std::ceil(layout_.lineHeight()) + (borderStyle_ == BorderStyle::RoundedRect ? 10 : 4);
  return Size(std::ceil(layout_.size().width) + 2 * inset + (isClearButtonShown() ? kClearButtonSize + 6 : 0), height);
}

// --- Drawing ---

void TextField::paint(DrawingContext& context) const {
  const Rect b = bounds();
  const Rect border = borderRect(b);
  switch (borderStyle_) {
    case BorderStyle::RoundedRect: {
      // Inset by half the 0.5 stroke, so the outline lies inside the bounds. The fill is white
      // regardless of backgroundColor.
      const Path path = Path::roundedRect(border.insetBy(0.25, 0.25), 5);
      context.fill(path, Color::whiteColor());
      context.save();
      context.setStrokeColor(Color::fromWhite(0.75));
      context.setLineWidth(0.5);
      context.stroke(path);
      context.restore();
      break;
    }
    case BorderStyle::Line:
    case BorderStyle::Bezel: {
      context.save();
      context.setStrokeColor(borderStyle_ == BorderStyle::Line ? Color::blackColor() : Color::fromWhite(0.5));
      context.setLineWidth(1);
      // A half-point inset centres the 1-point line on the pixel grid.
      context.strokeRect(border.insetBy(0.5, 0.5));
      context.restore();
      break;
    }
    case BorderStyle::None: break;
  }

  const Rect area = activeTextRect();
  context.save();
  // The clip keeps scrolled or overflowing text and the selection off the border and clear button.
  // The caret is drawn after restore, so caretRect's own clamp keeps it in place.
  context.clipToRect(area);
  const TextRange selected = value_.selectedRange();
  // The placeholder shows only while the text is empty. It is laid out as a single tail-truncated
  // line within placeholderRect and centred vertically.
  if (value_.text().isEmpty() && !placeholder_.isEmpty()) {
    const Rect place = placeholderRect(b);
    TextStyle style;
    style.font = font_;
    style.color = placeholderGrey();
    style.alignment = alignment_;
    style.lineBreakMode = LineBreakMode::TruncatingTail;
    TextLayout::Constraints limits;
    limits.width = place.width();
    limits.maxLines = 1;
    const TextLayout placeholder = attributedPlaceholder_ ? TextLayout(*attributedPlaceholder_, style, limits)
                                                          : TextLayout(placeholder_, style, limits);
    const double h = placeholder.size().height;
    context.drawText(placeholder, Rect(place.x(), place.y() + (place.height() - h) / 2, place.width(), h));
  } else if (!value_.text().isEmpty()) {
    const double h = layout_.lineHeight();
    const Point origin = textOrigin();
    // One line means one highlight rectangle, spanning the caret x positions of the selection's
    // two ends. It is drawn only while editing, at a quarter of the tint's alpha.
    if (editing_ && selected.length > 0) {
      const double x0 = layout_.caretPoint(selected.location).x;
      const double x1 = layout_.caretPoint(selected.end()).x;
      context.fillRect(Rect(origin.x + x0, origin.y, x1 - x0, h), tintColor().withAlpha(0.25));
    }
    // A disabled field draws its text at half the colour's alpha.
    layout_.draw(context.painter(), origin, isEnabled() ? textColor_ : textColor_.withAlpha(textColor_.alpha() * 0.5));
  }
  context.restore();

  // caretRect is none unless editing, and the caret is hidden while a range is selected.
  if (const auto caret = caretRect(); caret && selected.length == 0) context.fillRect(*caret, tintColor());

  if (isClearButtonShown()) {
    const Rect r = clearButtonRect(b);
    context.fill(Path::ovalInRect(r), Color::fromRGBA(142 / 255.0, 142 / 255.0, 147 / 255.0, 0.8));
    // Each arm of the cross reaches 20% of the button's width from the centre, 3.8 points for a
    // 19-point button.
    const double d = r.width() * 0.2;
    Path cross;
    cross.moveTo(Point(r.midX() - d, r.midY() - d));
    cross.addLineTo(Point(r.midX() + d, r.midY() + d));
    cross.moveTo(Point(r.midX() + d, r.midY() - d));
    cross.addLineTo(Point(r.midX() - d, r.midY() + d));
    context.save();
    context.setStrokeColor(Color::whiteColor());
    context.setLineWidth(1.5);
    context.setLineCap(LineCap::Round);
    context.stroke(cross);
    context.restore();
  }
}

// --- First responder ---

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

bool TextField::becomeFirstResponder() {
  // Already editing: succeeds without asking the delegate again.
  if (editing_ && isFirstResponder()) return true;
  if (!canBecomeFirstResponder() || !firstResponderWindow()) return false;
  // A shared owner held across the delegate, action and notification calls below keeps the field
  // alive while they run.
  const auto keep = sharedView();
  // A refusal happens before the responder changes, so nothing about the field changes.
  if (const auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!Responder::becomeFirstResponder()) return false;
  editing_ = true;
  // Editing starts with the caret after the last UTF-16 unit.
  value_.setSelectedRange(TextRange{int(value_.text().size()), 0});
  relayout();
  sendActionsForControlEvents(EditingDidBegin);
  if (const auto d = delegate()) d->textFieldDidBeginEditing(*this);
  NotificationCenter::defaultCenter().post(TextFieldTextDidBeginEditingNotification,
                                           std::static_pointer_cast<TextField>(sharedView()));
  return true;
}

bool TextField::resignFirstResponder() {
  // When not editing, the delegate is not asked and no end events are sent.
  if (!editing_) return Responder::resignFirstResponder();
  const auto keep = sharedView();
  if (const auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
  if (!Responder::resignFirstResponder()) return false;
  // endEditing runs only once the responder has actually resigned.
  endEditing();
  return true;
}

void TextField::endEditing() {
  // The guard keeps the end events from being sent twice when both willMoveToWindow and
  // resignation reach here.
  if (!editing_) return;
  editing_ = false;
  relayout();
  sendActionsForControlEvents(EditingDidEnd);
  if (const auto d = delegate()) d->textFieldDidEndEditing(*this);
  NotificationCenter::defaultCenter().post(TextFieldTextDidEndEditingNotification,
                                           std::static_pointer_cast<TextField>(sharedView()));
}

void TextField::willMoveToWindow(View* newWindow) {
  // A field leaving its window stops editing whatever its delegate would say.
  if (editing_ && newWindow != window().get()) {
    const auto keep = sharedView();
    Responder::resignFirstResponder();
    endEditing();
  }
}

// --- Keys ---

void TextField::insertText(const QString& typed) {
  // Only a lone "\n" or "\r" counts as the return key; text with breaks among other characters
  // goes through insertion.
  if (typed == QLatin1String("\n") || typed == QLatin1String("\r")) {
    insertReturn();
    return;
  }
  if (const auto edit = value_.insertion(typed, rules())) replace(*edit);
}

bool TextField::insertReturn() {
  const auto keep = sharedView();
  const auto d = delegate();
  // A delegate answer of no counts as handled: true is returned, with no actions and no
  // resignation.
  if (d && !d->textFieldShouldReturn(*this)) return true;
  // Counted before sending, so whether the field resigns depends on the actions registered when
  // the key arrived.
  const bool acted = actionCount(EditingDidEndOnExit) > 0;
  sendActionsForControlEvents(EditingDidEndOnExit);
  if (acted) resignFirstResponder();
  return acted;
}

void TextField::deleteBackward() {
  if (const auto edit = value_.backwardDeletion()) replace(*edit);
}

void TextField::deleteForward() {
  if (!editing_) return;
  if (const auto edit = value_.forwardDeletion()) replace(*edit);
}

void TextField::moveCaret(CaretMove move, bool extend) {
  if (!editing_) return;
  // The layout is passed so that line moves can use it; with one line, LineUp and LineDown find no
  // other line.
  value_.moveCaret(move, extend, layout_);
  selectionDidChange();
}

void TextField::selectAll() {
  if (!editing_) return;
  value_.selectAll();
  selectionDidChange();
}

QString TextField::copyableText() const {
  // Secure text is never handed out, nor is anything copied while not editing.
  if (secure_ || !editing_) return QString();
  return value_.selectedText();
}

void TextField::paste(const QString& pasted) {
  if (!editing_) return;
  if (const auto edit = value_.insertion(pasted, rules())) replace(*edit);
}

void TextField::placeCaretAt(Point point) {
  // Subtracting textOrigin turns a point in the field's space into layout space, undoing both the
  // alignment and the scroll offset.
  if (editing_) setSelectedRange(TextRange{layout_.indexAt(point - textOrigin()), 0});
}

void TextField::replace(const EditableText::Edit& edit) {
  const auto keep = sharedView();
  // apply asks this closure with the range and replacement. With no delegate, every change is
  // allowed; a refusal leaves value_ unchanged and skips relayout and events.
  const bool applied = value_.apply(edit, [this](TextRange range, const QString& replacement) {
    const auto d = delegate();
    return !d || d->shouldChangeCharacters(*this, range, replacement);
  });
  if (!applied) return;
  relayout();
  textDidChange();
}

void TextField::textDidChange() {
  // Actions first, then the notification.
  sendActionsForControlEvents(EditingChanged);
  NotificationCenter::defaultCenter().post(TextFieldTextDidChangeNotification,
                                           std::static_pointer_cast<TextField>(sharedView()));
}

// --- Touches ---

void TextField::touchesBegan(const TouchSet& touches, const Event& event) {
  // Reset on every press, so only a press that begins on the button can clear.
  pressOnClearButton_ = false;
  if (isEnabled() && !touches.empty() && isClearButtonShown()) {
    // Only the first touch counts. The hit area is 8 points larger on each side, 35 points square
    // for a 19-point button.
    pressOnClearButton_ = clearButtonRect(bounds()).insetBy(-8, -8).contains(touches.front()->locationInView(this));
  }
  Control::touchesBegan(touches, event);
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
  // The enabled state and a shared owner are taken before Control's own handling runs.
  const bool enabled = isEnabled();
  const auto keep = sharedView();
  Control::touchesEnded(touches, event);
  if (!enabled || touches.empty()) return;
  const Point p = touches.front()->locationInView(this);
  // A lift outside the bounds does nothing, even if the press began on the clear button.
  if (!bounds().contains(p)) return;
  // The button must still be shown at the lift as well as hit at the press.
  if (pressOnClearButton_ && isClearButtonShown()) {
    pressOnClearButton_ = false;
    if (const auto d = delegate(); d && !d->textFieldShouldClear(*this)) return;
    // A field not yet editing is asked to begin editing, but the text is cleared whether or not
    // that succeeds.
    if (!editing_) becomeFirstResponder();
    // Clearing bypasses shouldChangeCharacters, yet still sends EditingChanged and the change
    // notification.
    value_.setText(QString());
    relayout();
    textDidChange();
    return;
  }
  // The first tap only starts editing, with the caret at the end; later taps move the caret.
  if (!editing_) {
    becomeFirstResponder();
    return;
  }
  // Already editing: the caret goes where the finger lifted.
  placeCaretAt(p);
}

}  // namespace kit
