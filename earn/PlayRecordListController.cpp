/*
 * Loads the records of one task kind through a PagedRecordList and feeds them to a two-section
 * drag table. Section 0 is a single totals row, filled from the counts in the latest first-page
 * reply. Section 1 holds the records, whose cells and heights come from the subclass hooks.
 * viewDidLoad builds and wires the table. viewWillAppear (when there are no records) and
 * pull-to-refresh request page 1, and the table's load-more callback requests later pages. Every
 * reply is delivered through MainThread::bind with a weak reference to the screen.
 */
#include "earn/PlayRecordListController.h"

#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "earn/EarnTexts.h"
#include "earn/PlayFollowHistoryOneCell.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Screen.h"
#include "ui/ErrorTipsView.h"
#include "ui/ProDragTableView.h"
#include "ui/Tip.h"

PlayRecordListController::~PlayRecordListController() { records_.clear(); }

// Relies on sharedController() returning the shared pointer that owns this screen; the cast only
// changes its static type.
std::weak_ptr<PlayRecordListController> PlayRecordListController::weakSelf() {
  return std::static_pointer_cast<PlayRecordListController>(sharedController());
}

void PlayRecordListController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const QString title = titleForKind();
  // A null title leaves the title unset, but an empty non-null string would still be set.
  if (!title.isNull()) setTitle(title);
  tableView_ = ProDragTableView::makeFilling(*view(), kit::Color::clearColor());
  // The table gets the screen as both data source and delegate, cast from the one owning pointer.
  const auto self = std::static_pointer_cast<PlayRecordListController>(sharedController());
  tableView_->setDragDataSource(std::static_pointer_cast<ProDragTableViewDataSource>(self));
  tableView_->setDragDelegate(std::static_pointer_cast<ProDragTableViewDelegate>(self));
  view()->addSubview(tableView_);
  initTableView();
  // Both the subclass's row cell and the totals cell must be registered before the first dequeue,
  // because the cell methods static-cast whatever dequeue returns.
  registerRecordCell(*tableView_);
  tableView_->registerCell(PlayFollowHistoryOneCell::kReuseIdentifier,
                           [] { return std::make_shared<PlayFollowHistoryOneCell>(); });
}

// The records are the second section, under the totals.
void PlayRecordListController::initTableView() { records_.attach(tableView_, 1, 0); }

void PlayRecordListController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The request is made only while the list is empty, so returning from a pushed screen keeps the
  // pages already loaded.
  if (records_.isEmpty()) requestFirstPage();
}

void PlayRecordListController::requestFirstPage() {
  // If beginFirstPage refuses, nothing is sent and no progress tip is shown.
  if (!records_.beginFirstPage()) return;
  Tip::tipProgress(QStringLiteral(""), view());
  auto weak = weakSelf();
  WebService::sharedInstance().asyncRequestPlayFromListWithdoType(
      doType_, 1,
      MainThread::bind(weak,
                       [](PlayRecordListController& self, qint64 all, qint64 month, qint64 week, const PlayInfo& page) {
                         // The totals are taken from every first-page reply, including an empty
                         // one, and the totals row shows them when it is next drawn.
                         self.tempAllCount_ = all;
                         self.tempMonthCount_ = month;
                         self.tempWeekCount_ = week;
                         Tip::tipHideOnView(self.view());
                         const auto elements = page.elements.value_or(std::vector<PlayInfoModel>());
                         if (!elements.empty()) {
                           self.records_.firstPageArrived(elements, page.pageNo, page.totalPages);
                         } else {
                           // An empty page changes neither the list nor the table.
                           self.records_.firstPageFailed();
                         }
                         // The no-data panel follows the list's state after this reply: it is
                         // shown when no records remain and hidden otherwise.
                         ErrorTipsView::showNoDataOrHide(self.view(), self.records_.isEmpty(), EarnTexts::kNothingHere);
                       }),
      MainThread::bind(weak, [weak](PlayRecordListController& self, const kit::Error& error) {
        // Both a failure and an empty page go through firstPageFailed, so the paging state is the
        // same either way; only the panel shown differs.
        self.records_.firstPageFailed();
        Tip::tipError(error.description, self.view());
        // A failure is not an empty list: the network-error panel, whose tap asks again.
        ErrorTipsView::show_errorView_when_netbug_onView(self.view(), [weak] {
          if (auto screen = weak.lock()) screen->requestFirstPage();
        });
      }));
}

void PlayRecordListController::DragTableViewrequestNextPage(ProDragTableView& table, long page) {
  if (!records_.beginNextPage()) return;
  auto weak = weakSelf();
  WebService::sharedInstance().asyncRequestPlayFromListWithdoType(
      doType_, page,
      MainThread::bind(weak,
                       [](PlayRecordListController& self, qint64, qint64, qint64, const PlayInfo& reply) {
                         // The totals are those of the first page.
                         self.records_.nextPageArrived(reply.elements.value_or(std::vector<PlayInfoModel>()),
                                                       reply.pageNo, reply.totalPages);
                       }),
      MainThread::bind(weak, [](PlayRecordListController& self, const kit::Error& error) {
        // A failed later page shows only a tip; the rows already loaded stay and no error panel
        // covers them.
        self.records_.nextPageFailed();
        Tip::tipError(error.description, self.view());
      }));
}

bool PlayRecordListController::pullRefreshDragTableView() {
  // The paging state is reset first, then page 1 goes through the same path as the initial load,
  // including its guard and progress tip.
  records_.restart();
  requestFirstPage();
  return true;
}

long PlayRecordListController::DragTableViewnumberOfRowsInSection(ProDragTableView& table, long section) {
  // Section 0 always has its one totals row, even before any reply; until then it shows the zero
  // defaults.
  return section == 0 ? 1 : records_.count();
}

double PlayRecordListController::DragTableViewheightForRowAtIndexPath(ProDragTableView& table,
                                                                      const kit::IndexPath& indexPath) {
  return indexPath.section == 0 ? PlayFollowHistoryOneCell::kHeight : recordRowHeight();
}

std::shared_ptr<kit::TableViewCell> PlayRecordListController::DragTableViewcellForRowAtIndexPath(
    ProDragTableView& table, const kit::IndexPath& indexPath) {
  if (indexPath.section == 0) {
    auto totals = std::static_pointer_cast<PlayFollowHistoryOneCell>(
        table.dequeueReusableCell(PlayFollowHistoryOneCell::kReuseIdentifier));
    // These are the counts from the latest first-page reply; a later page never changes them.
    totals->loadCell(tempAllCount_, tempMonthCount_, tempWeekCount_);
    totals->setSelectionStyle(totalsRowHighlights() ? kit::TableViewCell::SelectionStyle::Default
                                                    : kit::TableViewCell::SelectionStyle::None);
    return totals;
  }
  // The row is used directly as an index, so it relies on section 1's row count having come from
  // records_.count().
  return recordCell(table, records_.at(indexPath.row));
}
