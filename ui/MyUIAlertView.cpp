#include "ui/MyUIAlertView.h"

#include <memory>
#include <vector>

#include "core/util/MainThread.h"
#include "platform/ui/AlertView.h"

MyUIAlertView& MyUIAlertView::sharedInstance() { return *sharedPointer(); }

const std::shared_ptr<MyUIAlertView>& MyUIAlertView::sharedPointer() {
  // Held by a shared_ptr so that queued work can bind to it.
  static const std::shared_ptr<MyUIAlertView> shared = std::make_shared<MyUIAlertView>(PassKey());
  return shared;
}

void MyUIAlertView::alertTitle(const QString& title, const QString& message, ButtonClickBlock finished,
                               bool isNoDismiss, const QStringList& buttons) {
  buttonClickBlock_ = std::move(finished);
  isNoDismiss_ = isNoDismiss;
  buttonTitles_ = buttons.isEmpty() ? QString() : buttons.first();
  const std::vector<QString> titles(buttons.begin(), buttons.end());
  // Views are made and shown on the main thread only.
  std::weak_ptr<MyUIAlertView> weakSelf = sharedPointer();
  MainThread::post(weakSelf, [weakSelf, title, message, titles](MyUIAlertView&) {
    auto alert = kit::AlertView::make(title, message, std::nullopt, titles);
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
