/*
 * Lists the user's data coupons in three groups, unused, used and expired, below a header of three
 * count buttons that scroll to their group. An add button at the bottom opens a web page. request
 * loads everything, and its reply sets the counts, the add link and the three lists that the table
 * callbacks read through rows and section. Two notifications reload the list, one at once and one
 * after a delay, and viewWillAppear reloads when isNeedFresh_ is set. Rows in the used and expired
 * groups can be removed locally, and tapping a row opens the coupon's detail unless its exchange
 * is still in progress.
 */
#include "products/FlowTicket_ViewController.h"

#include <QStringList>

#include "Categories/UIButton_SSEdgeInsets.h"
#include "base/Routing.h"
#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "products/FlowTicketTableViewCell.h"
#include "products/ProductViews.h"
#include "products/RulesCard.h"
#include "products/TicketDetail_ViewController.h"
#include "ui/EYTextPopupView.h"
#include "ui/ErrorTipsView.h"
#include "ui/Tip.h"

using ProductViews::hex;

namespace {

// The group names in section order. request maps a group to a section by matching its name against
// this table, and titleForHeader shows the names.
const QString kSectionNames[3] = {QStringLiteral("未使用"), QStringLiteral("已使用"), QStringLiteral("已过期")};

double scaled(double k) { return k * ProductViews::screenWidth() / 320.0; }

}  // namespace

const QString& FlowTicket_ViewController::rulesText() {
  // Built once on first use, and joined with newlines into one text for the rules card.
  static const QString text =
      QStringList{
          QStringLiteral("流量券的使用规则："),
          QStringLiteral("1.流量券在有效期内可使用，过期作废;"),
          QStringLiteral("2.流量券使用后无法撤回;"),
          QStringLiteral("3.流量券使用后，流量立即到账，当月月底失效;"),
          QStringLiteral("4.流量券删除后不可找回，未使用流量券不可删除;"),
          QStringLiteral("5.部分套餐用户如velko卡、个人定制套餐、按时长计费套餐等暂不支持使用流量券。"),
          QStringLiteral("6.所有活动与苹果公司无关"),
      }
          .join(u'\n');
  return text;
}

FlowTicket_ViewController::FlowTicket_ViewController() = default;
FlowTicket_ViewController::~FlowTicket_ViewController() = default;

void FlowTicket_ViewController::registerWithRouting() {
  // The route takes no parameters, and each call makes a new screen.
  Routing::sharedInstance().registerScreen(
      Routing::Route::Coupons, [](const Routing::Params&) { return std::make_shared<FlowTicket_ViewController>(); });
}

std::weak_ptr<FlowTicket_ViewController> FlowTicket_ViewController::weakSelf() {
  return std::static_pointer_cast<FlowTicket_ViewController>(sharedController());
}

std::vector<ticketListModel>& FlowTicket_ViewController::rows(long index) {
  // Any index other than 0 or 1, including a negative one, selects the expired list. section does
  // the same without allowing changes.
  return index == 0 ? dataArray1 : index == 1 ? dataArray2 : dataArray3;
}

const std::vector<ticketListModel>& FlowTicket_ViewController::section(long index) const {
  return index == 0 ? dataArray1 : index == 1 ? dataArray2 : dataArray3;
}

// --- Set-up ---

void FlowTicket_ViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto weak = weakSelf();
  // Each observer hands its work to the main thread through a weak reference, so the notification
  // centre does not keep the screen alive.
  refreshObserver_ =
      kit::NotificationCenter::defaultCenter().observe(kRefreshNotification, [weak](const kit::Notification&) {
        MainThread::post(weak, [](FlowTicket_ViewController& self) { self.receiveNotifi(); });
      });
  refresh2Observer_ =
      kit::NotificationCenter::defaultCenter().observe(kRefresh2Notification, [weak](const kit::Notification&) {
        MainThread::post(weak, [](FlowTicket_ViewController& self) { self.receiveNotifi2(); });
      });
  setTitle(QStringLiteral("流量券"));
  initNav();
  // The reply comes on the main queue, after the views below exist.
  request();
  // Builds the header, the empty-state views, the table and the add button. The table must exist
  // before the cell is registered below.
  creatMain();
  myTableView_->registerCell(FlowTicketTableViewCell::kReuseIdentifier,
                             [] { return std::make_shared<FlowTicketTableViewCell>(); });
}

