/*
 * Wraps the process's QApplication and keeps process-wide state that the static members share: a
 * delegate of any type and a test hook that takes over opening addresses. Both sit in one
 * function-local Shared object behind its mutex, so they can be set and read before the
 * Application object exists and after it is gone. The constructor picks the offscreen platform
 * through the environment before QApplication is created. The static queries check qGuiApp first,
 * so they still answer when there is no application object.
 */
#include "platform/host/Application.h"

#include <QApplication>
#include <QDesktopServices>

#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessMemory.h"

namespace kit {

Application::Application(int& argc, char** argv, bool headless) {
  returnLargeBlocksWhenFreed();
  // Must be set before QApplication is constructed, because the platform plugin is chosen while it
  // starts.
  if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");
  // argc goes by reference because QApplication keeps that reference, and the argument list must
  // outlive it.
  application_ = std::make_unique<QApplication>(argc, argv);
}

Application::~Application() = default;

void Application::setName(const QString& name) { QApplication::setApplicationName(name); }

void Application::setDisplayName(const QString& name) { QGuiApplication::setApplicationDisplayName(name); }

void Application::setVersion(const QString& version) { QApplication::setApplicationVersion(version); }

int Application::exec() { return QApplication::exec(); }

QString Application::displayName() { return qGuiApp ? QGuiApplication::applicationDisplayName() : QString(); }

// With no application object there is no platform to ask, so that case also counts as headless.
bool Application::isHeadless() { return !qGuiApp || QGuiApplication::platformName() == QLatin1String("offscreen"); }

namespace {

struct Shared {
  std::mutex mutex;
  std::any delegate;
  std::function<bool(const QUrl&)> opener;
};

Shared& shared() {
  static Shared state;
  return state;
}

}  // namespace

bool Application::canOpenURL(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  // The scheme is lowered first, so "HTTPS" passes; an http address with an empty host, as
  // "http:foo", fails.
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
  return scheme == QLatin1String("mailto") || scheme == QLatin1String("tel") || scheme == QLatin1String("sms");
}

void Application::setURLOpenerForTesting(std::function<bool(const QUrl& url)> opener) {
  std::lock_guard lock(shared().mutex);
  shared().opener = std::move(opener);
}

void Application::setDelegate(std::any delegate) {
  std::lock_guard lock(shared().mutex);
  shared().delegate = std::move(delegate);
}

// Returns a copy of the held value, so delegate<T>() casts it after the lock is released.
std::any Application::delegateValue() {
  std::lock_guard lock(shared().mutex);
  return shared().delegate;
}

bool Application::openURL(const QUrl& url) {
  std::function<bool(const QUrl&)> opener;
  {
    std::lock_guard lock(shared().mutex);
    // The opener is copied under the lock and called after the lock is released, so an opener that
    // calls openURL or setURLOpenerForTesting does not block on this non-recursive mutex.
    opener = shared().opener;
  }
  // A test opener takes precedence over both the headless check and the desktop.
  if (opener) return opener(url);
  // A headless run has no desktop to hand the address to.
  if (isHeadless()) {
    log(QStringLiteral("open outside the app (headless, not opened): %1").arg(url.toString()));
    return false;
  }
  return QDesktopServices::openUrl(url);
}

}  // namespace kit
