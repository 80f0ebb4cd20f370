/*
 * Lists the discount offers of one kind, agioType_, and is built by the Discounts route.
 * viewDidLoad sets up a table with this controller as data source and delegate, then calls
 * requestData. Each of the three server calls (list, visit report and like) has its own flag,
 * which lets only one call of that kind be in flight; both reply handlers clear it. Replies reach
 * the controller through MainThread::bind with weakSelf() instead of capturing it, and each
 * handled reply increments its counter. Selecting a row opens the offer's link and reports the
 * visit; a like tap from a cell arrives through TaoFlowCellClickZhanImg.
 */
#include "products/TaoFlowViewController.h"

#include "base/Routing.h"
#include "core/service/WebService.h"
#include "core/util/CommonUtil.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewAnimation.h"
#include "products/ProductViews.h"
#include "products/TaoFlowCell.h"
#include "ui/ErrorTipsView.h"
#include "ui/Tip.h"

using ProductViews::hex;

TaoFlowViewController::TaoFlowViewController() = default;
TaoFlowViewController::~TaoFlowViewController() = default;

void TaoFlowViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(Routing::Route::Discounts, [](const Routing::Params& params) {
    auto screen = std::make_shared<TaoFlowViewController>();
    // A route without an agioType gives kind 0.
    screen->setAgioType(params.agioType.value_or(0));
    return screen;
  });
}

std::weak_ptr<TaoFlowViewController> TaoFlowViewController::weakSelf() {
  // This assumes sharedController() holds this controller. Callers get a weak pointer, so pending
  // requests do not keep the screen alive.
  return std::static_pointer_cast<TaoFlowViewController>(sharedController());
}

void TaoFlowViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Kind 0 gets one title, and every other value gets the second.
  setTitle(agioType_ == 0 ? QStringLiteral("享福利") : QStringLiteral("淘流量"));
  dataArray_.clear();
  tableView_ = std::make_shared<kit::TableView>(view()->bounds(), kit::TableView::Style::Plain);
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setBackgroundColor(hex("#FBFBFB"));
  tableView_->setTableFooterView(std::make_shared<kit::View>(kit::Rect()));
  auto self = std::static_pointer_cast<TaoFlowViewController>(sharedController());
  tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  view()->addSubview(tableView_);
  tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  // The factory lets dequeue return TaoFlowCell instances; cellForRow still builds one itself if
  // dequeue gives nothing back.
  tableView_->registerCell(TaoFlowCell::kReuseIdentifier, [] { return std::make_shared<TaoFlowCell>(); });
  requestData();
}

void TaoFlowViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void TaoFlowViewController::requestData() {
  // A call made while a load is pending is dropped. Both handlers clear the flag, so the error
  // panel's retry can send again.
  if (isLoading_) return;
  isLoading_ = true;
  Tip::tipProgress(QString(), view());
  WebService::sharedInstance().asyncRequetDiscountProductListWithagioType(
      agioType_,
      MainThread::bind(weakSelf(),
                       [](TaoFlowViewController& self, const std::vector<AgioListModel>& list) {
                         ++self.listReplies_;
                         self.isLoading_ = false;
                         Tip::tipHideOnView(self.view());
                         // The list replaces the previous one wholesale; nothing is appended.
                         self.dataArray_ = list;
                         self.tableView_->reloadData();
                         // An empty list shows the no-data panel with kEmptyText. A non-empty list
                         // hides any panel, including the network-error panel left by an earlier
                         // failure.
                         if (self.dataArray_.empty()) {
                           ErrorTipsView::show_errorView_when_nodata_onViewTipMessage(self.view(), kEmptyText);
                         } else {
                           ErrorTipsView::hideError_viewOnView(self.view());
                         }
                       }),
      MainThread::bind(weakSelf(), [weak = weakSelf()](TaoFlowViewController& self, const kit::Error& error) {
        ++self.listReplies_;
        self.isLoading_ = false;
        Tip::tipError(error.description, self.view());
        // A failure is not an empty list: the network-error panel, whose tap asks again.
        ErrorTipsView::show_errorView_when_netbug_onView(self.view(), [weak] {
          if (auto screen = weak.lock()) screen->requestData();
        });
      }));
}

