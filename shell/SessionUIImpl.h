#pragma once

#include <functional>
#include <memory>

#include "core/service/SessionUI.h"

namespace kit {
class Window;
}

class LoginViewController;

// The shell's side of session expiry and of the session manager's sign-in screen: error
// overlays over the application window, and new sign-in screens presented modally from a given
// screen or over the window's root (over what that presents already, unless it is a sign-in
// screen). Registered with core at start-up. Main thread.
class SessionUIImpl : public SessionUI {
public:
  using WindowProvider = std::function<std::shared_ptr<kit::Window>()>;

  explicit SessionUIImpl(WindowProvider window);
  // Makes one and registers it as core's SessionUI (replacing an earlier one).
  static std::shared_ptr<SessionUIImpl> install(WindowProvider window);

  void showErrorOverWindow(const QString& text) override;
  // False when there is no window (or no root screen) to present from, or the presenter refused.
  bool presentLoginScreen(const std::shared_ptr<kit::ViewController>& presenter, LoginCallbacks callbacks) override;
  // True while the sign-in screen presented last is up (presented and not yet dismissed).
  [[nodiscard]] bool isLoginScreenPresented() const;

  // The sign-in screen presented last while it is still up (tests).
  [[nodiscard]] std::shared_ptr<LoginViewController> presentedLoginScreen() const;

private:
  WindowProvider window_;
  std::weak_ptr<LoginViewController> login_;
};
