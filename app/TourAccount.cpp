#include "app/TourAccount.h"

#include <QTextStream>

#include "base/Routing.h"
#include "platform/graphics/Image.h"
#include "platform/host/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "shell/FeedBack_ViewController.h"
#include "shell/Message_ViewController.h"
#include "shell/MsgViewController.h"
#include "shell/MyInfo_ViewController.h"
#include "shell/headImage_TableViewCell.h"
#include "ui/MHDatePicker.h"
#include "ui/ProDragTableView.h"

namespace TourAccount {

namespace {

constexpr double kWaitSeconds = 20;
// Long enough for a screen's toasts to be gone.
constexpr double kToastSeconds = 2.5;

void say(const QString& line) {
  QTextStream out(stdout);
  out << "tour: " << line << Qt::endl;
}

template <class Screen>
std::shared_ptr<Screen> open(kit::testing::Driver& driver, const std::shared_ptr<kit::NavigationController>& navigation,
                             Routing::Route route) {
  auto screen =
      std::dynamic_pointer_cast<Screen>(Routing::sharedInstance().push(navigation, Routing::Target{route, {}}));
  driver.settle();
  return screen;
}

void back(kit::testing::Driver& driver, const std::shared_ptr<kit::NavigationController>& navigation) {
  navigation->popToRootViewController(true);
  driver.settle();
}

}  // namespace

bool run(kit::testing::Driver& driver, const std::shared_ptr<kit::NavigationController>& navigation, const Shot& shot,
         const Wait& waitFor) {
  // The profile with every field, then its province and city wheels.
  auto profile = open<MyInfo_ViewController>(driver, navigation, Routing::Route::Profile);
  if (!profile || !waitFor([&] { return profile->tempUserMsgInfoModel().has_value(); }, kWaitSeconds)) {
    say(QStringLiteral("the profile did not come"));
    return false;
  }
  waitFor([&] { return profile->avatarRow()->HeadImage()->image().name() != QStringLiteral("headBG"); }, 5);
  driver.advance(kToastSeconds);
  driver.settle();
  shot(QStringLiteral("profile"));
  profile->showAddressPicker();
  driver.settle();
  driver.advance(1.0);
  shot(QStringLiteral("profile-province"));
  profile->dismissAddress();
  driver.settle();
  // The birthday's date wheels.
  profile->showBirthdayPicker();
  driver.settle();
  driver.advance(1.0);
  auto dates = driver.findView<MHDatePicker>();
  if (!dates) {
    say(QStringLiteral("the birthday wheels did not come"));
    return false;
  }
  shot(QStringLiteral("profile-birthday"));
  dates->dismissDatePicker();
  driver.advance(1.0);
  driver.settle();
  back(driver, navigation);

  // The message centre, then the detail of the first message with beans to claim.
  auto centre = open<Message_ViewController>(driver, navigation, Routing::Route::Messages);
  if (!centre || !waitFor([&] { return !centre->isload() && centre->dataArray().has_value(); }, kWaitSeconds)) {
    say(QStringLiteral("the messages did not come"));
    return false;
  }
  driver.advance(kToastSeconds);
  driver.settle();
  shot(QStringLiteral("messages"));
  long gift = -1;
  const auto& rows = *centre->dataArray();
  for (long r = 0; r < long(rows.size()) && gift < 0; ++r) {
    if (rows[size_t(r)].redirectType == 3 && rows[size_t(r)].score > 0 && rows[size_t(r)].status == 0) gift = r;
  }
  if (gift >= 0) {
    centre->DragTableViewdidSelectRowAtIndexPath(*centre->tableView(), kit::IndexPath(0, gift));
    driver.settle();
    auto detail = std::dynamic_pointer_cast<MsgViewController>(navigation->topViewController());
    if (detail && waitFor([&] { return !detail->titleLab()->text().isEmpty(); }, kWaitSeconds)) {
      driver.advance(kToastSeconds);
      driver.settle();
      shot(QStringLiteral("message-detail"));
    } else {
      say(QStringLiteral("the message detail did not come"));
    }
  }
  back(driver, navigation);

  // The feedback timeline with its answers.
  auto feedback = open<FeedBack_ViewController>(driver, navigation, Routing::Route::Feedback);
  if (!feedback || !waitFor([&] { return !feedback->dataArray().empty(); }, kWaitSeconds)) {
    say(QStringLiteral("the feedback did not come"));
    return false;
  }
  driver.advance(kToastSeconds);
  driver.settle();
  shot(QStringLiteral("feedback"));
  back(driver, navigation);
  return true;
}

}  // namespace TourAccount
