// deps: kit_ui
// The photo album (the image picker's library) opened over a screen with 500 photos of 4000 x 3000
// pixels in its folder (JPEGs of about 3.3 MB; every fifth one carries an orientation mark that
// turns it upright a quarter), at the device screen (375 x 667 points at scale 2), then scrolled
// to its end a quick flick's step a frame. The main thread runs as a window's would: each pass runs
// what is ready, lays the window out and draws a frame, then waits for the next frame's time.
// Reports, in one iteration: the time from the tap that opens the album until the first row's
// thumbnails show (`first_row_ms`) and until every thumbnail in view shows (`screen_ms`), the
// time from the last scroll step until the end's thumbnails show (`end_ms`; -1 and the number
// missing, `end_missing`, when they do not show within 20 s), the longest pass
// (`longest_pass_ms`: the most the main thread was busy in one go, its frame included;
// `longest_run_ms` the same without drawing the frame), the
// process's peak resident memory (`peak_rss_mib`) and the most the shared picture budget held
// (`budget_peak_mib`). Goals: the first row within a few frames, no pass above one frame's work
// (16 ms) beyond the frame itself, the budget far below its 48 MB so that other pictures still fit.
// FLOW_BENCH_PHOTOS=n changes the number of photos.

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/PhotoFolder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/Screen.h"
#include "platform/host/Driver.h"
#include "platform/services/ImagePickerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

using benchphotos::Clock;
using benchphotos::msSince;

constexpr double kWidth = 375;
constexpr double kHeight = 667;
constexpr double kScale = 2;
constexpr double kFrameSeconds = 1.0 / 60;
// Points a frame: a quick flick.
constexpr double kScrollStep = 60;

// A bitmap of the device screen, reused by every frame the way a window's backing store is.
class Frame {
public:
  Frame() : pixels_(int(kWidth * kScale), int(kHeight * kScale), QImage::Format_ARGB32_Premultiplied) {}
  void draw(kit::View& root) {
    kit::LayerRenderer::prepare(root);
    pixels_.fill(Qt::white);
    QPainter painter(&pixels_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(kScale, kScale);
    kit::LayerRenderer::render(*root.layer(), painter, kit::RunLoop::main().now());
  }
  [[nodiscard]] const QImage& pixels() const { return pixels_; }

private:
  QImage pixels_;
};

// Whether every thumbnail whose square shows in the grid has its picture.
bool thumbnailsInViewShown(const kit::ImagePickerController& picker, const kit::ScrollView& grid) {
  const kit::Rect shown = grid.bounds();
  int inView = 0;
  for (const auto& button : picker.thumbnailButtons()) {
    if (!button->frame().intersects(shown)) continue;
    ++inView;
    if (button->currentBackgroundImage().isNull()) return false;
  }
  return inView > 0;
}

int missingInView(const kit::ImagePickerController& picker, const kit::ScrollView& grid) {
  int missing = 0;
  for (const auto& button : picker.thumbnailButtons()) {
    if (button->frame().intersects(grid.bounds()) && button->currentBackgroundImage().isNull()) ++missing;
  }
  return missing;
}

bool firstRowShown(const kit::ImagePickerController& picker) {
  const auto& buttons = picker.thumbnailButtons();
  if (buttons.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    if (buttons[i]->frame().y() > 10 || buttons[i]->currentBackgroundImage().isNull()) return false;
  }
  return true;
}

void BM_OpenAndScrollTheAlbum(benchmark::State& state) {
  const int count =
      qEnvironmentVariableIsEmpty("FLOW_BENCH_PHOTOS") ? 500 : qEnvironmentVariableIntValue("FLOW_BENCH_PHOTOS");
  QTemporaryDir pictures;
  qint64 photoBytes = 0;
  if (!benchphotos::makeFolder(pictures.path(), count, &photoBytes)) {
    state.SkipWithError("the photos could not be written");
    return;
  }
  qputenv("FLOWAPP_PICTURES", pictures.path().toUtf8());
  const qint64 budgetBefore = kit::PictureBudget::shared().peakBytes();

  for (auto _ : state) {
    kit::testing::Driver driver(kit::Size(kWidth, kHeight), kScale);
    auto screen = std::make_shared<kit::ViewController>();
    driver.setRootViewController(screen);
    Frame frame;
    frame.draw(driver.window());
    double longest = 0;
    double longestRun = 0;
    // One pass of the main thread: what is ready, the window laid out and drawn; then the rest of
    // the frame's time.
    const auto pass = [&](const std::function<void()>& work) {
      const auto started = Clock::now();
      if (work) work();
      kit::RunLoop::main().runUntilIdle();
      driver.advance(kFrameSeconds);
      longestRun = std::max(longestRun, msSince(started));
      frame.draw(driver.window());
      const double took = msSince(started);
      longest = std::max(longest, took);
      if (took < kFrameSeconds * 1000) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kFrameSeconds * 1000 - took));
      }
    };
    const auto passUntil = [&](const std::function<bool()>& done, double limitSeconds) {
      const auto started = Clock::now();
      while (!done() && msSince(started) < limitSeconds * 1000) pass({});
      return done();
    };

    std::shared_ptr<kit::ImagePickerController> picker;
    const auto tapped = Clock::now();
    pass([&] {
      picker = std::make_shared<kit::ImagePickerController>();
      picker->setSourceType(kit::ImagePickerController::SourceType::PhotoLibrary);
      screen->presentViewController(picker, false);
    });
    const double clickMs = longest;
    if (!passUntil([&] { return firstRowShown(*picker); }, 120)) {
      state.SkipWithError("the first row did not show within 120 s");
      return;
    }
    const double firstRowMs = msSince(tapped);
    auto grid = driver.findView<kit::ScrollView>();
    if (!grid || !passUntil([&] { return thumbnailsInViewShown(*picker, *grid); }, 120)) {
      state.SkipWithError("the first screen of thumbnails did not show within 120 s");
      return;
    }
    const double screenMs = msSince(tapped);

    const double end = grid->maximumContentOffset().y;
    while (grid->contentOffset().y < end) {
      pass([&] { grid->setContentOffset(kit::Point(0, std::min(end, grid->contentOffset().y + kScrollStep))); });
    }
    const auto stopped = Clock::now();
    // The end's thumbnails may never come (no room left for them): how many are missing then.
    const bool endShown = passUntil([&] { return thumbnailsInViewShown(*picker, *grid); }, 20);
    state.counters["end_ms"] = endShown ? msSince(stopped) : -1;
    state.counters["end_missing"] = double(missingInView(*picker, *grid));
    state.counters["first_row_ms"] = firstRowMs;
    state.counters["screen_ms"] = screenMs;
    state.counters["tap_pass_ms"] = clickMs;
    state.counters["longest_pass_ms"] = longest;
    state.counters["longest_run_ms"] = longestRun;
    if (!qEnvironmentVariableIsEmpty("FLOW_BENCH_PNG")) {
      frame.pixels().save(qEnvironmentVariable("FLOW_BENCH_PNG") + QStringLiteral("/album_end.png"));
    }
    screen->dismissViewController(false);
    picker.reset();
    kit::RunLoop::main().runUntilIdle();
  }
  benchphotos::countMemory(state, count, photoBytes, budgetBefore);
  qunsetenv("FLOWAPP_PICTURES");
}
BENCHMARK(BM_OpenAndScrollTheAlbum)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("FLOWAPP_HOME", home.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("FLOW_SOURCE_DIR")) qputenv("FLOW_SOURCE_DIR", FLOW_SOURCE_DIR);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
