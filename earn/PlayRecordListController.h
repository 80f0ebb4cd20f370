#pragma once

#include <QString>

#include <memory>

#include "base/BaseViewController.h"
#include "base/PagedRecordList.h"
#include "core/model/EarnModels.h"
#include "ui/ProDragTableViewDataSource.h"
#include "ui/ProDragTableViewDelegate.h"

class ProDragTableView;

// What the two play record lists (invitations, recommendations) share: the records of one task
// kind page by page ("PlayFromList") under a row of totals (all, this month, this week), page 1
// whenever the list is shown without records, later pages through the load-more footer. The two
// screens give the title, the record rows and their height.
class PlayRecordListController : public BaseViewController,
                                 public ProDragTableViewDataSource,
                                 public ProDragTableViewDelegate {
public:
  ~PlayRecordListController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void initTableView();
  void requestFirstPage();
  bool pullRefreshDragTableView() override;

  long numberOfSectionsInDragTableView(ProDragTableView& table) override { return 2; }
  long DragTableViewnumberOfRowsInSection(ProDragTableView& table, long section) override;
  double DragTableViewheightForRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::TableViewCell> DragTableViewcellForRowAtIndexPath(ProDragTableView& table,
                                                                         const kit::IndexPath& indexPath) override;
  void DragTableViewrequestNextPage(ProDragTableView& table, long page) override;

  [[nodiscard]] qint64 doType() const { return doType_; }
  void setDoType(qint64 doType) { doType_ = doType; }
  [[nodiscard]] const std::shared_ptr<ProDragTableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::vector<PlayInfoModel>& dataArray() const { return records_.records(); }
  [[nodiscard]] qint64 tempAllCount() const { return tempAllCount_; }
  [[nodiscard]] qint64 tempMonthCount() const { return tempMonthCount_; }
  [[nodiscard]] qint64 tempWeekCount() const { return tempWeekCount_; }

protected:
  // The title for the kind; none leaves it unset.
  [[nodiscard]] virtual QString titleForKind() const = 0;
  [[nodiscard]] virtual double recordRowHeight() const = 0;
  virtual void registerRecordCell(ProDragTableView& table) = 0;
  [[nodiscard]] virtual std::shared_ptr<kit::TableViewCell> recordCell(ProDragTableView& table,
                                                                       const PlayInfoModel& model) = 0;
  // Whether the totals row highlights when touched.
  [[nodiscard]] virtual bool totalsRowHighlights() const { return true; }

private:
  [[nodiscard]] std::weak_ptr<PlayRecordListController> weakSelf();

  qint64 doType_ = 0;
  std::shared_ptr<ProDragTableView> tableView_;
  PagedRecordList<PlayInfoModel> records_{PagedRecordList<PlayInfoModel>::FirstPageGuard::Unguarded};
  qint64 tempAllCount_ = 0;
  qint64 tempMonthCount_ = 0;
  qint64 tempWeekCount_ = 0;
};
