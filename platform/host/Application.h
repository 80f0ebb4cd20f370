#pragma once

#include <QString>
#include <QUrl>

#include <memory>

class QApplication;

namespace kit {

// The process's application object (one, made in main()): the toolkit underneath, the app's name
// and version, the event loop, and what the desktop does for the app (opening an address outside it).
class Application {
public:
  // headless: no window system (offscreen); decided before the toolkit starts.
  Application(int& argc, char** argv, bool headless);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  void setName(const QString& name);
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

private:
  std::unique_ptr<QApplication> application_;
};

}  // namespace kit
