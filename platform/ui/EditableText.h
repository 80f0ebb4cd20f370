#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "platform/ui/TextInputTraits.h"

namespace kit {

class TextEditLayout;

// The text of an input being edited with its selection, and what each editing key makes of them:
// the one value text fields and text views keep. Its positions never fall between the halves of
// a surrogate pair, and no text it lets in holds half of one.
class EditableText {
public:
  // A change the user asks for: the range replaced and its replacement.
  struct Edit {
    TextRange range;
    QString replacement;
  };
  // How an input takes text: the characters its keyboard can type, and line breaks kept (several
  // lines) or made spaces (one line).
  struct Rules {
    KeyboardType keyboard = KeyboardType::Default;
    bool multiline = false;
  };
  // Asked before an edit applies, with the range held to the text: false refuses it. It may set
  // the text itself meanwhile.
  using Question = std::function<bool(TextRange range, const QString& replacement)>;

  // --- The value ---
  [[nodiscard]] const QString& text() const { return text_; }
  [[nodiscard]] SelectionEnds selection() const { return ends_; }
  // The caret (length 0) or the selection, in UTF-16 units.
  [[nodiscard]] TextRange selectedRange() const { return ends_.range(); }
  [[nodiscard]] int caret() const { return ends_.caret; }
  [[nodiscard]] QString selectedText() const;

  // New text, the caret at its end.
  void setText(const QString& text);
  // Held inside the text, each end moved off the middle of a pair to the pair's start.
  void select(SelectionEnds ends);
  void setSelectedRange(TextRange range);
  void selectAll();

  // --- What the keys ask for (none when the key would change nothing) ---
  // Typed or pasted text in place of the selection, as the rules let it in.
  [[nodiscard]] std::optional<Edit> insertion(const QString& text, Rules rules) const;
  // Backspace: the selection, else the character before the caret as the user sees it (an emoji
  // with its skin tone, a flag, a family joined by joiners, a keycap), but of a letter with an
  // accent or a vowel sign only that mark, as on a desktop.
  [[nodiscard]] std::optional<Edit> backwardDeletion() const;
  // Delete: the selection, else the character after the caret (with its marks and modifiers).
  [[nodiscard]] std::optional<Edit> forwardDeletion() const;
  // Asks the question, then replaces the range (held to the text as it is then) and puts the
  // caret after the replacement; false when refused.
  bool apply(Edit edit, const Question& shouldChange);

  // Moves the caret by a key, on the lines of the layout. Without `extend` a selection collapses
  // to the side the key points to; with it the caret moves and the anchor stays. Up and Down
  // keep the place along the line they started from, over shorter lines, and go to the start
  // or the end of the text from the first or last line.
  void moveCaret(CaretMove move, bool extend, const TextEditLayout& layout);

private:
  // An index or a range held to the text, off the middle of a pair.
  [[nodiscard]] int wholeCharacterPosition(int index) const;
  [[nodiscard]] TextRange wholeCharacters(TextRange range) const;

  QString text_;
  SelectionEnds ends_;
  // Where along its line the caret stood when Up or Down began, while they go on.
  std::optional<double> lineOffset_;
};

}  // namespace kit
