#include "platform/host/Application.h"

#include <QApplication>
#include <QDesktopServices>

#include "platform/foundation/Log.h"

namespace kit {

Application::Application(int& argc, char** argv, bool headless) {
  if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");
  application_ = std::make_unique<QApplication>(argc, argv);
}

Application::~Application() = default;

void Application::setName(const QString& name) { QApplication::setApplicationName(name); }

void Application::setVersion(const QString& version) { QApplication::setApplicationVersion(version); }

int Application::exec() { return QApplication::exec(); }

QString Application::displayName() { return qGuiApp ? QGuiApplication::applicationDisplayName() : QString(); }

bool Application::isHeadless() { return !qGuiApp || QGuiApplication::platformName() == QLatin1String("offscreen"); }

bool Application::openURL(const QUrl& url) {
  // A headless run has no desktop to hand the address to.
  if (isHeadless()) {
    log(QStringLiteral("open outside the app (headless, not opened): %1").arg(url.toString()));
    return false;
  }
  return QDesktopServices::openUrl(url);
}

}  // namespace kit
