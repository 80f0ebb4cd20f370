#include "app/TourAccount.h"

#include <QTextStream>

#include "app/TourWait.h"
#include "base/Routing.h"
#include "platform/graphics/Image.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TextView.h"
#include "shell/FeedBack_ViewController.h"
#include "shell/MessageStatus.h"
#include "shell/Message_ViewController.h"
#include "shell/MsgViewController.h"
#include "shell/MyInfo_ViewController.h"
#include "shell/headImage_TableViewCell.h"
#include "ui/MHDatePicker.h"
#include "ui/ProDragTableView.h"
#include "ui/text_TableViewCell.h"

namespace TourAccount {

namespace {

constexpr double kWaitSeconds = TourWait::kSeconds;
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

// Swipes the message's row open and taps its "删除"; true once the row has gone.
bool deleteMessage(kit::testing::Driver& driver, Message_ViewController& centre, qint64 id, const Wait& waitFor) {
  const auto rowOf = [&centre, id] {
    const auto& rows = centre.dataArray();
    if (!rows) return -1L;
    for (size_t r = 0; r < rows->size(); ++r) {
      if ((*rows)[r].id == id) return long(r);
    }
    return -1L;
  };
  const long row = rowOf();
  if (row < 0) return false;
  auto& table = *centre.tableView();
  table.scrollToRow(kit::IndexPath(0, row), kit::TableView::ScrollPosition::None, false);
  table.layoutIfNeeded();
  auto cell = table.cellForRow(kit::IndexPath(0, row));
  if (!cell) return false;
  const kit::Rect shown = driver.visibleRect(*cell);
  driver.swipe(kit::Point(shown.maxX() - 20, shown.midY()), kit::Point(shown.minX() + 60, shown.midY()));
  driver.advance(0.5);  // the row slides open frame by frame
  driver.settle();
  if (!table.rowShowingDeleteConfirmation() || !driver.tapText(QStringLiteral("删除"))) return false;
  if (!waitFor([&] { return rowOf() < 0; }, kWaitSeconds)) return false;
  driver.settle();
  return true;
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
  // The avatar comes from the server in place of its placeholder.
  if (!waitFor(
          [&] {
            driver.idle();
            return profile->avatarRow()->HeadImage()->image().name() != QStringLiteral("headBG");
          },
          TourWait::kSeconds)) {
    say(QStringLiteral("the profile's avatar did not come"));
    return false;
  }
  driver.advance(kToastSeconds);
  driver.settle();
  shot(QStringLiteral("profile"));
  profile->showAddressPicker();
  driver.settle();
  driver.advance(1.0);
  shot(QStringLiteral("profile-province"));
  // The next city on the second wheel, taken with "确定": the residence row shows it.
  const QString residence = profile->residenceRow()->nameLab()->text();
  auto wheels = profile->picker();
  const kit::Rect cities = wheels->rectForComponent(1);
  driver.tapAt(wheels->convertPoint(
      kit::Point(cities.midX(), wheels->bounds().height() / 2 + wheels->rowHeightForComponent(1)), nullptr));
  driver.advance(1.0);  // the wheel turns on its own timer
  driver.settle();
  driver.tap(*profile->confirmBtn());
  driver.settle();
  if (!profile->isChanged() || profile->residenceRow()->nameLab()->text() == residence) {
    say(QStringLiteral("the profile's residence did not change"));
    return false;
  }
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
  // "完成" saves the edits.
  driver.tapText(MyInfo_ViewController::kDoneTitle);
  if (!waitFor([&] { return !profile->isload() && !profile->isChanged(); }, kWaitSeconds)) {
    say(QStringLiteral("the profile was not saved"));
    return false;
  }
  driver.settle();
  shot(QStringLiteral("profile-saved"));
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
  // The first message with beans to claim: its detail, where they are claimed. A server that kept
  // an earlier tour's state may have none left.
  long gift = -1;
  const auto& rows = *centre->dataArray();
  for (long r = 0; r < long(rows.size()) && gift < 0; ++r) {
    if (rows[size_t(r)].redirectType == 3 && rows[size_t(r)].score > 0 && rows[size_t(r)].status == 0) gift = r;
  }
  // The message to delete: the one claimed, which is read now, else a read one of the user's own.
  qint64 doomed = 0;
  for (const auto& message : rows) {
    if (message.sendType == 1 && MessageStatus::isReadOnServer(message.status)) {
      doomed = message.id;
      break;
    }
  }
  if (gift >= 0) {
    doomed = rows[size_t(gift)].id;
    centre->DragTableViewdidSelectRowAtIndexPath(*centre->tableView(), kit::IndexPath(0, gift));
    driver.settle();
    auto detail = std::dynamic_pointer_cast<MsgViewController>(navigation->topViewController());
    if (!detail || !waitFor([&] { return !detail->titleLab()->text().isEmpty(); }, kWaitSeconds)) {
      say(QStringLiteral("the message detail did not come"));
      return false;
    }
    driver.advance(kToastSeconds);
    driver.settle();
    shot(QStringLiteral("message-detail"));
    // "领豆": the beans are claimed and the button greys.
    driver.tap(*detail->receivebtn());
    if (!waitFor([&] { return !detail->receivebtn()->isEnabled(); }, kWaitSeconds)) {
      say(QStringLiteral("the message's beans were not claimed"));
      return false;
    }
    driver.settle();
    shot(QStringLiteral("message-claimed"));
    navigation->popViewController(true);
    driver.settle();
  }
  // Back in the list the read message is swiped open and deleted.
  if (doomed != 0) {
    if (!deleteMessage(driver, *centre, doomed, waitFor)) {
      say(QStringLiteral("the read message was not deleted"));
      return false;
    }
    shot(QStringLiteral("message-deleted"));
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
  // A new question, sent: it heads the timeline with the automatic answer.
  const QString question = QStringLiteral("流量券能不能转赠给外省的好友?");
  driver.tap(*feedback->testView());
  driver.type(question);
  driver.settle();  // the box and its bar ride up with the keyboard
  driver.tap(*feedback->sendButton());
  if (!waitFor(
          [&] {
            return !feedback->isloaded() && !feedback->dataArray().empty() &&
                   feedback->dataArray().front().askContent == question;
          },
          kWaitSeconds)) {
    say(QStringLiteral("the question was not sent"));
    return false;
  }
  driver.settle();
  shot(QStringLiteral("feedback-sent"));
  back(driver, navigation);
  return true;
}

}  // namespace TourAccount
