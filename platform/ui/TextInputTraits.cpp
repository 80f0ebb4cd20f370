#include "platform/ui/TextInputTraits.h"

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

}  // namespace kit
