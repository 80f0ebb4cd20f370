#pragma once

#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <mutex>

namespace kit {

// The running application as the platform sees it: the app's delegate object (set once at
// start-up, held here so that any layer may ask for it) and opening addresses outside the app
// (the desktop's handler: a browser for web addresses). Any thread.
class Application {
public:
  static Application& shared();

  // --- The delegate ---
  void setDelegate(std::any delegate);
  // The delegate when it is a shared_ptr<T>, else none.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> delegate() const {
    std::lock_guard lock(mutex_);
    if (const auto* held = std::any_cast<std::shared_ptr<T>>(&delegate_)) return *held;
    return nullptr;
  }

  // --- Addresses outside the app ---
  // True for an address with a scheme that something on the machine opens (http, https, mailto, tel, sms).
  [[nodiscard]] bool canOpenURL(const QString& url) const;
  // Hands the address to the opener; false when it cannot be opened or the opener refused it.
  bool openURL(const QString& url);
  // Replaces the desktop's handler (tests record what would have opened); an empty one restores it.
  using URLOpener = std::function<bool(const QString& url)>;
  void setURLOpener(URLOpener opener);

private:
  Application() = default;
  mutable std::mutex mutex_;
  std::any delegate_;
  URLOpener opener_;
};

}  // namespace kit
