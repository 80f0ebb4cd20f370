// The profile screen: its rows, loading, the local edits, saving and leaving.
#include "shell/MyInfo_ViewController.h"

#include <QDate>

#include <algorithm>
#include <utility>

#include "Categories/UIColor_Common.h"
#include "base/Routing.h"
#include "base/TopScreen.h"
#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "core/util/CommonHelper.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "shell/headImage_TableViewCell.h"
#include "shell/sex_TableViewCell.h"
#include "ui/EYInputPopupView.h"
#include "ui/MHDatePicker.h"
#include "ui/MyUIAlertView.h"
#include "ui/Tip.h"
#include "ui/text_TableViewCell.h"

namespace {

kit::Color background() { return UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")); }

// The birthday as the wheels can start from it ("1990-3-5" or "1990-03-05"); none otherwise.
std::optional<QDateTime> birthdayDate(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QStringList parts = text->section(u' ', 0, 0).split(u'-');
  if (parts.size() != 3) return std::nullopt;
  const QDate date(kit::text::intValue(parts[0]), kit::text::intValue(parts[1]), kit::text::intValue(parts[2]));
  if (!date.isValid()) return std::nullopt;
  return QDateTime(date, QTime(0, 0));
}

}  // namespace

MyInfo_ViewController::MyInfo_ViewController() = default;
MyInfo_ViewController::~MyInfo_ViewController() = default;

void MyInfo_ViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(
      Routing::Route::Profile, [](const Routing::Params&) { return std::make_shared<MyInfo_ViewController>(); });
}

std::shared_ptr<MyInfo_ViewController> MyInfo_ViewController::sharedSelf() {
  return std::static_pointer_cast<MyInfo_ViewController>(sharedController());
}

// ---- Building the screen ----

void MyInfo_ViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  initNav();

  const kit::Size screen = kit::Screen::main().size();
  const auto self = sharedSelf();
  mytableView_ = std::make_shared<kit::TableView>(kit::Rect(0, 0, screen.width, screen.height));
  mytableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  mytableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  mytableView_->setBackgroundColor(background());
  mytableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  view()->addSubview(mytableView_);
  // Registered as the rows' kinds, although the screen keeps its own rows and never dequeues.
  mytableView_->registerCell(QStringLiteral("cell_1"), [] { return std::make_shared<headImage_TableViewCell>(); });
  mytableView_->registerCell(QStringLiteral("cell_2"), [] { return std::make_shared<sex_TableViewCell>(); });
  mytableView_->registerCell(QStringLiteral("cell_3"), [] { return std::make_shared<text_TableViewCell>(); });

  initCells();
  requstUserInfo();
  // The profile reply comes through the main queue, so always after the list is read.
  provinces_ = CommonHelper::getObjFromBundleWithName(QStringLiteral("jsonPCData"), QStringLiteral("js")).toList();
}

void MyInfo_ViewController::initNav() {
  setTitle(kTitle);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  std::weak_ptr<MyInfo_ViewController> weak = sharedSelf();
  auto done = kit::BarButtonItem::withTitle(kDoneTitle, kit::BarButtonItem::Style::Plain, [weak](kit::BarButtonItem&) {
    if (auto self = weak.lock()) self->clickRightItem();
  });
  done->setTintColor(kit::Color::whiteColor());
  navigationItem()->setRightBarButtonItem(done);
}

void MyInfo_ViewController::initCells() {
  auto textRow = [](const QString& title) {
    auto row = std::make_shared<text_TableViewCell>(kit::TableViewCell::Style::Default, QStringLiteral("cell_3"));
    row->titleLab()->setText(title);
    row->nameLab()->setText(QString());
    return row;
  };
  avatarRow_ = std::make_shared<headImage_TableViewCell>(kit::TableViewCell::Style::Default, QStringLiteral("cell_1"));
  nicknameRow_ = textRow(QStringLiteral("昵称"));
  phoneRow_ = textRow(QStringLiteral("手机号码"));
  const auto user = UserProfile::sharedInstance().userInfo();
  phoneRow_->nameLab()->setText(user ? user->mobile : QString());
  sexRow_ = std::make_shared<sex_TableViewCell>(kit::TableViewCell::Style::Default, QStringLiteral("cell_2"));
  sexRow_->setDelegate(std::static_pointer_cast<SexTableViewCellDelegate>(sharedSelf()));
  birthdayRow_ = textRow(QStringLiteral("出生日期"));
  residenceRow_ = textRow(QStringLiteral("现居地"));
  // The phone number and the sex row do not light up when tapped.
  phoneRow_->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
  sexRow_->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
  cells_ = {{avatarRow_, nicknameRow_, phoneRow_, sexRow_}, {birthdayRow_, residenceRow_}};
}

// ---- Table ----

long MyInfo_ViewController::numberOfSections(kit::TableView&) { return 2; }

long MyInfo_ViewController::numberOfRows(kit::TableView&, long section) { return section == 0 ? 4 : 2; }

std::shared_ptr<kit::TableViewCell> MyInfo_ViewController::cellForRow(kit::TableView&,
                                                                      const kit::IndexPath& indexPath) {
  return cells_.at(size_t(indexPath.section)).at(size_t(indexPath.row));
}

