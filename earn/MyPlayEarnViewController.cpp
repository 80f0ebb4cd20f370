/*
 * Lists the user's tasks page by page in a drag table. The screen is the table's data source and
 * delegate, and a PagedRecordList holds the rows and the paging state. The first page is requested
 * when the screen appears with no rows, or on a pull; later pages come when the table asks for
 * them. Each request and reply goes through records_ as begin/arrived/failed pairs. A tap on a row
 * either explains why nothing opens or pushes the package page for an unfinished order task.
 */
#include "earn/MyPlayEarnViewController.h"

#include "base/Routing.h"
#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "earn/EarnTexts.h"
#include "earn/MyPlayEarnCell.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Screen.h"
#include "ui/ErrorTipsView.h"
#include "ui/ProDragTableView.h"
#include "ui/Tip.h"

MyPlayEarnViewController::~MyPlayEarnViewController() { records_.clear(); }

void MyPlayEarnViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(
      Routing::Route::PlayRecords, [](const Routing::Params&) { return std::make_shared<MyPlayEarnViewController>(); });
}

std::weak_ptr<MyPlayEarnViewController> MyPlayEarnViewController::weakSelf() {
  return std::static_pointer_cast<MyPlayEarnViewController>(sharedController());
}

void MyPlayEarnViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  tableView_ = ProDragTableView::makeFilling(*view(), kit::Color::clearColor());
  const auto self = std::static_pointer_cast<MyPlayEarnViewController>(sharedController());
  // The table gets the screen as both its data source and its delegate, through the screen's own
  // shared pointer cast to each interface.
  tableView_->setDragDataSource(std::static_pointer_cast<ProDragTableViewDataSource>(self));
  tableView_->setDragDelegate(std::static_pointer_cast<ProDragTableViewDelegate>(self));
  view()->addSubview(tableView_);
  initTableView();
  tableView_->registerCell(MyPlayEarnCell::kReuseIdentifier, [] { return std::make_shared<MyPlayEarnCell>(); });
}

void MyPlayEarnViewController::initTableView() { records_.attach(tableView_); }

void MyPlayEarnViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Only an empty list asks again, so coming back from the package page keeps the rows already
  // loaded.
  if (records_.isEmpty()) requestFirstPage();
}

void MyPlayEarnViewController::requestFirstPage() {
  // If beginFirstPage refuses, nothing is sent and no progress tip appears.
  if (!records_.beginFirstPage()) return;
  Tip::tipProgress(QStringLiteral(""), view());
  auto weak = weakSelf();
  // "我的玩赚" lists every kind: the kind is not sent.
  WebService::sharedInstance().asyncReqeutPlayToListWithDoType(
      0, 1,
      MainThread::bind(weak,
                       [](MyPlayEarnViewController& self, const std::vector<PlayToListModel>& list, qint64 pageNo,
                          qint64 totalPages, qint64) {
                         Tip::tipHideOnView(self.view());
                         self.records_.firstPageArrived(list, pageNo, totalPages);
                         // The empty-list panel shows only when page 1 brought no rows, and is
                         // hidden otherwise.
                         ErrorTipsView::showNoDataOrHide(self.view(), self.records_.isEmpty(), EarnTexts::kNothingHere);
                       }),
      MainThread::bind(weak, [weak](MyPlayEarnViewController& self, const kit::Error& error) {
        self.records_.firstPageFailed();
        Tip::tipError(error.description, self.view());
        // A failure is not an empty list: the network-error panel, whose tap asks again.
        ErrorTipsView::show_errorView_when_netbug_onView(self.view(), [weak] {
          if (auto screen = weak.lock()) screen->requestFirstPage();
        });
      }));
}

void MyPlayEarnViewController::DragTableViewrequestNextPage(ProDragTableView& table, long page) {
  // The table's page number is sent unchanged; if beginNextPage refuses, nothing is sent.
  if (!records_.beginNextPage()) return;
  auto weak = weakSelf();
  WebService::sharedInstance().asyncReqeutPlayToListWithDoType(
      0, page,
      MainThread::bind(weak,
                       [](MyPlayEarnViewController& self, const std::vector<PlayToListModel>& list, qint64 pageNo,
                          qint64 totalPages, qint64) { self.records_.nextPageArrived(list, pageNo, totalPages); }),
      MainThread::bind(weak, [](MyPlayEarnViewController& self, const kit::Error& error) {
        // A failed next page only shows a tip; the rows already shown stay.
        self.records_.nextPageFailed();
        Tip::tipError(error.description, self.view());
      }));
}

bool MyPlayEarnViewController::pullRefreshDragTableView() {
  // restart resets the list before the request, so requestFirstPage's check on beginFirstPage lets
  // page 1 through again.
  records_.restart();
  requestFirstPage();
  return true;
}

long MyPlayEarnViewController::DragTableViewnumberOfRowsInSection(ProDragTableView& table, long section) {
  return records_.count();
}

std::shared_ptr<kit::TableViewCell> MyPlayEarnViewController::DragTableViewcellForRowAtIndexPath(
    ProDragTableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<MyPlayEarnCell>(table.dequeueReusableCell(MyPlayEarnCell::kReuseIdentifier));
  // The cast relies on the factory registered in viewDidLoad for this identifier.
  cell->loadCell(records_.at(indexPath.row));
  return cell;
}

void MyPlayEarnViewController::DragTableViewdidSelectRowAtIndexPath(ProDragTableView& table,
                                                                    const kit::IndexPath& indexPath) {
  // A row index beyond the list does nothing.
  if (indexPath.row >= records_.count()) return;
  const PlayToListModel& task = records_.at(indexPath.row);
  if (task.status == 1) {
    Tip::tipError(kFinished, view());
    return;
  }
  if (task.doType != 3) {
    Tip::tipMsg(task.doType == 4 ? kFollowPending : kTaskPending, view());
    return;
  }
  // The order made on the package's page is tied to this task by its id.
  Routing::Params params;
  // The task's targetId goes as the package id and the task's own id as the relation.
  params.addFlowId = task.targetId;
  params.relationId = task.id;
  Routing::sharedInstance().push(navigationController(), Routing::Target{Routing::Route::PackageDetail, params}, true);
}
