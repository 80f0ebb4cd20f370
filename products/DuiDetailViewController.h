/*
 * Declares the detail page, which acts as both data source and delegate for its own two-row table.
 * addFlowId must be set before viewDidLoad, because viewDidLoad sends the request. model_ stays
 * empty until the first detail reply, and each method that needs it returns early without it. The
 * getters expose the cells, button, model and reply counters for reading.
 */
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/BaseViewController.h"
#include "core/model/ProductModels.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace kit {
class Button;
class TableView;
class TableViewCell;
}  // namespace kit

class PackageHeadCell;
class PackageTipsCell;

// The exchange detail's "流量包详情" page: the package, the beans it costs, how many are left,
// its tips and the exchange button, which checks the state, the 4G limit and the user's beans
// before it sends the exchange.
class DuiDetailViewController : public BaseViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate {
public:
  // This is how many seconds the page waits after a failed detail request before it leaves its
  // container.
  static constexpr double kLeaveSeconds = 1.5;

  DuiDetailViewController();
  ~DuiDetailViewController() override;

  // Places cell0_ and cell1_ into cells_ and reloads the table. It must run after viewDidLoad has
  // made the cells and the table.
  void initCells();
  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;
  // Ignored while a detail request is in flight.
  void RequestData();
  void refreshCellData();
  void AddTipsMsg();
  void BottomViewState();
  // The local checks, then the exchange; ignored until a detail has arrived.
  void ClickDuiButton();
  // Sends the exchange. It is ignored while an exchange is in flight or before the detail has
  // arrived.
  void toExchangeButtonMethod();

  long numberOfRows(kit::TableView& tableView, long section) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

  [[nodiscard]] qint64 addFlowId() const { return addFlowId_; }
  void setAddFlowId(qint64 value) { addFlowId_ = value; }
  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::vector<std::shared_ptr<kit::TableViewCell>>& cells() const { return cells_; }
  [[nodiscard]] const std::shared_ptr<PackageHeadCell>& cell0() const { return cell0_; }
  [[nodiscard]] const std::shared_ptr<PackageTipsCell>& cell1() const { return cell1_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& bottomExgButton() const { return bottomExgButton_; }
  [[nodiscard]] const std::optional<FlowExchangeDetailModel>& flowExchangeDetailModel() const { return model_; }
  [[nodiscard]] double bottom() const { return bottom_; }
  // Each counter goes up once per reply handled, whether the reply is a success or an error.
  [[nodiscard]] int repliesHandled() const { return repliesHandled_; }
  [[nodiscard]] int exchangeRepliesHandled() const { return exchangeReplies_; }

private:
  void pushResult(bool success, const QString& mainTitle, const QString& detail);
  [[nodiscard]] std::weak_ptr<DuiDetailViewController> weakSelf();

  qint64 addFlowId_ = 0;
  std::optional<FlowExchangeDetailModel> model_;
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<PackageHeadCell> cell0_;
  std::shared_ptr<PackageTipsCell> cell1_;
  std::shared_ptr<kit::Button> bottomExgButton_;
  std::vector<std::shared_ptr<kit::TableViewCell>> cells_;
  // This is where the tips end inside cell1_; heightForRow uses it for row 1. It stays 0 until
  // tips are added.
  double bottom_ = 0;
  // Guards the detail request.
  bool isLoading_ = false;
  // Guards the exchange request.
  bool isBeginning_ = false;
  int repliesHandled_ = 0;
  int exchangeReplies_ = 0;
};
