#pragma once

#include <QWebEnginePage>

#include <functional>

#include "platform/web/NavigationTap.h"

namespace kit {

// The engine page behind one web view: hands every navigation and every report of the
// navigation tap to the web view, and keeps the page's dialogs (alert, confirm, prompt) from
// blocking a headless program: they are answered at once, as if dismissed.
class WebPage : public QWebEnginePage {
public:
  struct Hooks {
    std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)> navigation;
    // The origin is that of the frame that reported.
    std::function<void(const NavigationTap::PromptReport& report, const QString& text, const QUrl& origin)> tapReport;
  };

  WebPage(QWebEngineProfile* profile, QObject* parent, Hooks hooks);

protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                        QString* result) override;

private:
  Hooks hooks_;
};

}  // namespace kit
