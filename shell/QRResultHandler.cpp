/*
 * Sorts a scanned QR payload by its prefix, matched without regard to case, into a Decision that
 * holds the text after the prefix and, for page and answer codes, what the web view needs to act
 * on it.
 */
#include "shell/QRResultHandler.h"

#include <QStringList>

#include "shell/WebViewBridge.h"

QRResultHandler::Decision QRResultHandler::decide(const QString& scanned, const QString& callback) {
  static const QString encrypt = QStringLiteral("encrypt://");
  static const QString page = QStringLiteral("page://");
  static const QString custom = QStringLiteral("custom://");
  static const QString flowcard = QStringLiteral("flowcard://");

  const QString lower = scanned.toLower();
  Decision decision;
  auto rest = [&](const QString& prefix) { return scanned.mid(prefix.size()); };

  if (lower.startsWith(encrypt)) {
    decision.kind = Kind::Encrypt;
    decision.rest = rest(encrypt);
  } else if (lower.startsWith(page)) {
    decision.rest = rest(page);
    const QStringList parts = decision.rest.split(QLatin1Char(';'));
    if (parts.size() == 2) {
      decision.kind = Kind::Page;
      decision.pageId = parts[0];
      decision.paramStr = parts[1];
    }
  } else if (lower.startsWith(custom) || lower.startsWith(flowcard)) {
    decision.kind = Kind::Answer;
    decision.rest = rest(lower.startsWith(custom) ? custom : flowcard);
    decision.script = QStringLiteral("(%1)('%2')").arg(callback, WebViewBridge::formatJs(decision.rest));
  }
  return decision;
}
