/*
 * Runs the share list screen, acting as its table's drag data source and delegate and as its rows'
 * delegate. requestData and DragTableViewrequestNextPage ask WebService for pages and hand the
 * replies to records_, the paged list that also guards against overlapping loads; pull-to-refresh
 * restarts it. Row 0 is always counted: it is the gift row when showsGiftRow holds, and an empty
 * zero-height row otherwise, so content row n shows records_.at(n - 1). Row heights are measured
 * once per row and kept in heights_ until a refresh or a non-empty first page. A tap on a row's
 * button shares its content, and a tap on its picture opens an image viewer.
 */
#include "earn/ShareViewController.h"

#include "Categories/UIColor_Common.h"
#include "base/Routing.h"
#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "core/util/CommonUtil.h"
#include "core/util/MainThread.h"
#include "earn/EarnTexts.h"
#include "earn/NewGiftViewController.h"
#include "earn/QxShare.h"
#include "earn/ShareContentShareSelfTableViewCell.h"
#include "earn/ShareTableViewCell.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/ErrorTipsView.h"
#include "ui/ImageViewer.h"
#include "ui/ProDragTableView.h"
#include "ui/Tip.h"

ShareViewController::ShareViewController() = default;

ShareViewController::~ShareViewController() { records_.clear(); }

void ShareViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(
      Routing::Route::ShareList, [](const Routing::Params&) { return std::make_shared<ShareViewController>(); });
}

std::shared_ptr<ShareViewController> ShareViewController::sharedSelf() {
  return std::static_pointer_cast<ShareViewController>(sharedController());
}

// The gift row shows only while the profile's ios_status is 1; this is read again on every height,
// cell and selection call.
bool ShareViewController::showsGiftRow() { return UserProfile::sharedInstance().ios_status() == 1; }

void ShareViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#EEEEEE")));
  // The table fills the view and follows its size.
  tableView_ = std::make_shared<ProDragTableView>(view()->bounds());
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#EEEEEE")));
  tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  tableView_->registerCell(ShareContentShareSelfTableViewCell::kReuseIdentifier,
                           [] { return std::make_shared<ShareContentShareSelfTableViewCell>(); });
  // Content rows come from make(), which wires the button and picture taps; a plainly constructed
  // row would have neither.
  tableView_->registerCell(ShareTableViewCell::kReuseIdentifier, [] { return ShareTableViewCell::make(); });
  const auto self = sharedSelf();
  tableView_->setDragDataSource(std::static_pointer_cast<ProDragTableViewDataSource>(self));
  tableView_->setDragDelegate(std::static_pointer_cast<ProDragTableViewDelegate>(self));
  view()->addSubview(tableView_);
  // initTableView runs before requestData, so records_ is tied to the table when the first reply
  // arrives.
  initTableView();
  requestData();
  showAppleStatement();
}

// Row 0 is the gift row; the contents follow from row 1.
void ShareViewController::initTableView() { records_.attach(tableView_, 0, 1); }

void ShareViewController::requestData() {
  if (!records_.beginFirstPage()) return;
  Tip::tipProgress(QStringLiteral(""), view());
  // The callbacks hold the screen only weakly, so a pending request does not keep it alive.
  std::weak_ptr<ShareViewController> weak = sharedSelf();
  WebService::sharedInstance().asyncReqeustShareList410WithPageNo(
      1,
      MainThread::bind(weak,
                       [](ShareViewController& self, const ShareListModel& reply) { self.firstPageArrived(reply); }),
      MainThread::bind(weak, [weak](ShareViewController& self, const kit::Error& error) {
        self.records_.firstPageFailed();
        Tip::tipError(error.description, self.view());
        // A failure is not an empty list: the network-error panel, whose tap asks again.
        ErrorTipsView::show_errorView_when_netbug_onView(self.view(), [weak] {
          if (auto screen = weak.lock()) screen->requestData();
        });
      }));
}

std::vector<ShareInfoModel> ShareViewController::elementsOf(const ShareListModel& reply) const {
  return reply.shareInfo.elements.value_or(std::vector<ShareInfoModel>());
}

void ShareViewController::firstPageArrived(const ShareListModel& reply) {
  Tip::tipHideOnView(view());
  tempShareListModel_ = reply;
  const auto elements = elementsOf(reply);
  // heights_ is keyed by row, so a new first page with contents drops heights measured for
  // whatever sat at those rows before; an empty reply leaves them.
  if (!elements.empty()) heights_.clear();
  records_.firstPageArrived(elements, reply.shareInfo.pageNo, reply.shareInfo.totalPages);
  // The nothing-here panel shows when the list is empty after the reply, and hides otherwise.
  ErrorTipsView::showNoDataOrHide(view(), records_.isEmpty(), EarnTexts::kNothingHere);
}

void ShareViewController::DragTableViewrequestNextPage(ProDragTableView& table, long page) {
  // When records_ declines to start a next page, no request is sent.
  if (!records_.beginNextPage()) return;
  std::weak_ptr<ShareViewController> weak = sharedSelf();
  WebService::sharedInstance().asyncReqeustShareList410WithPageNo(
      page,
      MainThread::bind(weak,
                       [](ShareViewController& self, const ShareListModel& reply) { self.nextPageArrived(reply); }),
      MainThread::bind(weak, [](ShareViewController& self, const kit::Error& error) {
        // The footer is not told: it stays as it is until the next scroll to the end.
        self.records_.nextPageFailed();
        Tip::tipError(error.description, self.view());
      }));
}

