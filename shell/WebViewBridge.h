#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The text work of the in-app web view's script bridge, apart from the screen: reading a
// "jscall" address into a function name and its arguments, escaping values pasted into page
// scripts, checking that a page's callback is a function and nothing more, and telling the
// operator's pages (the only ones whose calls run) from all others. Pure functions; any thread.
class WebViewBridge {
public:
  WebViewBridge() = delete;

  // The scheme of bridge calls, compared exactly (with case).
  static inline const QString kScheme = QStringLiteral("jscall");
  // What separates the function name and the arguments, after percent-decoding.
  static inline const QString kSeparator = QStringLiteral("#p#");

  // One bridge call as the page wrote it.
  struct Call {
    // Empty when the text could not be percent-decoded as UTF-8.
    QString name;
    QStringList arguments;
    // False when the text after the two slashes was not valid percent-encoded UTF-8.
    bool decoded = true;
    // The name followed by the arguments (what the creator's hooks are given).
    [[nodiscard]] QStringList nameArgArray() const;
    // The argument at index, or none when the page passed fewer.
    [[nodiscard]] std::optional<QString> argument(qsizetype index) const;
  };

  // None when the address is not a bridge call (its scheme is not exactly "jscall"). Otherwise
  // the text after the scheme and its colon loses its first two characters (the slashes), is
  // percent-decoded and only then split on "#p#", so a separator may arrive encoded as well.
  [[nodiscard]] static std::optional<Call> parse(const QString& url);

  // The text escaped for a quoted script string: backslashes doubled, quotes escaped, line
  // feed, carriage return and form feed as \n, \r, \f, and the line and paragraph separators as
  // \u2028 and \u2029. The result pasted between single or double quotes reads back as the text.
  [[nodiscard]] static QString formatJs(const QString& text);

  // A global function name, or a dotted path of names ("showNick", "vqz.cb", "app.on_done").
  [[nodiscard]] static bool isFunctionName(const QString& callback);
  // A function name, or one whole function expression ("function(v){...}", "function done(a, b)
  // {...}") whose body closes at its very end, so that pasting it before "(...)" calls it and
  // nothing else.
  [[nodiscard]] static bool isCallback(const QString& callback);

  // Integers read from argument text: the leading number (optional sign, leading white space),
  // 0 when there is none; out-of-range values saturate.
  [[nodiscard]] static std::int32_t int32Value(const QString& text);
  [[nodiscard]] static std::int64_t int64Value(const QString& text);
  // A colour component of changebackcolor: (value modulo 255) / 255, the remainder keeping the
  // sign of the value, so 255 gives 0 and 256 gives 1/255.
  [[nodiscard]] static double colorComponent(std::int32_t value);

  // --- The operator's pages ---
  // The origins (kit::url::origin) whose pages may call the bridge and get the "sessionid"
  // rewriting: the configured operator origins, or, when none are configured, the origin of the
  // interface server's address.
  [[nodiscard]] static QStringList operatorOrigins();
  // Replaces the origins for this process with those of the given addresses (an empty optional
  // goes back to the settings).
  static void setOperatorOriginsForTesting(std::optional<QStringList> addresses);
  // An http or https address of one of the operator's origins: the same scheme, host and port.
  [[nodiscard]] static bool isOperatorAddress(const QString& url);
};
