#pragma once

#include <QString>

namespace kit {

// A responder that takes typed text: the window sends the keyboard's text and backspace to its
// first responder through this (text fields and text views take it).
class KeyInput {
public:
  virtual ~KeyInput() = default;

  [[nodiscard]] virtual bool hasText() const = 0;
  // Text typed (or pasted) at the cursor, replacing the selection; "\n" is the return key.
  virtual void insertText(const QString& text) = 0;
  // The backspace key: the selection, or the character before the cursor.
  virtual void deleteBackward() = 0;
};

}  // namespace kit
