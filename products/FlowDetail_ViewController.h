#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "base/BaseViewController.h"
#include "core/model/ProductModels.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace kit {
class Button;
class Label;
class TableView;
class TableViewCell;
class View;
}  // namespace kit

class CLTreeViewNode;

// The data usage detail ("流量详情"): what is left of the plan, its total and the amount used in
// a head view, and below it the plan as a tree of usage types that open to their products with
// usage bars. The refresh button loads it again; "加流量>>" opens the top-up entry. Pushed from
// the home screen's usage ring, and hosted by the right drawer, whose navigation controller it
// then pushes on.
class FlowDetail_ViewController : public BaseViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate {
public:
  FlowDetail_ViewController();
  ~FlowDetail_ViewController() override;
  static void registerWithRouting();

  void initNav();
  void viewDidLoad() override;
  void clickRightItem();
  void creatHeadView();
  // Loads the usage (nothing guards against a second request: each reply is applied).
  void request();
  // Builds the collapsed tree from typeListArray.
  void addTestData();
  void didReceiveMemoryWarning() override;

  // --- Tree ---
  // Flattens the tree into displayArray (types, the children of expanded types, their
  // expanded children's children) and reloads the table.
  void reloadDataForDisplayArray();
  // Toggles the node of the first or second depth shown at the row, then flattens and reloads.
  void reloadDataForDisplayArrayChangeAt(long row);
  // Turns the cell's arrow to the angle (radians) over 0.35 s.
  void rotateArrow(kit::TableViewCell& cell, double angle);
  void plusFlowBtnCkick();

  // The width of a product bar's fill: the bar's width × used ÷ total by the leading integers of the texts
  // (a text without one counts 0). A total of 0 gives infinity or not a number: a full bar.
  [[nodiscard]] static double progressValueFor(double width, const QString& proUsed, const QString& proTotal);
  // "总量%@M", or "总量%@M (含%@M结转)" unless the carried-over amount is exactly "0".
  [[nodiscard]] static QString totalLine(const QString& proTotal, const QString& transfer);

  // --- Table ---
  long numberOfSections(kit::TableView& tableView) override;
  long numberOfRows(kit::TableView& tableView, long section) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  void loadDataForTreeViewCell(kit::TableViewCell& cell, const std::shared_ptr<CLTreeViewNode>& node);
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  void didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

  // --- State (for the screen's readers and tests) ---
  [[nodiscard]] const std::shared_ptr<kit::View>& headView() const { return headView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& bigNum() const { return bigNum_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& totalLab() const { return totalLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& usedLab() const { return usedLab_; }
  [[nodiscard]] const std::shared_ptr<kit::TableView>& myTableView() const { return myTableView_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& plusFlowButton() const { return plusFlowButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& refreshButton() const { return refreshButton_; }
  [[nodiscard]] const std::vector<std::shared_ptr<CLTreeViewNode>>& dataArray() const { return dataArray_; }
  [[nodiscard]] const std::vector<std::shared_ptr<CLTreeViewNode>>& displayArray() const { return displayArray_; }
  [[nodiscard]] const std::vector<typeListModel>& typeListArray() const { return typeListArray_; }
  // A tree of the kit's three levels (the usage screen itself makes no middle rows).
  void setDataArrayForTesting(std::vector<std::shared_ptr<CLTreeViewNode>> nodes) { dataArray_ = std::move(nodes); }
  // Replies applied so far, successes and failures.
  [[nodiscard]] int repliesHandled() const { return repliesHandled_; }

private:
  void handleReply(const FlowQueryNewModel& model);
  // Places the big figure and its unit after the figure changed.
  void placeBigNum();

  std::shared_ptr<kit::View> headView_;
  std::shared_ptr<kit::Label> bigNum_;
  std::shared_ptr<kit::Label> unitLabel_;
  std::shared_ptr<kit::Label> totalLab_;
  std::shared_ptr<kit::Label> usedLab_;
  std::shared_ptr<kit::TableView> myTableView_;
  std::shared_ptr<kit::Button> plusFlowButton_;
  std::shared_ptr<kit::Button> refreshButton_;
  std::vector<std::shared_ptr<CLTreeViewNode>> dataArray_;
  std::vector<std::shared_ptr<CLTreeViewNode>> displayArray_;
  std::vector<typeListModel> typeListArray_;
  int repliesHandled_ = 0;
};
