#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "platform/graphics/Font.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextEditLayout.h"
#include "platform/ui/TextInputTraits.h"

namespace kit {

class TextViewDelegate;

// Several lines of text, wrapped at the width inside the text container inset, scrolling when
// they are taller than the view. When editable, a tap makes it the first responder; typed text
// (the return key adds a line) passes the keyboard's character set and the delegate's
// should-change question, then the delegate hears textViewDidChange and the text-did-change
// notification is posted. The editing keys of a computer's keyboard move the caret and select
// (Home and End to the ends of a line, Up and Down a line), and a paste is one change keeping its
// line breaks. The caret, or the selection, is drawn while editing and kept in view.
class TextView : public ScrollView, public KeyInput {
public:
  explicit TextView(const Rect& frame = Rect());
  ~TextView() override;

  // --- Text and look ---
  [[nodiscard]] const QString& text() const { return value_.text(); }
  // Set in code: no delegate question and no notification; the caret goes to the end.
  void setText(const QString& text);
  [[nodiscard]] const Font& font() const { return font_; }
  void setFont(const Font& font);
  [[nodiscard]] const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  [[nodiscard]] TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  [[nodiscard]] const EdgeInsets& textContainerInset() const { return containerInset_; }
  void setTextContainerInset(const EdgeInsets& inset);
  // Space at both ends of every line, inside the container inset.
  [[nodiscard]] static constexpr double lineFragmentPadding() { return 5; }

  // --- Input ---
  [[nodiscard]] bool isEditable() const { return editable_; }
  void setEditable(bool editable);
  [[nodiscard]] bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  [[nodiscard]] KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  [[nodiscard]] ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  [[nodiscard]] std::shared_ptr<TextViewDelegate> textDelegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextViewDelegate> delegate);

  // --- Editing ---
  [[nodiscard]] bool isEditing() const { return editing_; }
  [[nodiscard]] TextRange selectedRange() const { return value_.selectedRange(); }
  void setSelectedRange(TextRange range);
  [[nodiscard]] std::optional<Rect> caretRect() const;
  [[nodiscard]] int lineCount() const { return layout_.lineCount(); }

  [[nodiscard]] bool canBecomeFirstResponder() const override { return editable_ || selectable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  [[nodiscard]] bool hasText() const override { return !value_.text().isEmpty(); }
  void insertText(const QString& text) override;
  void deleteBackward() override;
  bool insertReturn() override;
  void deleteForward() override;
  void moveCaret(CaretMove move, bool extend) override;
  void selectAll() override;
  [[nodiscard]] QString copyableText() const override;
  void paste(const QString& text) override;
  void placeCaretAt(Point point) override;

  // The height the text needs at the width of the given size (insets included).
  [[nodiscard]] Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override { return true; }
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  void willMoveToWindow(View* newWindow) override;

private:
  // A change typed by the user: asks the delegate, applies it, tells everyone.
  void replace(const EditableText::Edit& edit);
  [[nodiscard]] EditableText::Rules rules() const { return {keyboardType_, true}; }
  void selectionDidChange();
  void relayout();
  void endEditing();
  void keepCaretInView();
  [[nodiscard]] double wrapWidth(double viewWidth) const;
  [[nodiscard]] Point textOrigin() const;

  EditableText value_;
  Font font_ = Font::systemFont(12);
  Color textColor_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::Natural;
  EdgeInsets containerInset_{8, 0, 8, 0};
  bool editable_ = true;
  bool selectable_ = true;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  std::weak_ptr<TextViewDelegate> delegate_;
  bool editing_ = false;
  TextEditLayout layout_;
  double laidOutWidth_ = -1;
  bool tapped_ = false;
};

// Posted with the text view as the object after the user changed its text.
inline const QString TextViewTextDidChangeNotification = QStringLiteral("TextViewTextDidChangeNotification");
inline const QString TextViewTextDidBeginEditingNotification =
    QStringLiteral("TextViewTextDidBeginEditingNotification");
inline const QString TextViewTextDidEndEditingNotification = QStringLiteral("TextViewTextDidEndEditingNotification");

}  // namespace kit
