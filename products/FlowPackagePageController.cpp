/*
 * Shows one category's packages grouped by type in a plain table, with an optional banner header
 * and a bottom bar for claiming the beans that orders and renewals earn. viewDidLoad builds the
 * table and bar, then the banner head, then starts the package list request and the claim values
 * request. The list reply fills dataArray_ and tempFlowListModel, which the table callbacks and
 * the banner tap read. The score reply fills the three score fields, which the claim buttons check
 * and send. Every reply reaches the page on the main thread through MainThread::bind and a weak
 * reference to it.
 */
#include "products/FlowPackagePageController.h"

#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "products/AddFlowCell.h"
#include "products/AddFlowDetailCenterController.h"
#include "products/ProductViews.h"
#include "ui/ErrorTipsView.h"
#include "ui/Tip.h"

using ProductViews::hex;

namespace {
// Every package row has this fixed height, and heightForRow ignores the index path.
constexpr double kRowHeight = 70;
constexpr double kSectionHeaderHeight = 26;
}  // namespace

FlowPackagePageController::FlowPackagePageController(QString pageTitle, qint64 categoryId)
    : pageTitle_(std::move(pageTitle)), categoryId_(categoryId) {}

FlowPackagePageController::~FlowPackagePageController() = default;

// The page must already be owned by a shared_ptr, since sharedController supplies the owner. The
// button and reply closures hold this weak form, so they do not keep the page alive.
std::weak_ptr<FlowPackagePageController> FlowPackagePageController::weakSelf() {
  return std::static_pointer_cast<FlowPackagePageController>(sharedController());
}

void FlowPackagePageController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The views must exist before the separator style and cell registration below touch tabelView_,
  // and before the requests whose replies write into them.
  buildViews();
  setTitle(pageTitle_);
  tabelView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  tabelView_->registerCell(AddFlowCell::kReuseIdentifier, [] { return std::make_shared<AddFlowCell>(); });
  LoadHeadView();
  // Both requests start here, and nothing orders their replies against each other.
  requestData();
  RequstBottomDouNumber();
}

void FlowPackagePageController::buildViews() {
  const kit::Rect bounds = view()->bounds();
  // The table leaves kClaimBarHeight free at the bottom for the bar. For example, with 320×568
  // bounds the table is 320×519 and the bar starts at y 519.
  tabelView_ = std::make_shared<kit::TableView>(kit::Rect(0, 0, bounds.width(), bounds.height() - kClaimBarHeight),
                                                kit::TableView::Style::Plain);
  tabelView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tabelView_->setBackgroundColor(hex("#FBFBFB"));
  // The page serves as both the data source and the delegate through its base interfaces.
  auto self = std::static_pointer_cast<FlowPackagePageController>(sharedController());
  tabelView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tabelView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tabelView_->setTableFooterView(std::make_shared<kit::View>(kit::Rect()));
  view()->addSubview(tabelView_);

  // The claim bar: order rewards on the left, renewal rewards on the right.
  auto bar = ProductViews::filled(kit::Rect(0, bounds.height() - kClaimBarHeight, bounds.width(), kClaimBarHeight),
                                  kit::Color::whiteColor());
  bar->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleTopMargin);
  bar->addSubview(ProductViews::filled(kit::Rect(0, 0, bounds.width(), 0.5), hex("#EEEEEE")));
  // A hairline along the top, and a vertical divider at the centre that is inset 10 from the bar's
  // top and bottom.
  bar->addSubview(ProductViews::filled(kit::Rect(bounds.width() / 2, 10, 0.5, kClaimBarHeight - 20), hex("#EEEEEE")));
  // claimHalf assigns each half's label through its reference parameter, so lingLabe_ and XuLabel_
  // exist once these calls return. Both show 0 until a score reply arrives.
  lingButton_ = claimHalf(0, bounds.width() / 2, lingLabe_, QStringLiteral("订购可领：0"));
  xuButton_ = claimHalf(bounds.width() / 2, bounds.width() / 2, XuLabel_, QStringLiteral("续订可领：0"));
  bar->addSubview(lingButton_);
  bar->addSubview(xuButton_);
  view()->addSubview(bar);

  auto weak = weakSelf();
  lingButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->ClickLingBtn();
  });
  xuButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->ClickBottomXuBtn();
  });
}

std::shared_ptr<kit::Button> FlowPackagePageController::claimHalf(double x, double width,
                                                                  std::shared_ptr<kit::Label>& label,
                                                                  const QString& text) {
  auto button = std::make_shared<kit::Button>(kit::Rect(x, 0, width, kClaimBarHeight), kit::Button::Type::Custom);
  // The bean icon and the label are placed around the half's centre. For a half 160 wide, the icon
  // starts at x 18, and the label starts at x 38 and is 112 wide, taking the bar's full height.
  auto bean = std::make_shared<kit::ImageView>(kit::Rect(width / 2 - 62, (kClaimBarHeight - 20) / 2, 16, 20));
  bean->setImage(kit::Image::named(QStringLiteral("Home_dou")));
  button->addSubview(bean);
  label = ProductViews::label(kit::Rect(width / 2 - 42, 0, width / 2 + 32, kClaimBarHeight), text,
                              kit::Font::systemFont(14), hex("#F89800"));
  button->addSubview(label);
  return button;
}

