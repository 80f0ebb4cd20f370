#pragma once

#include <QString>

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

// A package page of the top-up centre: the packages of one category by type, under a banner,
// with a claim bar at the bottom for the beans that orders and renewals earn. A row opens the
// package detail. The two pages differ only in their title and category.
class FlowPackagePageController : public BaseViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate,
                                  public kit::BannerViewDelegate {
public:
  static constexpr double kClaimBarHeight = 49;
  static inline const QString kNothingToClaim = QStringLiteral("暂无智慧豆可领哦");

  FlowPackagePageController(QString pageTitle, qint64 categoryId);
  ~FlowPackagePageController() override;

  void viewDidLoad() override;
  void LoadHeadView();
  void bannerViewDidSelectItemAtIndex(kit::BannerView& banner, long index) override;
  void didReceiveMemoryWarning() override;
  void DisplayBottomView(qint64 orderScore, qint64 monthScore);
  // "FlowList"; a failure covers the page with the network-error panel, whose tap asks again
  // (and for the claim values too when they failed as well).
  void requestData();
  void RequstBottomDouNumber();
  void ClickLingBtn();
  void ClickBottomXuBtn();

  long numberOfSections(kit::TableView& tableView) override;
  long numberOfRows(kit::TableView& tableView, long section) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  void didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::View> viewForHeader(kit::TableView& tableView, long section) override;
  std::optional<double> heightForHeader(kit::TableView& tableView, long section) override;

  [[nodiscard]] qint64 categoryId() const { return categoryId_; }
  [[nodiscard]] const std::shared_ptr<kit::TableView>& tabelView() const { return tabelView_; }
  [[nodiscard]] const std::vector<FlowTypeListModel>& dataArray() const { return dataArray_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& headView() const { return headView_; }
  [[nodiscard]] const std::shared_ptr<kit::BannerView>& bannerView() const { return banner_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& lingLabe() const { return lingLabe_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& XuLabel() const { return XuLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& lingButton() const { return lingButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& xuButton() const { return xuButton_; }
  [[nodiscard]] qint64 OrderScoreNumber() const { return OrderScoreNumber_; }
  [[nodiscard]] qint64 MonthScoreNumber() const { return MonthScoreNumber_; }
  [[nodiscard]] qint64 ReceiveIdNumber() const { return ReceiveIdNumber_; }
  // "FlowList" and "OrderFlowScore" replies handled, successes and failures.
  [[nodiscard]] int listRepliesHandled() const { return listReplies_; }
  [[nodiscard]] int scoreRepliesHandled() const { return scoreReplies_; }

private:
  void buildViews();
  [[nodiscard]] std::shared_ptr<kit::Button> claimHalf(double x, double width, std::shared_ptr<kit::Label>& label,
                                                       const QString& text);
  [[nodiscard]] std::weak_ptr<FlowPackagePageController> weakSelf();

  QString pageTitle_;
  qint64 categoryId_;
  std::shared_ptr<kit::TableView> tabelView_;
  std::vector<FlowTypeListModel> dataArray_;
  std::optional<FlowListModel> tempFlowListModel;
  std::shared_ptr<kit::View> headView_;
  std::shared_ptr<kit::BannerView> banner_;
  std::shared_ptr<kit::Label> lingLabe_;
  std::shared_ptr<kit::Label> XuLabel_;
  std::shared_ptr<kit::Button> lingButton_;
  std::shared_ptr<kit::Button> xuButton_;
  qint64 OrderScoreNumber_ = 0;
  qint64 MonthScoreNumber_ = 0;
  qint64 ReceiveIdNumber_ = 0;
  int listReplies_ = 0;
  int scoreReplies_ = 0;
  // The last "OrderFlowScore" failed: the panel's retry asks for it again.
  bool scoreFailed_ = false;
};
