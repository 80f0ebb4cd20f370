#pragma once

#include <QString>

#include <memory>

namespace kit {

class WebView;
class WebViewEngine;

// The browser engine, loaded when first used. QtWebEngine and our code over it form a library of
// their own (flow_webengine, in engine/), opened when the first web view is made or the engine is
// first asked something: a start-up that shows no web page never loads it. The library takes the
// process's own copy of the toolkit (the programs that may load it export their symbols).
class WebEngine {
public:
  // What the engine needs in place before the application object is made: running as root needs
  // QTWEBENGINE_DISABLE_SANDBOX=1 (set when unset), its drawing contexts are shared, with no
  // graphics driver set up for them (QT_XCB_GL_INTEGRATION=none when unset), and it speaks the
  // app's language (`language`, as "--lang" among QTWEBENGINE_CHROMIUM_FLAGS unless they name one).
  // Loads nothing; call in main(), and it is called again before the engine starts. The
  // engine's "jscall" scheme is registered when the library loads, before any engine object exists.
  static void prepareEnvironment();

  // The engine's user agent made from its version numbers, without loading it.
  [[nodiscard]] static QString userAgentFromVersions();

  // Loads the engine library when it is not loaded yet. False when it cannot be loaded (logged
  // once, with the reason); web views then show nothing and fail every load.
  static bool load();
  [[nodiscard]] static bool isLoaded();

  // The engine side of a new web view (main thread); null when the engine cannot be loaded.
  [[nodiscard]] static std::shared_ptr<WebViewEngine> makeEngine(WebView& owner);
  // The engine's own user agent (loads the engine); empty when it cannot be loaded.
  [[nodiscard]] static QString systemUserAgent();
  // The pages' cookies, storage and cache are forgotten: a web view made from now on starts with
  // none (one still open keeps its page's until it goes). Main thread; loads nothing.
  static void forgetBrowsingData();

  // The scheme of bridge calls.
  static inline const QString bridgeScheme = QStringLiteral("jscall");
  // The app's language, which the engine's own texts (a date field's chooser and placeholder), the
  // pages' formats of dates and numbers and their navigator.language follow, whatever the desktop's.
  static inline const QString language = QStringLiteral("zh-CN");
  // What the pages' requests send as Accept-Language: the app's language, then Chinese at large.
  static inline const QString acceptLanguage = QStringLiteral("zh-CN,zh;q=0.9");
};

// What the engine library hands over when it is loaded: its exported C function
// "flow_web_engine_entry" returns this.
struct WebEngineEntry {
  // Must equal kVersion: a library of another build is not used.
  int version = 0;
  static constexpr int kVersion = 2;
  void (*registerSchemes)() = nullptr;
  std::shared_ptr<WebViewEngine> (*makeEngine)(WebView& owner) = nullptr;
  QString (*systemUserAgent)() = nullptr;
  void (*forgetBrowsingData)() = nullptr;
};

}  // namespace kit
