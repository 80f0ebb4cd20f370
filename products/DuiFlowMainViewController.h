#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/BaseViewController.h"
#include "core/model/ProductModels.h"
#include "platform/ui/BannerView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace kit {
class Button;
class Label;
class TableView;
class View;
}  // namespace kit

// The bean exchange ("兑换流量"): the user's beans, a banner and the exchangeable packages by
// type; a row opens the exchange detail, "淘更多流量>>" the discount products.
class DuiFlowMainViewController : public BaseViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate,
                                  public kit::BannerViewDelegate {
public:
  static constexpr double kScoreBarHeight = 44;

  DuiFlowMainViewController();
  ~DuiFlowMainViewController() override;
  static void registerWithRouting();

  // Shows the user's bean total (each time the list comes on screen).
  void viewWillAppear(bool animated) override;
  void viewDidLoad() override;
  void LoadHeadView();
  void bannerViewDidSelectItemAtIndex(kit::BannerView& banner, long index) override;
  void didReceiveMemoryWarning() override;
  // A failure shows the network-error panel, whose tap asks again.
  void requestData();
  void SeeMoreFlowMethod();
  // The bean count label shows the user's bean total now.
  void showBeans();

  long numberOfSections(kit::TableView& tableView) override;
  long numberOfRows(kit::TableView& tableView, long section) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  void didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

  [[nodiscard]] const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& topScoreLabel() const { return topScoreLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& headView() const { return headView_; }
  [[nodiscard]] const std::shared_ptr<kit::BannerView>& bannerView() const { return banner_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& seeMoreButton() const { return seeMoreButton_; }
  [[nodiscard]] const std::vector<FlowTypeListModel>& dataArray() const { return dataArray_; }
  [[nodiscard]] int repliesHandled() const { return repliesHandled_; }

private:
  void buildViews();

  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::Label> topScoreLabel_;
  std::shared_ptr<kit::View> headView_;
  std::shared_ptr<kit::BannerView> banner_;
  std::shared_ptr<kit::Button> seeMoreButton_;
  std::optional<FlowListModel> tempFlowListModel;
  std::vector<FlowTypeListModel> dataArray_;
  int repliesHandled_ = 0;
};