void FlowTicket_ViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The flag is cleared after the request, so the next appearance does not reload again.
  if (isNeedFresh_) {
    request();
    isNeedFresh_ = false;
  }
}

void FlowTicket_ViewController::initNav() {
  rulesButton_ = std::make_shared<kit::Button>(kit::Rect(0, 0, 19, 19), kit::Button::Type::Custom);
  rulesButton_->setBackgroundImage(kit::Image::named(QStringLiteral("ticket_wenhao")), kit::Normal);
  // Both states use the same picture, so the button does not change when pressed.
  rulesButton_->setBackgroundImage(kit::Image::named(QStringLiteral("ticket_wenhao")), kit::Highlighted);
  auto weak = weakSelf();
  rulesButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->clickRightItem();
  });
  navigationItem()->setRightBarButtonItem(kit::BarButtonItem::withCustomView(rulesButton_));
}

std::shared_ptr<kit::Button> FlowTicket_ViewController::countButton(double x, double width, double height,
                                                                    const char* image, const QString& title) {
  auto button = std::make_shared<kit::Button>(kit::Rect(x, 0, width, height), kit::Button::Type::Custom);
  button->setImage(kit::Image::named(QString::fromLatin1(image)), kit::Normal);
  button->setTitle(title, kit::Normal);
  button->setTitleColor(hex("#464646"), kit::Normal);
  button->setFont(kit::Font::systemFont(16));
  // Puts the picture above the title, 10 apart, in a button that fills the whole header height.
  UIButton_SSEdgeInsets::setImageUpTitleDownWithSpacing(*button, 10);
  return button;
}

void FlowTicket_ViewController::creatMain() {
  const double width = ProductViews::screenWidth();
  const double height = view()->bounds().height();
  const double headerHeight = scaled(95);
  auto header = ProductViews::filled(kit::Rect(0, 0, width, headerHeight), kit::Color::whiteColor());
  view()->addSubview(header);
  // The titles start at 0 and take the reply's counts in request.
  btn1_ = countButton(0, width / 3, headerHeight, "ticket_btn1", QStringLiteral("0张未使用"));
  btn2_ = countButton(width / 3, width / 3, headerHeight, "ticket_btn2", QStringLiteral("0张已使用"));
  btn3_ = countButton(width * 2 / 3, width / 3, headerHeight, "ticket_btn3", QStringLiteral("0张已过期"));
  auto weak = weakSelf();
  btn1_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->UnusedBtn();
  });
  btn2_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->UsedBtn();
  });
  btn3_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->overdueBtn();
  });
  view()->addSubview(btn1_);
  view()->addSubview(btn2_);
  view()->addSubview(btn3_);
  view()->addSubview(ProductViews::filled(kit::Rect(0, headerHeight, width, 1), hex("#EEEEEE")));

  // Behind the table: what shows while there is no coupon.
  auto empty = std::make_shared<kit::ImageView>(
      kit::Rect((width - scaled(90)) / 2, headerHeight + scaled(80), scaled(90), scaled(70)));
  // On a 320-wide screen the picture is 90×70 at (115, 175), and the text sits 20 below it.
  empty->setImage(kit::Image::named(QStringLiteral("ticket_empty")));
  view()->addSubview(empty);
  auto emptyText = ProductViews::label(kit::Rect((width - 200) / 2, empty->frame().maxY() + 20, 200, 50),
                                       QStringLiteral("你现在还没有流量券\n感觉不会再爱了"), kit::Font::systemFont(16),
                                       hex("#939393"), kit::TextAlignment::Center);
  emptyText->setNumberOfLines(0);
  view()->addSubview(emptyText);

  // The table is added after the empty-state views, so it covers them, and hiding it reveals them.
  // It runs from just below the header's 1-high line down to the add button.
  myTableView_ = std::make_shared<kit::TableView>(
      kit::Rect(0, headerHeight + 1, width, height - kAddButtonHeight - headerHeight - 1),
      kit::TableView::Style::Plain);
  myTableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  myTableView_->setBackgroundColor(hex("#FBFBFB"));
  myTableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  auto self = std::static_pointer_cast<FlowTicket_ViewController>(sharedController());
  myTableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  myTableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  view()->addSubview(myTableView_);

  addButton_ = ProductViews::titledButton(kit::Rect(0, height - kAddButtonHeight, width, kAddButtonHeight),
                                          QStringLiteral("添加流量券"), kit::Color::whiteColor(),
                                          kit::Button::defaultTitleFont(), hex("#12B7F5"));
  // The add button is pinned to the bottom by its autoresizing mask while the table stretches
  // above it.
  addButton_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleTopMargin);
  addButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->addTicketBtn();
  });
  view()->addSubview(addButton_);
}

