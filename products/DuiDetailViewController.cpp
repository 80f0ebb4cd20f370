/*
 * Runs the "流量包详情" page. viewDidLoad builds a two-cell table and the exchange button, then
 * requests the detail. The detail reply stores the model, fills the cells and sets the button's
 * look. A tap passes through ClickDuiButton's local checks to toExchangeButtonMethod, whose reply
 * either pushes a result page or, for two refusals, keeps the user here with the error. isLoading_
 * and isBeginning_ each allow only one request of their kind in flight.
 */
#include "products/DuiDetailViewController.h"

#include "core/model/ResultCode.h"
#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "products/AddFlowResultViewController.h"
#include "products/DuiFlowMainViewController.h"
#include "products/ExchangeState.h"
#include "products/PackageHeadCell.h"
#include "products/PackageTipsCell.h"
#include "products/ProductViews.h"
#include "ui/BulletedTips.h"
#include "ui/Tip.h"

using ProductViews::hex;

namespace {

// This is the signed-in user's bean score, or 0 when no user info is loaded.
qint64 userBeans() {
  const auto user = UserProfile::sharedInstance().userInfo();
  return user ? user->score : 0;
}

}  // namespace

DuiDetailViewController::DuiDetailViewController() = default;
DuiDetailViewController::~DuiDetailViewController() = default;

// The detail request's callbacks get only a weak handle, so that request does not keep the page
// alive.
std::weak_ptr<DuiDetailViewController> DuiDetailViewController::weakSelf() {
  return std::static_pointer_cast<DuiDetailViewController>(sharedController());
}

void DuiDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const kit::Rect bounds = view()->bounds();
  tableView_ = ProductViews::detailTable(bounds);
  auto self = std::static_pointer_cast<DuiDetailViewController>(sharedController());
  // The table is served from cells_, which stays empty until the first detail reply, so the table
  // starts with no rows.
  tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  view()->addSubview(tableView_);

  // Both cells are made once here and reused on every refresh; initCells only places them into
  // cells_.
  cell0_ = std::make_shared<PackageHeadCell>(true);
  cell1_ = std::make_shared<PackageTipsCell>();
  bottomExgButton_ = ProductViews::detailBarButton(bounds, QStringLiteral("立即兑换"));
  std::weak_ptr<DuiDetailViewController> weak = self;
  bottomExgButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto page = weak.lock()) page->ClickDuiButton();
  });
  view()->addSubview(bottomExgButton_);

  setTitle(QStringLiteral("流量包详情"));
  RequestData();
}

void DuiDetailViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void DuiDetailViewController::initCells() {
  cells_ = {cell0_, cell1_};
  tableView_->reloadData();
}

void DuiDetailViewController::RequestData() {
  // A second call while a detail request is in flight is dropped.
  if (isLoading_) return;
  isLoading_ = true;
  Tip::tipProgress(QString(), view());
  WebService::sharedInstance().asyncRequestFlowExchangeDetailWithID(
      addFlowId_, 0,
      MainThread::bind(weakSelf(),
                       [](DuiDetailViewController& self, const FlowExchangeDetailModel& model) {
                         ++self.repliesHandled_;
                         self.isLoading_ = false;
                         Tip::tipHideOnView(self.view());
                         self.model_ = model;
                         // initCells runs first so the cells are in the table. refreshCellData
                         // then sets bottom_ through AddTipsMsg before its reload, so the tips row
                         // gets its current height.
                         self.initCells();
                         self.refreshCellData();
                         self.BottomViewState();
                       }),
      MainThread::bind(weakSelf(), [](DuiDetailViewController& self, const kit::Error& error) {
        ++self.repliesHandled_;
        self.isLoading_ = false;
        Tip::tipError(error.description, self.view());
        // After a failed detail request the page shows the error and leaves its container after
        // kLeaveSeconds.
        ProductViews::leaveContainerLater(self, kLeaveSeconds);
      }));
}

void DuiDetailViewController::refreshCellData() {
  // There is nothing to fill until a detail has arrived.
  if (!model_) return;
  ProductViews::loadIcon(cell0_->cell0Img(), model_->iconPath, QStringLiteral("placeHoldSqure"));
  cell0_->cell0Title()->setText(ProductViews::describe(model_->name));
  cell0_->cell0Detail()->setText(kit::text::format(QStringLiteral("兑换需 %ld 智慧豆"), model_->score));
  cell0_->cell0NumberLabel()->setText(kit::text::format(QStringLiteral("剩余数量：%ld"), model_->num));
  AddTipsMsg();
  tableView_->reloadData();
}

void DuiDetailViewController::AddTipsMsg() {
  // A missing summary counts as empty text. With no tips, bottom_ keeps its last value, which is 0
  // the first time, and the tips row is then 15 points tall.
  const QStringList tips = BulletedTips::partsOfServerText(model_ ? model_->summary.value_or(QString()) : QString());
  if (tips.isEmpty()) return;
  bottom_ = cell1_->addTips(tips, 16, 33);
}