void TaoFlowViewController::SaveAccountNum(qint64 agioId) {
  // While a report is pending, another row tap still opens its page, but its visit is not
  // reported.
  if (Begin_) return;
  Begin_ = true;
  WebService::sharedInstance().asyncRequetDiscountAccessNumWithagioID(
      agioId,
      MainThread::bind(weakSelf(),
                       [](TaoFlowViewController& self) {
                         ++self.accessReplies_;
                         self.Begin_ = false;
                       }),
      MainThread::bind(weakSelf(), [](TaoFlowViewController& self, const kit::Error& error) {
        ++self.accessReplies_;
        self.Begin_ = false;
        Tip::tipError(error.description, self.view());
      }));
}

void TaoFlowViewController::TaoFlowCellClickZhanImg(TaoFlowCell& cell, qint64 agioId) {
  // While a like is pending, any other like tap on any row is ignored entirely.
  if (isload_) return;
  isload_ = true;
  // The cell is held weakly; if it is gone when the reply comes, only the toast appears.
  std::weak_ptr<TaoFlowCell> weakCell = std::dynamic_pointer_cast<TaoFlowCell>(cell.sharedView());
  WebService::sharedInstance().asyncRequetAgioPraiseagioID(
      agioId,
      MainThread::bind(weakSelf(),
                       [weakCell](TaoFlowViewController& self) {
                         ++self.likeReplies_;
                         self.isload_ = false;
                         Tip::tipSuccess(QStringLiteral("点赞成功"), self.view());
                         const auto cell = weakCell.lock();
                         if (!cell) return;
                         // The count shown goes up; the offer keeps the server's count.
                         const qint64 count = kit::text::integerValue(cell->taoZhanLabel()->text());
                         cell->taoZhanLabel()->setText(kit::text::format(QStringLiteral("%ld"), count + 1));
                         self.zhanEffect(*cell);
                       }),
      MainThread::bind(weakSelf(), [](TaoFlowViewController& self, const kit::Error& error) {
        ++self.likeReplies_;
        self.isload_ = false;
        Tip::tipError(error.description, self.view());
      }));
}

void TaoFlowViewController::zhanEffect(TaoFlowCell& cell) {
  // The count sits inside the card, but the "+1" is added to the cell, so the frame is converted
  // into the cell's coordinates. A count at x 301 in a card placed at x 10 gives x 311, and the
  // label starts 20 points left, at 291.
  const kit::Rect count = cell.taoZhanLabel()->convertRect(cell.taoZhanLabel()->bounds(), &cell);
  const double x = count.minX();
  const double y = count.minY();
  auto plusOne = std::make_shared<kit::Label>(kit::Rect(x - 20, y, 30, 30));
  plusOne->setText(QStringLiteral("+1"));
  plusOne->setTextColor(hex("#F89800"));
  cell.addSubview(plusOne);
  std::weak_ptr<kit::Label> weakLabel = plusOne;
  // The completion removes the label only if it still exists.
  kit::ViewAnimation::animate(
      kPlusOneSeconds, [&] { plusOne->setFrame(kit::Rect(x - 20, y - 50, 30, 30)); },
      [weakLabel](bool) {
        if (auto label = weakLabel.lock()) label->removeFromSuperview();
      });
}

// --- Table ---

long TaoFlowViewController::numberOfRows(kit::TableView&, long) { return long(dataArray_.size()); }

std::optional<double> TaoFlowViewController::heightForRow(kit::TableView&, const kit::IndexPath&) {
  // This matches the 0.56 ratio the cell uses for its own frame, so the card fills the row
  // exactly.
  return ProductViews::screenWidth() * 0.56;
}

std::shared_ptr<kit::TableViewCell> TaoFlowViewController::cellForRow(kit::TableView& tableView,
                                                                      const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TaoFlowCell>(tableView.dequeueReusableCell(TaoFlowCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<TaoFlowCell>();
  // The delegate is set on every dequeue, so both fresh and reused cells report to this
  // controller.
  cell->setDelegate(std::static_pointer_cast<TaoFlowCellDeleage>(
      std::static_pointer_cast<TaoFlowViewController>(sharedController())));
  // at() throws if the row lies beyond dataArray_.
  cell->loadCell(dataArray_.at(size_t(indexPath.row)));
  return cell;
}

void TaoFlowViewController::didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
  const AgioListModel& offer = dataArray_.at(size_t(indexPath.row));
  // A missing link becomes a null QVariant, and an empty one opens nothing. The visit is reported
  // for every selected row either way.
  if (!CommonUtil::stringIsEmpty(offer.linkUrl ? QVariant(*offer.linkUrl) : QVariant())) {
    Routing::Params params;
    params.urlString = *offer.linkUrl;
    Routing::sharedInstance().push(navigationController(), Routing::Target{Routing::Route::WebPage, params}, true);
  }
  SaveAccountNum(offer.id);
}
