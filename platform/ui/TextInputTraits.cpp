/*
 * Provides helpers shared by text inputs: filtering typed text to what a number, decimal or phone
 * pad can type, clamping ranges to a text, and stepping the caret by grapheme clusters with
 * QTextBoundaryFinder.
 */
#include "platform/ui/TextInputTraits.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace kit {

QString filterForKeyboard(KeyboardType type, const QString& text) {
  QString allowed;
  switch (type) {
    case KeyboardType::NumberPad: allowed = QStringLiteral("0123456789"); break;
    case KeyboardType::DecimalPad: allowed = QStringLiteral("0123456789."); break;
    case KeyboardType::PhonePad: allowed = QStringLiteral("0123456789+*#"); break;
    default: return text;
  }
  QString out;
  for (const QChar c : text) {
    // Works per UTF-16 unit and drops anything outside the set: "12a.3" becomes "123" on NumberPad
    // and "12.3" on DecimalPad.
    if (allowed.contains(c)) out.append(c);
  }
  return out;
}

TextRange clampedRange(TextRange range, int size) {
  range.location = std::clamp(range.location, 0, size);
  // The length is clamped to what remains after the location: {5, 10} in a text of 8 becomes {5,
  // 3}.
  range.length = std::clamp(range.length, 0, size - range.location);
  return range;
}

int previousCaretPosition(const QString& text, int index) {
  index = std::clamp(index, 0, int(text.size()));
  if (index == 0) return 0;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(index);
  const qsizetype previous = finder.toPreviousBoundary();
  // A negative result means no boundary was found, so the caret goes to the start (or, in
  // nextCaretPosition, to the end).
  return previous < 0 ? 0 : int(previous);
}

int nextCaretPosition(const QString& text, int index) {
  const int size = int(text.size());
  index = std::clamp(index, 0, size);
  if (index == size) return size;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(index);
  const qsizetype next = finder.toNextBoundary();
  return next < 0 ? size : int(next);
}

}  // namespace kit
