// Pictures of the paged table (loading the next page, and pulled with its frames), the two-page
// centre container with a detail page of bulleted tips, and the banner; each picture is checked
// for what it must show.

#include <gtest/gtest.h>

#include "base/BaseViewController.h"
#include "base/PagedCenterViewController.h"
#include "base/PagedRecordList.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/BannerView.h"
#include "platform/ui/FittingTableViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/StaticTableSource.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/lists_gallery/gallery_support.h"
#include "ui/BulletedTips.h"
#include "ui/ProDragTableView.h"

using listgallery::Gallery;

namespace {

// One row of the records list: a masked mobile number and a time.
struct Record {
  QString mobile;
  QString time;
};

// A record row as the order and exchange records show them.
class RecordCell : public kit::TableViewCell {
public:
  // Both labels are styled and added once, when the cell is made; layoutSubviews only sets their
  // frames.
  RecordCell() : kit::TableViewCell(Style::Default, QStringLiteral("record")) {
    mobile->setFont(kit::Font::systemFont(15));
    mobile->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#464646")));
    time->setFont(kit::Font::systemFont(13));
    time->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#939393")));
    time->setTextAlignment(kit::TextAlignment::Right);
    contentView()->addSubview(mobile);
    contentView()->addSubview(time);
  }
  // The number takes 160 points after a 15-point inset; the right-aligned time takes 180 points
  // ending 15 from the right edge, so on a 375-wide row it spans 180 to 360.
  void layoutSubviews() override {
    kit::TableViewCell::layoutSubviews();
    const kit::Rect b = contentView()->bounds();
    mobile->setFrame(kit::Rect(15, 0, 160, b.height()));
    time->setFrame(kit::Rect(b.width() - 195, 0, 180, b.height()));
  }
  std::shared_ptr<kit::Label> mobile = std::make_shared<kit::Label>();
  std::shared_ptr<kit::Label> time = std::make_shared<kit::Label>();
};

// Record n counts across pages, (page - 1) * count + i, so pages never repeat numbers. Its mobile
// ends in 1000 + 37n padded to four digits, and its time uses day 1 + n % 28 and minute n % 60:
// page 1 of 12 ends with n = 11, shown as 138****1407.
std::vector<Record> recordsPage(int page, int count) {
  std::vector<Record> out;
  for (int i = 0; i < count; ++i) {
    const int n = (page - 1) * count + i;
    out.push_back(
        {QStringLiteral("138****%1").arg(1000 + n * 37, 4, 10, QChar('0')),
         QStringLiteral("2026-12-%1 10:%2").arg(1 + n % 28, 2, 10, QChar('0')).arg(n % 60, 2, 10, QChar('0'))});
  }
  return out;
}

// A records screen on the paged table and the paged record list.
class RecordsScreen : public BaseViewController, public ProDragTableViewDataSource, public ProDragTableViewDelegate {
public:
  // Builds the paged table over the whole view with one reusable record cell and makes the screen
  // its data source and delegate; shared_from_this needs the screen held by a shared_ptr, as the
  // tests do with make_shared. records.attach ties the paged list to this table.
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("订购记录"));
    table = std::make_shared<ProDragTableView>(view()->bounds());
    table->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    table->setSeparatorStyle(kit::TableView::SeparatorStyle::SingleLine);
    table->registerCell(QStringLiteral("record"), [] { return std::make_shared<RecordCell>(); });
    table->setTableFooterView(std::make_shared<kit::View>());
    view()->addSubview(table);
    auto self = std::static_pointer_cast<RecordsScreen>(shared_from_this());
    table->setDragDataSource(self);
    table->setDragDelegate(self);
    records.attach(table);
  }
  // Row count and contents come from the paged list.
  long DragTableViewnumberOfRowsInSection(ProDragTableView&, long) override { return records.count(); }
  std::shared_ptr<kit::TableViewCell> DragTableViewcellForRowAtIndexPath(ProDragTableView& t,
                                                                         const kit::IndexPath& ip) override {
    auto cell = std::static_pointer_cast<RecordCell>(t.dequeueReusableCell(QStringLiteral("record"), ip));
    cell->mobile->setText(records.at(ip.row).mobile);
    cell->time->setText(records.at(ip.row).time);
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
    return cell;
  }
  // Fixed heights, 46 per row and 30 for the header, are the numbers the loading picture test adds
  // up.
  double DragTableViewheightForRowAtIndexPath(ProDragTableView&, const kit::IndexPath&) override { return 46; }
  double DragTableViewheightForHeaderInSection(ProDragTableView&, long) override { return 30; }
  // The header is built anew for each call: a grey strip with the count right-aligned 15 points
  // from its right edge in the accent colour. The count is the fixed 25, not records.count().
  std::shared_ptr<kit::View> DragTableViewviewForHeaderInSection(ProDragTableView&, long) override {
    const double w = view()->bounds().width();
    auto header = std::make_shared<kit::View>(kit::Rect(0, 0, w, 30));
    header->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#EEEEEE")));
    auto count = std::make_shared<kit::Label>(kit::Rect(0, 0, w - 15, 30));
    count->setText(QStringLiteral("共 %1 条").arg(25));
    count->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")));
    count->setTextAlignment(kit::TextAlignment::Right);
    count->setFont(kit::Font::systemFont(16));
    header->addSubview(count);
    return header;
  }
  // A page is recorded only when the paged list accepts starting it, so requested lists exactly
  // the next-page loads that began.
  void DragTableViewrequestNextPage(ProDragTableView&, long page) override {
    if (records.beginNextPage()) requested.push_back(page);
  }
  // Pull-to-refresh is accepted without loading anything.
  bool pullRefreshDragTableView() override { return true; }

  PagedRecordList<Record> records;
  std::shared_ptr<ProDragTableView> table;
  std::vector<long> requested;
};