void FlowPackagePageController::LoadHeadView() {
  const double width = ProductViews::screenWidth();
  // The banner and the head are 20% of the screen width high, for example 75 on a 375-wide screen.
  // The head is built here, but it enters the table only once a list reply carries advertisements.
  banner_ = ProductViews::banner(kit::Rect(0, 0, width, width * 0.2), QStringLiteral("pay_banner"),
                                 std::static_pointer_cast<kit::BannerViewDelegate>(
                                     std::static_pointer_cast<FlowPackagePageController>(sharedController())));
  headView_ = std::make_shared<kit::View>(kit::Rect(0, 0, width, width * 0.2));
  headView_->addSubview(banner_);
}

void FlowPackagePageController::bannerViewDidSelectItemAtIndex(kit::BannerView&, long index) {
  // The tap does nothing before a list reply has arrived, or when that reply had no advertisement
  // list. An index outside the stored list is ignored.
  if (!tempFlowListModel || !tempFlowListModel->adInfo.adInfoList) return;
  const auto& list = *tempFlowListModel->adInfo.adInfoList;
  if (index < 0 || size_t(index) >= list.size()) return;
  const AdInfoListModel& entry = list.at(size_t(index));
  // Optional texts that are absent are passed as empty strings.
  JumpToPageByAdInfoWithId(entry.id, entry.title.value_or(QString()), entry.openType, entry.clientRedirect,
                           entry.image.value_or(QString()), entry.url.value_or(QString()), entry.objId);
}

void FlowPackagePageController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void FlowPackagePageController::DisplayBottomView(qint64 orderScore, qint64 monthScore) {
  // Only the labels are rewritten from the passed values; the caller sets the stored score fields.
  lingLabe_->setText(kit::text::format(QStringLiteral("订购可领：%ld"), orderScore));
  XuLabel_->setText(kit::text::format(QStringLiteral("续订可领：%ld"), monthScore));
}

// --- Requests ---

void FlowPackagePageController::requestData() {
  // Shared with the claim values' request: the first reply hides it.
  Tip::tipProgress(QString(), view());
  WebService::sharedInstance().asyncRequestFlowCenterWithCategoryId(
      categoryId_,
      MainThread::bind(weakSelf(),
                       [](FlowPackagePageController& self, const FlowListModel& model) {
                         // Counted for listRepliesHandled before anything else, on success as on
                         // failure.
                         ++self.listReplies_;
                         Tip::tipHideOnView(self.view());
                         self.tempFlowListModel = model;
                         // The list is rebuilt from scratch on each reply, and types with no
                         // flowList or an empty one are left out. cellForRow and didSelectRow
                         // depend on this when they dereference flowList without a check.
                         self.dataArray_.clear();
                         for (const FlowTypeListModel& type :
                              model.flowTypeList.value_or(std::vector<FlowTypeListModel>{})) {
                           if (type.flowList && !type.flowList->empty()) self.dataArray_.push_back(type);
                         }
                         // The banner header is set only when advertisements come back. A reply
                         // without them leaves the table header as it was.
                         if (model.adInfo.adInfoList && !model.adInfo.adInfoList->empty()) {
                           self.tabelView_->setTableHeaderView(self.headView_);
                           ProductViews::showBannerEntries(*self.banner_, *model.adInfo.adInfoList);
                         }
                         self.tabelView_->reloadData();
                         // An empty result, such as a category in which every type has an empty
                         // list, shows the no-data panel. Otherwise, a panel left by an earlier
                         // reply is removed.
                         if (self.dataArray_.empty()) {
                           ErrorTipsView::show_errorView_when_nodata_onView(self.view());
                         } else {
                           ErrorTipsView::hideError_viewOnView(self.view());
                         }
                       }),
      MainThread::bind(weakSelf(), [weak = weakSelf()](FlowPackagePageController& self, const kit::Error& error) {
        // A failure leaves dataArray_ and tempFlowListModel as any earlier reply set them.
        ++self.listReplies_;
        Tip::tipError(error.description, self.view());
        // No packages to show: the network-error panel over the page, whose tap asks again.
        ErrorTipsView::show_errorView_when_netbug_onView(self.view(), [weak] {
          auto page = weak.lock();
          if (!page) return;
          page->requestData();
          // The claim values are requested again only when their last request failed, so a bar
          // that loaded is not reloaded.
          if (page->scoreFailed_) page->RequstBottomDouNumber();
        });
      }));
}

