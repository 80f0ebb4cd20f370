/*
 * Shows the paged task list for one kind of recommendation and leads from it to records and to
 * binding a friend. The routing factory creates the screen with its kind. viewDidLoad sets up the
 * bar button, the title and the pull-to-refresh table. The first page loads when the list is empty
 * on appearing or on pull-down, and later pages load as the table asks. records_ holds the rows
 * and the paging state that the table reads through the data-source methods. Tapping a row pushes
 * SearchFriendViewController with that task, and the bar button pushes the record list of the same
 * kind.
 */
#include "earn/PlayFollowViewController.h"

#include "base/Routing.h"
#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "earn/EarnTexts.h"
#include "earn/PalyFollowHistoryController.h"
#include "earn/PlayFollowCell.h"
#include "earn/SearchFriendViewController.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "ui/ErrorTipsView.h"
#include "ui/ProDragTableView.h"
#include "ui/Tip.h"

// The destructor empties records_ when the screen goes away.
PlayFollowViewController::~PlayFollowViewController() { records_.clear(); }

void PlayFollowViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(Routing::Route::PlayList, [](const Routing::Params& params) {
    auto screen = std::make_shared<PlayFollowViewController>();
    // A route without a kind gives kind 0, which has no title.
    screen->setDoType(params.doType.value_or(0));
    return screen;
  });
}

QString PlayFollowViewController::titleFor(qint64 doType) {
  switch (doType) {
    case 2: return QStringLiteral("推荐应用");
    case 3: return QStringLiteral("推荐订购");
    case 4: return QStringLiteral("推荐关注");
    default: return {};
  }
}

// Lambdas and callbacks capture this weak pointer, so they do not keep the screen alive.
std::weak_ptr<PlayFollowViewController> PlayFollowViewController::weakSelf() {
  return std::static_pointer_cast<PlayFollowViewController>(sharedController());
}

void PlayFollowViewController::initNav() {
  auto button = kit::Button::make(kit::Button::Type::Custom);
  button->setImage(kit::Image::named(QStringLiteral("play_rightItem")), kit::Normal);
  button->sizeToFit();
  auto weak = weakSelf();
  // A tap after the screen is gone locks nothing and does nothing.
  button->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->ClickRightItem();
  });
  navigationItem()->setRightBarButtonItem(kit::BarButtonItem::withCustomView(button));
}

void PlayFollowViewController::ClickRightItem() {
  auto records = std::make_shared<PalyFollowHistoryController>();
  // The record list gets the same kind, so its title and rows match this list.
  records->setDoType(doType_);
  if (auto navigation = navigationController()) navigation->pushViewController(records, true);
}

void PlayFollowViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  initNav();
  const QString title = titleFor(doType_);
  // titleFor returns a null string for kinds outside 2–4, and in that case the title stays as it
  // was.
  if (!title.isNull()) setTitle(title);
  tableView_ = ProDragTableView::makeFilling(*view(), kit::Color::clearColor());
  const auto self = std::static_pointer_cast<PlayFollowViewController>(sharedController());
  // The table uses the screen itself, through its shared pointer, as drag data source and
  // delegate.
  tableView_->setDragDataSource(std::static_pointer_cast<ProDragTableViewDataSource>(self));
  tableView_->setDragDelegate(std::static_pointer_cast<ProDragTableViewDelegate>(self));
  view()->addSubview(tableView_);
  initTableView();
  // Registration has to come before any row is dequeued, because
  // DragTableViewcellForRowAtIndexPath casts without checking.
  tableView_->registerCell(PlayFollowCell::kReuseIdentifier, [] { return std::make_shared<PlayFollowCell>(); });
}

// records_ gets the table it updates as pages arrive.
void PlayFollowViewController::initTableView() { records_.attach(tableView_); }

void PlayFollowViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The list loads only when it holds no rows, so coming back from a pushed screen keeps the rows
  // and the scroll position.
  if (records_.isEmpty()) requestFirstPage();
}

void PlayFollowViewController::requestFirstPage() {
  // When records_ refuses to begin a first page, nothing is requested and no progress tip is
  // shown.
  if (!records_.beginFirstPage()) return;
  Tip::tipProgress(QStringLiteral(""), view());
  auto weak = weakSelf();
  WebService::sharedInstance().asyncReqeutPlayListWithDoType(
      doType_, 1,
      MainThread::bind(weak,
                       [](PlayFollowViewController& self, const std::vector<FollowListModel>& list, qint64 pageNo,
                          qint64 totalPages, qint64) {
                         Tip::tipHideOnView(self.view());
                         // The unnamed last parameter of the callback is not used.
                         self.records_.firstPageArrived(list, pageNo, totalPages);
                         // The no-data panel shows only while the list is empty; otherwise it is
                         // hidden.
                         ErrorTipsView::showNoDataOrHide(self.view(), self.records_.isEmpty(), EarnTexts::kNothingHere);
                       }),
      MainThread::bind(weak, [weak](PlayFollowViewController& self, const kit::Error& error) {
        self.records_.firstPageFailed();
        Tip::tipError(error.description, self.view());
        // Rows already shown stay; an empty list gets the network-error panel, whose tap asks again.
        if (!self.records_.isEmpty()) return;
        ErrorTipsView::show_errorView_when_netbug_onView(self.view(), [weak] {
          if (auto screen = weak.lock()) screen->requestFirstPage();
        });
      }));
}

void PlayFollowViewController::DragTableViewrequestNextPage(ProDragTableView& table, long page) {
  // The page number comes from the table and goes to the service unchanged. If records_ refuses to
  // begin the next page, no request is made.
  if (!records_.beginNextPage()) return;
  auto weak = weakSelf();
  WebService::sharedInstance().asyncReqeutPlayListWithDoType(
      doType_, page,
      MainThread::bind(weak,
                       [](PlayFollowViewController& self, const std::vector<FollowListModel>& list, qint64 pageNo,
                          qint64 totalPages, qint64) { self.records_.nextPageArrived(list, pageNo, totalPages); }),
      MainThread::bind(weak, [](PlayFollowViewController& self, const kit::Error& error) {
        self.records_.nextPageFailed();
        Tip::tipError(error.description, self.view());
      }));
}

bool PlayFollowViewController::pullRefreshDragTableView() {
  // Clearing the paging state first lets requestFirstPage begin again from page 1.
  records_.restart();
  requestFirstPage();
  return true;
}

long PlayFollowViewController::DragTableViewnumberOfRowsInSection(ProDragTableView& table, long section) {
  // The row count is exactly the number of rows held in records_, in a single section.
  return records_.count();
}

std::shared_ptr<kit::TableViewCell> PlayFollowViewController::DragTableViewcellForRowAtIndexPath(
    ProDragTableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<PlayFollowCell>(table.dequeueReusableCell(PlayFollowCell::kReuseIdentifier));
  // The row index comes from the count that records_ reports, which keeps it inside the list.
  cell->loadCell(records_.at(indexPath.row));
  return cell;
}

void PlayFollowViewController::DragTableViewdidSelectRowAtIndexPath(ProDragTableView& table,
                                                                    const kit::IndexPath& indexPath) {
  // A row index at or beyond the current count is ignored.
  if (indexPath.row >= records_.count()) return;
  auto binding = std::make_shared<SearchFriendViewController>();
  binding->setFollowModel(records_.at(indexPath.row));
  if (auto navigation = navigationController()) navigation->pushViewController(binding, true);
}
