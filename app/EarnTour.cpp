/*
 * Walks a driven app through the earning screens, checking each one and handing a picture of it to
 * the shot callback. Each step reaches a screen from the navigation root, waits through the
 * waitFor callback for its data and then for its icons to replace the placeholder, and lets it
 * come to rest before the picture. The first check that fails ends the walk, and the returned text
 * names it. Success returns an empty string.
 */
#include "app/EarnTour.h"

#include "app/TourWait.h"
#include "base/Routing.h"
#include "earn/DouRecord_ViewController.h"
#include "earn/MyPlayEarnViewController.h"
#include "earn/PlayFollowViewController.h"
#include "earn/Play_Earn_ViewController.h"
#include "earn/QxShare.h"
#include "earn/Rregister_ViewController.h"
#include "earn/SearchFriendViewController.h"
#include "earn/SharePopupView.h"
#include "earn/ShareTableViewCell.h"
#include "earn/ShareViewController.h"
#include "platform/graphics/Image.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "ui/ProDragTableView.h"

// The app reads this environment variable when it chooses its share connector, so it must be set
// before that happens.
void EarnTour::useRecordingShares() { qputenv("FLOWAPP_SHARE_CONNECTOR", "recording"); }

EarnTour::EarnTour(kit::testing::Driver& driver, std::shared_ptr<kit::NavigationController> navigation, Shot shot,
                   WaitFor waitFor)
    : driver_(driver), navigation_(std::move(navigation)), shot_(std::move(shot)), waitFor_(std::move(waitFor)) {}

namespace {

// True once no image view among the views shows the placeholder any more.
bool noPlaceholderIn(const std::shared_ptr<kit::View>& view, const kit::Image& placeholder) {
  // A depth-first search that stops at the first image view still showing the placeholder. The
  // view itself is checked, then each subview in turn.
  if (auto image = std::dynamic_pointer_cast<kit::ImageView>(view)) {
    if (image->image().isSameAs(placeholder)) return false;
  }
  for (const auto& child : view->subviews()) {
    if (!noPlaceholderIn(child, placeholder)) return false;
  }
  return true;
}

}  // namespace

bool EarnTour::waitForIcons(const std::shared_ptr<kit::View>& view) {
  // The placeholder is loaded by name once per wait. Image views are then compared against it with
  // isSameAs.
  const kit::Image placeholder = kit::Image::named(QStringLiteral("placeHoldSqure"));
  return waitFor_(
      [&] {
        // The driver goes idle on every poll so that downloads and decoders can deliver between
        // checks.
        driver_.idle();
        return noPlaceholderIn(view, placeholder);
      },
      TourWait::kSeconds);
}

// The first settle finishes work already queued. The second finishes whatever the advanced clock
// set off, such as the end of a toast or an animation.
void EarnTour::rest(double seconds) {
  driver_.settle();
  driver_.advance(seconds);
  driver_.settle();
}