void FlowPackagePageController::RequstBottomDouNumber() {
  Tip::tipProgress(QString(), view());
  WebService::sharedInstance().asyncRequestOrderFlowScore(
      MainThread::bind(weakSelf(),
                       [](FlowPackagePageController& self, qint64 orderScore, qint64 monthScore, qint64 receiveId) {
                         ++self.scoreReplies_;
                         // A success clears scoreFailed_, so the network panel's retry stops
                         // requesting the claim values.
                         self.scoreFailed_ = false;
                         Tip::tipHideOnView(self.view());
                         self.OrderScoreNumber_ = orderScore;
                         self.MonthScoreNumber_ = monthScore;
                         // The receive id is kept because the renewal claim sends it back.
                         self.ReceiveIdNumber_ = receiveId;
                         self.DisplayBottomView(orderScore, monthScore);
                       }),
      MainThread::bind(weakSelf(), [](FlowPackagePageController& self, const kit::Error& error) {
        ++self.scoreReplies_;
        // The failure is marked for the retry in requestData's network panel, and the bar keeps
        // its previous values.
        self.scoreFailed_ = true;
        Tip::tipError(error.description, self.view());
      }));
}

void FlowPackagePageController::ClickLingBtn() {
  // The count is checked before any request. With 0 beans, which includes the time before the
  // score reply arrives, only an error tip shows.
  if (OrderScoreNumber_ == 0) {
    Tip::tipError(kNothingToClaim, view());
    return;
  }
  Tip::tipProgress(QString(), view());
  WebService::sharedInstance().asyncRequestOrderFlowScorePost(
      MainThread::bind(weakSelf(),
                       [](FlowPackagePageController& self) {
                         // After an order claim, only the order count and its label reset; the
                         // renewal count and the receive id stay.
                         self.OrderScoreNumber_ = 0;
                         self.lingLabe_->setText(kit::text::format(QStringLiteral("订购可领：%d"), 0));
                         Tip::tipSuccess(QStringLiteral("领豆成功"), self.view());
                       }),
      MainThread::bind(weakSelf(), [](FlowPackagePageController& self, const kit::Error& error) {
        Tip::tipError(error.description, self.view());
      }));
}

void FlowPackagePageController::ClickBottomXuBtn() {
  // The same guard as in ClickLingBtn, applied to the renewal count.
  if (MonthScoreNumber_ == 0) {
    Tip::tipError(kNothingToClaim, view());
    return;
  }
  Tip::tipProgress(QString(), view());
  // Sends the receive id from the last score reply. If no reply has arrived, MonthScoreNumber_ is
  // still 0 and the guard above has already returned.
  WebService::sharedInstance().asyncRequestFlowOrderStorePostWithReceiveId(
      ReceiveIdNumber_,
      MainThread::bind(weakSelf(),
                       [](FlowPackagePageController& self) {
                         self.MonthScoreNumber_ = 0;
                         self.XuLabel_->setText(kit::text::format(QStringLiteral("续订可领：%d"), 0));
                         Tip::tipSuccess(QStringLiteral("领取成功"), self.view());
                       }),
      MainThread::bind(weakSelf(), [](FlowPackagePageController& self, const kit::Error& error) {
        // On failure the count and the label stay as they were, so the claim can be tapped again.
        Tip::tipError(error.description, self.view());
      }));
}

// --- Table ---

long FlowPackagePageController::numberOfSections(kit::TableView&) { return long(dataArray_.size()); }

long FlowPackagePageController::numberOfRows(kit::TableView&, long section) {
  // Each kept type is one section. value_or covers a missing list, although dataArray_ holds none.
  // at throws for a section past the end.
  return long(dataArray_.at(size_t(section)).flowList.value_or(std::vector<FlowItemModel>{}).size());
}

std::optional<double> FlowPackagePageController::heightForRow(kit::TableView&, const kit::IndexPath&) {
  return kRowHeight;
}

std::shared_ptr<kit::TableViewCell> FlowPackagePageController::cellForRow(kit::TableView& tableView,
                                                                          const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<AddFlowCell>(tableView.dequeueReusableCell(AddFlowCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<AddFlowCell>();
  // The section and the row index directly into dataArray_ and the type's flowList, which is the
  // same list that numberOfRows counts.
  cell->loadCell(dataArray_.at(size_t(indexPath.section)).flowList->at(size_t(indexPath.row)));
  return cell;
}

void FlowPackagePageController::didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) {
  // The row is deselected first, so it does not stay highlighted when the user comes back.
  tableView.deselectRow(indexPath, true);
  const FlowItemModel& item = dataArray_.at(size_t(indexPath.section)).flowList->at(size_t(indexPath.row));
  auto detail = std::make_shared<AddFlowDetailCenterController>();
  detail->setAddFlowId(item.id);
  // The detail opens with relation id 0. Nothing is pushed when the page has no navigation
  // controller.
  detail->setRelationId(0);
  if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}

std::shared_ptr<kit::View> FlowPackagePageController::viewForHeader(kit::TableView&, long section) {
  const double width = ProductViews::screenWidth();
  // The header indents the type's description by four spaces and is 26 high, which matches
  // heightForHeader.
  auto header =
      ProductViews::label(kit::Rect(0, 0, width, kSectionHeaderHeight),
                          QStringLiteral("    ") + ProductViews::describe(dataArray_.at(size_t(section)).typeDesc),
                          kit::Font::systemFont(14), hex("#939393"));
  header->setBackgroundColor(hex("#EEEEEE"));
  return header;
}

std::optional<double> FlowPackagePageController::heightForHeader(kit::TableView&, long) { return kSectionHeaderHeight; }
