#include "platform/web/engine/EngineProfile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <vector>

#include "platform/foundation/UserDefaults.h"
#include "platform/web/NavigationTap.h"
#include "platform/web/WebEngine.h"

namespace kit {

namespace {

// Bridge calls are answered by the page's delegate, never loaded: a load that gets past the
// delegate (a capitalised scheme, say) fails here instead of reaching anything.
class RefusingSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

struct EngineState {
  QPointer<QWebEngineProfile> profile;
  // Profiles forgotten while pages still used them: each goes with its last page.
  std::vector<QPointer<QWebEngineProfile>> retired;
  QString systemAgent;
  std::vector<QPointer<QWebEnginePage>> adopted;
  bool schemesRegistered = false;
  bool shutdownAdded = false;
};

EngineState& state() {
  static EngineState s;
  return s;
}

// Runs while the application object goes away, before the engine's own clean-up (post routines
// run in reverse order and ours is added after the engine's): the pages still alive go first, as
// the engine requires. Their widgets are left to the process's end: Qt Quick, which draws them,
// is already gone by then and cannot take them down.
void shutdownEngine() {
  auto& s = state();
  const auto pages = std::move(s.adopted);
  s.adopted.clear();
  for (const auto& page : pages) delete page.data();
}

// The engine wants a profile to outlive its pages: a forgotten one goes once none is left.
void releaseRetired() {
  auto& s = state();
  std::erase_if(s.adopted, [](const QPointer<QWebEnginePage>& page) { return page.isNull(); });
  std::erase_if(s.retired, [&s](const QPointer<QWebEngineProfile>& profile) {
    if (profile.isNull()) return true;
    for (const auto& page : s.adopted) {
      if (page->profile() == profile.data()) return false;
    }
    profile->deleteLater();
    return true;
  });
}

QWebEngineProfile* makeProfile() {
  // No storage name: off the record, nothing of the pages is kept on disk.
  auto* profile = new QWebEngineProfile(QCoreApplication::instance());
  profile->setHttpAcceptLanguage(WebEngine::acceptLanguage);
  profile->installUrlSchemeHandler(EngineProfile::bridgeScheme().toLatin1(), new RefusingSchemeHandler(profile));
  QWebEngineScript tap;
  tap.setName(QStringLiteral("kit-navigation-tap"));
  tap.setInjectionPoint(QWebEngineScript::DocumentCreation);
  tap.setWorldId(QWebEngineScript::MainWorld);
  tap.setRunsOnSubFrames(true);
  tap.setSourceCode(NavigationTap::script());
  profile->scripts()->insert(tap);
  return profile;
}

}  // namespace

const QString& EngineProfile::bridgeScheme() { return WebEngine::bridgeScheme; }

void EngineProfile::registerSchemes() {
  auto& s = state();
  if (s.schemesRegistered) return;
  s.schemesRegistered = true;
  // Pages are drawn into the app's own frames, never in a window of their own. A hardware-drawn
  // page would turn its hidden view into a window on the desktop (the toolkit remakes the view's
  // window for drawing with the graphics card, and shows it); drawn in software it stays hidden,
  // and no graphics set-up is needed at all. Set before the first view exists.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  if (QWebEngineUrlScheme::schemeByName(bridgeScheme().toLatin1()).name().isEmpty()) {
    QWebEngineUrlScheme scheme(bridgeScheme().toLatin1());
    // Path syntax: the engine keeps "jscall://getUserInfo" as written instead of treating
    // "getUserInfo" as a host name to lower-case.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Any page may navigate to it (an https page's frame included) whatever its content policy.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
  }
}

QWebEngineProfile& EngineProfile::profile() {
  auto& s = state();
  if (!s.profile) {
    registerSchemes();
    s.profile = makeProfile();
    if (!s.shutdownAdded) {
      s.shutdownAdded = true;
      s.systemAgent = s.profile->httpUserAgent();
      qAddPostRoutine(&shutdownEngine);
    }
  }
  return *s.profile;
}

void EngineProfile::forgetBrowsingData() {
  auto& s = state();
  if (!s.profile) return;
  s.retired.emplace_back(s.profile);
  s.profile = nullptr;
  releaseRetired();
}

QString EngineProfile::systemUserAgent() {
  profile();
  return state().systemAgent;
}

void EngineProfile::applyUserAgentDefault(QWebEngineProfile& p) {
  const QString registered = UserDefaults::standard().stringForKey(QStringLiteral("UserAgent"));
  const QString agent = registered.isEmpty() ? state().systemAgent : registered;
  if (p.httpUserAgent() != agent) p.setHttpUserAgent(agent);
}

bool EngineProfile::isLoadableScheme(const QString& scheme) {
  static const QStringList builtIn = {QStringLiteral("http"), QStringLiteral("https"),     QStringLiteral("file"),
                                      QStringLiteral("data"), QStringLiteral("about"),     QStringLiteral("blob"),
                                      QStringLiteral("qrc"),  QStringLiteral("filesystem")};
  const QString lower = scheme.toLower();
  if (builtIn.contains(lower)) return true;
  return !QWebEngineUrlScheme::schemeByName(lower.toLatin1()).name().isEmpty();
}

void EngineProfile::adopt(QWebEnginePage* page) {
  auto& adopted = state().adopted;
  std::erase_if(adopted, [](const QPointer<QWebEnginePage>& p) { return p.isNull(); });
  adopted.emplace_back(page);
  QObject::connect(page, &QObject::destroyed, [] { releaseRetired(); });
}

}  // namespace kit