QString EarnTour::run() {
  // Every screen is opened from the root without animation, so no screen left over from an earlier
  // step stays underneath. The screen may be null, and each caller checks the cast result.
  const auto push = [this](Routing::Route route, Routing::Params params = {}) {
    navigation_->popToRootViewController(false);
    driver_.settle();
    auto screen = Routing::sharedInstance().push(navigation_, Routing::Target{route, params}, false);
    driver_.settle();
    return screen;
  };

  // The share-to-earn list with its pictures, then the sheet of one row's share.
  auto shareList = std::dynamic_pointer_cast<ShareViewController>(push(Routing::Route::ShareList));
  if (!shareList) return QStringLiteral("no share-to-earn list");
  if (!waitFor_([&] { return !shareList->dataArray().empty(); }, TourWait::kSeconds))
    return QStringLiteral("no share contents");
  // The table is laid out first so that its rows exist before one is asked for.
  shareList->tableView()->layoutIfNeeded();
  // Row (0, 1) is the first share; in runMore, row (0, 0) opens the new-user gift.
  auto row = std::dynamic_pointer_cast<ShareTableViewCell>(shareList->tableView()->cellForRow(kit::IndexPath(0, 1)));
  if (!row) return QStringLiteral("no share row");
  // Every row in sight with its picture.
  if (!waitFor_(
          [&] {
            driver_.idle();
            for (const auto& cell : shareList->tableView()->visibleCells()) {
              auto content = std::dynamic_pointer_cast<ShareTableViewCell>(cell);
              // Cells of any other type are skipped. A share cell counts as ready only when it has
              // an image and a picture width above zero.
              if (content && (content->Image()->image().isNull() || content->pictureWidth() <= 0)) return false;
            }
            return true;
          },
          TourWait::kSeconds)) {
    return QStringLiteral("share list: the pictures did not come");
  }
  rest();
  shot_(QStringLiteral("share-list"));
  driver_.tap(*row->shareButton());
  // The sheet waits for the server's share ways, which a loaded machine can hold up for long.
  if (!waitFor_([] { return QxShare::sharedInstance().currentSheet() != nullptr; }, TourWait::kSeconds)) {
    return QStringLiteral("no share sheet");
  }
  rest(0.5);
  shot_(QStringLiteral("share-sheet"));
  auto sheet = QxShare::sharedInstance().currentSheet();
  // When the sheet offers no share ways, nothing is tapped and the walk goes on.
  if (!sheet->wayButtons().empty()) driver_.tap(*sheet->wayButtons().front());
  rest();

  // The play home, the order tasks, and the binding of the first one.
  auto home = std::dynamic_pointer_cast<Play_Earn_ViewController>(push(Routing::Route::PlayHome));
  // When the cast yields null, the short-circuit skips the wait and the walk stops at once.
  if (!home || !waitFor_([&] { return home->playHomeModel().has_value(); }, TourWait::kSeconds))
    return QStringLiteral("no play home");
  driver_.settle();
  if (!waitForIcons(home->view())) return QStringLiteral("play home: the icons did not come");
  rest();
  shot_(QStringLiteral("play-home"));
  Routing::Params orders;
  orders.doType = 3;
  auto list = std::dynamic_pointer_cast<PlayFollowViewController>(push(Routing::Route::PlayList, orders));
  if (!list || !waitFor_([&] { return !list->dataArray().empty(); }, TourWait::kSeconds))
    return QStringLiteral("no task list");
  driver_.settle();
  if (!waitForIcons(list->view())) return QStringLiteral("task list: the icons did not come");
  rest();
  shot_(QStringLiteral("play-list"));
  // The binding screen is built directly rather than routed, and it is given the first task. That
  // task exists because the wait above found the list non-empty.
  auto binding = std::make_shared<SearchFriendViewController>();
  binding->setFollowModel(list->dataArray().front());
  navigation_->pushViewController(binding, false);
  driver_.settle();
  // Recommends the task to the stand-in server's demo friend, whose number then heads the history.
  driver_.tap(*binding->searchFileld());
  driver_.type(QStringLiteral("13700000001"));
  driver_.tap(*binding->searchButton());
  // The wait lasts until the screen stops loading, whatever the reply was.
  if (!waitFor_([&] { return !binding->isLoading(); }, TourWait::kSeconds)) {
    return QStringLiteral("friend binding: no reply to the recommendation");
  }
  driver_.settle();
  // The clock moves on without a settle after it, unlike in rest.
  driver_.advance(0.5);
  shot_(QStringLiteral("friend-binding"));

  // My tasks with their states.
  auto records = std::dynamic_pointer_cast<MyPlayEarnViewController>(push(Routing::Route::PlayRecords));
  if (!records || !waitFor_([&] { return !records->dataArray().empty(); }, TourWait::kSeconds))
    return QStringLiteral("no play records");
  driver_.settle();
  if (!waitForIcons(records->view())) return QStringLiteral("play records: the icons did not come");
  rest();
  shot_(QStringLiteral("play-records"));

  // The daily sign-in before and after signing.
  auto signIn = std::dynamic_pointer_cast<Rregister_ViewController>(push(Routing::Route::DailySignIn));
  if (!signIn || !waitFor_([&] { return signIn->ruleStr().has_value(); }, TourWait::kSeconds))
    return QStringLiteral("no sign-in");
  driver_.settle();
  if (!waitForIcons(signIn->view())) return QStringLiteral("daily sign-in: the icons did not come");
  rest();
  shot_(QStringLiteral("daily-sign-in"));
  // The tap happens only when the button is not already selected, so an account that has already
  // signed in today still passes this step.
  if (!signIn->ETBtn()->isSelected()) {
    driver_.tap(*signIn->ETBtn());
    if (!waitFor_([&] { return signIn->ETBtn()->isSelected(); }, TourWait::kSeconds)) {
      return QStringLiteral("daily sign-in: signing did not take");
    }
  }
  rest();
  shot_(QStringLiteral("daily-sign-in-signed"));

  // The bean history.
  auto beans = std::dynamic_pointer_cast<DouRecord_ViewController>(push(Routing::Route::BeanHistory));
  if (!beans || !waitFor_([&] { return !beans->dataArray().empty(); }, TourWait::kSeconds))
    return QStringLiteral("no bean history");
  rest();
  shot_(QStringLiteral("bean-history"));
  // The walk ends at the root, where runMore or the next step expects to start.
  navigation_->popToRootViewController(false);
  driver_.settle();
  return {};
}
