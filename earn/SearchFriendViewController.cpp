/*
 * Binds the task held in followModel_ to a friend's number typed into the field, and keeps a
 * history of submitted numbers for each signed-in account, shown as a table under the field.
 * viewDidLoad builds the views and subscribes to text changes. viewWillAppear reloads the history
 * from user defaults for the signed-in number. The submit button or the return key checks the
 * number and sends the request, whose replies go to bound or refused. Every callback holds only a
 * weak reference to the controller and does nothing once it is gone; the delayed navigation also
 * checks that the screen is still on top.
 */
#include "earn/SearchFriendViewController.h"

#include "Categories/UIColor_Common.h"
#include "base/TopScreen.h"
#include "core/model/ResultCode.h"
#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "core/util/CommonHelper.h"
#include "core/util/CommonUtil.h"
#include "core/util/MainThread.h"
#include "earn/InvitationText.h"
#include "earn/InviteFriendViewController.h"
#include "earn/RecommendFollowViewController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "ui/EYTextPopupView.h"
#include "ui/Tip.h"

namespace {

// The header strip and the footer holding the clear button are both 70 points tall. Rows are 44,
// and each cell's rule line sits on its last point (kRowHeight - 1).
constexpr double kTopHeight = 70;
constexpr double kBottomHeight = 70;
constexpr double kSectionHeaderHeight = 50;
constexpr double kRowHeight = 44;

// Whose history the screen shows and keeps: the number signed in, none when signed out.
QString historyAccount() { return UserProfile::sharedInstance().mobile().value_or(QString()); }

// Turns a "#RRGGBB" literal into a color through the shared color helper; the literal is read as
// Latin-1.
kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

}  // namespace

SearchFriendViewController::SearchFriendViewController() = default;

// Dropping the handle ends the text-change subscription before the members are destroyed.
SearchFriendViewController::~SearchFriendViewController() { textChanges_.reset(); }

// Callbacks capture this weak reference, so they neither keep the screen alive nor touch it after
// it is freed.
std::weak_ptr<SearchFriendViewController> SearchFriendViewController::weakSelf() {
  return std::static_pointer_cast<SearchFriendViewController>(sharedController());
}

void SearchFriendViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  buildViews();
  // The top strip is the table's header view, so the field scrolls together with the history.
  tableView_->setTableHeaderView(topView_);
  searchFileld_->setKeyboardType(kit::KeyboardType::NumberPad);
  searchFileld_->setClearButtonMode(kit::TextField::ViewMode::WhileEditing);
  auto weak = weakSelf();
  // The observer has no sender filter, so it hears every text field's changes; tfChanged drops
  // those from other fields.
  textChanges_ = kit::NotificationCenter::defaultCenter().observe(kit::TextFieldTextDidChangeNotification,
                                                                  [weak](const kit::Notification& notification) {
                                                                    if (auto self = weak.lock())
                                                                      self->tfChanged(notification);
                                                                  });
}

// What the screen's interface file holds: the list, the number field with the submit button on
// top, and the clear button under the history.
void SearchFriendViewController::buildViews() {
  const kit::Size screen = kit::Screen::main().size();
  tableView_ = std::make_shared<kit::TableView>(view()->bounds());
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setBackgroundColor(kit::Color::clearColor());
  tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  tableView_->setRowHeight(kRowHeight);
  const auto self = std::static_pointer_cast<SearchFriendViewController>(sharedController());
  tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  view()->addSubview(tableView_);

  topView_ = std::make_shared<kit::View>(kit::Rect(0, 0, screen.width, kTopHeight));
  topView_->setBackgroundColor(kit::Color::whiteColor());
  // The field leaves 15 points on each side plus 80 for the button. On a 320-wide screen the field
  // spans 15 to 225 and the button 235 to 305.
  searchFileld_ = std::make_shared<kit::TextField>(kit::Rect(15, 15, screen.width - 30 - 80, 40));
  searchFileld_->setBorderStyle(kit::TextField::BorderStyle::RoundedRect);
  searchFileld_->setPlaceholder(QStringLiteral("请输入好友的手机号码"));
  searchFileld_->setFont(kit::Font::systemFont(16));
  searchFileld_->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
  topView_->addSubview(searchFileld_);
  searchButton_ = kit::Button::make(kit::Button::Type::Custom);
  searchButton_->setFrame(kit::Rect(screen.width - 15 - 70, 15, 70, 40));
  searchButton_->setBackgroundColor(hex("#12B7F5"));
  searchButton_->layer()->setCornerRadius(5);
  searchButton_->setTitle(QStringLiteral("提交"));
  searchButton_->setTitleColor(kit::Color::whiteColor());
  auto weak = weakSelf();
  searchButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto s = weak.lock()) s->ClickToSearch();
  });
  topView_->addSubview(searchButton_);

  // The footer is made here but attached only when there is history (viewWillAppear,
  // AfterSearchSuccess), and it is detached when the history is cleared.
  bottomView_ = std::make_shared<kit::View>(kit::Rect(0, 0, screen.width, kBottomHeight));
  cleanButton_ = kit::Button::make(kit::Button::Type::Custom);
  cleanButton_->setFrame(kit::Rect((screen.width - 160) / 2, 15, 160, 40));
  cleanButton_->setTitle(QStringLiteral("清除历史记录"));
  cleanButton_->setTitleColor(hex("#939393"));
  cleanButton_->setFont(kit::Font::systemFont(15));
  cleanButton_->layer()->setBorderWidth(1);
  cleanButton_->layer()->setBorderColor(hex("#BEBEBE"));
  cleanButton_->layer()->setCornerRadius(5);
  cleanButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto s = weak.lock()) s->ClickCleanButton();
  });
  bottomView_->addSubview(cleanButton_);
}

void SearchFriendViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  const QVariant stored = defaults.objectForKey(kHistoryKey);
  if (stored.isValid() && stored.typeId() != QMetaType::QVariantMap) {
    // One list for the whole device, from before the lists were kept by account: whose friends'
    // numbers it holds cannot be told, so it is shown to no one and goes.
    kit::log(QStringLiteral("the friend search's history of the whole device is dropped"));
    defaults.removeObjectForKey(kHistoryKey);
  }
  // The in-memory list is rebuilt on each appearance, so a change of signed-in number between
  // visits shows that account's list. When signed out the list stays empty.
  SearchHistoryArray_.clear();
  const QString account = historyAccount();
  if (!account.isEmpty()) {
    // An account missing from the map gives an invalid value, and so an empty list.
    for (const QVariant& entry : defaults.dictionaryForKey(kHistoryKey).value(account).toList()) {
      SearchHistoryArray_ << entry.toString();
    }
  }
  defaults.synchronize();
  if (!SearchHistoryArray_.isEmpty()) tableView_->setTableFooterView(bottomView_);
  tableView_->reloadData();
}

void SearchFriendViewController::tfChanged(const kit::Notification& notification) {
  // Only a shared_ptr to a text field passes the cast. Any other payload, or another field, makes
  // the call return early.
  const auto* sender = std::any_cast<std::shared_ptr<kit::TextField>>(&notification.object);
  if (!sender || *sender != searchFileld_) return;
  const QString text = searchFileld_->text();
  // At eleven characters the keyboard closes. Longer input, such as a pasted 13-character string,
  // is first cut to 11.
  if (!text.isEmpty() && text.size() >= kNumberLength) {
    if (text.size() > kNumberLength) searchFileld_->setText(kit::text::cutToLength(text, kNumberLength));
    searchFileld_->resignFirstResponder();
  }
}

void SearchFriendViewController::ClickToSearch() { ClickSeachBtnSearchMothod(); }

bool SearchFriendViewController::textFieldShouldReturn(kit::TextField&) {
  ClickToSearch();
  return false;
}

void SearchFriendViewController::ClickSeachBtnSearchMothod() {
  const QString text = searchFileld_->text();
  // The three checks run in order (empty, length, then CommonUtil's matcher), and each failure
  // shows its own tip. Only text that passes all three reaches the request.
  if (CommonHelper::stringIsEmpty(text)) {
    Tip::tipError(kEnterNumber, view());
    return;
  }
  if (text.size() != kNumberLength) {
    Tip::tipError(kWrongLength, view());
    return;
  }
  if (!CommonUtil::strMatches(text, 10)) {
    Tip::tipError(kNotMobile, view());
    return;
  }
  // This guard comes after the checks, so error tips still show while a request is pending. Both
  // bound and refused clear the flag.
  if (isLoading_) return;
  isLoading_ = true;
  Tip::tipProgress(QStringLiteral(""), view());
  auto weak = weakSelf();
  // Sends the task id as text, its doType and the typed number. Success goes to bound and failure
  // to refused, each through MainThread::bind with the weak reference.
  WebService::sharedInstance().asyncRequestPlayBindWithplayId(
      QString::number(followModel_.id), followModel_.doType, text,
      MainThread::bind(weak, [](SearchFriendViewController& self, const QVariant&) { self.bound(); }),
      MainThread::bind(weak, [](SearchFriendViewController& self, const kit::Error& error) { self.refused(error); }));
}

