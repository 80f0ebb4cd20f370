/*
 * Holds the process-wide Application: a delegate stored as std::any and an optional URL opener,
 * both guarded by one mutex.
 */
#include "platform/services/Application.h"

#include <QDesktopServices>
#include <QUrl>

namespace kit {

Application& Application::shared() {
  static Application application;
  return application;
}

void Application::setDelegate(std::any delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

bool Application::canOpenURL(const QString& url) const {
  // StrictMode makes malformed input invalid rather than repaired.
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid()) return false;
  const QString scheme = parsed.scheme().toLower();
  // Web addresses need a host, so "http:foo" parses but is refused.
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !parsed.host().isEmpty();
  return scheme == QLatin1String("mailto") || scheme == QLatin1String("tel") || scheme == QLatin1String("sms");
}

bool Application::openURL(const QString& url) {
  if (!canOpenURL(url)) return false;
  URLOpener opener;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock and called outside it, so an opener may call setURLOpener without
    // deadlock.
    opener = opener_;
  }
  if (opener) return opener(url);
  return QDesktopServices::openUrl(QUrl(url));
}

void Application::setURLOpener(URLOpener opener) {
  std::lock_guard lock(mutex_);
  opener_ = std::move(opener);
}

}  // namespace kit