// --- Loading ---

void FlowTicket_ViewController::request() {
  Tip::tipProgress(QString(), view());
  WebService::sharedInstance().asyncFlowTicketPagesuccess(
      MainThread::bind(
          weakSelf(),
          [](FlowTicket_ViewController& self, const TicketListNewModel& model) {
            // Counted before anything else, on success as on failure.
            ++self.repliesHandled_;
            Tip::tipHideOnView(self.view());
            // The link is optional. When the reply has none, addTicketBtn opens the web page
            // without a link.
            self.AddTicketUrl_ = model.wapUrl;
            // The counts are the reply's own, not the lengths of the lists.
            self.btn1_->setTitle(kit::text::format(QStringLiteral("%ld张未使用"), model.notUseCount), kit::Normal);
            self.btn2_->setTitle(kit::text::format(QStringLiteral("%ld张已使用"), model.usedCount), kit::Normal);
            self.btn3_->setTitle(kit::text::format(QStringLiteral("%ld张已过期"), model.overCount), kit::Normal);
            for (const groupListModel& group : model.groupList.value_or(std::vector<groupListModel>{})) {
              // A name matching neither of the first two, whatever it is, lands in the expired
              // section. A group absent from the reply leaves its list as the last load set it,
              // and when two groups share a name, the later one wins.
              const long section = group.groupName == kSectionNames[0]   ? 0
                                   : group.groupName == kSectionNames[1] ? 1
                                                                         : 2;
              self.rows(section) = group.ticketList.value_or(std::vector<ticketListModel>{});
            }
            // When all three lists are empty the table hides, and the empty-state picture and text
            // behind it show.
            const bool any = !self.dataArray1.empty() || !self.dataArray2.empty() || !self.dataArray3.empty();
            self.myTableView_->setHidden(!any);
            self.myTableView_->reloadData();
            // Removes any network panel left by an earlier failure.
            ErrorTipsView::hideError_viewOnView(self.view());
          }),
      MainThread::bind(weakSelf(), [weak = weakSelf()](FlowTicket_ViewController& self, const kit::Error& error) {
        ++self.repliesHandled_;
        // The table hides even when an earlier load filled it.
        self.myTableView_->setHidden(true);
        Tip::tipError(error.description, self.view());
        // Not "no coupons": the network-error panel over the screen, whose tap asks again.
        ErrorTipsView::show_errorView_when_netbug_onView(self.view(), [weak] {
          if (auto screen = weak.lock()) screen->request();
        });
      }));
}

// The plain refresh notification reloads at once.
void FlowTicket_ViewController::receiveNotifi() { request(); }

void FlowTicket_ViewController::receiveNotifi2() {
  // The other notification shows kProcessingText first and reloads after kReloadDelay. The weak
  // reference means a screen that has gone by then is not asked to reload.
  Tip::tipSuccess(kProcessingText, view());
  auto weak = weakSelf();
  kit::after(kReloadDelay, [weak] {
    if (auto self = weak.lock()) self->request();
  });
}

// --- Actions ---

void FlowTicket_ViewController::selectFirstRow(long section) {
  // Nothing scrolls for an empty group, whose header is also 0 high.
  if (rows(section).empty()) return;
  // A selection that opens nothing: it only brings the group into view.
  myTableView_->selectRow(kit::IndexPath{section, 0}, true, kit::TableView::ScrollPosition::Top);
}

void FlowTicket_ViewController::UnusedBtn() { selectFirstRow(0); }
void FlowTicket_ViewController::UsedBtn() { selectFirstRow(1); }
void FlowTicket_ViewController::overdueBtn() { selectFirstRow(2); }

void FlowTicket_ViewController::addTicketBtn() {
  Routing::Params params;
  // Without a link from a reply, the web page is pushed with default parameters.
  if (AddTicketUrl_) params.urlString = *AddTicketUrl_;
  Routing::sharedInstance().push(navigationController(), Routing::Target{Routing::Route::WebPage, params}, true);
}