std::optional<double> MyInfo_ViewController::heightForRow(kit::TableView&, const kit::IndexPath&) { return kRowHeight; }

std::optional<double> MyInfo_ViewController::heightForHeader(kit::TableView&, long section) {
  return section == 0 ? 0.0 : 5.0;
}

std::shared_ptr<kit::View> MyInfo_ViewController::viewForHeader(kit::TableView&, long section) {
  if (section == 0) return nullptr;
  // A gap of the background colour between the two groups.
  auto gap = std::make_shared<kit::View>();
  gap->setBackgroundColor(background());
  return gap;
}

void MyInfo_ViewController::didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
  if (indexPath.section == 0) {
    switch (indexPath.row) {
      case 0: showAvatarSourceSheet(); break;
      case 1: showNicknameEditor(); break;
      default: break;  // the phone number is not edited; the sex row has its own boxes
    }
    return;
  }
  if (indexPath.row == 0) {
    showBirthdayPicker();
  } else {
    showAddressPicker();
  }
}

// ---- Loading ----

void MyInfo_ViewController::requstUserInfo() {
  if (isBegin_) return;
  isBegin_ = true;
  Tip::tipProgress(QString(), view());
  std::weak_ptr<MyInfo_ViewController> weak = sharedSelf();
  WebService::sharedInstance().asyncRequstCustomerDetailWithCDM(
      MainThread::bind(weak,
                       [](MyInfo_ViewController& self, const UserMsgInfoModel& model) { self.profileArrived(model); }),
      MainThread::bind(weak, [](MyInfo_ViewController& self, const kit::Error& error) {
        self.isBegin_ = false;
        Tip::tipError(error.description, self.view());
      }));
}

void MyInfo_ViewController::profileArrived(const UserMsgInfoModel& model) {
  Tip::tipHideOnView(view());
  isBegin_ = false;
  tempUserMsgInfoModel_ = model;
  pId_ = model.provinceId;
  cId_ = model.cityId;
  RefreshCellData();
}

void MyInfo_ViewController::RefreshCellData() {
  if (!tempUserMsgInfoModel_) return;
  const UserMsgInfoModel& model = *tempUserMsgInfoModel_;

  std::weak_ptr<MyInfo_ViewController> weak = sharedSelf();
  kit::ImageLoader::shared().setImage(avatarRow_->HeadImage(), model.iconPath.value_or(QString()),
                                      QStringLiteral("headBG"), [weak](const kit::ImageLoader::Result& result) {
                                        auto self = weak.lock();
                                        if (!self || !result.image.isNull()) return;
                                        self->showAvatarFallback();
                                      });

  nicknameRow_->titleLab()->setText(QStringLiteral("昵称"));
  nicknameRow_->nameLab()->setText(model.nickName.value_or(QString()));
  const bool female = model.sex == 2;
  const bool male = model.sex == 1;
  sexRow_->btn1()->setSelected(female);
  sexRow_->btn2()->setSelected(male);
  birthdayRow_->nameLab()->setText(model.birthday.value_or(QString()));
  residenceRow_->nameLab()->setText(GetCityName());
}

void MyInfo_ViewController::showAvatarFallback() {
  // The avatar kept from the last upload, else the bundle's empty head.
  const auto user = UserProfile::sharedInstance().userInfo();
  if (user && user->headImage && !user->headImage->isEmpty()) {
    const QByteArray png = QByteArray::fromBase64(user->headImage->toLatin1());
    const kit::Image kept = kit::Image::fromData(png);
    if (!kept.isNull()) {
      avatarRow_->HeadImage()->setImage(kept);
      return;
    }
  }
  avatarRow_->HeadImage()->setImage(kit::Image::named(QStringLiteral("headBG")));
}

// ---- Local edits ----

void MyInfo_ViewController::showNicknameEditor() {
  std::weak_ptr<MyInfo_ViewController> weak = sharedSelf();
  EYInputPopupView::popViewWithTitle(
      kNicknamePrompt, QString(), 0, [] {},
      [weak](EYInputPopupView&, const QString& text) {
        if (auto self = weak.lock()) self->nicknameConfirmed(text);
      },
      [] {});
}

void MyInfo_ViewController::nicknameConfirmed(const QString& text) {
  nicknameRow_->nameLab()->setText(text);
  if (tempUserMsgInfoModel_) tempUserMsgInfoModel_->nickName = text;
  edited();
}

void MyInfo_ViewController::SexTableViewCellDelegateChooseSex(long sex) {
  if (tempUserMsgInfoModel_) tempUserMsgInfoModel_->sex = sex;
  edited();
}

