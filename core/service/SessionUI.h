#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "core/model/AccountModels.h"
#include "platform/foundation/Error.h"

namespace kit {
class ViewController;
}

// What the server client and the session manager need of the application shell: the error overlay
// over the window and the sign-in screen. Core does not depend on the shell, so the shell registers
// its implementation at start-up; everything here is called on the main thread.
class SessionUI {
public:
  // The callbacks a sign-in screen carries; each may stay unset.
  struct LoginCallbacks {
    std::function<void(const LoginResponse&)> success;
    std::function<void()> cancel;
    std::function<void(const kit::Error&)> failure;
  };

  virtual ~SessionUI() = default;

  // Shows the text as an error overlay over the application window.
  virtual void showErrorOverWindow(const QString& text) = 0;
  // Presents a new sign-in screen, modally and animated, carrying the callbacks. A null presenter
  // means the window's root screen. False when nothing could be presented (no window yet, or the
  // presenter already presents a screen: the platform refuses a second one).
  virtual bool presentLoginScreen(const std::shared_ptr<kit::ViewController>& presenter, LoginCallbacks callbacks) = 0;

  // --- Registration (any thread)

  // The shell's implementation; a later call replaces the earlier one, a null one removes it.
  static void registerShared(std::shared_ptr<SessionUI> ui);
  // The registered implementation, or null before the shell registered one (tests, tools).
  [[nodiscard]] static std::shared_ptr<SessionUI> shared();
};
