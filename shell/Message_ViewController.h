#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "base/BaseViewController.h"
#include "base/Routing.h"
#include "core/model/AccountModels.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/ObserverHandle.h"
#include "platform/ui/PopMenu.h"
#include "ui/ProDragTableViewDataSource.h"
#include "ui/ProDragTableViewDelegate.h"

namespace kit {
class Button;
struct Notification;
}  // namespace kit

class ProDragTableView;

// The message centre ("消息列表"): the operator's messages page by page, which of them the user has
// read (on the server for single messages, on the phone for group messages), deleting read ones,
// and opening whatever a message points to. The home screen's push banner refreshes it through
// "RefreshMsgNotification" while it is on top.
class Message_ViewController : public BaseViewController,
                               public ProDragTableViewDataSource,
                               public ProDragTableViewDelegate {
public:
  static inline const QString kTitle = QStringLiteral("消息列表");
  static inline const QString kRefreshNotification = QStringLiteral("RefreshMsgNotification");
  static inline const QString kUnsupportedText = QStringLiteral("很抱歉，IOS暂不支持此功能");
  static inline const QString kDeletedText = QStringLiteral("删除成功");
  static inline const QString kMarkedText = QStringLiteral("操作成功");
  static constexpr double kRowHeight = 71.0;

  // Where a tap on a message leads.
  struct Redirect {
    enum class Kind { Nothing, External, Screen, Unsupported };
    Kind kind = Kind::Nothing;
    QString url;                            // External
    std::optional<Routing::Target> target;  // Screen
    friend bool operator==(const Redirect&, const Redirect&) = default;
  };
  // The message's redirect: msgType other than 1 is unsupported; then by redirectType: 1 the
  // address outside the app, 2 the web page, 3 the message's detail, 5 and 6 unsupported, 7 the
  // package detail (objId), 8 the exchange detail (the message's own id), 9 the play records,
  // anything else nothing.
  [[nodiscard]] static Redirect redirectFor(const MessageListElements& message);

  Message_ViewController();
  ~Message_ViewController() override;
  // Registers this screen for the messages route, and as the screen the push banner refreshes.
  static void registerWithRouting();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void initTableView();
  void initNav();
  // Replaces both in-memory lists with the saved ones.
  void LookForMsgArray();
  // The refresh notification: the table starts over and page 1 is asked for.
  void receiveNoti(const kit::Notification& notification);
  // Page 1 (one request at a time), with the progress overlay.
  void requestFirstPage();
  void markAlreadyReadWithModel(long row);
  void clickRightItem();
  [[nodiscard]] const std::vector<kit::PopMenu::Item>& items();
  [[nodiscard]] static QString toBinary(qint64 n);
  // What a reply of page 1, and of a later page, does to the list (the requests' success
  // callbacks on the main thread).
  void firstPageArrived(const MessageListModel& model);
  void nextPageArrived(const MessageListModel& model);

  // --- Paged table ---
  bool pullRefreshDragTableView() override;
  long numberOfSectionsInDragTableView(ProDragTableView& table) override;
  long DragTableViewnumberOfRowsInSection(ProDragTableView& table, long section) override;
  double DragTableViewheightForRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::TableViewCell> DragTableViewcellForRowAtIndexPath(ProDragTableView& table,
                                                                         const kit::IndexPath& indexPath) override;
  void DragTableViewrequestNextPage(ProDragTableView& table, long page) override;
  void DragTableViewdidSelectRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) override;
  bool DragTableViewcanEditRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) override;
  void DragTableViewcommitEditingStyleforRowAtIndexPath(ProDragTableView& table, long editingStyle,
                                                        const kit::IndexPath& indexPath) override;

  // --- State (tests and the tour read it) ---
  [[nodiscard]] const std::shared_ptr<ProDragTableView>& tableView() const { return tableView_; }
  // None until a first page with records arrives.
  [[nodiscard]] const std::optional<std::vector<MessageListElements>>& dataArray() const { return dataArray_; }
  [[nodiscard]] const QStringList& MsgReadArray() const { return MsgReadArray_; }
  [[nodiscard]] const QStringList& MsgDeleArray() const { return MsgDeleArray_; }
  [[nodiscard]] qint64 WeiDuMsgCount() const { return WeiDuMsgCount_; }
  [[nodiscard]] bool isload() const { return isload_; }
  [[nodiscard]] bool bottomLoading() const { return bottomLoading_; }
  // "全部标记已读" is still marking the group messages of later pages.
  [[nodiscard]] bool isMarkingPagesRead() const { return readWalkRunning_; }
  [[nodiscard]] const std::shared_ptr<kit::PopMenu>& menu() const { return menu_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& menuButton() const { return menuButton_; }

private:
  [[nodiscard]] std::shared_ptr<Message_ViewController> sharedSelf();
  void firstPageFailed(const kit::Error& error);
  // The unread count: the rows' group messages (sendType 2) not read on this phone, stored as
  // the profile's group count.
  void countUnread();
  [[nodiscard]] long rowCount() const;
  // The rows of the page that are not in the deleted list.
  [[nodiscard]] std::vector<MessageListElements> withoutDeleted(const std::vector<MessageListElements>& page) const;
  // The row of the message now, or -1 (the rows may have changed while a request ran).
  [[nodiscard]] long rowOfMessage(qint64 id) const;
  void removeRow(long row);
  void menuChose(long index);
  void clearReadMessages();
  void markAllRead();
  // Marks the group messages of the page and of every later one read on this phone, one page
  // after the other: "全部标记已读" covers the pages not loaded yet as well. `walk` is the walk's
  // generation: a later "全部标记已读" ends an earlier walk.
  void markGroupMessagesReadFromPage(qint64 page, quint64 walk);
  // Starts the list over from page 1.
  void reload();

  std::shared_ptr<ProDragTableView> tableView_;
  std::optional<std::vector<MessageListElements>> dataArray_;
  QStringList MsgDeleArray_;
  QStringList MsgReadArray_;
  qint64 WeiDuMsgCount_ = 0;
  bool isload_ = false;
  bool bottomLoading_ = false;
  quint64 readWalk_ = 0;
  bool readWalkRunning_ = false;
  std::vector<kit::PopMenu::Item> items_;
  std::shared_ptr<kit::PopMenu> menu_;
  std::shared_ptr<kit::Button> menuButton_;
  kit::ObserverHandle refreshObserver_;
};
