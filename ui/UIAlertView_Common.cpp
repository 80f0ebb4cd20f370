#include "ui/UIAlertView_Common.h"

#include <QGuiApplication>

#include "platform/ui/AlertView.h"

namespace UIAlertView_Common {

QString applicationDisplayName() { return QGuiApplication::applicationDisplayName(); }

void alertMsg(const QString& message) {
  auto alert = kit::AlertView::make(applicationDisplayName(), message, QStringLiteral("好"));
  alert->show();
}

}  // namespace UIAlertView_Common
