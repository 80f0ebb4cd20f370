#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "base/BaseViewController.h"
#include "core/model/ProductModels.h"
#include "platform/foundation/ObserverHandle.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace kit {
class Button;
class ImageView;
class Label;
class TableView;
class View;
}  // namespace kit

class RulesCard;

// The data coupon list ("流量券"): the coupons in three groups (unused, used, expired) with a
// count button for each, the rules behind the bar button and the add-coupon page behind the
// bottom button. A row opens the coupon's detail. It loads again when a page adds a coupon
// ("RefreshQuanNotification"), after the detail used or retried one ("RefreshQuan2Notification")
// and, after a gift, when it shows again.
class FlowTicket_ViewController : public BaseViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate {
public:
  static inline const QString kRefreshNotification = QStringLiteral("RefreshQuanNotification");
  static inline const QString kRefresh2Notification = QStringLiteral("RefreshQuan2Notification");
  static inline const QString kProcessingText = QStringLiteral("流量券兑换请求已收到，正在处理中");
  static constexpr double kReloadDelay = 2.0;
  static constexpr double kRowHeight = 101;
  static constexpr double kAddButtonHeight = 49;

  // The rules card's text.
  static const QString& rulesText();

  FlowTicket_ViewController();
  ~FlowTicket_ViewController() override;
  static void registerWithRouting();

  [[nodiscard]] bool isNeedFresh() const { return isNeedFresh_; }
  void setIsNeedFresh(bool value) { isNeedFresh_ = value; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // One load of the list (not guarded: each reply is applied as it comes).
  void request();
  void receiveNotifi();
  void receiveNotifi2();
  void initNav();
  void creatMain();

  void UnusedBtn();
  void UsedBtn();
  void overdueBtn();
  void addTicketBtn();
  void clickRightItem();
  void showAlertWithCustomView();
  void btnClick();

  long numberOfSections(kit::TableView& tableView) override;
  long numberOfRows(kit::TableView& tableView, long section) override;
  QString titleForHeader(kit::TableView& tableView, long section) override;
  std::optional<double> heightForHeader(kit::TableView& tableView, long section) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  bool canEditRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  void commitEditingStyle(kit::TableView& tableView, EditingStyle style, const kit::IndexPath& indexPath) override;
  void didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

  [[nodiscard]] const std::shared_ptr<kit::TableView>& myTableView() const { return myTableView_; }
  [[nodiscard]] const std::optional<QString>& AddTicketUrl() const { return AddTicketUrl_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& btn1() const { return btn1_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& btn2() const { return btn2_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& btn3() const { return btn3_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& addButton() const { return addButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& rulesButton() const { return rulesButton_; }
  [[nodiscard]] const std::vector<ticketListModel>& section(long index) const;
  [[nodiscard]] const std::shared_ptr<RulesCard>& alert() const { return _alert; }
  [[nodiscard]] int repliesHandled() const { return repliesHandled_; }

private:
  [[nodiscard]] std::vector<ticketListModel>& rows(long index);
  void selectFirstRow(long section);
  [[nodiscard]] std::shared_ptr<kit::Button> countButton(double x, double width, double height, const char* image,
                                                         const QString& title);
  [[nodiscard]] std::weak_ptr<FlowTicket_ViewController> weakSelf();

  std::shared_ptr<kit::TableView> myTableView_;
  std::optional<QString> AddTicketUrl_;
  std::shared_ptr<kit::Button> btn1_, btn2_, btn3_;
  std::shared_ptr<kit::Button> addButton_;
  std::shared_ptr<kit::Button> rulesButton_;
  std::vector<ticketListModel> dataArray1, dataArray2, dataArray3;
  std::shared_ptr<RulesCard> _alert;
  bool isNeedFresh_ = false;
  kit::ObserverHandle refreshObserver_;
  kit::ObserverHandle refresh2Observer_;
  int repliesHandled_ = 0;
};