void SearchFriendViewController::bound() {
  isLoading_ = false;
  // AfterSearchSuccess records the number and clears the field before the success tip shows.
  AfterSearchSuccess();
  Tip::tipSuccess(kSubmitted, view());
  auto weak = weakSelf();
  // A second later, while this screen is still the one on top (it would pop or cover another).
  if (followModel_.doType == 3) {
    kit::after(kDelaySeconds, [weak] {
      auto self = weak.lock();
      if (self && isTopScreen(*self)) self->back();
    });
  } else if (followModel_.doType == 4) {
    // The task is copied now, so the pushed follow screen gets the model as it was when the
    // binding succeeded.
    const FollowListModel task = followModel_;
    kit::after(kDelaySeconds, [weak, task] {
      auto self = weak.lock();
      if (!self || !isTopScreen(*self)) return;
      const auto navigation = self->navigationController();
      auto follow = std::make_shared<RecommendFollowViewController>();
      follow->setFollowModel(task);
      navigation->pushViewController(follow, true);
    });
  }
}

void SearchFriendViewController::refused(const kit::Error& error) {
  isLoading_ = false;
  auto weak = weakSelf();
  // For a friend with no account, the progress tip is hidden and a popup offers an invitation. Its
  // confirm handler sends the SMS with the text InvitationText::serverTextOrBuiltIn derives from
  // error.domain.
  if (error.code == ResultCode::FriendWithoutAccount) {
    Tip::tipHideOnView(view());
    const QVariant serverText = error.domain;
    EYTextPopupView::popViewWithTitle(QStringLiteral("温馨提示"), kNotRegistered,
                                      kit::StringTable::localizedString(QStringLiteral("取消")),
                                      kit::StringTable::localizedString(QStringLiteral("邀请")), false, {},
                                      [weak, serverText] {
                                        if (auto self = weak.lock())
                                          self->ShareWithMessage(InvitationText::serverTextOrBuiltIn(serverText));
                                      },
                                      {});
    return;
  }
  if (error.code == ResultCode::FriendInvitedAlready) {
    Tip::tipError(kInvitedAlready, view());
    // The text is chosen now from ios_status: a nonzero status uses the text derived from
    // error.domain, and zero always uses the built-in one.
    const QString text = UserProfile::sharedInstance().ios_status() != 0
                             ? InvitationText::serverTextOrBuiltIn(error.domain)
                             : InvitationText::builtIn();
    kit::after(kDelaySeconds, [weak, text] {
      auto self = weak.lock();
      if (!self || !isTopScreen(*self)) return;
      const auto navigation = self->navigationController();
      auto invite = std::make_shared<InviteFriendViewController>();
      // The number is read from the field when the delay ends, not when the error arrived.
      invite->setToMoblie(self->searchFileld_->text());
      invite->setMsgContent(text);
      navigation->pushViewController(invite, true);
    });
    return;
  }
  // Any other failure shows its description as an error tip.
  Tip::tipError(error.description, view());
}

// --- SMS ---

void SearchFriendViewController::ShareWithMessage(const QString& text) {
  // Without SMS support only a tip shows, and without a navigation controller nothing happens.
  if (!kit::MessageComposeViewController::canSendText()) {
    Tip::tipMsg(kNoSms, view());
    return;
  }
  const auto navigation = navigationController();
  if (!navigation) return;
  auto composer = std::make_shared<kit::MessageComposeViewController>();
  composer->setMessageComposeDelegate(std::static_pointer_cast<SearchFriendViewController>(sharedController()));
  const kit::Size screen = kit::Screen::main().size();
  composer->view()->setBounds(kit::Rect(0, 0, screen.width, screen.height - 20));
  // ios_status is checked again here, so with a zero status the built-in text is sent whatever
  // text was passed in.
  composer->setBody(UserProfile::sharedInstance().ios_status() != 0 ? text : InvitationText::builtIn());
  composer->setRecipients({searchFileld_->text()});
  composer->topNavigationItem()->setTitle(QStringLiteral("邀请短信"));
  navigation->presentViewController(composer, true);
}

void SearchFriendViewController::messageComposeViewControllerdidFinishWithResult(
    kit::MessageComposeViewController& controller, kit::MessageComposeResult result) {
  // The composer is dismissed for every result. Only Failed shows a tip, so cancelled and sent
  // look the same to the user.
  controller.dismissViewController(true);
  if (result == kit::MessageComposeResult::Failed) Tip::tipMsg(kSmsFailed, view());
}

// --- History ---

