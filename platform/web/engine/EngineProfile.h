#pragma once

#include <QString>

class QObject;
class QWebEnginePage;
class QWebEngineProfile;

namespace kit {

// The browser engine shared by every web view of the process: the "jscall" scheme, one
// off-the-record profile at a time with the bridge scheme refused, the navigation tap script
// installed and the app's languages asked for (WebEngine::acceptLanguage), and an orderly shutdown
// before Qt takes the engine down.
class EngineProfile {
public:
  // Registers the "jscall" scheme (path syntax, so the text after "//" keeps its case). Done when
  // the library loads, before any engine object is made; safe to call more than once.
  static void registerSchemes();

  // The profile of the web views made from now on (main thread; made on first use).
  static QWebEngineProfile& profile();
  // What the pages kept (cookies, storage, cache) is forgotten: the web views made from now on get
  // a new profile that holds nothing. The one before goes once the last page that uses it has gone.
  static void forgetBrowsingData();

  // The engine's own user agent, before any "UserAgent" default replaced it.
  static QString systemUserAgent();
  // Makes the profile send the registered "UserAgent" default of the user defaults when there is
  // one, else the engine's own agent.
  static void applyUserAgentDefault(QWebEngineProfile& profile);

  // Schemes the engine loads itself; navigations to any other scheme are never handed to the
  // desktop.
  [[nodiscard]] static bool isLoadableScheme(const QString& scheme);

  // The scheme of bridge calls (WebEngine::bridgeScheme).
  static const QString& bridgeScheme();

  // For web views: a page deleted before the engine shuts down when it is still alive then (a
  // web view that lives longer than the application object, or one whose page waited for the
  // event loop to delete it); its profile stays until it has gone.
  static void adopt(QWebEnginePage* page);
};

}  // namespace kit
