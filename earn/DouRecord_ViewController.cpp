/*
 * Shows the bean history: a header strip with the user's number and score, then a draggable table
 * of records. Routing creates the screen. viewDidLoad builds the header, asks for the first page
 * and makes the screen the table's data source and delegate. records_ decides whether a page
 * request may begin and receives each page. Pull-to-refresh restarts it, and dragging asks for the
 * next page. Every network callback holds only a weak reference to the screen.
 */
#include "earn/DouRecord_ViewController.h"

#include "Categories/UIColor_Common.h"
#include "base/Routing.h"
#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "earn/DouRecTableViewCell.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/ErrorTipsView.h"
#include "ui/ProDragTableView.h"
#include "ui/Tip.h"

namespace {

kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

}  // namespace

DouRecord_ViewController::~DouRecord_ViewController() { records_.clear(); }

void DouRecord_ViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(
      Routing::Route::BeanHistory, [](const Routing::Params&) { return std::make_shared<DouRecord_ViewController>(); });
}

std::weak_ptr<DouRecord_ViewController> DouRecord_ViewController::weakSelf() {
  // The cast relies on the shared controller being this very screen.
  return std::static_pointer_cast<DouRecord_ViewController>(sharedController());
}

QString DouRecord_ViewController::greeting() {
  const auto user = UserProfile::sharedInstance().userInfo();
  // A user record without a number greets without one, never with "(null)".
  return QStringLiteral("尊敬的%1用户,您共有%2")
      .arg(user ? user->mobile : QString(), QString::number(user ? user->score : 0));
}

void DouRecord_ViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  creatHead();
  requestFirstPage();
  view()->setBackgroundColor(hex("#FBFBFB"));
  tableView_ = std::make_shared<ProDragTableView>(
      kit::Rect(0, kHeadHeight, view()->bounds().width(), view()->bounds().height() - kHeadHeight));
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  // One object serves as both the table's data source and its delegate.
  const auto self = std::static_pointer_cast<DouRecord_ViewController>(sharedController());
  tableView_->setDragDataSource(std::static_pointer_cast<ProDragTableViewDataSource>(self));
  tableView_->setDragDelegate(std::static_pointer_cast<ProDragTableViewDelegate>(self));
  view()->addSubview(tableView_);
  tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  tableView_->registerCell(DouRecTableViewCell::kReuseIdentifier,
                           [] { return std::make_shared<DouRecTableViewCell>(); });
  initTableView();
  auto footer = std::make_shared<kit::View>(kit::Rect());
  footer->setBackgroundColor(kit::Color::clearColor());
  tableView_->setTableFooterView(footer);
}

void DouRecord_ViewController::creatHead() {
  const double width = kit::Screen::main().bounds().width();
  auto strip = std::make_shared<kit::View>(kit::Rect(0, 0, width, kHeadHeight));
  strip->setBackgroundColor(hex("#BEBEBE"));
  strip->setAutoresizingMask(kit::FlexibleWidth);
  headLab_ = std::make_shared<kit::Label>();
  headLab_->setFont(kit::Font::systemFont(14));
  headLab_->setTextColor(kit::Color::whiteColor());
  headLab_->setTextAlignment(kit::TextAlignment::Center);
  headLab_->setText(greeting());
  // The label is only as wide as its text and is centred, so the icon placed after it follows the
  // greeting's end.
  const double textWidth = headLab_->sizeThatFits(kit::Size(100000, kHeadHeight)).width;
  headLab_->setFrame(kit::Rect((width - textWidth) / 2, 0, textWidth, kHeadHeight));
  strip->addSubview(headLab_);
  headIcon_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("doudouBG")));
  // The 10.5-point icon is centred in the header and sits 2 points after the text.
  headIcon_->setFrame(kit::Rect(headLab_->frame().maxX() + 2, (kHeadHeight - 10.5) / 2, 9.5, 10.5));
  strip->addSubview(headIcon_);
  view()->addSubview(strip);
}

