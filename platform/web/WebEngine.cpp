#include "platform/web/WebEngine.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <dlfcn.h>
#include <unistd.h>

#include "platform/foundation/Log.h"
#include "platform/web/WebEngineVersions.h"

namespace kit {

namespace {

struct Loaded {
  bool tried = false;
  const WebEngineEntry* entry = nullptr;
};

Loaded& loaded() {
  static Loaded state;
  return state;
}

// Where the library is: FLOW_WEB_ENGINE_MODULE when set (a moved install), else where the build
// put it, else beside the program.
QString modulePath() {
  const QString set = qEnvironmentVariable("FLOW_WEB_ENGINE_MODULE");
  if (!set.isEmpty()) return set;
  const QString built = QStringLiteral(FLOW_WEB_ENGINE_MODULE);
  if (QFileInfo::exists(built)) return built;
  return QCoreApplication::applicationDirPath() + QStringLiteral("/") + QFileInfo(built).fileName();
}

}  // namespace

void WebEngine::prepareEnvironment() {
  // The engine's sandbox refuses to run as root (containers, CI).
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  if (!QCoreApplication::instance()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // Nothing of the app is drawn with the graphics card (the window and the pages are drawn in
  // software), but asking for shared contexts would set up the graphics driver while the
  // application object is made: on a desktop without a graphics card that held the first window
  // back by a second or more. The engine still finds a shared context, one that draws nothing.
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  // The engine's language is the desktop's unless it is told; once these flags are set it no longer
  // reads the program's own arguments, which are the app's and not the engine's anyway.
  const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--lang=")) {
    const QByteArray lang = "--lang=" + language.toLatin1();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed().isEmpty() ? lang : flags.trimmed() + ' ' + lang);
  }
}

QString WebEngine::userAgentFromVersions() {
  return QStringLiteral(
             "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
             "QtWebEngine/%1 Chrome/%2 Safari/537.36")
      .arg(QStringLiteral(FLOW_QTWEBENGINE_VERSION), QStringLiteral(FLOW_CHROMIUM_VERSION));
}

bool WebEngine::load() {
  Loaded& state = loaded();
  if (state.tried) return state.entry != nullptr;
  state.tried = true;
  prepareEnvironment();
  const QByteArray path = modulePath().toLocal8Bit();
  // Kept for the process's life: the engine's objects live until the application object goes.
  void* library = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    log(QStringLiteral("web engine: cannot load %1: %2")
            .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(::dlerror())));
    return false;
  }
  using EntryFunction = const WebEngineEntry* (*)();
  auto entryFunction = reinterpret_cast<EntryFunction>(::dlsym(library, "flow_web_engine_entry"));
  const WebEngineEntry* entry = entryFunction ? entryFunction() : nullptr;
  if (!entry || entry->version != WebEngineEntry::kVersion) {
    log(QStringLiteral("web engine: %1 is not this build's engine library").arg(QString::fromLocal8Bit(path)));
    return false;
  }
  entry->registerSchemes();
  state.entry = entry;
  return true;
}

bool WebEngine::isLoaded() { return loaded().entry != nullptr; }

std::shared_ptr<WebViewEngine> WebEngine::makeEngine(WebView& owner) {
  return load() ? loaded().entry->makeEngine(owner) : nullptr;
}

QString WebEngine::systemUserAgent() { return load() ? loaded().entry->systemUserAgent() : QString(); }

void WebEngine::forgetBrowsingData() {
  // An engine not loaded yet holds nothing.
  if (isLoaded()) loaded().entry->forgetBrowsingData();
}

}  // namespace kit
