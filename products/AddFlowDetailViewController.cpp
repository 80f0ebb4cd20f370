/*
 * Drives the package detail page. viewDidLoad builds the table, the two fixed cells and the bottom
 * order button, then asks for the detail by package id. A successful reply stores the model,
 * installs the two rows and fills them. The tips cell returns a figure that sizes the second row.
 * Until a reply arrives the table has no rows and the order button does nothing. A failed request
 * shows the error and leaves the container after kLeaveSeconds.
 */
#include "products/AddFlowDetailViewController.h"

#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "products/PackageHeadCell.h"
#include "products/PackageTipsCell.h"
#include "products/ProductViews.h"
#include "products/SureAddFlowViewController.h"
#include "ui/BulletedTips.h"
#include "ui/Tip.h"

AddFlowDetailViewController::AddFlowDetailViewController() = default;
AddFlowDetailViewController::~AddFlowDetailViewController() = default;

void AddFlowDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const kit::Rect bounds = view()->bounds();
  tableView_ = ProductViews::detailTable(bounds);
  auto self = std::static_pointer_cast<AddFlowDetailViewController>(sharedController());
  tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  view()->addSubview(tableView_);

  // Both cells are made once and kept. cells_ stays empty until the first successful reply.
  cell0_ = std::make_shared<PackageHeadCell>(false);
  cell1_ = std::make_shared<PackageTipsCell>();
  bottomButton_ = ProductViews::detailBarButton(bounds, QStringLiteral("立即订购"));
  std::weak_ptr<AddFlowDetailViewController> weak = self;
  bottomButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto page = weak.lock()) page->ClickToDingBUtton();
  });
  view()->addSubview(bottomButton_);

  setTitle(QStringLiteral("流量包详情"));
  RequestData();
}

void AddFlowDetailViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void AddFlowDetailViewController::initCells() {
  cells_ = {cell0_, cell1_};
  tableView_->reloadData();
}

void AddFlowDetailViewController::RequestData() {
  // Prevents overlapping requests. Both reply handlers clear the flag.
  if (isLoading_) return;
  isLoading_ = true;
  Tip::tipProgress(QString(), view());
  std::weak_ptr<AddFlowDetailViewController> weak =
      std::static_pointer_cast<AddFlowDetailViewController>(sharedController());
  WebService::sharedInstance().asyncRequestFlowOrderDetailWithID(
      addFlowId_, 0,
      MainThread::bind(weak,
                       [](AddFlowDetailViewController& self, const FlowOrderDetailModel& model) {
                         // Counted for success and failure alike.
                         ++self.repliesHandled_;
                         self.isLoading_ = false;
                         Tip::tipHideOnView(self.view());
                         self.model_ = model;
                         // initCells must run before refreshCellData, because it installs the rows
                         // that the refresh reloads.
                         self.initCells();
                         self.refreshCellData();
                       }),
      MainThread::bind(weak, [](AddFlowDetailViewController& self, const kit::Error& error) {
        ++self.repliesHandled_;
        self.isLoading_ = false;
        Tip::tipError(error.description, self.view());
        ProductViews::leaveContainerLater(self, kLeaveSeconds);
      }));
}

void AddFlowDetailViewController::refreshCellData() {
  if (!model_) return;
  ProductViews::loadIcon(cell0_->cell0Img(), model_->iconPath, QStringLiteral("placeHoldSqure"));
  cell0_->cell0Title()->setText(ProductViews::describe(model_->name));
  cell0_->cell0Detail()->setText(kit::text::format(QStringLiteral("订购可得 %ld 智慧豆"), model_->score));
  AddTipsMsg();
  // The tips row's height follows the tips just placed.
  tableView_->reloadData();
}

void AddFlowDetailViewController::AddTipsMsg() {
  // An absent present text is treated as an empty one.
  const QStringList tips = BulletedTips::partsOfServerText(model_ ? model_->present.value_or(QString()) : QString());
  if (tips.isEmpty()) return;
  // The returned value is stored in bottom_, which heightForRow turns into the tips row height.
  // With no tips, bottom_ keeps its previous value.
  bottom_ = cell1_->addTips(tips, 16, 33);
}

void AddFlowDetailViewController::ClickToDingBUtton() {
  // Before the detail arrives there is no package to order.
  if (!model_) return;
  auto confirmation = std::make_shared<SureAddFlowViewController>();
  confirmation->setFlowOrderDetailModel(*model_);
  confirmation->setRelationId(relationId_);
  if (auto navigation = navigationController()) navigation->pushViewController(confirmation, true);
}

// --- Table ---

long AddFlowDetailViewController::numberOfRows(kit::TableView&, long) { return long(cells_.size()); }

std::shared_ptr<kit::TableViewCell> AddFlowDetailViewController::cellForRow(kit::TableView&,
                                                                            const kit::IndexPath& indexPath) {
  // at() throws for a row past cells_, but numberOfRows keeps the table within it.
  auto cell = cells_.at(size_t(indexPath.row));
  cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
  return cell;
}

std::optional<double> AddFlowDetailViewController::heightForRow(kit::TableView&, const kit::IndexPath& indexPath) {
  // Row 1 is the tips cell. Its height is bottom_ plus a 15-point margin: bottom_ of 120 gives
  // 135, and bottom_ of 0 gives 15.
  if (indexPath.row == 1) return bottom_ + 15;
  // Every other row takes its compressed layout height plus one point.
  return ProductViews::compressedHeight(*cells_.at(size_t(indexPath.row))) + 1;
}
