/*
 * Shows a one-button notice titled with the application's display name, which is read again on
 * each call.
 */
#include "ui/UIAlertView_Common.h"

#include "platform/host/Application.h"
#include "platform/ui/AlertView.h"

namespace UIAlertView_Common {

QString applicationDisplayName() { return kit::Application::displayName(); }

void alertMsg(const QString& message) {
  auto alert = kit::AlertView::make(applicationDisplayName(), message, QStringLiteral("好"));
  alert->show();
}

}  // namespace UIAlertView_Common