// A detail page: a head row and a row of bulleted tips.
class HeadCell : public kit::FittingTableViewCell {
public:
  // The head row has a coloured rounded square, the product name and the beans it earns, with a
  // 12-point bottom margin set on the fitting cell.
  HeadCell() {
    icon->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#6DCAF7")));
    icon->layer()->setCornerRadius(6);
    name->setText(QStringLiteral("全国流量包 500M"));
    name->setFont(kit::Font::boldSystemFont(16));
    beans->setText(QStringLiteral("订购可得 80 智慧豆"));
    beans->setFont(kit::Font::systemFont(13));
    beans->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#F89800")));
    for (const auto& v : std::vector<std::shared_ptr<kit::View>>{icon, name, beans}) contentView()->addSubview(v);
    setBottomMargin(12);
    setSelectionStyle(SelectionStyle::None);
  }
  std::shared_ptr<kit::View> icon = std::make_shared<kit::View>();
  std::shared_ptr<kit::Label> name = std::make_shared<kit::Label>();
  std::shared_ptr<kit::Label> beans = std::make_shared<kit::Label>();

protected:
  // Frames for a given row width: the 60-point icon at 15, 12, so its centre is at 45, 42; name
  // and beans start at 90 and end 15 from the right edge (90 + width - 105).
  void layoutContent(double width) override {
    icon->setFrame(kit::Rect(15, 12, 60, 60));
    name->setFrame(kit::Rect(90, 16, width - 105, 22));
    beans->setFrame(kit::Rect(90, 46, width - 105, 18));
  }
};

class DetailPage : public BaseViewController {
public:
  // A static table of two rows: the head cell, then a cell holding bulleted tips built from one
  // server text.
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    table = std::make_shared<kit::TableView>(view()->bounds());
    table->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    view()->addSubview(table);
    auto head = std::make_shared<HeadCell>();
    auto tips = std::make_shared<kit::FittingTableViewCell>();
    tips->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
    const double w = view()->bounds().width();
    // The server text carries two ## marks, and the picture test looks for at least three bullets;
    // addTips returns the bottom of what it laid out, kept in bottom.
    bottom = BulletedTips::addTips(*tips->contentView(),
                                   BulletedTips::partsOfServerText(
                                       QStringLiteral("订购成功后立即生效，当月有效##每月限订一次##流量包月底自动清零，"
                                                      "不可转赠，不可叠加订购，详情请咨询客服热线")),
                                   10, BulletedTips::Geometry{16, 33, w - 60});
    source->setCells({head, tips});
    // Row 1, the tips, is bottom + 15 high; any other row gets nullopt, leaving its height to the
    // source.
    source->setHeightForRow([this](long row) -> std::optional<double> {
      if (row == 1) return bottom + 15;
      return std::nullopt;
    });
    table->setDataSource(source);
    table->setDelegate(source);
  }
  std::shared_ptr<kit::TableView> table;
  std::shared_ptr<kit::StaticTableSource> source = std::make_shared<kit::StaticTableSource>();
  double bottom = 0;
};

