// deps: flow_base flow_ui kit_ui
// One scroll step of a 1,000-row paged record list at the device screen (375 x 667 points at
// scale 2): the paged table of the list screens, filled page by page (100 pages of 10) through
// the paged record list, each row a package icon loaded through the image loader from the shared
// image cache (in memory after the first look-up), a name and a line of detail. Each step tiles
// the rows that come into view (their icons come from the cache) and draws the screen.
// Goal: under 4 ms a frame.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include "base/PagedRecordList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/TableViewCell.h"
#include "ui/ProDragTableView.h"

namespace {

constexpr double kWidth = 375;
constexpr double kHeight = 667;
constexpr double kScale = 2;
constexpr int kIcons = 24;
constexpr int kPages = 100;
constexpr int kPageSize = 10;

struct Package {
  QString icon;
  QString name;
  QString detail;
};

QString iconUrl(int i) { return QStringLiteral("http://127.0.0.1:9/icons/package-%1.png").arg(i); }

// Icons of a few colours, stored in the shared cache as a list screen's earlier visit left them.
void fillCache() {
  for (int i = 0; i < kIcons; ++i) {
    kit::ImageContext context(kit::Size(40, 40), false, kScale);
    context.context().setFillColor(kit::Color::fromHSB(double(i) / kIcons, 0.6, 0.95));
    context.context().fillEllipseInRect(kit::Rect(2, 2, 36, 36));
    kit::ImageCache::shared().store(context.image(), iconUrl(i));
  }
}

class PackageCell : public kit::TableViewCell {
public:
  PackageCell() : kit::TableViewCell(Style::Default, QStringLiteral("package")) {
    name->setFont(kit::Font::systemFont(15));
    detail->setFont(kit::Font::systemFont(12));
    detail->setTextColor(kit::Color::fromRGBA(0x93 / 255.0, 0x93 / 255.0, 0x93 / 255.0));
    for (const auto& v : std::vector<std::shared_ptr<kit::View>>{icon, name, detail}) contentView()->addSubview(v);
  }
  void layoutSubviews() override {
    kit::TableViewCell::layoutSubviews();
    icon->setFrame(kit::Rect(15, 10, 40, 40));
    name->setFrame(kit::Rect(68, 10, kWidth - 83, 20));
    detail->setFrame(kit::Rect(68, 34, kWidth - 83, 16));
  }
  std::shared_ptr<kit::ImageView> icon = std::make_shared<kit::ImageView>();
  std::shared_ptr<kit::Label> name = std::make_shared<kit::Label>();
  std::shared_ptr<kit::Label> detail = std::make_shared<kit::Label>();
};

class PackageList : public ProDragTableViewDataSource, public ProDragTableViewDelegate {
public:
  long DragTableViewnumberOfRowsInSection(ProDragTableView&, long) override { return records.count(); }
  std::shared_ptr<kit::TableViewCell> DragTableViewcellForRowAtIndexPath(ProDragTableView& table,
                                                                         const kit::IndexPath& indexPath) override {
    auto cell = std::static_pointer_cast<PackageCell>(table.dequeueReusableCell(QStringLiteral("package"), indexPath));
    const Package& p = records.at(indexPath.row);
    cell->name->setText(p.name);
    cell->detail->setText(p.detail);
    kit::ImageLoader::shared().setImage(cell->icon, p.icon, QStringLiteral("placeHoldSqure"));
    return cell;
  }
  double DragTableViewheightForRowAtIndexPath(ProDragTableView&, const kit::IndexPath&) override { return 60; }

  PagedRecordList<Package> records;
};

std::vector<Package> page(int number) {
  std::vector<Package> out;
  for (int i = 0; i < kPageSize; ++i) {
    const int n = (number - 1) * kPageSize + i;
    out.push_back({iconUrl(n % kIcons), QStringLiteral("全国流量包 %1M").arg(100 + n % 10 * 100),
                   QStringLiteral("订购可得 %1 智慧豆  已有 %2 人订购").arg(n % 90 + 10).arg(n * 7)});
  }
  return out;
}

// A bitmap of the device screen, reused by every frame the way a window's backing store is.
class Frame {
public:
  Frame() : pixels_(int(kWidth * kScale), int(kHeight * kScale), QImage::Format_ARGB32_Premultiplied) {}
  void draw(kit::View& root) {
    kit::LayerRenderer::prepare(root);
    pixels_.fill(Qt::white);
    QPainter painter(&pixels_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(kScale, kScale);
    kit::LayerRenderer::render(*root.layer(), painter, kit::RunLoop::main().now());
  }
  [[nodiscard]] const QImage& pixels() const { return pixels_; }
  // Pixels that are neither white nor grey: the icons, so a run without icons shows as 0.
  [[nodiscard]] double colouredPixels() const {
    long count = 0;
    for (int y = 0; y < pixels_.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(pixels_.constScanLine(y));
      for (int x = 0; x < pixels_.width(); ++x) {
        const QRgb p = line[x];
        count += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 60;
      }
    }
    return double(count);
  }

private:
  QImage pixels_;
};

void BM_ScrollPagedList1000RowsWithCachedIcons(benchmark::State& state) {
  fillCache();
  auto root = std::make_shared<kit::View>(kit::Rect(0, 0, kWidth, kHeight));
  auto table = std::make_shared<ProDragTableView>(kit::Rect(0, 0, kWidth, kHeight));
  table->registerCell(QStringLiteral("package"), [] { return std::make_shared<PackageCell>(); });
  auto list = std::make_shared<PackageList>();
  table->setDragDataSource(list);
  table->setDragDelegate(list);
  list->records.attach(table);
  root->addSubview(table);
  (void)list->records.beginFirstPage();
  list->records.firstPageArrived(page(1), 1, kPages);
  for (int p = 2; p <= kPages; ++p) {
    (void)list->records.beginNextPage();
    list->records.nextPageArrived(page(p), p, kPages);
  }
  kit::RunLoop::main().advance(1);  // the inserted rows' fades end
  Frame frame;
  frame.draw(*root);
  const double maxOffset = table->maximumContentOffset().y;
  double offset = 0;
  for (auto _ : state) {
    offset += 23;  // about one finger flick's step per frame
    if (offset > maxOffset) offset = 0;
    table->setContentOffset(kit::Point(0, offset));
    frame.draw(*root);
    benchmark::DoNotOptimize(frame.pixels().constBits());
  }
  state.counters["rows"] = double(list->records.count());
  state.counters["visible_cells"] = double(table->visibleCells().size());
  state.counters["coloured_pixels"] = frame.colouredPixels();
  state.counters["footer"] = table->refreshFooter() ? 1 : 0;
}
BENCHMARK(BM_ScrollPagedList1000RowsWithCachedIcons)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The image cache lives in the app home: a private one for the run.
  QTemporaryDir home;
  qputenv("FLOWAPP_HOME", home.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("FLOW_SOURCE_DIR")) qputenv("FLOW_SOURCE_DIR", FLOW_SOURCE_DIR);
  QApplication app(argc, argv);
  kit::Screen::main().setSize(kit::Size(kWidth, kHeight));
  kit::Screen::main().setScale(kScale);
  kit::RunLoop::main().setVirtualClockForTesting(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
