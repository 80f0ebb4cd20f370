// deps: flow_ui kit_ui
// One frame of the grid collection layout with 1,000 items while scrolling, at the device
// screen (375 x 667 points at scale 2): a two-column grid with a header and a footer in a
// collection view; each step moves the offset on, lays the view out (the layout pass and the
// cells that come into view) and draws the screen.
// Goal: under 4 ms a frame.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerRenderer.h"
#include "ui/DLCollectionViewGridLayout.h"

namespace {

constexpr double kWidth = 375;
constexpr double kHeight = 667;
constexpr double kScale = 2;
constexpr long kItems = 1000;

class Tile : public kit::CollectionViewCell {
public:
  Tile() {
    label_ = std::make_shared<kit::Label>(kit::Rect(0, 0, 100, 20));
    label_->setFont(kit::Font::systemFont(13));
    contentView()->addSubview(label_);
    contentView()->setBackgroundColor(kit::Color::fromRGBA(0.95, 0.97, 1));
  }
  void show(long item) {
    label_->setText(QStringLiteral("商品 %1").arg(item));
    label_->setFrame(kit::Rect(8, bounds().height() - 28, bounds().width() - 16, 20));
  }

private:
  std::shared_ptr<kit::Label> label_;
};

class Source : public kit::CollectionViewDataSource {
public:
  long numberOfItems(kit::CollectionView&, long section) override { return section == 0 ? kItems : 0; }
  std::shared_ptr<kit::CollectionViewCell> cellForItem(kit::CollectionView& view, const kit::IndexPath& path) override {
    auto cell = std::static_pointer_cast<Tile>(view.dequeueReusableCell(QStringLiteral("tile"), path));
    cell->show(path.item());
    return cell;
  }
};

void BM_GridLayoutScrollFrame(benchmark::State& state) {
  auto layout = std::make_shared<DLCollectionViewGridLayout>();
  layout->setNumberOfCellsPerRow(2);
  layout->setMarginSize(kit::Size(10, 8));
  layout->setPaddingSize(kit::Size(6, 6));
  layout->setHeaderSize(kit::Size(kWidth, 44));
  layout->setFooterSize(kit::Size(kWidth, 30));
  long passes = 0;
  layout->setCalcCellHeight([&passes](double width) {
    ++passes;
    return width * 1.2;
  });
  auto source = std::make_shared<Source>();
  auto view = std::make_shared<kit::CollectionView>(kit::Rect(0, 0, kWidth, kHeight), layout);
  view->setBackgroundColor(kit::Color::whiteColor());
  view->registerCell(QStringLiteral("tile"), [] { return std::make_shared<Tile>(); });
  view->setDataSource(source);
  view->reloadData();
  view->layoutIfNeeded();

  QImage image(int(kWidth * kScale), int(kHeight * kScale), QImage::Format_ARGB32_Premultiplied);
  passes = 0;
  long frames = 0;
  size_t cells = 0;
  const double maxOffset = view->contentSize().height - kHeight;
  double offset = 0;
  for (auto _ : state) {
    offset += 37;
    if (offset > maxOffset) offset = 0;
    view->setContentOffset(kit::Point(0, offset));
    // The layout pass runs each frame, as it does when the bounds move.
    layout->invalidateLayout();
    view->layoutIfNeeded();
    kit::LayerRenderer::prepare(*view);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(kScale, kScale);
    kit::LayerRenderer::render(*view->layer(), painter, kit::RunLoop::main().now());
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
    cells += view->visibleCells().size();
    ++frames;
  }
  // What a frame did: layout passes (1 each), cells on screen, and the share of the picture the
  // tiles cover (their light blue), so a frame that drew nothing shows as 0.
  long tinted = 0;
  for (int y = 0; y < image.height(); y += 4) {
    for (int x = 0; x < image.width(); x += 4) {
      const QColor c = image.pixelColor(x, y);
      tinted += c.blue() == 255 && c.red() < 250 && c.red() > 230;
    }
  }
  state.counters["items"] = double(kItems);
  state.counters["passes_per_frame"] = double(passes) / double(std::max(1L, frames));
  state.counters["cells_per_frame"] = double(cells) / double(std::max(1L, frames));
  state.counters["tile_share"] = double(tinted) / double((image.width() / 4) * (image.height() / 4));
}
BENCHMARK(BM_GridLayoutScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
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
