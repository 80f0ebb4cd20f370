#include "shell/SessionUIImpl.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Window.h"
#include "shell/LoginViewController.h"
#include "ui/Tip.h"

namespace {

// Where a sign-in screen for the window goes: over what the root already presents (a picker, a
// composer), as the root refuses a second screen and the session would end with no way to sign in
// again. A sign-in screen already up stays the only one: then the root, which refuses it. A screen
// on its way down is no place to present from.
std::shared_ptr<kit::ViewController> topOfPresentations(const std::shared_ptr<kit::ViewController>& root) {
  std::shared_ptr<kit::ViewController> top = root;
  for (auto next = root->presentedViewController(); next && !next->isBeingDismissed();
       next = next->presentedViewController()) {
    if (std::dynamic_pointer_cast<LoginViewController>(next)) return root;
    top = next;
  }
  return top;
}

}  // namespace

SessionUIImpl::SessionUIImpl(WindowProvider window) : window_(std::move(window)) {}

std::shared_ptr<SessionUIImpl> SessionUIImpl::install(WindowProvider window) {
  auto ui = std::make_shared<SessionUIImpl>(std::move(window));
  SessionUI::registerShared(ui);
  return ui;
}

void SessionUIImpl::showErrorOverWindow(const QString& text) {
  std::shared_ptr<kit::Window> window = window_ ? window_() : nullptr;
  if (!window) {
    kit::log(QStringLiteral("no window for the error overlay: %1").arg(text));
    return;
  }
  Tip::tipError(text, window);
}

bool SessionUIImpl::presentLoginScreen(const std::shared_ptr<kit::ViewController>& presenter,
                                       LoginCallbacks callbacks) {
  std::shared_ptr<kit::ViewController> from = presenter;
  if (!from) {
    std::shared_ptr<kit::Window> window = window_ ? window_() : nullptr;
    if (window) from = window->rootViewController();
    if (from) from = topOfPresentations(from);
  }
  if (!from) {
    kit::log(QStringLiteral("no screen to present the sign-in screen from"));
    return false;
  }
  auto login = std::make_shared<LoginViewController>();
  if (callbacks.failure) login->setFBlock(std::move(callbacks.failure));
  if (callbacks.success) login->setSBlock(std::move(callbacks.success));
  if (callbacks.cancel) login->setCanceldBlock(std::move(callbacks.cancel));
  from->presentViewController(login, true);
  // A refused presentation lets go of the screen at once; a waiting one (the presenter is not
  // on screen yet) keeps it until it goes up.
  if (!login->presentingViewController() && login.use_count() == 1) return false;
  login_ = login;
  return true;
}

bool SessionUIImpl::isLoginScreenPresented() const { return presentedLoginScreen() != nullptr; }

std::shared_ptr<LoginViewController> SessionUIImpl::presentedLoginScreen() const {
  std::shared_ptr<LoginViewController> login = login_.lock();
  if (!login) return nullptr;
  // Up, or waiting to go up (its view is loaded only when it is shown); once dismissed it has a
  // view and no presenter.
  if (login->presentingViewController() || !login->isViewLoaded()) return login;
  return nullptr;
}