void ShareViewController::nextPageArrived(const ShareListModel& reply) {
  // Each reply replaces tempShareListModel_, so the gift values the gift row passes on come from
  // the latest page.
  tempShareListModel_ = reply;
  records_.nextPageArrived(elementsOf(reply), reply.shareInfo.pageNo, reply.shareInfo.totalPages);
}

bool ShareViewController::pullRefreshDragTableView() {
  // The list is restarted and the heights dropped before page 1 is asked for again; the refresh is
  // reported as begun.
  records_.restart();
  heights_.clear();
  requestData();
  return true;
}

// --- The list ---

long ShareViewController::DragTableViewnumberOfRowsInSection(ProDragTableView& table, long section) {
  // One more than the records, for row 0, which is counted whether or not the gift row shows.
  return records_.count() + 1;
}

double ShareViewController::DragTableViewheightForRowAtIndexPath(ProDragTableView& table,
                                                                 const kit::IndexPath& indexPath) {
  // A hidden gift row still exists, at zero height.
  if (indexPath.row == 0) return showsGiftRow() ? ShareContentShareSelfTableViewCell::kHeight : 0;
  const long index = indexPath.row - 1;
  // Rows past the records get no height.
  if (index >= records_.count()) return 0;
  // Heights are cached by row: row 3, say, is measured once from records_.at(2) at the screen
  // width and read from heights_ after that.
  const auto cached = heights_.find(indexPath.row);
  if (cached != heights_.end()) return cached->second;
  const double height = ShareTableViewCell::heightForModel(records_.at(index), cellContentViewWith());
  heights_[indexPath.row] = height;
  return height;
}

std::shared_ptr<kit::TableViewCell> ShareViewController::DragTableViewcellForRowAtIndexPath(
    ProDragTableView& table, const kit::IndexPath& indexPath) {
  if (indexPath.row == 0) {
    if (showsGiftRow()) return table.dequeueReusableCell(ShareContentShareSelfTableViewCell::kReuseIdentifier);
    // Without the gift row, row 0 is a fresh, unselectable cell created here each time.
    auto empty = std::make_shared<kit::TableViewCell>(kit::TableViewCell::Style::Default, kEmptyCellIdentifier);
    empty->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
    return empty;
  }
  auto cell =
      std::static_pointer_cast<ShareTableViewCell>(table.dequeueReusableCell(ShareTableViewCell::kReuseIdentifier));
  // The delegate and content are set on each use, as a dequeued row may have shown another record.
  cell->setDelegate(std::static_pointer_cast<ShareTableViewCellDelegate>(sharedSelf()));
  cell->setThreeModel(records_.at(indexPath.row - 1));
  return cell;
}

void ShareViewController::DragTableViewdidSelectRowAtIndexPath(ProDragTableView& table,
                                                               const kit::IndexPath& indexPath) {
  // Only the gift row, while it shows, reacts to selection.
  if (indexPath.row != 0 || !showsGiftRow()) return;
  auto gift = std::make_shared<NewGiftViewController>();
  gift->setIsFromShareView(true);
  // Before any reply, the gift page opens without from and to gifts.
  if (tempShareListModel_) {
    gift->setFromGift(tempShareListModel_->fromGift);
    gift->setToGift(tempShareListModel_->toGift);
  }
  // Pushed with animation, and only when the screen has a navigation controller.
  if (auto navigation = navigationController()) navigation->pushViewController(gift, true);
}

// --- The rows ---

double ShareViewController::cellContentViewWith() const { return kit::Screen::main().bounds().width(); }

void ShareViewController::ShareTableViewCelldidClickedButton(ShareTableViewCell& cell, kit::Button& button) {
  // A row no longer in the table, or outside rows 1 to count, is ignored; row 1 shares
  // records_.at(0).
  const auto indexPath = tableView_->indexPathForCell(&cell);
  if (!indexPath || indexPath->row < 1 || indexPath->row > records_.count()) return;
  const ShareInfoModel& model = records_.at(indexPath->row - 1);
  // The share way fills in the title, the picture and the link.
  shareWithSourceId(QxShare::kSourceShareList, std::int32_t(model.id), model.title.value_or(QString()), QString(),
                    QString(), model.content.value_or(QString()), QString());
}

void ShareViewController::ShareTableViewCelldidClickedImage(ShareTableViewCell& cell, kit::ImageView& image) {
  // The viewer is laid over the app window rather than the screen's view; with no window, nothing
  // opens.
  const std::shared_ptr<kit::Window> window = CommonUtil::getAppWindow();
  if (!window) return;
  auto viewer = ImageViewer::make(window->bounds());
  viewer->setImage(image.image());
  // The picture's place in the window, where the viewer grows from.
  const kit::Rect rect = image.convertRect(image.bounds(), window.get());
  viewer->showFromRect(rect, window, true);
  // Kept weakly: the screen can hand out the viewer while it shows, but does not keep it alive.
  imageViewer_ = viewer;
}

void ShareViewController::tableViewNeedRefreshForCell(ShareTableViewCell& cell) {
  if (const auto indexPath = tableView_->indexPathForCell(&cell)) {
    // A row not in the table is left alone.
    tableView_->reloadRows({*indexPath}, kit::TableView::RowAnimation::Automatic);
  }
}
