#pragma once

#include <QString>
#include <QUrl>

#include <any>
#include <functional>
#include <memory>
#include <mutex>

class QApplication;

namespace kit {

// The process's application object (one, made in main()): the toolkit underneath, the app's name
// and version, the event loop, how the process keeps its memory (returnLargeBlocksWhenFreed), and
// what the desktop does for the app (opening an address outside it).
class Application {
public:
  // headless: no window system (offscreen); decided before the toolkit starts.
  Application(int& argc, char** argv, bool headless);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  void setName(const QString& name);
  // The name the desktop shows for the app (its notifications, for one); the name by default.
  void setDisplayName(const QString& name);
  void setVersion(const QString& version);
  // Runs the event loop until the application quits; its exit code.
  int exec();

  // The name shown to the user; empty before the application object exists.
  [[nodiscard]] static QString displayName();
  // True when nothing is shown on a desktop: offscreen (tests, tours) or no application object yet.
  [[nodiscard]] static bool isHeadless();
  // Hands the address to the desktop's handler for its scheme. False when headless (logged, not
  // opened) or when the desktop has no handler.
  static bool openURL(const QUrl& url);
  // True for an address with a scheme the desktop opens for the app (http and https with a host,
  // mailto, tel, sms).
  [[nodiscard]] static bool canOpenURL(const QUrl& url);
  // Tests: what takes the addresses openURL hands out instead of the desktop; empty restores it.
  static void setURLOpenerForTesting(std::function<bool(const QUrl& url)> opener);

  // --- The app's delegate: set once at start-up, held here so that any layer may ask for it ---
  static void setDelegate(std::any delegate);
  // The delegate when it is a shared_ptr<T>, else none.
  template <typename T>
  [[nodiscard]] static std::shared_ptr<T> delegate() {
    const std::any held = delegateValue();
    if (const auto* typed = std::any_cast<std::shared_ptr<T>>(&held)) return *typed;
    return nullptr;
  }

private:
  [[nodiscard]] static std::any delegateValue();

  std::unique_ptr<QApplication> application_;
};

}  // namespace kit
