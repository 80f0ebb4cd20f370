/*
 * Shows the message list. Page 1 is fetched when the view loads, when the screen appears with no
 * rows, on the refresh notification and from the menu, and later pages are fetched when the drag
 * table asks for them. Rows whose id text is in the saved delete list are dropped as each page
 * arrives. Messages with sendType other than 1 keep their read and deleted marks only in the two
 * user-default lists of MessageStatus, while sendType 1 messages use the server's status and
 * server calls. isload_ and bottomLoading_ allow one first-page request and one next-page request
 * at a time. Replies are run on the main thread through MainThread.
 */
#include "shell/Message_ViewController.h"

#include <algorithm>
#include <utility>

#include "Categories/UIColor_Common.h"
#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "shell/MessageStatus.h"
#include "shell/MsgTableViewCell.h"
#include "ui/ErrorTipsView.h"
#include "ui/ProDragTableView.h"
#include "ui/Tip.h"

namespace {

// The same identifier is used to register the cell factory and to dequeue cells, and it is given
// to a cell made by hand when dequeuing returns none.
const QString kCellIdentifier = QStringLiteral("cell");

// One colour used for both the screen's view and every cell.
kit::Color background() { return UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")); }

}  // namespace

Message_ViewController::Message_ViewController() = default;

Message_ViewController::~Message_ViewController() {
  // tableView_ is null when viewDidLoad never ran, hence the test.
  if (tableView_) tableView_->clear();
}

void Message_ViewController::registerWithRouting() {
  // Each opening of the Messages route makes a new screen, and the route's params are ignored.
  Routing::sharedInstance().registerScreen(
      Routing::Route::Messages, [](const Routing::Params&) { return std::make_shared<Message_ViewController>(); });
}

std::shared_ptr<Message_ViewController> Message_ViewController::sharedSelf() {
  // static_pointer_cast does not check the type; it relies on the shared controller being this
  // object.
  return std::static_pointer_cast<Message_ViewController>(sharedController());
}

QString Message_ViewController::toBinary(qint64 n) { return MessageStatus::toBinary(n); }

// ---- Redirects ----

Message_ViewController::Redirect Message_ViewController::redirectFor(const MessageListElements& message) {
  // Only msgType 1 can lead anywhere. Any other msgType is reported as unsupported whatever its
  // redirectType. For example, msgType 1 with redirectType 7 and objId 42 gives Screen with
  // PackageDetail and addFlowId 42.
  Redirect redirect;
  if (message.msgType != 1) {
    redirect.kind = Redirect::Kind::Unsupported;
    return redirect;
  }
  Routing::Params params;
  // The lambda captures params by reference, so each case fills params before calling it and the
  // target takes those values.
  auto screen = [&](Routing::Route route) {
    redirect.kind = Redirect::Kind::Screen;
    redirect.target = Routing::Target{route, params};
  };
  switch (message.redirectType) {
    case 1:
      // The url is opened outside the app by openOutside when the row is selected.
      redirect.kind = Redirect::Kind::External;
      redirect.url = message.url;
      break;
    case 2:
      params.urlString = message.url;
      screen(Routing::Route::WebPage);
      break;
    case 3:
      params.msgId = message.id;
      screen(Routing::Route::MessageDetail);
      break;
    case 5:
    // Unlike 4, these two show the unsupported tip when tapped.
    case 6: redirect.kind = Redirect::Kind::Unsupported; break;
    case 7:
      params.addFlowId = message.objId;
      screen(Routing::Route::PackageDetail);
      break;
    case 8:
      // The exchange detail takes the message's own id, not its object id.
      params.addFlowId = message.id;
      screen(Routing::Route::ExchangeDetail);
      break;
    case 9: screen(Routing::Route::PlayRecords); break;
    default: break;  // 4 and anything unknown open nothing
  }
  return redirect;
}

// ---- Set-up ----

void Message_ViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Both the observer and the refresh callbacks hold only a weak pointer, so they do not keep the
  // screen alive. The handle lives as long as the screen does.
  std::weak_ptr<Message_ViewController> weak = sharedSelf();
  refreshObserver_ = kit::NotificationCenter::defaultCenter().observe(kRefreshNotification,
                                                                      [weak](const kit::Notification& notification) {
                                                                        if (auto self = weak.lock())
                                                                          self->receiveNoti(notification);
                                                                      });
  WeiDuMsgCount_ = 0;
  setTitle(kTitle);
  initNav();
  // The request starts before the table exists; its reply comes later through the main queue.
  requestFirstPage();
  view()->setBackgroundColor(background());

