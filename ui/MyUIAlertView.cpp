#include "ui/MyUIAlertView.h"

#include <memory>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/ui/AlertView.h"

MyUIAlertView& MyUIAlertView::sharedInstance() {
  static MyUIAlertView* shared = new MyUIAlertView;  // kept for the life of the process
  return *shared;
}

void MyUIAlertView::alertTitle(const QString& title, const QString& message, ButtonClickBlock finished,
                               bool isNoDismiss, const QStringList& buttons) {
  buttonClickBlock_ = std::move(finished);
  isNoDismiss_ = isNoDismiss;
  buttonTitles_ = buttons.isEmpty() ? QString() : buttons.first();
  const std::vector<QString> titles(buttons.begin(), buttons.end());
  // Views are made and shown on the main thread only.
  kit::mainQueue().async([this, title, message, titles] {
    auto alert = kit::AlertView::make(title, message, std::nullopt, titles);
    alert->setClickedHandler([this](kit::AlertView& shown, long index) { alertView(shown, index); });
    alert->show();
  });
}

void MyUIAlertView::alertView(kit::AlertView& alertView, long buttonIndex) {
  // A copy: the block may show another alert, which replaces the stored one.
  if (auto block = buttonClickBlock_) block(buttonIndex);
  if (isNoDismiss_) {
    const QStringList first = buttonTitles_.isNull() ? QStringList() : QStringList{buttonTitles_};
    alertTitle(alertView.title(), alertView.message(), buttonClickBlock_, isNoDismiss_, first);
  }
}
