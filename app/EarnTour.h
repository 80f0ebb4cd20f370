#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace kit {
class NavigationController;
class View;
namespace testing {
class Driver;
}
}  // namespace kit

// The tour's walk through the earning screens once the home screen is up: the share-to-earn list
// and its share sheet (shares are recorded, not sent), the play home, a task list, the friend
// binding, the play records, the daily sign-in before and after signing, and the bean history,
// a picture of each.
class EarnTour {
public:
  using Shot = std::function<bool(const QString& name)>;
  using WaitFor = std::function<bool(const std::function<bool()>& done, double seconds)>;

  // Set before the app starts: the tour's shares go to the recording connector.
  static void useRecordingShares();

  EarnTour(kit::testing::Driver& driver, std::shared_ptr<kit::NavigationController> navigation, Shot shot,
           WaitFor waitFor);
  // Empty when every screen was reached; else what stopped the walk.
  QString run();
  // The picture viewer, the new-user gift and its records, the scanner and the user's QR code, a
  // follow task's recommendation, the invitation page and its SMS invitation sent, and the SMS
  // composer (EarnTourMore.cpp); empty when every one came up, else which did not.
  QString runMore();
  // Where runMore keeps the picture the scanner's stand-in camera looks at; none keeps the default
  // camera.
  void setCameraPicture(const QString& path) { cameraPicture_ = path; }

private:
  // Lets toasts, spinners and slides end before a picture.
  void rest(double seconds = 2.5);
  // Waits until the icons in the view have come in place of their placeholder; false when they did
  // not within the tour's bound.
  bool waitForIcons(const std::shared_ptr<kit::View>& view);

  kit::testing::Driver& driver_;
  std::shared_ptr<kit::NavigationController> navigation_;
  Shot shot_;
  WaitFor waitFor_;
  QString cameraPicture_;
};
