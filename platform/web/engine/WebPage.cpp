/*
 * Hands navigations and prompt reports to the web view's hooks, and answers alert, confirm and
 * prompt at once, as if dismissed.
 */
#include "platform/web/engine/WebPage.h"

namespace kit {

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent, Hooks hooks)
    : QWebEnginePage(profile, parent), hooks_(std::move(hooks)) {}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  // With no navigation hook, every navigation goes ahead.
  return hooks_.navigation ? hooks_.navigation(url, type, isMainFrame) : true;
}

void WebPage::javaScriptAlert(const QUrl&, const QString&) {}

bool WebPage::javaScriptConfirm(const QUrl&, const QString&) { return false; }

bool WebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                               QString* result) {
  // Only prompts the tap reads as reports reach the hook; every prompt returns cleared and false,
  // as if cancelled.
  if (const auto report = NavigationTap::reportOfPrompt(message)) {
    if (hooks_.tapReport) hooks_.tapReport(*report, defaultValue, securityOrigin);
  }
  if (result) result->clear();
  return false;
}

}  // namespace kit
