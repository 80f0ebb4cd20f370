/*
 * Declares the detail page as its own table data source and delegate. It holds the two fixed
 * cells, the bottom button, the fetched detail and the request state. addFlowId and relationId are
 * plain fields, set by the container before viewDidLoad requests the detail. cells_ stays empty
 * and model_ unset until a successful reply. bottom_ carries the tips height from AddTipsMsg to
 * heightForRow.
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

// The package detail's "流量包详情" page: the package's icon, name and the beans an order earns,
// its tips, and the order button that opens the order confirmation with the relation id.
class AddFlowDetailViewController : public BaseViewController,
                                    public kit::TableViewDataSource,
                                    public kit::TableViewDelegate {
public:
  // Seconds to wait after a failed detail request before leaving the container.
  static constexpr double kLeaveSeconds = 1.5;

  AddFlowDetailViewController();
  ~AddFlowDetailViewController() override;

  void initCells();
  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;
  // Loads the detail; nothing while a request runs.
  void RequestData();
  void refreshCellData();
  void AddTipsMsg();
  // Opens the order confirmation; ignored until a detail has arrived.
  void ClickToDingBUtton();

  long numberOfRows(kit::TableView& tableView, long section) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

  [[nodiscard]] qint64 addFlowId() const { return addFlowId_; }
  void setAddFlowId(qint64 value) { addFlowId_ = value; }
  [[nodiscard]] qint64 relationId() const { return relationId_; }
  void setRelationId(qint64 value) { relationId_ = value; }
  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::vector<std::shared_ptr<kit::TableViewCell>>& cells() const { return cells_; }
  [[nodiscard]] const std::shared_ptr<PackageHeadCell>& cell0() const { return cell0_; }
  [[nodiscard]] const std::shared_ptr<PackageTipsCell>& cell1() const { return cell1_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& bottomButton() const { return bottomButton_; }
  [[nodiscard]] const std::optional<FlowOrderDetailModel>& flowOrderDetailModel() const { return model_; }
  [[nodiscard]] double bottom() const { return bottom_; }
  [[nodiscard]] bool isLoading() const { return isLoading_; }
  [[nodiscard]] int repliesHandled() const { return repliesHandled_; }

private:
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<PackageHeadCell> cell0_;
  std::shared_ptr<PackageTipsCell> cell1_;
  std::shared_ptr<kit::Button> bottomButton_;
  // Empty until the first successful reply. After that it holds cell0_ then cell1_, so row 1 is
  // the tips cell.
  std::vector<std::shared_ptr<kit::TableViewCell>> cells_;
  // Unset until a successful reply. refreshCellData and ClickToDingBUtton return early without it.
  std::optional<FlowOrderDetailModel> model_;
  // True while a detail request runs; RequestData returns early while it is set.
  bool isLoading_ = false;
  // The value returned by the tips cell's addTips. It is 0 until tips are placed.
  double bottom_ = 0;
  qint64 addFlowId_ = 0;
  // Handed unchanged to the order confirmation.
  qint64 relationId_ = 0;
  // Counts detail replies handled, success and failure alike.
  int repliesHandled_ = 0;
};