  const kit::Size screen = kit::Screen::main().size();
  // The table is sized once from the screen, with 64 points taken off its height.
  tableView_ = std::make_shared<ProDragTableView>(kit::Rect(0, 0, screen.width, screen.height - 64));
  const auto self = sharedSelf();
  // The screen is both data source and delegate, which is why sharedSelf must already work here.
  tableView_->setDragDataSource(std::static_pointer_cast<ProDragTableViewDataSource>(self));
  tableView_->setDragDelegate(std::static_pointer_cast<ProDragTableViewDelegate>(self));
  view()->addSubview(tableView_);
  tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  tableView_->registerCell(kCellIdentifier, [] {
    return std::make_shared<MsgTableViewCell>(kit::TableViewCell::Style::Default, kCellIdentifier);
  });
  initTableView();
  auto footer = std::make_shared<kit::View>(kit::Rect());
  footer->setBackgroundColor(kit::Color::clearColor());
  tableView_->setTableFooterView(footer);
}

void Message_ViewController::initTableView() {
  // Paging on and pull-down off, so rows grow through DragTableViewrequestNextPage only.
  tableView_->setPagedEnable(true);
  tableView_->setPermitPull(false);
}

void Message_ViewController::initNav() {
  // The button opens or closes the pop menu through clickRightItem.
  menuButton_ = std::make_shared<kit::Button>(kit::Rect(0, 0, 19, 19));
  menuButton_->setBackgroundImage(kit::Image::named(QStringLiteral("msg_plus")), kit::Normal);
  std::weak_ptr<Message_ViewController> weak = sharedSelf();
  menuButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->clickRightItem();
  });
  navigationItem()->setRightBarButtonItem(kit::BarButtonItem::withCustomView(menuButton_), true);
}

void Message_ViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // This refetches only when no rows are loaded, for example after a failed or empty first page. A
  // request already in flight makes requestFirstPage return at once.
  if (rowCount() == 0) requestFirstPage();
}

void Message_ViewController::LookForMsgArray() {
  // The in-memory copies are replaced by what was last saved, so any check or append that follows
  // starts from the stored lists.
  MsgDeleArray_ = MessageStatus::savedList(MessageStatus::kDeleteArrayKey);
  MsgReadArray_ = MessageStatus::savedList(MessageStatus::kReadArrayKey);
}

// The notification's contents are ignored; any post reloads the list.
void Message_ViewController::receiveNoti(const kit::Notification&) { reload(); }

void Message_ViewController::reload() {
  // The table is reset even when requestFirstPage then skips because a first page is already
  // outstanding.
  if (tableView_) tableView_->reset();
  requestFirstPage();
}

bool Message_ViewController::pullRefreshDragTableView() {
  // The pull header is never attached here; answered for the table's sake.
  tableView_->reset();
  // Dropping the list makes rowCount 0 before the table redraws.
  dataArray_.reset();
  tableView_->reloadData();
  requestFirstPage();
  return true;
}

// ---- Pages ----

long Message_ViewController::rowCount() const { return dataArray_ ? long(dataArray_->size()) : 0; }

// Keeps page order. For example, with "17" in the delete list, a page with ids 16, 17 and 18 keeps
// 16 and 18.
std::vector<MessageListElements> Message_ViewController::withoutDeleted(
    const std::vector<MessageListElements>& page) const {
  std::vector<MessageListElements> kept;
  for (const auto& message : page) {
    if (!MsgDeleArray_.contains(MessageStatus::idText(message.id))) kept.push_back(message);
  }
  return kept;
}

void Message_ViewController::requestFirstPage() {
  // A second call while a first page is outstanding is dropped.
  if (isload_) return;
  isload_ = true;
  LookForMsgArray();
  Tip::tipProgress(QString(), view());
  std::weak_ptr<Message_ViewController> weak = sharedSelf();
  // These callbacks get only the weak pointer, unlike the bindRetaining replies further down.
  WebService::sharedInstance().asyncReqeutMessageListPageNo(
      1,
      MainThread::bind(weak, [](Message_ViewController& self, const MessageListModel& model, qint64, qint64,
                                qint64) { self.firstPageArrived(model); }),
      MainThread::bind(weak,
                       [](Message_ViewController& self, const kit::Error& error) { self.firstPageFailed(error); }));
}

