// deps: kit_ui
// Frames of the view layer at the device screen (375 x 667 points at scale 2): a full screen of
// 200 views with text, the same screen with every text changed (so every label lays out
// again), plain and with every label shrinking its text to fit, one step of scrolling a
// 1,000-row table (tiling the rows that come into view and drawing the screen), and a change
// until the desktop window has drawn it. Goal: each frame under 4 ms.

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Screen.h"
#include "platform/host/HostWindow.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kWidth = 375;
constexpr double kHeight = 667;
constexpr double kScale = 2;

kit::Color accent() { return kit::Color::fromRGBA(18 / 255.0, 183 / 255.0, 245 / 255.0); }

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
  // Pixels darker than mid-grey: text and icons, so a run that drew nothing shows as 0.
  [[nodiscard]] double darkPixels() const {
    long count = 0;
    for (int y = 0; y < pixels_.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(pixels_.constScanLine(y));
      for (int x = 0; x < pixels_.width(); ++x) count += qGray(line[x]) < 128;
    }
    return double(count);
  }

private:
  QImage pixels_;
};

// 50 rows of four labels (a title, a value, a note and a badge) on row backgrounds: 200 views
// with text, 250 views in all. Shrinking: every label shrinks its text to fit (down to half its
// size), and the texts are longer, so that most of them do.
struct Screen200 {
  std::shared_ptr<kit::View> root = std::make_shared<kit::View>(kit::Rect(0, 0, kWidth, kHeight));
  std::vector<std::shared_ptr<kit::Label>> labels;
  bool shrinking = false;

  explicit Screen200(bool shrink = false) : shrinking(shrink) {
    root->setBackgroundColor(kit::Color::fromWhite(251 / 255.0));
    const double rowHeight = kHeight / 50;
    for (int row = 0; row < 50; ++row) {
      auto line = std::make_shared<kit::View>(kit::Rect(0, row * rowHeight, kWidth, rowHeight));
      line->setBackgroundColor(row % 2 ? kit::Color::whiteColor() : kit::Color::fromWhite(0.96));
      root->addSubview(line);
      const double widths[4] = {120, 90, 110, 55};
      double x = 0;
      for (int column = 0; column < 4; ++column) {
        auto label = std::make_shared<kit::Label>(kit::Rect(x, 0, widths[column], rowHeight));
        label->setFont(column == 0 ? kit::Font::boldSystemFont(11) : kit::Font::systemFont(10));
        label->setTextColor(column == 3 ? accent() : kit::Color::fromWhite(0.23));
        label->setTextAlignment(column == 1 ? kit::TextAlignment::Right : kit::TextAlignment::Left);
        if (shrinking) {
          label->setAdjustsFontSizeToFitWidth(true);
          label->setMinimumScaleFactor(0.5);
        }
        line->addSubview(label);
        labels.push_back(label);
        x += widths[column];
      }
    }
    setTexts(0);
  }

  void setTexts(int generation) {
    for (size_t i = 0; i < labels.size(); ++i) {
      const int n = int(i / 4) + generation;
      if (shrinking) {
        switch (i % 4) {
          case 0: labels[i]->setText(QStringLiteral("省内通用流量包 %1 号（本月有效）").arg(n)); break;
          case 1: labels[i]->setText(QStringLiteral("本月已用 %1M / 共 %2M").arg(n * 3 % 1024).arg(1024)); break;
          case 2: labels[i]->setText(QStringLiteral("本月智慧豆余额: %1 个可兑换").arg(n * 17)); break;
          default: labels[i]->setText(QStringLiteral("+%1 个智慧豆").arg(n % 50)); break;
        }
        continue;
      }
      switch (i % 4) {
        case 0: labels[i]->setText(QStringLiteral("流量包 %1 号").arg(n)); break;
        case 1: labels[i]->setText(QStringLiteral("%1M/%2M").arg(n * 3 % 1024).arg(1024)); break;
        case 2: labels[i]->setText(QStringLiteral("智慧豆:%1").arg(n * 17)); break;
        default: labels[i]->setText(QStringLiteral("+%1").arg(n % 50)); break;
      }
    }
  }

  // The labels whose text is wider than they are at its font's size.
  [[nodiscard]] double tooWide() const {
    int count = 0;
    for (const auto& label : labels) count += label->sizeThatFits({}).width > label->bounds().width();
    return count;
  }
};

void BM_Screen200ViewsWithText(benchmark::State& state) {
  Screen200 screen;
  Frame frame;
  frame.draw(*screen.root);
  for (auto _ : state) {
    frame.draw(*screen.root);
    benchmark::DoNotOptimize(frame.pixels().constBits());
  }
  state.counters["dark_pixels"] = frame.darkPixels();
}
BENCHMARK(BM_Screen200ViewsWithText)->Unit(benchmark::kMillisecond);

