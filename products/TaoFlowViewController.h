#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "base/BaseViewController.h"
#include "core/model/ProductModels.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "products/TaoFlowCellDeleage.h"

namespace kit {
class TableView;
}

// The discount products of one offer kind ("享福利" for kind 0, "淘流量" for the others): a tap
// on a row opens the offer's page and reports the visit, a tap on its likes sends a like.
class TaoFlowViewController : public BaseViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate,
                              public TaoFlowCellDeleage {
public:
  static inline const QString kEmptyText = QStringLiteral("这里什么都没有,去别的地方看看吧");
  static constexpr double kPlusOneSeconds = 1.0;

  TaoFlowViewController();
  ~TaoFlowViewController() override;
  static void registerWithRouting();

  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;
  // A failure shows the network-error panel, whose tap asks again.
  void requestData();
  void SaveAccountNum(qint64 agioId);
  void TaoFlowCellClickZhanImg(TaoFlowCell& cell, qint64 agioId) override;
  // A "+1" rising 50 points from the cell's like count over 1.0 s.
  void zhanEffect(TaoFlowCell& cell);

  long numberOfRows(kit::TableView& tableView, long section) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  void didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

  [[nodiscard]] qint64 agioType() const { return agioType_; }
  void setAgioType(qint64 value) { agioType_ = value; }
  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::vector<AgioListModel>& dataArray() const { return dataArray_; }
  [[nodiscard]] int listRepliesHandled() const { return listReplies_; }
  [[nodiscard]] int likeRepliesHandled() const { return likeReplies_; }
  [[nodiscard]] int accessRepliesHandled() const { return accessReplies_; }

private:
  [[nodiscard]] std::weak_ptr<TaoFlowViewController> weakSelf();

  qint64 agioType_ = 0;
  std::shared_ptr<kit::TableView> tableView_;
  std::vector<AgioListModel> dataArray_;
  bool isLoading_ = false;
  bool Begin_ = false;
  bool isload_ = false;
  int listReplies_ = 0;
  int likeReplies_ = 0;
  int accessReplies_ = 0;
};