void Message_ViewController::firstPageArrived(const MessageListModel& model) {
  // The old list is dropped before anything else, so an empty page leaves dataArray_ null and the
  // no-data view is shown.
  dataArray_.reset();
  Tip::tipHideOnView(view());
  // Read again here because the lists may have changed while the request was out.
  LookForMsgArray();
  isload_ = false;
  if (!model.elements.empty()) {
    dataArray_ = withoutDeleted(model.elements);
    // Counted afresh on every first page.
    countUnread();
  }
  // The table learns the current and total pages, which govern its next-page requests.
  if (tableView_) tableView_->adaptWithCurrentPage(model.pageNo, model.totalPages);
  if (rowCount() == 0) {
    ErrorTipsView::show_errorView_when_nodata_onView(view());
  } else {
    ErrorTipsView::hideError_viewOnView(view());
  }
  if (tableView_) tableView_->reloadData();
}

void Message_ViewController::countUnread() {
  // Only rows loaded so far are counted, and only those with sendType 2 that are not in the read
  // list. The result replaces the profile's group count.
  WeiDuMsgCount_ = 0;
  if (dataArray_) {
    for (const auto& message : *dataArray_) {
      if (message.sendType == 2 && !MsgReadArray_.contains(MessageStatus::idText(message.id))) ++WeiDuMsgCount_;
    }
  }
  UserProfile::sharedInstance().setMsgCount_qun(WeiDuMsgCount_);
}

void Message_ViewController::firstPageFailed(const kit::Error& error) {
  // The rows already shown stay. The network-error view's retry only asks for page 1 again.
  isload_ = false;
  Tip::tipError(error.description, view());
  std::weak_ptr<Message_ViewController> weak = sharedSelf();
  ErrorTipsView::show_errorView_when_netbug_onView(view(), [weak] {
    if (auto self = weak.lock()) self->requestFirstPage();
  });
}

void Message_ViewController::DragTableViewrequestNextPage(ProDragTableView&, long page) {
  // One next-page request at a time. The page number comes from the table.
  if (bottomLoading_) return;
  bottomLoading_ = true;
  std::weak_ptr<Message_ViewController> weak = sharedSelf();
  WebService::sharedInstance().asyncReqeutMessageListPageNo(
      page,
      MainThread::bind(weak, [](Message_ViewController& self, const MessageListModel& model, qint64, qint64,
                                qint64) { self.nextPageArrived(model); }),
      MainThread::bind(weak, [](Message_ViewController& self, const kit::Error& error) {
        self.bottomLoading_ = false;
        Tip::tipError(error.description, self.view());
        // The footer stops spinning; a new pull asks for the page again.
        if (self.tableView_) self.tableView_->endPushRefresh();
      }));
}

void Message_ViewController::nextPageArrived(const MessageListModel& model) {
  bottomLoading_ = false;
  if (tableView_) tableView_->adaptWithCurrentPage(model.pageNo, model.totalPages);
  // An empty page adds no rows, but its page numbers have already reached the table.
  if (model.elements.empty()) return;
  // New rows go after the current ones. For example, 20 rows plus a page of 10 with 2 deleted
  // gives insertRowsFromIndex(20, 28, 0).
  const long from = rowCount();
  const std::vector<MessageListElements> kept = withoutDeleted(model.elements);
  if (!dataArray_) dataArray_.emplace();
  dataArray_->insert(dataArray_->end(), kept.begin(), kept.end());
  if (tableView_) tableView_->insertRowsFromIndex(from, rowCount(), 0);
}

// ---- Rows ----

long Message_ViewController::numberOfSectionsInDragTableView(ProDragTableView&) { return 1; }

// There is only one section, so the section argument is not used.
long Message_ViewController::DragTableViewnumberOfRowsInSection(ProDragTableView&, long) { return rowCount(); }

double Message_ViewController::DragTableViewheightForRowAtIndexPath(ProDragTableView&, const kit::IndexPath&) {
  return kRowHeight;
}

std::shared_ptr<kit::TableViewCell> Message_ViewController::DragTableViewcellForRowAtIndexPath(
    ProDragTableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<MsgTableViewCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
  if (!cell) cell = std::make_shared<MsgTableViewCell>(kit::TableViewCell::Style::Default, kCellIdentifier);
  cell->setAccessoryType(kit::TableViewCell::AccessoryType::DisclosureIndicator);
  cell->setBackgroundColor(background());
  // A row past the list leaves the cell unfilled rather than reading out of range.
  if (indexPath.row < rowCount()) cell->loadCell((*dataArray_)[size_t(indexPath.row)]);
  return cell;
}

