#pragma once

#include <QString>

#include <memory>

#include "base/BaseViewController.h"
#include "base/PagedRecordList.h"
#include "core/model/EarnModels.h"
#include "ui/ProDragTableViewDataSource.h"
#include "ui/ProDragTableViewDelegate.h"

class ProDragTableView;

// "我的玩赚": the tasks the user took up ("PlayToList"), with their state; an unfinished order
// task opens its package so that the order can be made, tied to the task. The drawer and message
// kind 9 open it by route.
class MyPlayEarnViewController : public BaseViewController,
                                 public ProDragTableViewDataSource,
                                 public ProDragTableViewDelegate {
public:
  static inline const QString kTitle = QStringLiteral("我的玩赚");
  static inline const QString kFinished = QStringLiteral("任务已完成");
  // An unfinished task that the friend completes (a follow, an application): nothing to open
  // here, so the row says what it waits for.
  static inline const QString kFollowPending = QStringLiteral("好友关注后即可获得奖励");
  static inline const QString kTaskPending = QStringLiteral("好友完成后即可获得奖励");
  static constexpr double kRowHeight = 70;

  ~MyPlayEarnViewController() override;
  static void registerWithRouting();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void initTableView();
  void requestFirstPage();
  bool pullRefreshDragTableView() override;

  long DragTableViewnumberOfRowsInSection(ProDragTableView& table, long section) override;
  double DragTableViewheightForRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) override {
    return kRowHeight;
  }
  std::shared_ptr<kit::TableViewCell> DragTableViewcellForRowAtIndexPath(ProDragTableView& table,
                                                                         const kit::IndexPath& indexPath) override;
  void DragTableViewrequestNextPage(ProDragTableView& table, long page) override;
  void DragTableViewdidSelectRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) override;

  [[nodiscard]] const std::shared_ptr<ProDragTableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::vector<PlayToListModel>& dataArray() const { return records_.records(); }

private:
  [[nodiscard]] std::weak_ptr<MyPlayEarnViewController> weakSelf();

  std::shared_ptr<ProDragTableView> tableView_;
  PagedRecordList<PlayToListModel> records_{PagedRecordList<PlayToListModel>::FirstPageGuard::Unguarded};
};