void FlowTicket_ViewController::clickRightItem() { showAlertWithCustomView(); }

void FlowTicket_ViewController::showAlertWithCustomView() {
  const double width = ProductViews::screenWidth();
  // The card is the screen width less 100. On a 320-wide screen it is 220 wide, the title is
  // centred at x 60, and the text is 200 wide with 10 free on each side.
  const double cardWidth = width - 100;
  RulesCard::Geometry geometry;
  geometry.card = kit::Size(cardWidth, 300);
  geometry.title = kit::Rect((cardWidth - 100) / 2, 10, 100, 30);
  geometry.text = kit::Rect(10, 40, width - 120, 250);
  // The shown card is kept so that btnClick can close it.
  _alert = RulesCard::show(geometry, rulesText());
}

void FlowTicket_ViewController::btnClick() {
  // Does nothing when no card has been shown.
  if (_alert) _alert->close();
}

// --- Table ---

long FlowTicket_ViewController::numberOfSections(kit::TableView&) { return 3; }

long FlowTicket_ViewController::numberOfRows(kit::TableView&, long section) { return long(rows(section).size()); }

QString FlowTicket_ViewController::titleForHeader(kit::TableView&, long section) {
  // Out-of-range sections get the expired name, as they do in rows.
  return kSectionNames[section < 0 || section > 2 ? 2 : section];
}

std::optional<double> FlowTicket_ViewController::heightForHeader(kit::TableView&, long section) {
  // Empty groups get no header height, so their titles stay out of sight.
  return rows(section).empty() ? 0.0 : 44.0;
}

std::optional<double> FlowTicket_ViewController::heightForRow(kit::TableView&, const kit::IndexPath&) {
  // Every coupon row has the same height.
  return kRowHeight;
}

std::shared_ptr<kit::TableViewCell> FlowTicket_ViewController::cellForRow(kit::TableView& tableView,
                                                                          const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<FlowTicketTableViewCell>(
      tableView.dequeueReusableCell(FlowTicketTableViewCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<FlowTicketTableViewCell>();
  // These are set on every call, not only when the cell is created, so a dequeued cell gets them
  // too.
  cell->setBackgroundColor(hex("#FBFBFB"));
  cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
  // at throws for a row past the end of the list.
  cell->loadCell(rows(indexPath.section).at(size_t(indexPath.row)));
  return cell;
}

bool FlowTicket_ViewController::canEditRow(kit::TableView&, const kit::IndexPath& indexPath) {
  // Unused coupons cannot be deleted.
  return indexPath.section == 1 || indexPath.section == 2;
}

void FlowTicket_ViewController::commitEditingStyle(kit::TableView& tableView, EditingStyle,
                                                   const kit::IndexPath& indexPath) {
  auto& list = rows(indexPath.section);
  // An out-of-range row changes nothing.
  if (indexPath.row < 0 || size_t(indexPath.row) >= list.size()) return;
  // Only here: the server keeps the coupon, and the next load brings it back.
  list.erase(list.begin() + indexPath.row);
  // The row leaves the table only after the list has shrunk, so the table's new count from
  // numberOfRows matches.
  tableView.deleteRows({indexPath}, kit::TableView::RowAnimation::Automatic);
}

void FlowTicket_ViewController::didSelectRow(kit::TableView&, const kit::IndexPath& indexPath) {
  const auto& list = rows(indexPath.section);
  if (indexPath.row < 0 || size_t(indexPath.row) >= list.size()) return;
  const ticketListModel& coupon = list.at(size_t(indexPath.row));
  // Only an unused coupon with status 1 and isRetry 0 shows the notice and stops here; every other
  // coupon opens the detail.
  if (indexPath.section == 0 && coupon.status == 1 && coupon.isRetry == 0) {
    EYTextPopupView::popViewWithTitle(QStringLiteral("温馨提示"), QStringLiteral("流量券兑换正在处理中，请耐心等候"),
                                      kit::StringTable::localizedString(QStringLiteral("取消")),
                                      kit::StringTable::localizedString(QStringLiteral("确定")), true, {}, {}, {});
    return;
  }
  auto detail = std::make_shared<TicketDetail_ViewController>();
  // The detail receives the row's model. Nothing is pushed when the screen has no navigation
  // controller.
  detail->setTicketListMod(coupon);
  if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}