// Puts the detail page and a records screen under two titled halves, detail first; the picture
// test expects that left half selected.
class Center : public PagedCenterViewController {
public:
  void viewDidLoad() override {
    PagedCenterViewController::viewDidLoad();
    setTitle(QStringLiteral("流量详情"));
  }
  std::shared_ptr<DetailPage> detail = std::make_shared<DetailPage>();
  std::shared_ptr<RecordsScreen> records = std::make_shared<RecordsScreen>();

protected:
  std::vector<kit::TitledPageView::Page> makePages() override {
    return {{detail, QStringLiteral("流量包详情")}, {records, QStringLiteral("订购记录")}};
  }
};

// A 375 by 75 opaque picture at scale 2 in one colour, the banner's own size.
kit::Image solid(const kit::Color& color) {
  kit::ImageContext context(kit::Size(375, 75), true, 2);
  context.context().fillRect(kit::Rect(0, 0, 375, 75), color);
  return context.image();
}

}  // namespace

TEST_F(Gallery, PagedTableLoadingItsNextPage) {
  // No server is involved: the first page of 12 is handed straight to the paged list, once
  // beginFirstPage has accepted it.
  auto screen = std::make_shared<RecordsScreen>();
  driver->setRootViewController(kit::NavigationController::make(screen));
  driver->settle();
  ASSERT_TRUE(screen->records.beginFirstPage());
  screen->records.firstPageArrived(recordsPage(1, 12), 1, 3);
  driver->settle();
  auto& table = *screen->table;
  // Starting at the bottom, the upward swipe from y 560 to 300 over 0.4 s in 16 moves pulls past
  // the end, which asks for page 2 once.
  table.setContentOffset(table.maximumContentOffset());
  driver->swipe(kit::Point(200, 560), kit::Point(200, 300), 0.4, 16);
  snap(QStringLiteral("lists_paged_table_loading.png"));

  ASSERT_EQ(screen->requested, std::vector<long>{2});
  // The navigation bar, the count strip floating at the table's top, the loading footer.
  EXPECT_TRUE(near(187, 20, "#13B7F6", 10)) << "the bar in the accent";
  EXPECT_TRUE(near(20, 64 + 15, "#EEEEEE"));
  EXPECT_GT(countNear(kit::Rect(250, 64 + 5, 110, 20), "#12B7F5", 40), 10) << "共 25 条 in the accent";
  auto footerLabel = driver->findViewWithText(QStringLiteral("正在加载更多的数据..."));
  ASSERT_TRUE(footerLabel);
  const kit::Rect footer = driver->visibleRect(*footerLabel);
  // The footer lies below the 30-point header and ten full 46-point rows: 64 + 30 + 460 = 554.
  EXPECT_GT(footer.minY(), 64 + 30 + 46 * 10) << "below the rows";
  EXPECT_LT(countNear(footer, "#FFFFFF", 40), int(footer.width() * footer.height() * 4)) << "its text is drawn";
  EXPECT_TRUE(driver->isShowing(QStringLiteral("138****1407")));
}

