#include "ui/MyUIAlertView.h"

#include <memory>
#include <vector>

#include "core/util/MainThread.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"

namespace {

// The button the caller named as the cancelling one gives up, the others are the confirming
// choices; it stays where the caller put it, as the platform's alert shows its buttons in order.
// Without one the alert's own parts stand: a notice's only button, else choices only.
void declareCancel(kit::AlertView& alert, long cancelIndex) {
  const long count = alert.numberOfButtons();
  if (count < 2 || cancelIndex < 0 || cancelIndex >= count) return;
  kit::DialogKeys keys;
  for (long i = 0; i < count; ++i) {
    if (i == cancelIndex) {
      keys.cancel = alert.buttonAtIndex(i);
    } else {
      keys.confirming.push_back(alert.buttonAtIndex(i));
    }
  }
  alert.setDialogKeys(std::move(keys));
}

}  // namespace

MyUIAlertView& MyUIAlertView::sharedInstance() { return *sharedPointer(); }

const std::shared_ptr<MyUIAlertView>& MyUIAlertView::sharedPointer() {
  // Held by a shared_ptr so that queued work can bind to it.
  static const std::shared_ptr<MyUIAlertView> shared = std::make_shared<MyUIAlertView>(PassKey());
  return shared;
}

void MyUIAlertView::alertTitle(const QString& title, const QString& message, ButtonClickBlock finished,
                               bool isNoDismiss, const QStringList& buttons, long cancelIndex) {
  buttonClickBlock_ = std::move(finished);
  isNoDismiss_ = isNoDismiss;
  buttonTitles_ = buttons.isEmpty() ? QString() : buttons.first();
  const std::vector<QString> titles(buttons.begin(), buttons.end());
  // Views are made and shown on the main thread only.
  std::weak_ptr<MyUIAlertView> weakSelf = sharedPointer();
  MainThread::post(weakSelf, [weakSelf, title, message, titles, cancelIndex](MyUIAlertView&) {
    auto alert = kit::AlertView::make(title, message, std::nullopt, titles);
    declareCancel(*alert, cancelIndex);
    alert->setClickedHandler([weakSelf](kit::AlertView& shown, long index) {
      if (auto self = weakSelf.lock()) self->alertView(shown, index);
    });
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
