// deps: earn flow_base flow_ui kit_ui
// The share sheet from the coordinator's call to its first frame over a screen (seven ways, the
// copy text), and one scroll step of the share-to-earn list: 100 content rows of the list's own
// row with its text and its picture (from the shared image cache, in memory after the first
// look-up, each 100 points high and as wide as its aspect), measured as the screen measures them.
// Both at the device screen, 375 x 667 points at scale 2. Goal: under 4 ms a frame.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <vector>

#include "earn/SharePopupView.h"
#include "earn/ShareTableViewCell.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayerRenderer.h"
#include "ui/ProDragTableView.h"

namespace {

constexpr double kWidth = 375;
constexpr double kHeight = 667;
constexpr double kScale = 2;
constexpr int kPictures = 12;
constexpr int kRows = 100;

QString pictureUrl(int i) { return QStringLiteral("http://127.0.0.1:9/images/share_%1.png").arg(i); }

// Campaign pictures of a few sizes and colours, as an earlier visit left them in the cache.
void fillCache() {
  for (int i = 0; i < kPictures; ++i) {
    kit::ImageContext context(kit::Size(600, 300 + (i % 4) * 40), true, 1);
    context.context().setFillColor(kit::Color::fromHSB(double(i) / kPictures, 0.5, 0.9));
    context.context().fillRect(kit::Rect(0, 0, 600, 460));
    context.context().setFillColor(kit::Color::whiteColor());
    context.context().fillEllipseInRect(kit::Rect(220, 60, 160, 160));
    kit::ImageCache::shared().store(context.image(), pictureUrl(i));
  }
}

// The share list's rows as the screen makes them: the row, its measured height, its picture.
class ShareRows : public ProDragTableViewDataSource, public ProDragTableViewDelegate {
public:
  ShareRows() {
    for (int i = 0; i < kRows; ++i) {
      ShareInfoModel model;
      model.id = i + 1;
      model.shareCount = 1000 - i * 7;
      model.title = QStringLiteral("活动 %1").arg(i);
      model.content =
          i % 3 == 0 ? QStringLiteral(
                           "流量节来了,订购流量包赢智慧豆!每天签到领智慧豆,连续签到奖励更多,邀请好友注册双方各得流量")
                     : QStringLiteral("每天签到领智慧豆 %1").arg(i);
      model.imgPath = pictureUrl(i % kPictures);
      records.push_back(model);
    }
  }
  long DragTableViewnumberOfRowsInSection(ProDragTableView&, long) override { return long(records.size()); }
  double DragTableViewheightForRowAtIndexPath(ProDragTableView&, const kit::IndexPath& ip) override {
    auto& height = heights[ip.row];
    if (height == 0) height = ShareTableViewCell::heightForModel(records[std::size_t(ip.row)], kWidth);
    return height;
  }
  std::shared_ptr<kit::TableViewCell> DragTableViewcellForRowAtIndexPath(ProDragTableView& table,
                                                                         const kit::IndexPath& ip) override {
    auto cell =
        std::static_pointer_cast<ShareTableViewCell>(table.dequeueReusableCell(ShareTableViewCell::kReuseIdentifier));
    cell->setThreeModel(records[std::size_t(ip.row)]);
    return cell;
  }

  std::vector<ShareInfoModel> records;
  std::map<long, double> heights;
};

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

private:
  QImage pixels_;
};

void BM_ShareSheetOpenToFirstFrame(benchmark::State& state) {
  auto root = std::make_shared<kit::View>(kit::Rect(0, 0, kWidth, kHeight));
  root->setBackgroundColor(kit::Color::fromWhite(0.98));
  const QStringList ways{QStringLiteral("微信好友"), QStringLiteral("微信朋友圈"), QStringLiteral("QQ好友"),
                         QStringLiteral("QQ空间"),   QStringLiteral("新浪微博"),   QStringLiteral("人人网"),
                         QStringLiteral("短信")};
  // The way pictures are read once, as the first share of a run does.
  for (const QString& way : ways) benchmark::DoNotOptimize(SharePopupView::imageWithType(way, false));
  Frame frame;
  std::size_t built = 0;
  for (auto _ : state) {
    auto sheet = SharePopupView::popupInViewtitlecopyTextsocialListsocailButtonClicked(
        root, QStringLiteral("分享可得10智慧豆"), QStringLiteral("分享给好友,每次分享都能赚智慧豆"), ways,
        [](SharePopupView&, qint32) {});
    frame.draw(*root);
    benchmark::DoNotOptimize(frame.pixels().constBits());
    built += sheet->wayButtons().size();
    state.PauseTiming();
    sheet->removeFromSuperview();
    kit::RunLoop::main().discardPending();
    state.ResumeTiming();
  }
  state.counters["way_buttons"] = double(built) / double(state.iterations());
}
BENCHMARK(BM_ShareSheetOpenToFirstFrame)->Unit(benchmark::kMillisecond);

// The frame once the panel has slid up (the sheet as the user reads it).
void BM_ShareSheetShownFrame(benchmark::State& state) {
  auto root = std::make_shared<kit::View>(kit::Rect(0, 0, kWidth, kHeight));
  root->setBackgroundColor(kit::Color::fromWhite(0.98));
  const QStringList ways{QStringLiteral("微信好友"), QStringLiteral("微信朋友圈"), QStringLiteral("QQ好友"),
                         QStringLiteral("QQ空间"),   QStringLiteral("新浪微博"),   QStringLiteral("人人网"),
                         QStringLiteral("短信")};
  auto sheet = SharePopupView::popupInViewtitlecopyTextsocialListsocailButtonClicked(
      root, QStringLiteral("分享可得10智慧豆"), QStringLiteral("分享给好友,每次分享都能赚智慧豆"), ways,
      [](SharePopupView&, qint32) {});
  kit::RunLoop::main().advance(SharePopupView::kAnimationSeconds + 0.1);
  Frame frame;
  for (auto _ : state) {
    frame.draw(*root);
    benchmark::DoNotOptimize(frame.pixels().constBits());
  }
  state.counters["panel_top"] = sheet->contentView()->frame().y();
}
BENCHMARK(BM_ShareSheetShownFrame)->Unit(benchmark::kMillisecond);

void BM_ScrollShareListWithPictures(benchmark::State& state) {
  fillCache();
  auto root = std::make_shared<kit::View>(kit::Rect(0, 0, kWidth, kHeight));
  auto table = std::make_shared<ProDragTableView>(kit::Rect(0, 64, kWidth, kHeight - 64));
  table->setBackgroundColor(kit::Color::fromWhite(0.93));
  table->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  table->registerCell(ShareTableViewCell::kReuseIdentifier, [] { return ShareTableViewCell::make(); });
  auto rows = std::make_shared<ShareRows>();
  table->setDragDataSource(rows);
  table->setDragDelegate(rows);
  table->setPagedEnable(true);
  table->adaptWithCurrentPage(1, 1);
  root->addSubview(table);
  table->reloadData();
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
  double sized = 0;
  for (const auto& cell : table->visibleCells()) {
    if (auto row = std::dynamic_pointer_cast<ShareTableViewCell>(cell)) sized += row->pictureWidth() > 0 ? 1 : 0;
  }
  state.counters["rows"] = double(rows->records.size());
  state.counters["visible_cells"] = double(table->visibleCells().size());
  state.counters["pictures_sized"] = sized;
}
BENCHMARK(BM_ScrollShareListWithPictures)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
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
