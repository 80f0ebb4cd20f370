/*
 * Drives the top-up entry screen. viewDidLoad builds the table and one reusable banner cell, then
 * sends the FlowPay request. A reply stores the ad info and the top-up URL, rebuilds the rows,
 * fills the banner when there are entries and reloads. A failure shows the network-error panel,
 * and a tap on that panel sends the request again. The rows are the banner, present only while the
 * ad list is non-empty, followed by two fixed choices. So hasBanner decides the height of row 0,
 * and how didSelectRow maps a tapped row to a choice.
 */
#include "products/AddFlowOneViewController.h"

#include "base/Routing.h"
#include "core/service/WebService.h"
#include "core/util/CommonUtil.h"
#include "core/util/MainThread.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "products/AddFlowCenterViewController.h"
#include "products/ProductViews.h"
#include "ui/ErrorTipsView.h"
#include "ui/Tip.h"

using ProductViews::hex;

AddFlowOneViewController::AddFlowOneViewController() = default;
AddFlowOneViewController::~AddFlowOneViewController() = default;

void AddFlowOneViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(
      Routing::Route::TopUpEntry, [](const Routing::Params&) { return std::make_shared<AddFlowOneViewController>(); });
}

bool AddFlowOneViewController::hasBanner() const {
  // An absent list and an empty list both count as no banner.
  return tempAdInfoModel.adInfoList && !tempAdInfoModel.adInfoList->empty();
}

void AddFlowOneViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(QStringLiteral("加流量"));
  tableView_ = std::make_shared<kit::TableView>(view()->bounds(), kit::TableView::Style::Plain);
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setBackgroundColor(hex("#FBFBFB"));
  tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  auto self = std::static_pointer_cast<AddFlowOneViewController>(sharedController());
  tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  auto footer = std::make_shared<kit::View>(kit::Rect());
  tableView_->setTableFooterView(footer);
  view()->addSubview(tableView_);
  // One banner cell lasts for the screen's whole life. initCells resizes it and adds it to cells_
  // only while there are banners.
  cell0 = std::make_shared<kit::TableViewCell>();
  cell0->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
  reqeustData();
}

void AddFlowOneViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void AddFlowOneViewController::reqeustData() {
  Tip::tipProgress(QString(), view());
  std::weak_ptr<AddFlowOneViewController> weak = std::static_pointer_cast<AddFlowOneViewController>(sharedController());
  WebService::sharedInstance().asyncReqeustFlowPayWithCmd(
      MainThread::bind(weak,
                       [](AddFlowOneViewController& self, const AdInfoModel& adInfo, const QVariant& flowUrl) {
                         ++self.repliesHandled_;
                         Tip::tipHideOnView(self.view());
                         // Must be stored first, because initCells and hasBanner both read it, and
                         // initCells creates banner_ before it is filled.
                         self.tempAdInfoModel = adInfo;
                         self.initCells();
                         // banner_ is used under the same condition that made initCells create it.
                         if (self.hasBanner()) ProductViews::showBannerEntries(*self.banner_, *adInfo.adInfoList);
                         self.FlowUrlString_ = flowUrl;
                         ErrorTipsView::hideError_viewOnView(self.view());
                         self.tableView_->reloadData();
                       }),
      MainThread::bind(weak, [weak](AddFlowOneViewController& self, const kit::Error& error) {
        // A failure leaves the rows and URL from any earlier reply as they were.
        ++self.repliesHandled_;
        Tip::tipError(error.description, self.view());
        // A failure is not an empty offer: the network-error panel, whose tap asks again.
        ErrorTipsView::show_errorView_when_netbug_onView(self.view(), [weak] {
          if (auto screen = weak.lock()) screen->reqeustData();
        });
      }));
}

