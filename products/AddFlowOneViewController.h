#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include "base/BaseViewController.h"
#include "core/model/ProductModels.h"
#include "platform/ui/BannerView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace kit {
class TableView;
class TableViewCell;
}  // namespace kit

// The top-up entry ("加流量"): under an optional banner, the monthly packages (to the top-up
// centre) and the one-off top-up (the operator's top-up page in the web view).
class AddFlowOneViewController : public BaseViewController,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate,
                                 public kit::BannerViewDelegate {
public:
  static constexpr double kRowHeight = 45;

  AddFlowOneViewController();
  ~AddFlowOneViewController() override;
  static void registerWithRouting();

  // Rebuilds the rows: the banner row while there are banners, then the two choices.
  void initCells();
  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;
  void bannerViewDidSelectItemAtIndex(kit::BannerView& banner, long index) override;
  [[nodiscard]] std::shared_ptr<kit::TableViewCell> createLabelCellWithTitle(const QString& title,
                                                                             const QString& labelTitle,
                                                                             const QString& imageName);
  // "FlowPay"; a failure shows the network-error panel, whose tap sends it again.
  void reqeustData();

  long numberOfRows(kit::TableView& tableView, long section) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  void didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::vector<std::shared_ptr<kit::TableViewCell>>& cells() const { return cells_; }
  [[nodiscard]] const std::shared_ptr<kit::BannerView>& bannerView() const { return banner_; }
  [[nodiscard]] const QVariant& FlowUrlString() const { return FlowUrlString_; }
  [[nodiscard]] int repliesHandled() const { return repliesHandled_; }

private:
  [[nodiscard]] bool hasBanner() const;

  std::shared_ptr<kit::TableView> tableView_;
  std::vector<std::shared_ptr<kit::TableViewCell>> cells_;
  std::shared_ptr<kit::TableViewCell> cell0;
  std::shared_ptr<kit::BannerView> banner_;
  QVariant FlowUrlString_;
  AdInfoModel tempAdInfoModel;
  int repliesHandled_ = 0;
};
