// The script bridge's text work: reading "jscall" addresses, escaping values for page scripts,
// telling callbacks from script that would run by itself, and the integers of arguments.
#include <QJSEngine>

#include <gtest/gtest.h>

#include "shell/QRResultHandler.h"
#include "shell/WebViewBridge.h"
#include "shell/WebViewController.h"

// Percent-decoding runs before the split on "#p#". So "%23p%23" in the third case becomes a
// separator, and "setTitle%23p%23a%23p%23b" yields the name setTitle and the arguments a and b.
TEST(BridgeText, CallsAreDecodedThenSplit) {
  struct Case {
    QString url;
    std::optional<QStringList> parts;  // name first; none when it is no bridge call
    // False when the percent-decoding fails. The call is still returned, but its name and
    // arguments stay empty, so the expected parts of those cases are never compared.
    bool decoded;
  };
  // A "+" stays a plus and is not read as a space. A trailing "#p#" adds an empty last argument.
  // Only a lowercase prefix at the very start counts as a call. The name begins nine characters
  // in, so "jscall:setTitle" loses "se" and reads "tTitle". A bad escape ("%zz") or a cut UTF-8
  // sequence ("%E4%B8") leaves decoded false.
  const Case cases[] = {
      {QStringLiteral("jscall://setTitle#p#%E4%B8%AD%E6%96%87"), QStringList{"setTitle", "中文"}, true},
      {QStringLiteral("jscall://tip#p#1+1=2"), QStringList{"tip", "1+1=2"}, true},
      {QStringLiteral("jscall://setTitle%23p%23a%23p%23b"), QStringList{"setTitle", "a", "b"}, true},
      {QStringLiteral("jscall://goPage#p#2001#p#"), QStringList{"goPage", "2001", ""}, true},
      {QStringLiteral("jscall://showHideNavigation"), QStringList{"showHideNavigation"}, true},
      {QStringLiteral("jscall:setTitle#p#x"), QStringList{"tTitle", "x"}, true},
      {QStringLiteral("jscall://"), QStringList{""}, true},
      {QStringLiteral("jscall://a#p#%zz"), QStringList{""}, false},
      {QStringLiteral("jscall://a#p#%E4%B8"), QStringList{""}, false},
      {QStringLiteral("JSCALL://setTitle#p#x"), std::nullopt, true},
      {QStringLiteral("Jscall://setTitle"), std::nullopt, true},
      {QStringLiteral("http://h/jscall://x"), std::nullopt, true},
      {QStringLiteral("jscallx://setTitle"), std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    const auto call = WebViewBridge::parse(c.url);
    ASSERT_EQ(call.has_value(), c.parts.has_value());
    if (!call) continue;
    EXPECT_EQ(call->decoded, c.decoded);
    // nameArgArray puts the name first and then each argument in order.
    if (c.decoded) EXPECT_EQ(call->nameArgArray(), *c.parts);
    if (!c.decoded) {
      EXPECT_TRUE(call->name.isEmpty());
      EXPECT_TRUE(call->arguments.isEmpty());
    }
  }
  // argument(i) gives nullopt past the last argument rather than an empty string, so callers can
  // tell "absent" from "given empty".
  const auto call = WebViewBridge::parse(QStringLiteral("jscall://a#p#x"));
  EXPECT_EQ(call->argument(0), QStringLiteral("x"));
  EXPECT_EQ(call->argument(1), std::nullopt);
}

TEST(BridgeText, FormatJsEscapesForAQuotedScriptString) {
  struct Case {
    QString text;
    QString escaped;
  };
  const Case cases[] = {
      {QStringLiteral("plain 中文"), QStringLiteral("plain 中文")},
      {QStringLiteral("a\\b"), QStringLiteral("a\\\\b")},
      {QStringLiteral("it's \"x\""), QStringLiteral("it\\'s \\\"x\\\"")},
      {QStringLiteral("1\n2\r3\f4"), QStringLiteral("1\\n2\\r3\\f4")},
      {QString(QChar(0x2028)) + QChar(0x2029), QStringLiteral("\\u2028\\u2029")},
      // The backslash goes first, so an escape written by the page is not undone.
      {QStringLiteral("\\'"), QStringLiteral("\\\\\\'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(WebViewBridge::formatJs(c.text), c.escaped);
  }
  // Pasted between quotes, any text reads back as itself and runs nothing.
  QJSEngine engine;
  engine.globalObject().setProperty(QStringLiteral("ran"), false);
  // Mixes a quote-breaking payload, a backslash before a newline, both quote kinds, U+2028 and a
  // closing script tag. Each of these would end or break a naive literal.
  const QString hostile = QStringLiteral("');ran=true;('\\\n\"\u2028</script>");
  // Both quote kinds are tried because formatJs escapes ' and " alike, so its output may sit
  // between either.
  for (const QString& quote : {QStringLiteral("'"), QStringLiteral("\"")}) {
    const QJSValue value = engine.evaluate(quote + WebViewBridge::formatJs(hostile) + quote);
    ASSERT_FALSE(value.isError()) << value.toString().toStdString();
    EXPECT_EQ(value.toString(), hostile);
  }
  // Stays false only if no evaluation left the string literal and ran the assignment.
  EXPECT_FALSE(engine.globalObject().property(QStringLiteral("ran")).toBool());
}

TEST(BridgeText, CallbacksAreFunctionNamesOrWholeFunctionExpressions) {
  struct Case {
    QString callback;
    bool name;       // accepted where only a name will do
    bool callback_;  // accepted where a name or a function expression will do
  };
  // A name is a dotted chain of identifiers that may use $ and _. It must not start with a digit
  // and must not end with a dot. An expression must be a single function whose body closes exactly
  // at the end. Braces inside strings and comments are not counted, and surrounding spaces are
  // allowed. Anything after the closing brace is refused, as are a parameter list holding a call,
  // an unclosed body or string, and an arrow function.
  const Case cases[] = {
      {QStringLiteral("showNick"), true, true},
      {QStringLiteral("vqz.callbacks.cb12"), true, true},
      {QStringLiteral("$_a1"), true, true},
      {QStringLiteral("function(v){record(v)}"), false, true},
      {QStringLiteral(" function done (a, b) { if (a) { b('}'); } /* } */ } "), false, true},
      {QStringLiteral("function(){ var s = \"}\"; // }\n}"), false, true},
      {QStringLiteral(""), false, false},
      {QStringLiteral("1abc"), false, false},
      {QStringLiteral("a.b."), false, false},
      {QStringLiteral("record)('x');record("), false, false},
      {QStringLiteral("alert(1)"), false, false},
      {QStringLiteral("function(){}); alert(1); (function(){}"), false, false},
      {QStringLiteral("function(){} + alert(1)"), false, false},
      {QStringLiteral("function(a = alert(1)){}"), false, false},
      {QStringLiteral("function(){"), false, false},
      {QStringLiteral("function(){ '}"), false, false},
      {QStringLiteral("(v) => alert(v)"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callback.toStdString());
    EXPECT_EQ(WebViewBridge::isFunctionName(c.callback), c.name);
    EXPECT_EQ(WebViewBridge::isCallback(c.callback), c.callback_);
  }
  // An accepted expression pasted into the answer form is one call of itself and nothing more.
  QJSEngine engine;
  engine.evaluate(QStringLiteral("var calls = [];"));
  // Builds the same "(callback)('value')" form that QR answers use below, with the value escaped
  // by formatJs.
  const QString script =
      QStringLiteral("(%1)('%2')")
          .arg(QStringLiteral("function(v){ calls.push(v) }"), WebViewBridge::formatJs(QStringLiteral("x')")));
  ASSERT_FALSE(engine.evaluate(script).isError());
  // The value containing "')" arrives as one argument of one call.
  EXPECT_EQ(engine.evaluate(QStringLiteral("calls.join('|')")).toString(), QStringLiteral("x')"));
}

TEST(BridgeText, ArgumentIntegersAndColours) {
  struct Case {
    QString text;
    std::int32_t int32;
    std::int64_t int64;
  };
  // Leading spaces and a sign are read, and parsing stops at the first non-digit ("+7x" gives 7).
  // Text without digits gives 0. Values out of range clamp: 4294967296 fits 64 bits but becomes
  // 2147483647 in 32, and a huge negative clamps to each type's minimum.
  const Case cases[] = {
      {QStringLiteral("42"), 42, 42},
      {QStringLiteral("  -2"), -2, -2},
      {QStringLiteral("+7x"), 7, 7},
      {QStringLiteral("abc"), 0, 0},
      {QStringLiteral(""), 0, 0},
      {QStringLiteral("4294967296"), 2147483647, 4294967296LL},
      {QStringLiteral("-99999999999999999999"), -2147483647 - 1, std::numeric_limits<std::int64_t>::min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(WebViewBridge::int32Value(c.text), c.int32);
    EXPECT_EQ(WebViewBridge::int64Value(c.text), c.int64);
  }
  // The results fit (value % 255) / 255: 255 gives 0, 256 gives 1/255, and -1 keeps its sign as
  // -1/255.
  EXPECT_DOUBLE_EQ(WebViewBridge::colorComponent(255), 0.0);
  EXPECT_DOUBLE_EQ(WebViewBridge::colorComponent(254), 254 / 255.0);
  EXPECT_DOUBLE_EQ(WebViewBridge::colorComponent(256), 1 / 255.0);
  EXPECT_DOUBLE_EQ(WebViewBridge::colorComponent(-1), -1 / 255.0);
}

TEST(BridgeText, TheFunctionTableInItsOrder) {
  const QStringList names = WebViewController::bridgeFunctionNames();
  // The table has 26 entries, and the positions of the checked names are fixed, as is the count.
  ASSERT_EQ(names.size(), 26);
  EXPECT_EQ(names.first(), QStringLiteral("changebackcolor"));
  EXPECT_EQ(names.indexOf(QStringLiteral("getUserInfo")), 5);
  EXPECT_EQ(names.indexOf(QStringLiteral("openQR")), 22);
  EXPECT_EQ(names.last(), QStringLiteral("openWx"));
}

TEST(QRResultDecision, ThePrefixDecidesAndTheRestKeepsItsCase) {
  using Kind = QRResultHandler::Kind;
  struct Case {
    QString scanned;
    Kind kind;
    QString rest;
    QString script;  // for answers, with the callback "cb"
    QString pageId, paramStr;
  };
  const Case cases[] = {
      {QStringLiteral("CUSTOM://AbC-9"), Kind::Answer, QStringLiteral("AbC-9"), QStringLiteral("(cb)('AbC-9')")},
      {QStringLiteral("flowcard://"), Kind::Answer, QString(), QStringLiteral("(cb)('')")},
      {QStringLiteral("FlowCard://卡号123"), Kind::Answer, QStringLiteral("卡号123"),
       QStringLiteral("(cb)('卡号123')")},
      {QStringLiteral("custom://it's"), Kind::Answer, QStringLiteral("it's"), QStringLiteral("(cb)('it\\'s')")},
      {QStringLiteral("custom://a');alert(1);('"), Kind::Answer, QStringLiteral("a');alert(1);('"),
       QStringLiteral("(cb)('a\\');alert(1);(\\'')")},
      {QStringLiteral("Encrypt://XyZ"), Kind::Encrypt, QStringLiteral("XyZ"), QString()},
      {QStringLiteral("page://1002;{\"addFlowId\":1}"), Kind::Page, QStringLiteral("1002;{\"addFlowId\":1}"), QString(),
       QStringLiteral("1002"), QStringLiteral("{\"addFlowId\":1}")},
      {QStringLiteral("PAGE://2001;"), Kind::Page, QStringLiteral("2001;"), QString(), QStringLiteral("2001"),
       QString()},
      {QStringLiteral("page://2001"), Kind::Unsupported, QStringLiteral("2001"), QString()},
      {QStringLiteral("page://1;2;3"), Kind::Unsupported, QStringLiteral("1;2;3"), QString()},
      {QStringLiteral("http://example.com"), Kind::Unsupported, QString(), QString()},
      {QStringLiteral("纯文本"), Kind::Unsupported, QString(), QString()},
      {QStringLiteral(" custom://x"), Kind::Unsupported, QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scanned.toStdString());
    // The callback "cb" is inserted as given, inside the parentheses of the answer script.
    const auto decision = QRResultHandler::decide(c.scanned, QStringLiteral("cb"));
    EXPECT_EQ(decision.kind, c.kind);
    EXPECT_EQ(decision.rest, c.rest);
    EXPECT_EQ(decision.script, c.script);
    EXPECT_EQ(decision.pageId, c.pageId);
    EXPECT_EQ(decision.paramStr, c.paramStr);
  }
}
