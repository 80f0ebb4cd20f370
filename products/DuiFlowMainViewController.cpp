/*
 * Shows the bean exchange screen: a top bar with the user's bean total and a link to more offers,
 * then a table of exchangeable packages in one section per package type, with a banner header that
 * appears only when the reply has ad entries. viewDidLoad builds the bar and table, prepares the
 * banner header, then asks the web service for category 2. The success handler keeps the whole
 * reply for banner taps and its type list as the table's data, attaches the banner, reloads and
 * switches between the table and the empty-data panel. viewWillAppear refreshes the bean label
 * from the user profile on every appearance. A row tap opens the package's exchange detail, and
 * repliesHandled_ counts every reply, success or failure.
 */
#include "products/DuiFlowMainViewController.h"

#include "base/Routing.h"
#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "products/DuiDetailCenterView.h"
#include "products/DuiFlowCell.h"
#include "products/ProductViews.h"
#include "products/TaoFlowViewController.h"
#include "ui/ErrorTipsView.h"
#include "ui/Tip.h"

using ProductViews::hex;

namespace {
// Every row uses this height; heightForRow never looks at the row.
constexpr double kRowHeight = 70;
}

DuiFlowMainViewController::DuiFlowMainViewController() = default;
DuiFlowMainViewController::~DuiFlowMainViewController() = default;

// Each visit to the Exchange route builds a new controller; the route's params are ignored.
void DuiFlowMainViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(
      Routing::Route::Exchange, [](const Routing::Params&) { return std::make_shared<DuiFlowMainViewController>(); });
}

void DuiFlowMainViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Re-read on every appearance, so a total changed on another screen shows on return.
  showBeans();
}

void DuiFlowMainViewController::showBeans() {
  const auto user = UserProfile::sharedInstance().userInfo();
  // Without a user the label shows 0, and nothing happens while the label has not been built yet.
  if (topScoreLabel_) topScoreLabel_->setText(kit::text::format(QStringLiteral("%ld"), user ? user->score : 0));
}

// Order matters: buildViews creates tableView_, which the next lines configure, and LoadHeadView
// must create headView_ and banner_ before requestData, because the success handler dereferences
// both.
void DuiFlowMainViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  buildViews();
  setTitle(QStringLiteral("兑换流量"));
  tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  tableView_->registerCell(DuiFlowCell::kReuseIdentifier, [] { return std::make_shared<DuiFlowCell>(); });
  LoadHeadView();
  requestData();
  showAppleStatement();
}

// Lays out a bar of kScoreBarHeight across the top and puts the table under it in the rest of the
// view; for example, a view 600 high gets a table at y 44 that is 556 high.
void DuiFlowMainViewController::buildViews() {
  const kit::Rect bounds = view()->bounds();
  auto bar = ProductViews::filled(kit::Rect(0, 0, bounds.width(), kScoreBarHeight), kit::Color::whiteColor());
  bar->setAutoresizingMask(kit::FlexibleWidth);
  auto bean = std::make_shared<kit::ImageView>(kit::Rect(15, 12, 16, 20));
  bean->setImage(kit::Image::named(QStringLiteral("Home_dou")));
  bar->addSubview(bean);
  bar->addSubview(ProductViews::label(kit::Rect(37, 12, 80, 20), QStringLiteral("我的智慧豆:"),
                                      kit::Font::systemFont(14), hex("#464646")));
  // Starts at x 117, just past the caption that spans 37 to 117, and shows "0" until showBeans
  // runs.
  topScoreLabel_ = ProductViews::label(kit::Rect(117, 12, 100, 20), QStringLiteral("0"), kit::Font::boldSystemFont(16),
                                       hex("#F89800"));
  bar->addSubview(topScoreLabel_);
  // Right-aligned 15 from the edge: on a 320-wide view it spans x 205 to 305.
  seeMoreButton_ =
      ProductViews::titledButton(kit::Rect(bounds.width() - 15 - 100, 7, 100, 30), QStringLiteral("淘更多流量>>"),
                                 hex("#12B7F5"), kit::Font::systemFont(14));
  seeMoreButton_->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Right);
  // The button's closure holds only a weak pointer, so the controller → button → closure chain
  // does not keep the controller alive.
  std::weak_ptr<DuiFlowMainViewController> weak =
      std::static_pointer_cast<DuiFlowMainViewController>(sharedController());
  seeMoreButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->SeeMoreFlowMethod();
  });
  bar->addSubview(seeMoreButton_);
  // A half-point line along the bar's bottom edge, at y 43.5.
  bar->addSubview(ProductViews::filled(kit::Rect(0, kScoreBarHeight - 0.5, bounds.width(), 0.5), hex("#EEEEEE")));
  view()->addSubview(bar);

  tableView_ = std::make_shared<kit::TableView>(
      kit::Rect(0, kScoreBarHeight, bounds.width(), bounds.height() - kScoreBarHeight), kit::TableView::Style::Plain);
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setBackgroundColor(hex("#FBFBFB"));
  tableView_->setTableFooterView(std::make_shared<kit::View>(kit::Rect()));
  // The controller serves as the table's data source and delegate, cast to each interface from its
  // own shared pointer.
  auto self = std::static_pointer_cast<DuiFlowMainViewController>(sharedController());
  tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  view()->addSubview(tableView_);
}