void Message_ViewController::DragTableViewdidSelectRowAtIndexPath(ProDragTableView& table,
                                                                  const kit::IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.row >= rowCount()) return;
  // A copy, because markAlreadyReadWithModel below changes the stored row.
  const MessageListElements message = (*dataArray_)[size_t(indexPath.row)];
  const Redirect redirect = redirectFor(message);
  switch (redirect.kind) {
    case Redirect::Kind::Unsupported: Tip::tipError(kUnsupportedText, view()); break;
    case Redirect::Kind::External: openOutside(redirect.url); break;
    // The target pushed is the one built by redirectFor, with its params, and it is animated.
    case Redirect::Kind::Screen: Routing::sharedInstance().push(navigationController(), *redirect.target, true); break;
    case Redirect::Kind::Nothing: break;
  }
  // In every case the message now counts as read.
  markAlreadyReadWithModel(indexPath.row);
}

void Message_ViewController::markAlreadyReadWithModel(long row) {
  // Out-of-range rows, including -1, are ignored.
  if (row < 0 || row >= rowCount()) return;
  MessageListElements& message = (*dataArray_)[size_t(row)];
  const QString id = MessageStatus::idText(message.id);
  if (message.sendType != 1) {
    // A message already in the read list changes nothing, so the count is never lowered twice for
    // it.
    if (MsgReadArray_.contains(id)) return;
    message.status = 1;
    LookForMsgArray();
    // The count does not go below 0 even when this message was not counted.
    WeiDuMsgCount_ = std::max<qint64>(0, WeiDuMsgCount_ - 1);
    UserProfile::sharedInstance().setMsgCount_qun(WeiDuMsgCount_);
    MsgReadArray_.append(id);
    MessageStatus::saveList(MessageStatus::kReadArrayKey, MsgReadArray_);
    tableView_->reloadData();
    return;
  }
  // Only a status whose text from index 3 on is "0" is sent. For example, 4 gives "0100" and is
  // sent, while 16 gives "10000" and is not. The local status is set to 1 before the server
  // replies and stays 1 if it fails.
  if (!MessageStatus::isUnreadOnServer(message.status)) return;
  message.status = 1;
  std::weak_ptr<Message_ViewController> weak = sharedSelf();
  WebService::sharedInstance().asyncMessageReadAllPostWithmsgId(
      message.id, MainThread::bind(weak, [](Message_ViewController& self) { self.tableView_->reloadData(); }),
      MainThread::bind(weak, [](Message_ViewController& self, const kit::Error& error) {
        Tip::tipError(error.description, self.view());
      }));
}

// ---- Deleting ----

bool Message_ViewController::DragTableViewcanEditRowAtIndexPath(ProDragTableView&, const kit::IndexPath& indexPath) {
  // Rows past the list cannot be edited.
  if (indexPath.row >= rowCount()) return false;
  const MessageListElements& message = (*dataArray_)[size_t(indexPath.row)];
  // Unread messages cannot be deleted.
  if (MessageStatus::isReadOnServer(message.status)) return true;
  // A status whose text from index 3 on is "1" makes the row editable. For example, 3 gives
  // "0011". Otherwise the local read list decides.
  return MsgReadArray_.contains(MessageStatus::idText(message.id));
}

long Message_ViewController::rowOfMessage(qint64 id) const {
  // Returns -1 when there is no list or the id is absent; removeRow ignores -1.
  if (!dataArray_) return -1;
  const auto found =
      std::find_if(dataArray_->begin(), dataArray_->end(), [id](const MessageListElements& m) { return m.id == id; });
  return found == dataArray_->end() ? -1 : long(found - dataArray_->begin());
}

void Message_ViewController::removeRow(long row) {
  if (row < 0 || row >= rowCount()) return;
  // The model shrinks before the table deletes the row, so the row count the table asks for
  // already matches.
  dataArray_->erase(dataArray_->begin() + row);
  tableView_->deleteRows({kit::IndexPath(0, row)}, kit::TableView::RowAnimation::Automatic);
}

