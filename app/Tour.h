#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/host/DeviceOptions.h"

namespace kit {
class WebView;
}
namespace kit::testing {
class Driver;
}

class AppDelegate;

// A first run of the app, driven headless the way a person would use it: through the guide and the
// agreement, sign-in with the code the stand-in server reveals (started with --reveal-codes), then
// every screen from the home screen on (account, earning, drawers, a pushed message through the
// server's test control, started with --test-control, whose secret file FLOWAPP_TEST_CONTROL names,
// data-plan screens, an activity page) and the
// screens no entry opens, built directly; a PNG of each screen it reaches goes into the tour's folder.
// The app's home for the run is a fresh folder inside it, so that every tour is a first launch.
class Tour {
public:
  // The number the tour signs in with.
  static inline const QString kMobile = QStringLiteral("13800138000");

  Tour(QString directory, kit::DeviceOptions device);
  ~Tour();

  // Where the tour keeps the app's state; main() makes it the app home before anything else.
  [[nodiscard]] static QString homeFor(const QString& directory);

  // 0 when it reached every screen; else 1, with the step that failed named on stdout and stderr.
  // The PNGs written so far stay either way.
  int run();
  [[nodiscard]] const QStringList& written() const { return written_; }

private:
  bool shot(const QString& name);
  // From the home screen through the data-plan screens (TourDataPlan.cpp); empty when each came up
  // with its data, else the one that did not.
  QString visitDataPlanScreens();
  // The activity page, the right drawer and the screens no entry opens (TourScreens.cpp); empty
  // when each came up, else which did not.
  QString visitMoreScreens();
  bool waitFor(const std::function<bool()>& done, double seconds);
  // Until no image view in the window waits for its picture; when one still does after the tour's
  // bound, the step is kept to fail the tour with.
  void waitForPictures(const QString& step);
  // Until the web view has loaded and drawn its page; false when it did not in time.
  bool waitForWebPage(const std::shared_ptr<kit::WebView>& view);
  int fail(const QString& why);
  // The drawer menu opened over the home screen, then the settings screen opened from it; empty
  // when both came, else which did not.
  QString drawerAndSettings();
  // A message the stand-in server pushes, in the home screen's banner; empty when it showed, else
  // why not.
  QString pushedBanner();

  QString directory_;
  kit::DeviceOptions device_;
  std::unique_ptr<kit::testing::Driver> driver_;
  std::unique_ptr<AppDelegate> app_;
  QStringList written_;
  int count_ = 0;
  // The first picture taken without all of its screen's pictures (they never came): the tour fails
  // naming it.
  QString picturesMissing_;
};
