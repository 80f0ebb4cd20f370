#pragma once

#include <QString>

#include <memory>

#include "base/BaseViewController.h"
#include "base/PagedRecordList.h"
#include "core/model/ProductModels.h"
#include "ui/ProDragTableViewDataSource.h"
#include "ui/ProDragTableViewDelegate.h"

class ProDragTableView;

// A package's records page by page ("订购记录" of the package detail, "兑换记录" of the exchange
// detail): the count in a header, the phone numbers and times in rows, the next page as the
// user reaches the end. The first page is asked whenever the page comes on screen with no
// records.
class FlowTradingHistoryController : public BaseViewController,
                                     public ProDragTableViewDataSource,
                                     public ProDragTableViewDelegate {
public:
  static inline const QString kEmptyText = QStringLiteral("这里什么都没有,去别的地方看看吧");

  // optType: 1 orders, 2 exchanges.
  FlowTradingHistoryController(QString pageTitle, qint64 optType);
  ~FlowTradingHistoryController() override;

  void initTableView();
  void viewWillAppear(bool animated) override;
  void viewDidLoad() override;
  void requestFirstPage();
  void didReceiveMemoryWarning() override;

  std::shared_ptr<kit::View> DragTableViewviewForHeaderInSection(ProDragTableView& table, long section) override;
  double DragTableViewheightForHeaderInSection(ProDragTableView& table, long section) override;
  long numberOfSectionsInDragTableView(ProDragTableView& table) override;
  long DragTableViewnumberOfRowsInSection(ProDragTableView& table, long section) override;
  double DragTableViewheightForRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::TableViewCell> DragTableViewcellForRowAtIndexPath(ProDragTableView& table,
                                                                         const kit::IndexPath& indexPath) override;
  void DragTableViewrequestNextPage(ProDragTableView& table, long page) override;

  [[nodiscard]] qint64 addFlowId() const { return addFlowId_; }
  void setAddFlowId(qint64 value) { addFlowId_ = value; }
  [[nodiscard]] qint64 optType() const { return optType_; }
  [[nodiscard]] const std::vector<FlowTradingHistoryModel>& dataArray() const { return records_.records(); }
  [[nodiscard]] const std::shared_ptr<ProDragTableView>& tableView() const { return tableView_; }
  [[nodiscard]] qint64 TotalNumber() const { return TotalNumber_; }
  [[nodiscard]] bool isLoadingNextPage() const { return records_.isLoadingNextPage(); }

protected:
  [[nodiscard]] PagedRecordList<FlowTradingHistoryModel>& records() { return records_; }

private:
  [[nodiscard]] std::weak_ptr<FlowTradingHistoryController> weakSelf();

  QString pageTitle_;
  qint64 optType_;
  qint64 addFlowId_ = 0;
  std::shared_ptr<ProDragTableView> tableView_;
  PagedRecordList<FlowTradingHistoryModel> records_{
      PagedRecordList<FlowTradingHistoryModel>::FirstPageGuard::Unguarded};
  qint64 TotalNumber_ = 0;
};
