#pragma once

#include <QString>

#include <memory>

#include "base/BaseViewController.h"
#include "base/PagedRecordList.h"
#include "core/model/EarnModels.h"
#include "ui/ProDragTableViewDataSource.h"
#include "ui/ProDragTableViewDelegate.h"

class ProDragTableView;

// The play tasks of one kind, page by page ("PlayList"): "推荐应用", "推荐订购" or "推荐关注" by
// the kind set before it loads. A row opens the friend binding for its task; the bar button
// opens the records of the kind. The play home's "更多" and page ids 3002/3003 open it.
class PlayFollowViewController : public BaseViewController,
                                 public ProDragTableViewDataSource,
                                 public ProDragTableViewDelegate {
public:
  static constexpr double kRowHeight = 71;

  ~PlayFollowViewController() override;
  static void registerWithRouting();
  // The title for a kind; none for any kind but 2, 3 and 4.
  [[nodiscard]] static QString titleFor(qint64 doType);

  void initNav();
  void ClickRightItem();
  void initTableView();
  bool pullRefreshDragTableView() override;
  void viewWillAppear(bool animated) override;
  void viewDidLoad() override;
  void requestFirstPage();

  long DragTableViewnumberOfRowsInSection(ProDragTableView& table, long section) override;
  double DragTableViewheightForRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) override {
    return kRowHeight;
  }
  std::shared_ptr<kit::TableViewCell> DragTableViewcellForRowAtIndexPath(ProDragTableView& table,
                                                                         const kit::IndexPath& indexPath) override;
  void DragTableViewrequestNextPage(ProDragTableView& table, long page) override;
  void DragTableViewdidSelectRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) override;

  [[nodiscard]] qint64 doType() const { return doType_; }
  void setDoType(qint64 doType) { doType_ = doType; }
  [[nodiscard]] const std::shared_ptr<ProDragTableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::vector<FollowListModel>& dataArray() const { return records_.records(); }

private:
  [[nodiscard]] std::weak_ptr<PlayFollowViewController> weakSelf();

  qint64 doType_ = 0;
  std::shared_ptr<ProDragTableView> tableView_;
  PagedRecordList<FollowListModel> records_{PagedRecordList<FollowListModel>::FirstPageGuard::Unguarded};
};