void AddFlowOneViewController::initCells() {
  const double width = ProductViews::screenWidth();
  // Rebuilt from scratch on every reply, so repeated replies never duplicate rows.
  cells_.clear();
  if (hasBanner()) {
    // The old banner leaves the reusable cell first; otherwise banners would stack inside cell0.
    if (banner_) banner_->removeFromSuperview();
    auto self = std::static_pointer_cast<AddFlowOneViewController>(sharedController());
    // The banner is 40% of the screen width tall, inside a row 43% tall. On a 375-point screen
    // that is 150 inside 161.25.
    banner_ = ProductViews::banner(kit::Rect(0, 0, width, width * 0.4), QStringLiteral("pay_banner"),
                                   std::static_pointer_cast<kit::BannerViewDelegate>(self));
    cell0->setFrame(kit::Rect(0, 0, width, width * 0.43));
    cell0->contentView()->addSubview(banner_);
    cells_.push_back(cell0);
  }
  // The two choices always follow, giving two rows without a banner and three with one.
  cells_.push_back(createLabelCellWithTitle(QStringLiteral("流量包月"), QStringLiteral("立即生效,次月自动续订"),
                                            QStringLiteral("AddFlowOne_phone")));
  cells_.push_back(createLabelCellWithTitle(QStringLiteral("流量充值"), QStringLiteral("立即生效,当月有效"),
                                            QStringLiteral("AddFlowOne_pay")));
}

std::shared_ptr<kit::TableViewCell> AddFlowOneViewController::createLabelCellWithTitle(const QString& title,
                                                                                       const QString& labelTitle,
                                                                                       const QString& imageName) {
  const double width = ProductViews::screenWidth();
  auto cell = std::make_shared<kit::TableViewCell>();
  cell->setFrame(kit::Rect(0, 0, width, kRowHeight));
  cell->setBackgroundColor(kit::Color::whiteColor());
  cell->textLabel()->setText(title);
  cell->textLabel()->setTextColor(hex("#464646"));
  cell->textLabel()->setFont(kit::Font::systemFont(16));
  cell->imageView()->setImage(kit::Image::named(imageName));
  cell->setAccessoryType(kit::TableViewCell::AccessoryType::DisclosureIndicator);
  // A one-point line at y 44, the last point of the 45-point row.
  auto line = std::make_shared<kit::ImageView>(kit::Rect(0, 44, width, 1));
  line->setImage(kit::Image::named(QStringLiteral("line")));
  cell->addSubview(line);
  auto detail = ProductViews::label(kit::Rect(100, 0, width - 130, kRowHeight), labelTitle, kit::Font::systemFont(12),
                                    hex("#939393"), kit::TextAlignment::Right);
  detail->setBackgroundColor(kit::Color::clearColor());
  detail->setTag(100);
  cell->addSubview(detail);
  return cell;
}

void AddFlowOneViewController::bannerViewDidSelectItemAtIndex(kit::BannerView&, long index) {
  // A missing list, or a negative or out-of-range index, is ignored.
  if (!tempAdInfoModel.adInfoList || index < 0 || size_t(index) >= tempAdInfoModel.adInfoList->size()) return;
  const AdInfoListModel& entry = tempAdInfoModel.adInfoList->at(size_t(index));
  // Absent strings are passed on as empty ones.
  JumpToPageByAdInfoWithId(entry.id, entry.title.value_or(QString()), entry.openType, entry.clientRedirect,
                           entry.image.value_or(QString()), entry.url.value_or(QString()), entry.objId);
}

// --- Table ---

long AddFlowOneViewController::numberOfRows(kit::TableView&, long) { return long(cells_.size()); }

std::shared_ptr<kit::TableViewCell> AddFlowOneViewController::cellForRow(kit::TableView&,
                                                                         const kit::IndexPath& indexPath) {
  return cells_.at(size_t(indexPath.row));
}

std::optional<double> AddFlowOneViewController::heightForRow(kit::TableView&, const kit::IndexPath& indexPath) {
  // Must agree with initCells: row 0 is the banner cell only while hasBanner holds.
  if (hasBanner() && indexPath.row == 0) return ProductViews::screenWidth() * 0.43;
  return kRowHeight;
}

void AddFlowOneViewController::didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
  // Without a banner the rows move up by one.
  const long row = hasBanner() ? indexPath.row : indexPath.row + 1;
  auto navigation = navigationController();
  if (!navigation) return;
  if (row == 1) {
    navigation->pushViewController(std::make_shared<AddFlowCenterViewController>(), true);
  } else if (row == 2) {
    // While stringIsEmpty reports the top-up URL empty, for example before any reply, the tap does
    // nothing.
    if (CommonUtil::stringIsEmpty(FlowUrlString_)) return;
    Routing::Params params;
    params.urlString = FlowUrlString_.toString();
    Routing::sharedInstance().push(navigation, Routing::Target{Routing::Route::WebPage, params}, true);
  }
}