void BM_Screen200ViewsWithNewText(benchmark::State& state) {
  Screen200 screen;
  Frame frame;
  int generation = 0;
  for (auto _ : state) {
    screen.setTexts(++generation);
    frame.draw(*screen.root);
    benchmark::DoNotOptimize(frame.pixels().constBits());
  }
  state.counters["dark_pixels"] = frame.darkPixels();
}
BENCHMARK(BM_Screen200ViewsWithNewText)->Unit(benchmark::kMillisecond);

// As above, with every label shrinking its text to fit (`too_wide`: how many have to).
void BM_Screen200ShrinkingViewsWithNewText(benchmark::State& state) {
  Screen200 screen(true);
  Frame frame;
  int generation = 0;
  for (auto _ : state) {
    screen.setTexts(++generation);
    frame.draw(*screen.root);
    benchmark::DoNotOptimize(frame.pixels().constBits());
  }
  state.counters["dark_pixels"] = frame.darkPixels();
  state.counters["too_wide"] = screen.tooWide();
}
BENCHMARK(BM_Screen200ShrinkingViewsWithNewText)->Unit(benchmark::kMillisecond);

kit::Image rowIcon() {
  kit::ImageContext context(kit::Size(30, 30), false, kScale);
  context.context().setFillColor(accent());
  context.context().fillEllipseInRect(kit::Rect(1, 1, 28, 28));
  return context.image();
}

// A thousand rows of a subtitle cell with an icon and a disclosure mark.
class Rows : public kit::TableViewDataSource {
public:
  long numberOfRows(kit::TableView&, long) override { return 1000; }
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& table, const kit::IndexPath& indexPath) override {
    auto cell = table.dequeueReusableCell(QStringLiteral("row"));
    if (!cell) {
      cell = std::make_shared<kit::TableViewCell>(kit::TableViewCell::Style::Subtitle, QStringLiteral("row"));
      cell->setAccessoryType(kit::TableViewCell::AccessoryType::DisclosureIndicator);
    }
    cell->textLabel()->setText(QStringLiteral("第 %1 条消息：本月流量使用提醒").arg(indexPath.row + 1));
    cell->detailTextLabel()->setText(
        QStringLiteral("2026-12-%1 10:%2").arg(indexPath.row % 28 + 1).arg(indexPath.row % 60));
    cell->imageView()->setImage(icon_);
    return cell;
  }

private:
  kit::Image icon_ = rowIcon();
};

void BM_ScrollTable1000Rows(benchmark::State& state) {
  auto root = std::make_shared<kit::View>(kit::Rect(0, 0, kWidth, kHeight));
  auto table = std::make_shared<kit::TableView>(kit::Rect(0, 0, kWidth, kHeight));
  table->setRowHeight(60);
  auto rows = std::make_shared<Rows>();
  table->setDataSource(rows);
  root->addSubview(table);
  Frame frame;
  frame.draw(*root);
  const double maxOffset = 1000 * 60 - kHeight;
  double offset = 0;
  for (auto _ : state) {
    // About one finger flick's step per frame; every few frames rows leave and come in.
    offset += 23;
    if (offset > maxOffset) offset = 0;
    table->setContentOffset(kit::Point(0, offset));
    frame.draw(*root);
    benchmark::DoNotOptimize(frame.pixels().constBits());
  }
  state.counters["visible_cells"] = double(table->visibleCells().size());
  state.counters["dark_pixels"] = frame.darkPixels();
}
BENCHMARK(BM_ScrollTable1000Rows)->Unit(benchmark::kMillisecond);

// From a change of the text of one of the 200 labels to the desktop window (offscreen) having
// drawn it: how long the window waits to notice, and its frame. Real time.
void BM_ChangeToWindowFrame(benchmark::State& state) {
  Screen200 screen;
  auto controller = std::make_shared<kit::ViewController>();
  auto window = kit::Window::make();
  window->setRootViewController(controller);
  window->makeKeyAndVisible();
  controller->view()->addSubview(screen.root);
  kit::HostWindow host(window);
  bool painted = false;
  QEventLoop loop;
  host.setPaintObserver([&](bool starting) {
    if (starting) return;
    painted = true;
    loop.quit();
  });
  host.show();
  host.repaint();
  // Bounded: a window that never draws counts as missed rather than hanging the run.
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
  int generation = 0;
  int missed = 0;
  for (auto _ : state) {
    painted = false;
    screen.labels[size_t(generation % 200)]->setText(QStringLiteral("第 %1 次").arg(++generation));
    bound.start(1000);
    if (!painted) loop.exec();
    bound.stop();
    missed += !painted;
  }
  state.counters["missed"] = missed;
}
BENCHMARK(BM_ChangeToWindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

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
  // FLOW_BENCH_PNG=folder keeps one frame of each for a look.
  if (const QString folder = qEnvironmentVariable("FLOW_BENCH_PNG"); !folder.isEmpty()) {
    Screen200 screen;
    Frame frame;
    frame.draw(*screen.root);
    frame.pixels().save(folder + QStringLiteral("/bench_screen200.png"));
  }
  benchmark::Shutdown();
  return 0;
}