void SearchFriendViewController::AfterSearchSuccess() {
  searchFileld_->resignFirstResponder();
  const QString text = searchFileld_->text();
  if (text.isEmpty()) return;
  // A number already in the history keeps its place and nothing is stored. A new number goes
  // first, and the list is capped at ten: with ten entries, prepend makes 11 and removeAt(10)
  // drops the oldest.
  if (!SearchHistoryArray_.contains(text)) {
    SearchHistoryArray_.prepend(text);
    if (SearchHistoryArray_.size() > kHistoryLimit) SearchHistoryArray_.removeAt(kHistoryLimit);
    storeHistory();
    tableView_->setTableFooterView(bottomView_);
  }
  tableView_->reloadData();
  searchFileld_->setText(QString());
}

// Rewrites only the signed-in account's entry in the shared map. An empty list removes that entry
// and an empty map removes the key, so other accounts' lists on the device survive. When signed
// out nothing is written.
void SearchFriendViewController::storeHistory() {
  const QString account = historyAccount();
  if (account.isEmpty()) return;
  QVariantList entries;
  for (const QString& number : SearchHistoryArray_) entries << number;
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  QVariantMap histories = defaults.dictionaryForKey(kHistoryKey);
  if (entries.isEmpty()) {
    histories.remove(account);
  } else {
    histories.insert(account, entries);
  }
  if (histories.isEmpty()) {
    defaults.removeObjectForKey(kHistoryKey);
  } else {
    defaults.setObject(histories, kHistoryKey);
  }
  defaults.synchronize();
}

void SearchFriendViewController::ClickCleanButton() {
  // Asks before clearing; any button other than cancel clears the history.
  auto alert = kit::AlertView::make(QStringLiteral("温馨提示"), QStringLiteral("你确定要清除历史记录?"),
                                    QStringLiteral("取消"), {QStringLiteral("清空")});
  auto weak = weakSelf();
  alert->setClickedHandler([weak](kit::AlertView& shown, long index) {
    auto self = weak.lock();
    if (!self || index == shown.cancelButtonIndex()) return;
    // An empty list makes storeHistory remove this account's stored entry as well.
    self->SearchHistoryArray_.clear();
    self->storeHistory();
    self->tableView_->reloadData();
    self->tableView_->setTableFooterView(nullptr);
  });
  alert->show();
}

long SearchFriendViewController::numberOfSections(kit::TableView& tableView) {
  // With no history there is no section, so neither the header nor any rows show.
  return SearchHistoryArray_.isEmpty() ? 0 : 1;
}

long SearchFriendViewController::numberOfRows(kit::TableView& tableView, long section) {
  return SearchHistoryArray_.size();
}

std::shared_ptr<kit::TableViewCell> SearchFriendViewController::cellForRow(kit::TableView& tableView,
                                                                           const kit::IndexPath& indexPath) {
  auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCell::Style::Default, QStringLiteral("cell"));
  // value() gives an empty string for a row outside the list.
  cell->textLabel()->setText(SearchHistoryArray_.value(int(indexPath.row)));
  cell->textLabel()->setTextColor(hex("#939393"));
  cell->setBackgroundColor(kit::Color::clearColor());
  const double width = kit::Screen::main().bounds().width();
  auto rule = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("line")));
  rule->setFrame(kit::Rect(15, kRowHeight - 1, width - 30, 1));
  cell->contentView()->addSubview(rule);
  return cell;
}

void SearchFriendViewController::didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
  // Picking a row only fills the field; nothing is submitted until the user taps submit.
  searchFileld_->setText(SearchHistoryArray_.value(int(indexPath.row)));
}

std::shared_ptr<kit::View> SearchFriendViewController::viewForHeader(kit::TableView& tableView, long section) {
  if (SearchHistoryArray_.isEmpty()) return nullptr;
  const double width = kit::Screen::main().bounds().width();
  // The header is 50 points tall, with a 45-point label at its top.
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, width, kSectionHeaderHeight));
  header->setBackgroundColor(kit::Color::whiteColor());
  auto label = std::make_shared<kit::Label>(kit::Rect(15, 0, 100, 45));
  label->setText(QStringLiteral("历史记录"));
  label->setFont(kit::Font::systemFont(16));
  label->setTextColor(hex("#464646"));
  header->addSubview(label);
  return header;
}

std::optional<double> SearchFriendViewController::heightForHeader(kit::TableView& tableView, long section) {
  // Zero height when the list is empty, matching the null header view.
  return SearchHistoryArray_.isEmpty() ? 0 : kSectionHeaderHeight;
}
