#include "platform/ui/TextInputTraits.h"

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

}  // namespace kit
