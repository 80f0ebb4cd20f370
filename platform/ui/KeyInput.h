#pragma once

#include <QString>

#include "platform/graphics/Geometry.h"
#include "platform/ui/KeyCommand.h"
#include "platform/ui/TextInputTraits.h"

namespace kit {

// A responder that takes typed text: the window sends the keyboard's text and backspace to its
// first responder through this (text fields and text views take it). The editing keys of a
// computer's keyboard (caret moves, selecting, forward delete, the clipboard) come through the
// rest; an input that does not edit that way keeps the defaults, which do nothing.
class KeyInput {
public:
  virtual ~KeyInput() = default;

  [[nodiscard]] virtual bool hasText() const = 0;
  // Text typed at the cursor, replacing the selection; "\n" is the return key.
  virtual void insertText(const QString& text) = 0;
  // The backspace key: the selection, or the character before the cursor.
  virtual void deleteBackward() = 0;

  // The return key; false when the input did nothing with it, so that it may confirm what is
  // shown (a dialog's button).
  virtual bool insertReturn() {
    insertText(QStringLiteral("\n"));
    return true;
  }
  // The delete key: the selection, or the character after the cursor.
  virtual void deleteForward() {}
  // Moves the caret (by a character, to the ends of its line, a line up or down); with `extend`,
  // the moving end of the selection (its anchor stays).
  virtual void moveCaret(CaretMove move, bool extend) {}
  virtual void selectAll() {}
  // What a copy takes: the selected text; empty when nothing is selected or the text may not
  // leave the input (secure entry).
  [[nodiscard]] virtual QString copyableText() const { return {}; }
  // Text from the clipboard at the cursor, replacing the selection: one change under the
  // input's own rules (its keyboard's characters, its delegate's question).
  virtual void paste(const QString& text) { insertText(text); }
  // The clipboard keys (Copy, Cut, Paste) for an input whose own editor keeps the clipboard (a
  // web page's): true when it took the key. Otherwise the window copies copyableText, cuts with
  // deleteBackward and pastes the clipboard's text through paste.
  virtual bool takeClipboardKey(KeyCommand command) { return false; }
  // Tab (forward) and Shift+Tab for an input that moves between fields of its own (a web page's):
  // true when it took the key. Otherwise the window moves to its next or previous text input.
  virtual bool takeTabKey(bool forward) { return false; }
  // Puts the caret nearest a point of the input's own space.
  virtual void placeCaretAt(Point point) {}
};

}  // namespace kit
