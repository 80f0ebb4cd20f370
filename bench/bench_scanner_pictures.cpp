// deps: kit_ui
// The QR scanner's picture source on a machine without a camera, showing a folder of 500 photos of
// 4000 x 3000 pixels (the album benchmark's JPEGs of about 3.3 MB, every fifth turned by its
// orientation mark) as the scanner does, a picture a quarter second so that a run goes through a
// few dozen of them. The main thread runs as a window's would: each pass runs what is ready, then
// waits for the next frame's time (60 a second). Reports, in one iteration of FLOW_BENCH_SECONDS
// (8 unless set): `longest_run_ms` (the most the main thread was busy in one go), `first_frame_ms`
// (start until the first frame came), `frames` and `pictures` (frames handed on and the distinct
// photos among them), `peak_rss_mib` and `budget_peak_mib` (the most the shared picture budget of
// 48 MB held). Goal: no pass above one frame's work (16 ms). FLOW_BENCH_PHOTOS=n changes the
// number of photos.

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <sys/resource.h>
#include <thread>

#include "bench/PhotoFolder.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/services/ImageFileFrameSource.h"

namespace {

using benchphotos::Clock;
using benchphotos::msSince;

constexpr double kFrameSeconds = 1.0 / 60;

void BM_ScannerShowsAFolderOfPhotos(benchmark::State& state) {
  const int count =
      qEnvironmentVariableIsEmpty("FLOW_BENCH_PHOTOS") ? 500 : qEnvironmentVariableIntValue("FLOW_BENCH_PHOTOS");
  const double seconds =
      qEnvironmentVariableIsEmpty("FLOW_BENCH_SECONDS") ? 8 : qEnvironmentVariable("FLOW_BENCH_SECONDS").toDouble();
  QTemporaryDir pictures;
  qint64 photoBytes = 0;
  if (!benchphotos::makeFolder(pictures.path(), count, &photoBytes)) {
    state.SkipWithError("the photos could not be written");
    return;
  }
  const qint64 budgetBefore = kit::PictureBudget::shared().peakBytes();

  for (auto _ : state) {
    kit::ImageFileFrameSource::Options options;
    options.secondsPerPicture = 0.25;
    auto source = kit::ImageFileFrameSource::make(pictures.path(), options);
    int frames = 0;
    QSet<QString> shown;
    double firstFrameMs = -1;
    double longestRun = 0;
    const auto started = Clock::now();
    source->startDelivering(
        [&](const kit::VideoFrame& frame) {
          if (frames++ == 0) firstFrameMs = msSince(started);
          shown.insert(frame.stillName);
        },
        nullptr);
    longestRun = msSince(started);
    while (msSince(started) < seconds * 1000) {
      const auto pass = Clock::now();
      kit::RunLoop::main().runUntilIdle();
      const double took = msSince(pass);
      longestRun = std::max(longestRun, took);
      if (took < kFrameSeconds * 1000) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kFrameSeconds * 1000 - took));
      }
    }
    source->stopDelivering();
    source.reset();
    kit::finishGlobalQueue(30);
    state.counters["longest_run_ms"] = longestRun;
    state.counters["first_frame_ms"] = firstFrameMs;
    state.counters["frames"] = frames;
    state.counters["pictures"] = double(shown.size());
  }
  benchphotos::countMemory(state, count, photoBytes, budgetBefore);
}
BENCHMARK(BM_ScannerShowsAFolderOfPhotos)->Unit(benchmark::kMillisecond)->Iterations(1);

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