void Message_ViewController::DragTableViewcommitEditingStyleforRowAtIndexPath(ProDragTableView&, long,
                                                                              const kit::IndexPath& indexPath) {
  if (indexPath.row >= rowCount()) return;
  const MessageListElements message = (*dataArray_)[size_t(indexPath.row)];
  const QString id = MessageStatus::idText(message.id);
  if (message.sendType != 1) {
    // A group message is deleted on this phone only; the server is not told.
    MsgReadArray_.removeAll(id);
    // Once in the delete list, withoutDeleted keeps the message out of every later page load.
    MsgDeleArray_.append(id);
    MessageStatus::saveList(MessageStatus::kReadArrayKey, MsgReadArray_);
    MessageStatus::saveList(MessageStatus::kDeleteArrayKey, MsgDeleArray_);
    Tip::tipSuccess(kDeletedText, view());
    removeRow(indexPath.row);
    return;
  }
  // A single message still unread on the server is left as it is, with no tip.
  if (!MessageStatus::isReadOnServer(message.status)) return;
  // The reply keeps the screen until it has run, as those of the menu do.
  const auto screen = sharedSelf();
  const qint64 messageId = message.id;
  WebService::sharedInstance().asyncMessageDeleteWithmsgId(
      messageId,
      MainThread::bindRetaining(screen,
                                [messageId](Message_ViewController& self) {
                                  Tip::tipSuccess(kDeletedText, self.view());
                                  // The row of that message now: the list may have been reloaded
                                  // meanwhile.
                                  self.removeRow(self.rowOfMessage(messageId));
                                }),
      MainThread::bindRetaining(screen, [](Message_ViewController& self, const kit::Error& error) {
        Tip::tipError(error.description, self.view());
      }));
}

// ---- Menu ----

const std::vector<kit::PopMenu::Item>& Message_ViewController::items() {
  // The items are built once and kept. menuChose goes by position, so the tags 100 to 102 and the
  // info map are not used here.
  if (items_.empty()) {
    const QVariantMap info{{QStringLiteral("title"), QStringLiteral("Menu")}};
    items_ = {
        {QStringLiteral("刷新消息列表"), kit::Image::named(QStringLiteral("msg_ref")), 100, info},
        {QStringLiteral("清空已读消息"), kit::Image::named(QStringLiteral("msg_del")), 101, info},
        {QStringLiteral("全部标记已读"), kit::Image::named(QStringLiteral("Msg_tags")), 102, info},
    };
  }
  return items_;
}

void Message_ViewController::clickRightItem() {
  // A second tap on the button closes the open menu instead of opening another.
  if (menu_ && menu_->isMenuShowing()) {
    menu_->dismissMenu(true);
    return;
  }
  if (!menu_) menu_ = std::make_shared<kit::PopMenu>();
  std::weak_ptr<Message_ViewController> weak = sharedSelf();
  const double width = view()->bounds().width();
  // The menu is anchored to a zero-height strip along the last 50 points of the view's top edge.
  menu_->showInView(view(), kit::Rect(width - 50, 0, 50, 0), items(), [weak](long index, const kit::PopMenu::Item&) {
    if (auto self = weak.lock()) self->menuChose(index);
  });
  menu_->setHasShadow(true);
}

void Message_ViewController::menuChose(long index) {
  switch (index) {
    case 0: reload(); break;
    case 1: clearReadMessages(); break;
    // Any index other than 0 or 1 marks all as read.
    default: markAllRead(); break;
  }
}

void Message_ViewController::clearReadMessages() {
  // The replies of the menu keep the screen until they have run: a user who leaves before the
  // reply would otherwise keep the read group messages that the server's half of the change
  // (its read single messages deleted) goes with.
  const auto screen = sharedSelf();
  // An id of 0 goes with the clear-read action.
  WebService::sharedInstance().asyncMessageDeleteWithmsgId(
      0,
      MainThread::bindRetaining(screen,
                                [](Message_ViewController& self) {
                                  Tip::tipSuccess(kDeletedText, self.view());
                                  // The server cleared the read single messages; the read group messages
                                  // are cleared here: every one in the read list (it holds group messages
                                  // only), also those of pages not loaded yet, which would come back
                                  // otherwise as the user scrolls on.
                                  self.LookForMsgArray();
                                  for (const QString& id : std::as_const(self.MsgReadArray_)) {
                                    // Ids are merged into the delete list with no duplicates, then
                                    // the read list is emptied.
                                    if (!self.MsgDeleArray_.contains(id)) self.MsgDeleArray_.append(id);
                                  }
                                  self.MsgReadArray_.clear();
                                  MessageStatus::saveList(MessageStatus::kReadArrayKey, self.MsgReadArray_);
                                  MessageStatus::saveList(MessageStatus::kDeleteArrayKey, self.MsgDeleArray_);
                                  self.reload();
                                }),
      MainThread::bindRetaining(screen, [](Message_ViewController& self, const kit::Error& error) {
        Tip::tipError(error.description, self.view());
      }));
}

