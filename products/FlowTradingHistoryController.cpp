/*
 * Loads a package's trading records from WebService page by page and feeds them to a drag table
 * whose data source and delegate are this page itself. viewWillAppear asks for page 1 while no
 * records are held, and the table asks for later pages through DragTableViewrequestNextPage. Each
 * reply is bound through a weak reference to the page and applied to records_. The first-page
 * reply also stores the total count shown in the header and shows or hides the empty view. A
 * first-page failure offers a retry view that calls requestFirstPage again.
 */
#include "products/FlowTradingHistoryController.h"

#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Label.h"
#include "products/AddFlowHistoryCell.h"
#include "products/ProductViews.h"
#include "ui/ErrorTipsView.h"
#include "ui/ProDragTableView.h"
#include "ui/Tip.h"

using ProductViews::hex;

namespace {
constexpr double kHeaderHeight = 30;
constexpr double kRowHeight = 46;
}  // namespace

FlowTradingHistoryController::FlowTradingHistoryController(QString pageTitle, qint64 optType)
    : pageTitle_(std::move(pageTitle)), optType_(optType) {}

// The paged table is cleared before the page goes.
FlowTradingHistoryController::~FlowTradingHistoryController() { records_.clear(); }

std::weak_ptr<FlowTradingHistoryController> FlowTradingHistoryController::weakSelf() {
  // Gives callbacks a weak reference to this page, taken from the controller's shared pointer, so
  // a pending request holds no strong reference to it.
  return std::static_pointer_cast<FlowTradingHistoryController>(sharedController());
}

void FlowTradingHistoryController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(pageTitle_);
  view()->setBackgroundColor(hex("#FBFBFB"));
  tableView_ = ProDragTableView::makeFilling(*view(), hex("#FBFBFB"));
  view()->addSubview(tableView_);
  initTableView();
  // Registering the reuse identifier lets the dequeue in DragTableViewcellForRowAtIndexPath hand
  // back recycled history cells.
  tableView_->registerCell(AddFlowHistoryCell::kReuseIdentifier, [] { return std::make_shared<AddFlowHistoryCell>(); });
}

void FlowTradingHistoryController::initTableView() {
  auto self = std::static_pointer_cast<FlowTradingHistoryController>(sharedController());
  // The controller object serves as both data source and delegate, cast from the shared pointer
  // rather than taken from this.
  tableView_->setDragDataSource(std::static_pointer_cast<ProDragTableViewDataSource>(self));
  tableView_->setDragDelegate(std::static_pointer_cast<ProDragTableViewDelegate>(self));
  // Load more on, pull-to-refresh off.
  records_.attach(tableView_);
}

void FlowTradingHistoryController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Returning to a loaded list keeps it, while a page whose first load failed or came back empty
  // asks again on each appearance.
  if (records_.isEmpty()) requestFirstPage();
}

void FlowTradingHistoryController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void FlowTradingHistoryController::requestFirstPage() {
  // When the list declines to start a first page, neither the progress tip nor the request
  // happens.
  if (!records_.beginFirstPage()) return;
  Tip::tipProgress(QString(), view());
  // addFlowId_ is 0 unless setAddFlowId was called before this point.
  WebService::sharedInstance().asyncRequetFlowTradingHistoryListWithId(
      addFlowId_, optType_, 1,
      MainThread::bind(weakSelf(),
                       [](FlowTradingHistoryController& self, const std::vector<FlowTradingHistoryModel>& list,
                          qint64 pageNo, qint64 totalPages, qint64 totalCount) {
                         Tip::tipHideOnView(self.view());
                         // The total is stored before the records change, so the header reads it
                         // when the table reloads, for example "共 37 条" for 37.
                         self.TotalNumber_ = totalCount;
                         self.records_.firstPageArrived(list, pageNo, totalPages);
                         // The empty view shows only if the list is still empty after this page
                         // and hides otherwise.
                         ErrorTipsView::showNoDataOrHide(self.view(), self.records_.isEmpty(), kEmptyText);
                       }),
      MainThread::bind(weakSelf(), [](FlowTradingHistoryController& self, const kit::Error& error) {
        self.records_.firstPageFailed();
        Tip::tipError(error.description, self.view());
        // The retry keeps only a weak pointer, so tapping it after the page is gone sends nothing.
        std::weak_ptr<FlowTradingHistoryController> weak = self.weakSelf();
        ErrorTipsView::show_errorView_when_netbug_onView(self.view(), [weak] {
          if (auto page = weak.lock()) page->requestFirstPage();
        });
      }));
}

void FlowTradingHistoryController::DragTableViewrequestNextPage(ProDragTableView&, long page) {
  // The page number comes from the table, and nothing is sent if the list refuses to start another
  // page.
  if (!records_.beginNextPage()) return;
  WebService::sharedInstance().asyncRequetFlowTradingHistoryListWithId(
      addFlowId_, optType_, page,
      MainThread::bind(
          weakSelf(),
          [](FlowTradingHistoryController& self, const std::vector<FlowTradingHistoryModel>& list, qint64 pageNo,
             qint64 totalPages, qint64) { self.records_.nextPageArrived(list, pageNo, totalPages); }),
      MainThread::bind(weakSelf(), [](FlowTradingHistoryController& self, const kit::Error& error) {
        self.records_.nextPageFailed();
        Tip::tipError(error.description, self.view());
        // The footer stops loading, so the next scroll to the end asks again.
        if (self.tableView_) self.tableView_->endPushRefresh();
      }));
}

// --- Table ---

std::shared_ptr<kit::View> FlowTradingHistoryController::DragTableViewviewForHeaderInSection(ProDragTableView&, long) {
  const double width = ProductViews::screenWidth();
  auto header = ProductViews::filled(kit::Rect(0, 0, width, kHeaderHeight), hex("#EEEEEE"));
  // The count label spans the header minus 15 points, so right alignment leaves a 15-point right
  // margin.
  auto count = ProductViews::label(kit::Rect(0, 0, width - 15, kHeaderHeight),
                                   kit::text::format(QStringLiteral("共 %ld 条"), TotalNumber_),
                                   kit::Font::systemFont(16), hex("#12B7F5"), kit::TextAlignment::Right);
  count->setBackgroundColor(hex("#EEEEEE"));
  header->addSubview(count);
  return header;
}

double FlowTradingHistoryController::DragTableViewheightForHeaderInSection(ProDragTableView&, long) {
  return kHeaderHeight;
}

long FlowTradingHistoryController::numberOfSectionsInDragTableView(ProDragTableView&) { return 1; }

long FlowTradingHistoryController::DragTableViewnumberOfRowsInSection(ProDragTableView&, long) {
  return records_.count();
}

double FlowTradingHistoryController::DragTableViewheightForRowAtIndexPath(ProDragTableView&, const kit::IndexPath&) {
  return kRowHeight;
}

std::shared_ptr<kit::TableViewCell> FlowTradingHistoryController::DragTableViewcellForRowAtIndexPath(
    ProDragTableView& table, const kit::IndexPath& indexPath) {
  auto cell =
      std::dynamic_pointer_cast<AddFlowHistoryCell>(table.dequeueReusableCell(AddFlowHistoryCell::kReuseIdentifier));
  // The dynamic cast yields null when nothing was dequeued or the cell has another type, and a
  // fresh cell is made then.
  if (!cell) cell = std::make_shared<AddFlowHistoryCell>();
  cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
  cell->loadCell(records_.at(indexPath.row));
  return cell;
}
