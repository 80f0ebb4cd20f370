#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Control.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/TextEditLayout.h"
#include "platform/ui/TextInputTraits.h"

namespace kit {

class TextFieldDelegate;

// One line of editable text. A tap makes it the window's first responder (editing); typed text
// and backspace arrive through KeyInput, pass the keyboard's character set and the delegate's
// should-change question, and send EditingChanged and the text-did-change notification. The
// editing keys of a computer's keyboard move the caret and select, and a paste is one change
// under the same rules (line breaks become spaces). It draws its border, the text or the
// placeholder, secure text as dots (which are never copied), a clear button by its mode, and
// the caret or the selection while editing. Subclasses move the text by overriding the rect
// methods.
class TextField : public Control, public KeyInput {
public:
  enum class BorderStyle { None, Line, Bezel, RoundedRect };
  enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };

  explicit TextField(const Rect& frame = Rect());
  ~TextField() override;

  // --- Text ---
  [[nodiscard]] const QString& text() const { return value_.text(); }
  // Set in code: no delegate question and no events; the caret goes to the end.
  void setText(const QString& text);
  [[nodiscard]] const QString& placeholder() const { return placeholder_; }
  void setPlaceholder(const QString& placeholder);
  // A placeholder with its own colours and fonts; the plain one is drawn in light grey.
  [[nodiscard]] const std::optional<AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
  void setAttributedPlaceholder(std::optional<AttributedString> placeholder);

  // --- Look ---
  [[nodiscard]] const Font& font() const { return font_; }
  void setFont(const Font& font);
  [[nodiscard]] const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  [[nodiscard]] TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  [[nodiscard]] BorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(BorderStyle style);
  [[nodiscard]] ViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(ViewMode mode);

  // --- Input ---
  [[nodiscard]] KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  [[nodiscard]] ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  [[nodiscard]] bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure);
  [[nodiscard]] std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

  // --- Editing ---
  [[nodiscard]] bool isEditing() const { return editing_; }
  // The caret (length 0) or the selection, in UTF-16 units.
  [[nodiscard]] TextRange selectedRange() const { return value_.selectedRange(); }
  void setSelectedRange(TextRange range);
  // What is drawn: the text, or a dot per character for secure entry.
  [[nodiscard]] QString displayedText() const;

  // --- First responder and keys ---
  [[nodiscard]] bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  [[nodiscard]] bool hasText() const override { return !value_.text().isEmpty(); }
  void insertText(const QString& text) override;
  void deleteBackward() override;
  // The delegate's textFieldShouldReturn answering no, or EditingDidEndOnExit actions (after
  // which the field resigns), count as doing something with it.
  bool insertReturn() override;
  void deleteForward() override;
  void moveCaret(CaretMove move, bool extend) override;
  void selectAll() override;
  [[nodiscard]] QString copyableText() const override;
  void paste(const QString& text) override;
  void placeCaretAt(Point point) override;

  // --- Placement (override to move the text) ---
  [[nodiscard]] virtual Rect borderRect(const Rect& bounds) const;
  [[nodiscard]] virtual Rect textRect(const Rect& bounds) const;
  [[nodiscard]] virtual Rect placeholderRect(const Rect& bounds) const;
  [[nodiscard]] virtual Rect editingRect(const Rect& bounds) const;
  [[nodiscard]] virtual Rect clearButtonRect(const Rect& bounds) const;
  [[nodiscard]] bool isClearButtonShown() const;
  // The caret in the field's space while editing (none otherwise).
  [[nodiscard]] std::optional<Rect> caretRect() const;

  [[nodiscard]] Size sizeThatFits(Size size) const override;
  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override { return true; }
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void willMoveToWindow(View* newWindow) override;

private:
  // A change typed by the user: asks the delegate, applies it, tells everyone.
  void replace(const EditableText::Edit& edit);
  [[nodiscard]] EditableText::Rules rules() const { return {keyboardType_, false}; }
  void selectionDidChange();
  // Where the text's first character is drawn, in the field's space.
  [[nodiscard]] Point textOrigin() const;
  void textDidChange();
  void endEditing();
  void relayout();
  [[nodiscard]] Rect activeTextRect() const;
  // How far the text is moved left so that the caret stays in view while editing.
  [[nodiscard]] double scrollOffset(const Rect& area) const;
  [[nodiscard]] double alignmentOffset(const Rect& area) const;

  EditableText value_;
  QString placeholder_;
  std::optional<AttributedString> attributedPlaceholder_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::Natural;
  BorderStyle borderStyle_ = BorderStyle::None;
  ViewMode clearButtonMode_ = ViewMode::Never;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  bool secure_ = false;
  std::weak_ptr<TextFieldDelegate> delegate_;
  bool editing_ = false;
  bool pressOnClearButton_ = false;
  TextEditLayout layout_;
};

// Posted with the field as the object after the user changed its text.
inline const QString TextFieldTextDidChangeNotification = QStringLiteral("TextFieldTextDidChangeNotification");
inline const QString TextFieldTextDidBeginEditingNotification =
    QStringLiteral("TextFieldTextDidBeginEditingNotification");
inline const QString TextFieldTextDidEndEditingNotification = QStringLiteral("TextFieldTextDidEndEditingNotification");

}  // namespace kit
