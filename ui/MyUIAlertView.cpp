#include "ui/MyUIAlertView.h"

#include <memory>
#include <vector>

#include "core/util/MainThread.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"

namespace {

const QString kCancelTitle = QStringLiteral("取消");

// On the desktop, Escape is the "取消" button and Return the one other (callers put them in
// either order); a notice's only button takes both, as the alert itself marks it.
void markKeys(kit::AlertView& alert) {
  const long count = alert.numberOfButtons();
  if (count < 2) return;
  long cancels = 0;
  for (long i = 0; i < count; ++i) cancels += alert.buttonTitleAtIndex(i) == kCancelTitle ? 1 : 0;
  for (long i = 0; i < count; ++i) {
    const bool cancel = alert.buttonTitleAtIndex(i) == kCancelTitle;
    unsigned keys = kit::KeyEquivalentNone;
    if (cancel && cancels == 1) keys = kit::KeyEquivalentEscape;
    if (!cancel && cancels == 1 && count == 2) keys = kit::KeyEquivalentReturn;
    alert.buttonAtIndex(i)->setKeyEquivalents(keys);
  }
}

}  // namespace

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
    markKeys(*alert);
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