void DuiDetailViewController::BottomViewState() {
  if (!model_) return;
  // A state with no look leaves the button's title and colour unchanged, at "立即兑换" the first time.
  if (const auto look = ExchangeState::detailButton(model_->isChange)) {
    bottomExgButton_->setTitle(look->title, kit::Normal);
    bottomExgButton_->setBackgroundColor(hex(look->color));
  }
  // This check runs after the state look, so a count of zero or less overrides that colour with
  // grey, disables the button and shows the sold-out tip.
  if (model_->num < 1) {
    Tip::tipError(ExchangeState::kSoldOut, view());
    bottomExgButton_->setBackgroundColor(hex("#BEBEBE"));
    bottomExgButton_->setEnabled(false);
  } else {
    bottomExgButton_->setEnabled(true);
  }
}

void DuiDetailViewController::ClickDuiButton() {
  if (!model_) return;
  // When refusal returns a message, the exchange is not sent and the message is shown instead.
  if (const auto refusal = ExchangeState::refusal(model_->isChange, model_->result4g, userBeans(), model_->score)) {
    Tip::tipError(*refusal, view());
    return;
  }
  toExchangeButtonMethod();
}

void DuiDetailViewController::toExchangeButtonMethod() {
  // A tap while an exchange is in flight, or before the detail has arrived, does nothing.
  if (isBeginning_ || !model_) return;
  isBeginning_ = true;
  Tip::tipProgress(QString(), view());
  // The reply lands even when the user has gone back meanwhile: the page is kept for it, the
  // beans are spent, and an exchange list on the stack shows what is left.
  const auto self = std::static_pointer_cast<DuiDetailViewController>(sharedController());
  // The stack is captured now because the page may be off it by the time the reply lands.
  const std::weak_ptr<kit::NavigationController> stack = navigationController();
  WebService::sharedInstance().asyncRequstFlowExchangePostWithFlowId(
      addFlowId_,
      MainThread::bindRetaining(
          self,
          [stack](DuiDetailViewController& self, const QVariant&, const QVariant&, const QVariant&) {
            ++self.exchangeReplies_;
            self.isBeginning_ = false;
            Tip::tipHideOnView(self.view());
            // The state becomes 2, and ClickDuiButton passes that value to the refusal check on
            // the next tap.
            self.model_->isChange = 2;
            self.bottomExgButton_->setTitle(QStringLiteral("兑换中"), kit::Normal);
            self.bottomExgButton_->setBackgroundColor(hex("#BEBEBE"));
            // The count shown drops by one; the model keeps the server's.
            self.cell0_->cell0NumberLabel()->setText(
                kit::text::format(QStringLiteral("剩余数量：%ld"), self.model_->num - 1));
            // The cost is taken off the locally held score, so userBeans() and the bean counts
            // redrawn below reflect it without a refetch.
            UserProfile::sharedInstance().addToScore(-self.model_->score);
            if (const auto navigation = stack.lock()) {
              for (const auto& screen : navigation->viewControllers()) {
                if (auto list = std::dynamic_pointer_cast<DuiFlowMainViewController>(screen)) {
                  // Every exchange list on the stack redraws its bean count, not just the nearest
                  // one.
                  list->showBeans();
                }
              }
            }
            // Off the stack by now the page pushes nothing.
            self.pushResult(true, QStringLiteral("恭喜提交成功"), QString(""));
          }),
      MainThread::bindRetaining(self, [](DuiDetailViewController& self, const kit::Error& error) {
        ++self.exchangeReplies_;
        self.isBeginning_ = false;
        // The two refusals after which the user stays on the page with the server's text.
        if (error.code == ResultCode::WrongImageCode || error.code == ResultCode::OrderLimit) {
          Tip::tipError(error.description, self.view());
          return;
        }
        Tip::tipHideOnView(self.view());
        self.pushResult(false, QStringLiteral("兑换失败"), error.description);
      }));
}

void DuiDetailViewController::pushResult(bool success, const QString& mainTitle, const QString& detail) {
  auto result = std::make_shared<AddFlowResultViewController>();
  result->setIsSuccessOrFail(success);
  // The result page is titled with the package name, or left empty when there is none.
  result->setPageTitle(model_ ? model_->name.value_or(QString()) : QString());
  result->setMainTitleString(mainTitle);
  result->setDetailString(detail);
  // The result is pushed only while the page still has a navigation controller.
  if (auto navigation = navigationController()) navigation->pushViewController(result, true);
}

// --- Table ---

long DuiDetailViewController::numberOfRows(kit::TableView&, long) { return long(cells_.size()); }

std::shared_ptr<kit::TableViewCell> DuiDetailViewController::cellForRow(kit::TableView&,
                                                                        const kit::IndexPath& indexPath) {
  // at() throws for a row past cells_, so row counts must come from numberOfRows.
  return cells_.at(size_t(indexPath.row));
}

std::optional<double> DuiDetailViewController::heightForRow(kit::TableView&, const kit::IndexPath& indexPath) {
  // The tips row is bottom_ plus a 15-point margin; tips ending at 120 give 135. Other rows take
  // their compressed height plus 1.
  if (indexPath.row == 1) return bottom_ + 15;
  return ProductViews::compressedHeight(*cells_.at(size_t(indexPath.row))) + 1;
}