// The banner's height is a fifth of the screen width (64 on a 320-wide screen). It is only wrapped
// here and becomes the table header once a reply carries ad entries. The controller is the
// banner's delegate, so taps reach bannerViewDidSelectItemAtIndex.
void DuiFlowMainViewController::LoadHeadView() {
  const double width = ProductViews::screenWidth();
  banner_ = ProductViews::banner(kit::Rect(0, 0, width, width * 0.2), QStringLiteral("placeholderBanner"),
                                 std::static_pointer_cast<kit::BannerViewDelegate>(
                                     std::static_pointer_cast<DuiFlowMainViewController>(sharedController())));
  headView_ = std::make_shared<kit::View>(kit::Rect(0, 0, width, width * 0.2));
  headView_->addSubview(banner_);
}

void DuiFlowMainViewController::bannerViewDidSelectItemAtIndex(kit::BannerView&, long index) {
  // Taps map into the last stored reply's ad list. With no reply, no list, or an index outside it,
  // including a negative one, nothing happens.
  if (!tempFlowListModel || !tempFlowListModel->adInfo.adInfoList) return;
  const auto& list = *tempFlowListModel->adInfo.adInfoList;
  if (index < 0 || size_t(index) >= list.size()) return;
  const AdInfoListModel& entry = list.at(size_t(index));
  // Absent optional text fields are passed on as empty strings.
  JumpToPageByAdInfoWithId(entry.id, entry.title.value_or(QString()), entry.openType, entry.clientRedirect,
                           entry.image.value_or(QString()), entry.url.value_or(QString()), entry.objId);
}

void DuiFlowMainViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void DuiFlowMainViewController::requestData() {
  // The progress tip covers the view until either handler hides it or replaces it with an error.
  Tip::tipProgress(QString(), view());
  std::weak_ptr<DuiFlowMainViewController> weak =
      std::static_pointer_cast<DuiFlowMainViewController>(sharedController());
  WebService::sharedInstance().asyncRequestFlowCenterWithCategoryId(
      2,
      MainThread::bind(weak,
                       [](DuiFlowMainViewController& self, const FlowListModel& model) {
                         // The counter grows on both paths, so it counts replies of any outcome.
                         ++self.repliesHandled_;
                         Tip::tipHideOnView(self.view());
                         // The whole reply is kept because banner taps look up their entries in it
                         // later.
                         self.tempFlowListModel = model;
                         // Every type, empty ones included.
                         self.dataArray_ = model.flowTypeList.value_or(std::vector<FlowTypeListModel>{});
                         // The header is set only for a non-empty ad list; otherwise it is not
                         // touched, so a header set by an earlier reply stays.
                         if (model.adInfo.adInfoList && !model.adInfo.adInfoList->empty()) {
                           self.tableView_->setTableHeaderView(self.headView_);
                           ProductViews::showBannerEntries(*self.banner_, *model.adInfo.adInfoList);
                         }
                         // The table is reloaded before the panel choice, so its counts already
                         // match dataArray_. The panel appears only when the type list is absent
                         // or has no entries, not when the types are there but empty.
                         self.tableView_->reloadData();
                         if (self.dataArray_.empty()) {
                           ErrorTipsView::show_errorView_when_nodata_onView(self.view());
                         } else {
                           ErrorTipsView::hideError_viewOnView(self.view());
                         }
                       }),
      MainThread::bind(weak, [weak](DuiFlowMainViewController& self, const kit::Error& error) {
        // A failure leaves dataArray_ and the table as the last success left them.
        ++self.repliesHandled_;
        Tip::tipError(error.description, self.view());
        // A failure is not an empty list: the network-error panel, whose tap asks again.
        ErrorTipsView::show_errorView_when_netbug_onView(self.view(), [weak] {
          // The retry closure holds only a weak pointer, so the panel does not keep the screen
          // alive.
          if (auto screen = weak.lock()) screen->requestData();
        });
      }));
}

void DuiFlowMainViewController::SeeMoreFlowMethod() {
  // Outside a navigation controller the discounts screen is built but never shown.
  auto discounts = std::make_shared<TaoFlowViewController>();
  discounts->setAgioType(1);
  if (auto navigation = navigationController()) navigation->pushViewController(discounts, true);
}

// --- Table ---

long DuiFlowMainViewController::numberOfSections(kit::TableView&) { return long(dataArray_.size()); }

// A type whose flowList is absent counts as zero rows.
long DuiFlowMainViewController::numberOfRows(kit::TableView&, long section) {
  return long(dataArray_.at(size_t(section)).flowList.value_or(std::vector<FlowItemModel>{}).size());
}

std::optional<double> DuiFlowMainViewController::heightForRow(kit::TableView&, const kit::IndexPath&) {
  return kRowHeight;
}

std::shared_ptr<kit::TableViewCell> DuiFlowMainViewController::cellForRow(kit::TableView& tableView,
                                                                          const kit::IndexPath& indexPath) {
  // If dequeueing yields nothing or a cell of another class, a new DuiFlowCell is made.
  auto cell = std::dynamic_pointer_cast<DuiFlowCell>(tableView.dequeueReusableCell(DuiFlowCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<DuiFlowCell>();
  // The section picks the type and the row picks the package within its flowList.
  cell->loadCell(dataArray_.at(size_t(indexPath.section)).flowList->at(size_t(indexPath.row)));
  return cell;
}

void DuiFlowMainViewController::didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) {
  // The highlight is cleared before the push, so it is gone when the user comes back.
  tableView.deselectRow(indexPath, true);
  const FlowItemModel& item = dataArray_.at(size_t(indexPath.section)).flowList->at(size_t(indexPath.row));
  auto detail = std::make_shared<DuiDetailCenterView>();
  // The detail screen gets only the package's id.
  detail->setAddFlowId(item.id);
  if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}
