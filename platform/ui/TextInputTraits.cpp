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
    if (allowed.contains(c)) out.append(c);
  }
  return out;
}

TextRange clampedRange(TextRange range, int size) {
  range.location = std::clamp(range.location, 0, size);
  range.length = std::clamp(range.length, 0, size - range.location);
  return range;
}

TextRange backwardDeletionRange(const QString& text, TextRange selection) {
  if (selection.length > 0) return selection;
  const int at = selection.location;
  if (at <= 0) return TextRange{at, 0};
  const bool pair = at >= 2 && text.at(at - 1).isLowSurrogate() && text.at(at - 2).isHighSurrogate();
  const int length = pair ? 2 : 1;
  return TextRange{at - length, length};
}

TextRange forwardDeletionRange(const QString& text, TextRange selection) {
  selection = clampedRange(selection, int(text.size()));
  if (selection.length > 0) return selection;
  return TextRange{selection.location, nextCaretPosition(text, selection.location) - selection.location};
}

int previousCaretPosition(const QString& text, int index) {
  index = std::clamp(index, 0, int(text.size()));
  if (index == 0) return 0;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(index);
  const qsizetype previous = finder.toPreviousBoundary();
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

SelectionEnds movedSelection(const QString& text, SelectionEnds now, CaretMove move, bool extend, int lineStart,
                             int lineEnd) {
  const TextRange selected = now.range();
  int target = now.caret;
  switch (move) {
    case CaretMove::Left:
      target = !extend && selected.length > 0 ? selected.location : previousCaretPosition(text, now.caret);
      break;
    case CaretMove::Right:
      target = !extend && selected.length > 0 ? selected.end() : nextCaretPosition(text, now.caret);
      break;
    case CaretMove::LineStart: target = lineStart; break;
    case CaretMove::LineEnd: target = lineEnd; break;
  }
  target = std::clamp(target, 0, int(text.size()));
  return extend ? SelectionEnds{now.anchor, target} : SelectionEnds{target, target};
}

QString singleLine(const QString& text) {
  QString line = text;
  line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  while (line.startsWith(QLatin1Char('\n'))) line.remove(0, 1);
  while (line.endsWith(QLatin1Char('\n'))) line.chop(1);
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return line;
}

}  // namespace kit
