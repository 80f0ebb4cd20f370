#pragma once

#include <QString>

namespace kit {

// A span of text in UTF-16 units, as the platform counts text.
struct TextRange {
  int location = 0;
  int length = 0;
  [[nodiscard]] int end() const { return location + length; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// `range` held inside a text of `size` units.
[[nodiscard]] TextRange clampedRange(TextRange range, int size);

// What the delete key removes: the selection, else the character before the caret (a character
// outside the basic plane as a whole); an empty range when there is nothing before the caret.
[[nodiscard]] TextRange backwardDeletionRange(const QString& text, TextRange selection);

// The keyboard a text input asks for (the platform's values). The number, phone and decimal
// pads can only type their own characters, so text typed into such an input is held to them.
enum class KeyboardType {
  Default = 0,
  ASCIICapable = 1,
  NumbersAndPunctuation = 2,
  URL = 3,
  NumberPad = 4,
  PhonePad = 5,
  NamePhonePad = 6,
  EmailAddress = 7,
  DecimalPad = 8,
};

// The title of the keyboard's return key (the platform's values); it does not change behaviour.
enum class ReturnKeyType { Default = 0, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

// The characters of `text` that the keyboard can type (all of them for the full keyboards).
[[nodiscard]] QString filterForKeyboard(KeyboardType type, const QString& text);

}  // namespace kit