void Message_ViewController::markAllRead() {
  const auto screen = sharedSelf();
  // The read-all request is sent with an id of 0.
  WebService::sharedInstance().asyncMessageReadAllPostWithmsgId(
      0,
      MainThread::bindRetaining(screen,
                                [](Message_ViewController& self) {
                                  // Both profile counts go to 0 as soon as the server accepts.
                                  UserProfile::sharedInstance().setMsgCount_qun(0);
                                  UserProfile::sharedInstance().setMsgCount_dan(0);
                                  self.WeiDuMsgCount_ = 0;
                                  if (self.dataArray_) {
                                    for (auto& message : *self.dataArray_) {
                                      // Every group message: its read mark lives on this phone.
                                      if (message.sendType == 1) continue;
                                      message.status = 1;
                                      const QString id = MessageStatus::idText(message.id);
                                      // Each id once, however often all is marked read.
                                      if (!self.MsgReadArray_.contains(id)) self.MsgReadArray_.append(id);
                                      MessageStatus::saveList(MessageStatus::kReadArrayKey, self.MsgReadArray_);
                                      self.tableView_->reloadData();
                                    }
                                  }
                                  Tip::tipSuccess(kMarkedText, self.view());
                                  self.reload();
                                  // The group messages of pages not loaded yet are marked too.
                                  self.readWalkRunning_ = true;
                                  // Raising readWalk_ makes the replies of any earlier walk return
                                  // without acting.
                                  self.markGroupMessagesReadFromPage(1, ++self.readWalk_);
                                }),
      MainThread::bindRetaining(screen, [](Message_ViewController& self, const kit::Error& error) {
        Tip::tipError(error.description, self.view());
      }));
}

// The walk goes one page after another, each request sent from the previous reply, until a page is
// empty or page reaches totalPages. For example, with totalPages 3 it asks for pages 1, 2 and 3,
// then recounts.
void Message_ViewController::markGroupMessagesReadFromPage(qint64 page, quint64 walk) {
  // Part of "全部标记已读": the walk keeps the screen until its last page is marked.
  const auto screen = sharedSelf();
  WebService::sharedInstance().asyncReqeutMessageListPageNo(
      page,
      MainThread::bindRetaining(
          screen,
          [page, walk](Message_ViewController& self, const MessageListModel& model, qint64, qint64, qint64) {
            // A newer "全部标记已读" walks the pages itself.
            if (walk != self.readWalk_) return;
            self.LookForMsgArray();
            bool marked = false;
            for (const auto& message : model.elements) {
              const QString id = MessageStatus::idText(message.id);
              // Single messages and ids already read or deleted are skipped, so a repeated walk
              // adds nothing twice.
              if (message.sendType == 1 || self.MsgReadArray_.contains(id) || self.MsgDeleArray_.contains(id)) continue;
              self.MsgReadArray_.append(id);
              marked = true;
            }
            // The list is saved and the table redrawn only when this page added an id.
            if (marked) {
              MessageStatus::saveList(MessageStatus::kReadArrayKey, self.MsgReadArray_);
              if (self.tableView_) self.tableView_->reloadData();
            }
            // On to the next page while there is one (an empty page ends the walk).
            if (!model.elements.empty() && page < model.totalPages) {
              self.markGroupMessagesReadFromPage(page + 1, walk);
            } else {
              self.readWalkRunning_ = false;
              // Every page is marked: a first page counted before the walk reached its group
              // messages (one the server added since the list was loaded) left them counted.
              self.countUnread();
            }
          }),
      MainThread::bindRetaining(screen, [walk](Message_ViewController& self, const kit::Error& error) {
        if (walk != self.readWalk_) return;
        // A failed page ends the walk; the pages after it are not asked for.
        self.readWalkRunning_ = false;
        Tip::tipError(error.description, self.view());
      }));
}
