/*
 * Implements an editable multi-line text view on a scroll view. The EditableText value_ holds the
 * text, the selection and the edits. Any change to text, font, alignment or inset goes through
 * relayout, which re-wraps layout_ and resizes the scroll content. Key calls ask value_ for an
 * edit, and replace puts that edit past the delegate before applying it, re-laying out, scrolling
 * the caret into view and reporting the change. Editing starts with a tap or becomeFirstResponder
 * and ends through resign, setEditable(false) or a window change, all reaching endEditing.
 */
#include "platform/ui/TextView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/TextViewDelegate.h"

namespace kit {

namespace {
constexpr double kCaretWidth = 2;
}  // namespace

TextView::TextView(const Rect& frame) : ScrollView(frame) {
  setBackgroundColor(Color::whiteColor());
  setAlwaysBounceVertical(false);
  // Lays out once for the initial frame; laidOutWidth_ now equals the bounds' width, so
  // layoutSubviews skips re-wrapping until that width changes.
  relayout();
}

TextView::~TextView() = default;

// --- Text and look ---

void TextView::setText(const QString& text) {
  value_.setText(text);
  relayout();
}

void TextView::setFont(const Font& font) {
  font_ = font;
  relayout();
}

void TextView::setTextColor(const Color& color) {
  textColor_ = color;
  // Colour only affects drawing, so a redraw is enough and the text is not re-wrapped.
  setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  relayout();
}

void TextView::setTextContainerInset(const EdgeInsets& inset) {
  containerInset_ = inset;
  relayout();
}

void TextView::setEditable(bool editable) {
  editable_ = editable;
  // Ending a session this way goes through resignFirstResponder, so the delegate's should-end
  // question is still asked.
  if (!editable && editing_) resignFirstResponder();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate) {
  // The same delegate also serves the scroll view; the static cast works because TextViewDelegate
  // derives from ScrollViewDelegate. An expired pointer hands the scroll view an empty delegate.
  std::weak_ptr<ScrollViewDelegate> scrollDelegate;
  if (const auto strong = delegate.lock()) scrollDelegate = std::static_pointer_cast<ScrollViewDelegate>(strong);
  delegate_ = std::move(delegate);
  ScrollView::setDelegate(scrollDelegate);
}

void TextView::setSelectedRange(TextRange range) {
  value_.setSelectedRange(range);
  selectionDidChange();
}

void TextView::selectionDidChange() { setNeedsDisplay(); }

double TextView::wrapWidth(double viewWidth) const {
  // Example: a 320-wide view with zero side insets and padding 5 at each end wraps at 310; an
  // 8-wide view gives -2, raised to 1.
  return std::max(1.0, viewWidth - containerInset_.left - containerInset_.right - 2 * lineFragmentPadding());
}

// Layout coordinates are relative to this point, so selection rects, caret and tap hit-tests are
// shifted by it.
Point TextView::textOrigin() const { return Point(containerInset_.left + lineFragmentPadding(), containerInset_.top); }

void TextView::relayout() {
  // Records the width used so layoutSubviews can tell when wrapping is stale.
  laidOutWidth_ = bounds().width();
  layout_.setText(value_.text(), font_, wrapWidth(laidOutWidth_), alignment_);
  // Content is exactly as wide as the view, so it scrolls only vertically. Example: text 47.3 tall
  // with insets 8 and 8 gives 48 + 16 = 64.
  setContentSize(
      Size(bounds().width(), std::ceil(layout_.size().height) + containerInset_.top + containerInset_.bottom));
  setNeedsDisplay();
}

Size TextView::sizeThatFits(Size size) const {
  // A separate layout, so measuring never disturbs layout_.
  TextEditLayout probe;
  probe.setText(value_.text(), font_, wrapWidth(size.width), alignment_);
  return Size(size.width, std::ceil(probe.size().height + containerInset_.top + containerInset_.bottom));
}

void TextView::layoutSubviews() {
  // Only the width affects wrapping; a height change alone keeps the existing layout.
  if (bounds().width() != laidOutWidth_) relayout();
  ScrollView::layoutSubviews();
}

std::optional<Rect> TextView::caretRect() const {
  // A view that is first responder but only selectable has no caret.
  if (!editing_ || !editable_) return std::nullopt;
  const Point origin = textOrigin();
  const Point caret = layout_.caretPoint(value_.caret());
  // Clamps x so the 2-point caret stays left of the right inset even at the end of a full-width
  // line.
  const double maxX = bounds().width() - containerInset_.right - kCaretWidth;
  return Rect(std::min(origin.x + caret.x, maxX), origin.y + caret.y, kCaretWidth, layout_.lineHeight());
}

void TextView::keepCaretInView() {
  // Grows the caret rect 2 points above and below so it is not scrolled flush against an edge.
  if (const auto caret = caretRect()) scrollRectToVisible(caret->insetBy(0, -2), false);
}

// --- Drawing ---

void TextView::paint(DrawingContext& context) const {
  const TextRange selected = value_.selectedRange();
  // The selection is tinted at 25% alpha and drawn before the text, so the glyphs stay on top.
  if (editing_ && selected.length > 0) {
    const Point origin = textOrigin();
    for (const Rect& r : layout_.selectionRects(selected)) {
      context.fillRect(r.offsetBy(origin.x, origin.y), tintColor().withAlpha(0.25));
    }
  }
  layout_.draw(context.painter(), textOrigin(), textColor_);
  // caretRect is returned whatever the selection; the caret is drawn only when nothing is
  // selected.
  if (const auto caret = caretRect(); caret && selected.length == 0) context.fillRect(*caret, tintColor());
}

// --- First responder ---

bool TextView::becomeFirstResponder() {
  // Already editing: succeeds without asking the delegate again.
  if (editing_ && isFirstResponder()) return true;
  if (!canBecomeFirstResponder() || !firstResponderWindow()) return false;
  // A strong reference for the rest of the call, so delegate callbacks that drop the view do not
  // destroy it mid-call.
  const auto keep = sharedView();
  if (const auto d = textDelegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!Responder::becomeFirstResponder()) return false;
  editing_ = true;
  // Puts a zero-length selection, the caret, at the end of the text.
  setSelectedRange(TextRange{int(value_.text().size()), 0});
  if (const auto d = textDelegate()) d->textViewDidBeginEditing(*this);
  NotificationCenter::defaultCenter().post(TextViewTextDidBeginEditingNotification,
                                           std::static_pointer_cast<TextView>(sharedView()));
  return true;
}

bool TextView::resignFirstResponder() {
  // Outside editing there is no delegate question to ask.
  if (!editing_) return Responder::resignFirstResponder();
  const auto keep = sharedView();
  if (const auto d = textDelegate(); d && !d->textViewShouldEndEditing(*this)) return false;
  if (!Responder::resignFirstResponder()) return false;
  endEditing();
  return true;
}

void TextView::endEditing() {
  // endEditing can be reached from both resign and a window change; this guard keeps the callbacks
  // and notification to one per session.
  if (!editing_) return;
  editing_ = false;
  setNeedsDisplay();
  if (const auto d = textDelegate()) d->textViewDidEndEditing(*this);
  NotificationCenter::defaultCenter().post(TextViewTextDidEndEditingNotification,
                                           std::static_pointer_cast<TextView>(sharedView()));
}

void TextView::willMoveToWindow(View* newWindow) {
  ScrollView::willMoveToWindow(newWindow);
  // Moving to another window or to none ends editing without the should-end question; the resign
  // result is ignored.
  if (editing_ && newWindow != window().get()) {
    const auto keep = sharedView();
    Responder::resignFirstResponder();
    endEditing();
  }
}

// --- Keys ---

void TextView::insertText(const QString& typed) {
  if (!editable_) return;
  if (const auto edit = value_.insertion(typed, rules())) replace(*edit);
}

void TextView::deleteBackward() {
  if (!editable_) return;
  if (const auto edit = value_.backwardDeletion()) replace(*edit);
}

bool TextView::insertReturn() {
  if (!editable_) return false;
  // Returns false only when not editable; otherwise the return key becomes a newline edit.
  insertText(QStringLiteral("\n"));
  return true;
}

void TextView::deleteForward() {
  // Unlike backward deletion, forward deletion also needs an active editing session.
  if (!editable_ || !editing_) return;
  if (const auto edit = value_.forwardDeletion()) replace(*edit);
}

void TextView::moveCaret(CaretMove move, bool extend) {
  if (!editing_) return;
  // layout_ is passed so line-wise moves follow the wrapped lines.
  value_.moveCaret(move, extend, layout_);
  selectionDidChange();
  keepCaretInView();
}

void TextView::selectAll() {
  if (!editing_) return;
  value_.selectAll();
  selectionDidChange();
}

QString TextView::copyableText() const {
  if (!editing_) return QString();
  return value_.selectedText();
}

void TextView::paste(const QString& pasted) {
  if (!editable_ || !editing_) return;
  if (const auto edit = value_.insertion(pasted, rules())) replace(*edit);
}

void TextView::placeCaretAt(Point point) {
  if (editing_) setSelectedRange(TextRange{layout_.indexAt(point - textOrigin()), 0});
}

void TextView::replace(const EditableText::Edit& edit) {
  const auto keep = sharedView();
  // The delegate is asked inside apply, with the edit's range and replacement. No delegate counts
  // as yes, and a refusal stops before any relayout or notification.
  const bool applied = value_.apply(edit, [this](TextRange range, const QString& replacement) {
    const auto d = textDelegate();
    return !d || d->shouldChangeText(*this, range, replacement);
  });
  if (!applied) return;
  // Relayout comes first so keepCaretInView measures against the new text.
  relayout();
  keepCaretInView();
  if (const auto d = textDelegate()) d->textViewDidChange(*this);
  NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification,
                                           std::static_pointer_cast<TextView>(sharedView()));
}

// --- Touches: a tap (not a drag, which the scroll view takes) starts editing ---

void TextView::touchesBegan(const TouchSet& touches, const Event&) { tapped_ = !touches.empty(); }

// A cancelled touch, as when the scroll view takes a drag, clears the tap so touchesEnded ignores
// it.
void TextView::touchesCancelled(const TouchSet&, const Event&) { tapped_ = false; }

void TextView::touchesEnded(const TouchSet& touches, const Event&) {
  if (!tapped_ || touches.empty()) return;
  tapped_ = false;
  const Point p = touches.front()->locationInView(this);
  if (!editing_) {
    // The first tap starts editing. If that is refused nothing changes, and on empty text the
    // caret is already at the end.
    if (!becomeFirstResponder()) return;
    if (value_.text().isEmpty()) return;
  }
  const Point origin = textOrigin();
  // A tap places the caret at the hit character, which also replaces the end-of-text caret set by
  // becomeFirstResponder.
  setSelectedRange(TextRange{layout_.indexAt(p - origin), 0});
}

}  // namespace kit