void MyInfo_ViewController::showBirthdayPicker() {
  auto sheet = MHDatePicker::make();
  // A birthday lies in the past: date wheels from 1900 to today (the sheet's own earliest date
  // is the moment it opens, which would refuse every birthday).
  sheet->setDatePickerMode(1);
  sheet->setMinSelectDate(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
  sheet->setMaxSelectDate(QDateTime::currentDateTime());
  if (const auto shown = birthdayDate(tempUserMsgInfoModel_ ? tempUserMsgInfoModel_->birthday : std::nullopt)) {
    sheet->setSelectDate(*shown);
  }
  std::weak_ptr<MyInfo_ViewController> weak = sharedSelf();
  sheet->didFinishSelectedDate([weak](const std::optional<QDateTime>& date) {
    // No date chosen leaves the birthday as it was.
    if (auto self = weak.lock(); self && date) self->datePickerDidSelect(*date);
  });
}

void MyInfo_ViewController::datePickerDidSelect(const QDateTime& date) {
  const QDate day = date.date();
  const QString text = QString::asprintf("%d-%d-%d", day.year(), day.month(), day.day());
  birthdayRow_->nameLab()->setText(text);
  if (tempUserMsgInfoModel_) tempUserMsgInfoModel_->birthday = text;
  edited();
}

// ---- Saving and leaving ----

// The saves of one screen, one on its way at a time. The replies share it, so that edits saved
// while one is on its way (by "完成" again, or by the leave prompt) still go once it has been
// answered, after the screen has gone too. Main thread.
struct MyInfo_ViewController::SaveQueue {
  bool sending = false;
  // The newest edits to send once the save on its way has been answered, and their count.
  std::optional<UserMsgInfoModel> waiting;
  unsigned waitingEdits = 0;
};

void MyInfo_ViewController::edited() { ++edits_; }

void MyInfo_ViewController::clickRightItem() { SaveUserInfo(); }

void MyInfo_ViewController::SaveUserInfo() {
  if (edits_ == sentEdits_) return;
  // Without a loaded profile there is nothing to send the edits with: the request replaces
  // every field, and the fields this screen never got would be sent blank.
  if (!tempUserMsgInfoModel_) return;
  sentEdits_ = edits_;
  isload_ = true;
  if (!saves_) saves_ = std::make_shared<SaveQueue>();
  sendSave(saves_, sharedSelf(), *tempUserMsgInfoModel_, edits_);
}

void MyInfo_ViewController::sendSave(const std::shared_ptr<SaveQueue>& queue,
                                     const std::weak_ptr<MyInfo_ViewController>& weak, const UserMsgInfoModel& model,
                                     unsigned edits) {
  if (queue->sending) {
    // It carries every field, so it takes the place of any that waited before it.
    queue->waiting = model;
    queue->waitingEdits = edits;
    return;
  }
  queue->sending = true;
  const QString nickName = model.nickName.value_or(QString());
  // The outcome shows on this screen while it is in front; once it has gone (the leave prompt does
  // not wait for the reply), or another screen or a dialog is in front of it (pushed, presented such
  // as the album, an alert, a card), on the window over whatever is in front, so the user learns it
  // anyway; but never in a later session than the answer's (it then says nothing to the next user).
  // When newer edits waited meanwhile, they go now, with these in them: their outcome is the one to
  // show.
  const auto outcome = [queue, weak, edits](bool saved, const QString& error) {
    MainThread::inSession([queue, weak, edits, saved, error] {
      queue->sending = false;
      const auto self = weak.lock();
      if (self && saved) self->savedEdits_ = std::max(self->savedEdits_, edits);
      if (queue->waiting) {
        const UserMsgInfoModel next = *std::exchange(queue->waiting, std::nullopt);
        sendSave(queue, weak, next, queue->waitingEdits);
        return;
      }
      if (self) {
        self->isload_ = false;
        // A failed save leaves its edits unsaved: leaving asks about them again.
        if (!saved) self->sentEdits_ = self->savedEdits_;
      }
      const std::shared_ptr<kit::View> host = self && isScreenInFront(*self) ? self->view() : nullptr;
      if (saved) {
        Tip::tipSuccess(kSavedText, host);
      } else {
        Tip::tipError(error, host);
      }
    });
  };
  WebService::sharedInstance().asyncRequestCustomerInfoPostWithName(
      nickName, QString(), model.sex, model.birthday.value_or(QString()), QString(), QString(), QString(), QString(), 0,
      0, 0, model.provinceId, model.cityId, QString(), QString(),
      [outcome, nickName] {
        // Also when the screen has gone meanwhile: later readers of the user record see the new
        // name. In memory only; the file is not rewritten.
        UserProfile::sharedInstance().editUserInfo([&nickName](UserInfo& user) { user.nickName = nickName; });
        outcome(true, QString());
      },
      [outcome](const kit::Error& error) { outcome(false, error.description); });
}

void MyInfo_ViewController::back() {
  if (edits_ == sentEdits_) {
    BaseViewController::back();
    return;
  }
  std::weak_ptr<MyInfo_ViewController> weak = sharedSelf();
  MyUIAlertView::sharedInstance().alertTitle(
      QString(), kLeavePrompt,
      [weak](long buttonIndex) {
        auto self = weak.lock();
        if (!self) return;
        if (buttonIndex == 1) self->SaveUserInfo();
        // Either way the screen goes at once, without waiting for the save's
        // reply.
        self->BaseViewController::back();
      },
      false, {QStringLiteral("取消"), QStringLiteral("确定")}, 0);
}