void DouRecord_ViewController::initTableView() { records_.attach(tableView_); }

void DouRecord_ViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // An empty list, after a failed or empty first load, is asked for again on each appearance.
  if (records_.isEmpty()) requestFirstPage();
}

void DouRecord_ViewController::requestFirstPage() {
  // When records_ refuses to begin, nothing is sent and no progress tip is shown.
  if (!records_.beginFirstPage()) return;
  Tip::tipProgress(QStringLiteral(""), view());
  auto weak = weakSelf();
  WebService::sharedInstance().asyncReqeutCustomerScoreHistoryPageNo(
      1,
      MainThread::bind(weak,
                       [](DouRecord_ViewController& self, const CustomerScoreHistoryModel& model, qint64 pageNo,
                          qint64 totalPages, qint64) {
                         // The progress tip is hidden before the data and panels change.
                         Tip::tipHideOnView(self.view());
                         self.records_.firstPageArrived(model.elements, pageNo, totalPages);
                         // An empty answer shows the no-data panel; otherwise any panel from an
                         // earlier attempt is hidden.
                         if (self.records_.isEmpty()) {
                           ErrorTipsView::show_errorView_when_nodata_onView(self.view());
                         } else {
                           ErrorTipsView::hideError_viewOnView(self.view());
                         }
                       }),
      MainThread::bind(weak, [weak](DouRecord_ViewController& self, const kit::Error& error) {
        // records_ is told of the failure first, so a later request may begin again.
        self.records_.firstPageFailed();
        Tip::tipError(error.description, self.view());
        // Rows already shown stay; an empty list gets the network-error panel, whose tap asks again.
        if (!self.records_.isEmpty()) return;
        // The retry holds only a weak pointer, so the panel never keeps a closed screen alive.
        ErrorTipsView::show_errorView_when_netbug_onView(self.view(), [weak] {
          if (auto screen = weak.lock()) screen->requestFirstPage();
        });
      }));
}

void DouRecord_ViewController::DragTableViewrequestNextPage(ProDragTableView& table, long page) {
  // The same guard keeps a second next-page request from starting while one is under way.
  if (!records_.beginNextPage()) return;
  auto weak = weakSelf();
  WebService::sharedInstance().asyncReqeutCustomerScoreHistoryPageNo(
      page,
      MainThread::bind(
          weak, [](DouRecord_ViewController& self, const CustomerScoreHistoryModel& model, qint64 pageNo,
                   qint64 totalPages, qint64) { self.records_.nextPageArrived(model.elements, pageNo, totalPages); }),
      MainThread::bind(weak, [](DouRecord_ViewController& self, const kit::Error& error) {
        // The footer is not told: it stays loading, as the list has always done.
        self.records_.nextPageFailed();
        // Only the error tip is shown; rows already loaded stay in place.
        Tip::tipError(error.description, self.view());
      }));
}

bool DouRecord_ViewController::pullRefreshDragTableView() {
  // The list is reset before the request, so the first page replaces all earlier rows.
  records_.restart();
  requestFirstPage();
  return true;
}

long DouRecord_ViewController::DragTableViewnumberOfRowsInSection(ProDragTableView& table, long section) {
  // Every row comes from records_; there is one section.
  return records_.count();
}

std::shared_ptr<kit::TableViewCell> DouRecord_ViewController::DragTableViewcellForRowAtIndexPath(
    ProDragTableView& table, const kit::IndexPath& indexPath) {
  auto cell =
      std::static_pointer_cast<DouRecTableViewCell>(table.dequeueReusableCell(DouRecTableViewCell::kReuseIdentifier));
  // The cell's background matches the screen's #FBFBFB.
  cell->setBackgroundColor(hex("#FBFBFB"));
  // Cells are reused, so loadCell rewrites all three texts on every row.
  cell->loadCell(records_.at(indexPath.row));
  return cell;
}