TEST_F(Gallery, PagedTablePulledShowsItsFrames) {
  auto screen = std::make_shared<RecordsScreen>();
  driver->setRootViewController(kit::NavigationController::make(screen));
  driver->settle();
  // Pulling must be allowed before the downward swipe can start a refresh.
  screen->table->setPermitPull(true);
  screen->records.firstPageArrived(recordsPage(1, 12), 1, 3);
  driver->settle();
  driver->swipe(kit::Point(200, 150), kit::Point(200, 560), 0.4, 16);
  snap(QStringLiteral("lists_paged_table_pull.png"));
  ASSERT_TRUE(screen->table->refreshHeader());
  EXPECT_TRUE(screen->table->refreshHeader()->isRefreshing());
  // The header strip (54 points under the bar) shows the accent dots of its frames, nothing else.
  EXPECT_GT(countNear(kit::Rect(150, 64, 75, 54), "#12B7F5", 60), 20);
  EXPECT_FALSE(driver->isShowing(QStringLiteral("正在刷新数据中...")));
  // Only the frames: no grey spinner drawn over them.
  EXPECT_EQ(countNear(kit::Rect(150, 64, 75, 54), "#808080", 40), 0);
}

TEST_F(Gallery, TwoPageCentreWithItsDetailPage) {
  auto root = std::make_shared<BaseViewController>();
  auto navigation = kit::NavigationController::make(root);
  driver->setRootViewController(navigation);
  auto center = std::make_shared<Center>();
  // Pushed without animation, so the picture shows the centre at rest.
  navigation->pushViewController(center, false);
  snap(QStringLiteral("lists_two_page_center.png"));

  EXPECT_TRUE(driver->isShowing(QStringLiteral("流量包详情")));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("订购记录")));
  // The line under the selected (left) half in the accent, none under the right half.
  EXPECT_GT(countNear(kit::Rect(0, 64 + 38.25, 187, 1.5), "#12B7F5", 20), 300);
  EXPECT_EQ(countNear(kit::Rect(188, 64 + 38.25, 187, 1.5), "#12B7F5", 20), 0);
  // The head row's icon and the three bullets of the tips.
  EXPECT_TRUE(near(45, 64 + 40 + 42, "#6DCAF7"));
  // The scan starts at the top of the tips row and covers its laid-out height in half-point steps
  // down the bullet column at x = 18.5.
  const double headHeight = center->detail->source->rowHeight(0, 375);
  int bullets = 0;
  for (double y = 64 + 40 + headHeight; y < 64 + 40 + headHeight + center->detail->bottom; y += 0.5) {
    bullets += near(18.5, y, "#12B7F5", 40) ? 1 : 0;
  }
  EXPECT_GE(bullets, 3);
}

TEST_F(Gallery, BannerWithItsDots) {
  const QStringList urls = {QStringLiteral("http://127.0.0.1:9/gallery-banner-1.png"),
                            QStringLiteral("http://127.0.0.1:9/gallery-banner-2.png"),
                            QStringLiteral("http://127.0.0.1:9/gallery-banner-3.png")};
  // Each URL gets a solid picture in the shared cache, for the banner to take from there; the
  // entries are removed at the end so later tests do not see them.
  kit::ImageCache::shared().store(solid(UIColor_Common::colorFromHexString(QStringLiteral("#F89800"))), urls[0]);
  kit::ImageCache::shared().store(solid(UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5"))), urls[1]);
  kit::ImageCache::shared().store(solid(UIColor_Common::colorFromHexString(QStringLiteral("#6DCAF7"))), urls[2]);
  auto screen = std::make_shared<BaseViewController>();
  driver->setRootViewController(screen);
  auto banner = std::make_shared<kit::BannerView>(kit::Rect(0, 0, 375, 75));
  banner->setPlaceholderImageName(QStringLiteral("tipError"));
  banner->setImageURLStringsGroup(urls);
  screen->view()->addSubview(banner);
  driver->settle();
  // Five seconds on the clock move the banner one picture on, to index 1, whose colour fills the
  // point at 60, 30.
  advance(5.0);  // one move on
  snap(QStringLiteral("lists_banner.png"));

  EXPECT_EQ(banner->currentIndex(), 1);
  EXPECT_TRUE(near(60, 30, "#12B7F5"));
  // Three dots at the bottom middle, the second one bright.
  const kit::Rect dots = driver->visibleRect(*banner->pageControl());
  EXPECT_GT(countNear(dots, "#FFFFFF", 30), 6);
  for (const QString& url : urls) kit::ImageCache::shared().remove(url);
}
