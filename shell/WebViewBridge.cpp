/*
 * Implements the bridge's static text helpers. parse turns a "jscall" address into a Call.
 * isCallback checks page callbacks with a regular expression for the head and matchingBrace for
 * the body. operatorOrigins and isOperatorAddress decide which pages count as the operator's,
 * using a test override first, then the settings, then the server address. The override is the
 * only shared state, and originsMutex guards it.
 */
#include "shell/WebViewBridge.h"

#include <QRegularExpression>

#include <mutex>

#include "core/config/Settings.h"
#include "core/service/WebService.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

namespace {

std::mutex& originsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<QStringList>& originsOverride() {
  static std::optional<QStringList> origins;
  return origins;
}

// Where the body of a function expression that starts at `open` (a "{") closes, skipping
// strings, template texts and comments; -1 when it never closes.
qsizetype matchingBrace(const QString& text, qsizetype open) {
  // Quotes and comments are skipped, so a brace inside them does not count; an unclosed string or
  // block comment gives -1. For "{a('}')}" the inner "}" lies inside a string, so the result is
  // index 7.
  int depth = 0;
  for (qsizetype i = open; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == QLatin1Char('\\')) ++i;
      }
      if (i >= text.size()) return -1;
    } else if (c == QLatin1Char('/') && i + 1 < text.size() && text[i + 1] == QLatin1Char('/')) {
      while (i < text.size() && text[i] != QLatin1Char('\n')) ++i;
    } else if (c == QLatin1Char('/') && i + 1 < text.size() && text[i + 1] == QLatin1Char('*')) {
      const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
      if (end < 0) return -1;
      i = end + 1;
    } else if (c == QLatin1Char('{')) {
      ++depth;
    } else if (c == QLatin1Char('}')) {
      if (--depth == 0) return i;
    }
  }
  return -1;
}

}  // namespace

QStringList WebViewBridge::Call::nameArgArray() const {
  QStringList all{name};
  all += arguments;
  return all;
}

std::optional<QString> WebViewBridge::Call::argument(qsizetype index) const {
  if (index < 0 || index >= arguments.size()) return std::nullopt;
  return arguments[index];
}

std::optional<WebViewBridge::Call> WebViewBridge::parse(const QString& url) {
  if (kit::url::scheme(url) != kScheme) return std::nullopt;
  Call call;
  const std::optional<QString> decoded = kit::url::percentDecode(kit::url::resourceSpecifier(url).mid(2));
  if (!decoded) {
    call.decoded = false;
    return call;
  }
  // split always returns at least one element, so takeFirst always has one to take. An empty text
  // gives an empty name and no arguments.
  QStringList parts = decoded->split(kSeparator);
  call.name = parts.takeFirst();
  call.arguments = parts;
  return call;
}

QString WebViewBridge::formatJs(const QString& text) {
  QString out = text;
  // Backslashes are doubled first, so the backslashes added by the later replacements are not
  // doubled again. For example, a"b becomes a\"b.
  out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  out.replace(QLatin1Char('"'), QStringLiteral("\\\""));
  out.replace(QLatin1Char('\''), QStringLiteral("\\'"));
  out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  out.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
  out.replace(QLatin1Char('\f'), QStringLiteral("\\f"));
  out.replace(QChar(0x2028), QStringLiteral("\\u2028"));
  out.replace(QChar(0x2029), QStringLiteral("\\u2029"));
  return out;
}

bool WebViewBridge::isFunctionName(const QString& callback) {
  static const QRegularExpression name(QStringLiteral(R"(^[A-Za-z_$][A-Za-z0-9_$]*(\.[A-Za-z_$][A-Za-z0-9_$]*)*$)"));
  return name.match(callback).hasMatch();
}

bool WebViewBridge::isCallback(const QString& callback) {
  const QString text = callback.trimmed();
  if (isFunctionName(text)) return true;
  // "function", an optional name, a parameter list of plain names, then the body.
  static const QRegularExpression head(QStringLiteral(
      R"(^function\s*([A-Za-z_$][A-Za-z0-9_$]*)?\s*\(\s*([A-Za-z_$][A-Za-z0-9_$]*\s*(,\s*[A-Za-z_$][A-Za-z0-9_$]*\s*)*)?\)\s*\{)"));
  const QRegularExpressionMatch match = head.match(text);
  if (!match.hasMatch()) return false;
  // The head pattern ends at the body's "{", so capturedEnd() - 1 is that brace's index.
  // "function(v){a()}" opens at 11 and closes at 15, its last index, so it passes.
  // "function(){}x()" closes at 11 out of 14, so it fails.
  const qsizetype open = match.capturedEnd() - 1;
  // The body must close at the very end: nothing may follow the function.
  return matchingBrace(text, open) == text.size() - 1;
}

std::int32_t WebViewBridge::int32Value(const QString& text) { return kit::text::intValue(text); }

std::int64_t WebViewBridge::int64Value(const QString& text) { return kit::text::longLongValue(text); }

double WebViewBridge::colorComponent(std::int32_t value) { return double(value % 255) / 255.0; }

QStringList WebViewBridge::operatorOrigins() {
  {
    std::lock_guard lock(originsMutex());
    // A copy of the override is returned, and the lock is released before the settings are read.
    if (originsOverride()) return *originsOverride();
  }
  QStringList origins;
  try {
    origins = Settings::shared().operatorOrigins();
  } catch (const Settings::LoadError&) {
    // Without settings the app cannot reach its server; the server's own origin is all we know.
  }
  // If the server address has no origin either, the list stays empty and no address counts as the
  // operator's.
  if (origins.isEmpty()) {
    const QString origin = kit::url::origin(WebService::sharedInstance().serverAddress());
    if (!origin.isEmpty()) origins << origin;
  }
  return origins;
}

void WebViewBridge::setOperatorOriginsForTesting(std::optional<QStringList> addresses) {
  std::optional<QStringList> origins;
  if (addresses) {
    // If none of the given addresses has an origin, the override is an empty list rather than
    // none, so no page is then the operator's.
    origins.emplace();
    for (const QString& address : *addresses) {
      const QString origin = kit::url::origin(address);
      if (!origin.isEmpty()) origins->append(origin);
    }
  }
  std::lock_guard lock(originsMutex());
  originsOverride() = std::move(origins);
}

bool WebViewBridge::isOperatorAddress(const QString& url) {
  // No origin (another scheme, no host, a host written two ways) is never the operator's.
  const QString origin = kit::url::origin(url);
  return !origin.isEmpty() && operatorOrigins().contains(origin);
}
