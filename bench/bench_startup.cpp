// deps: interface_server_lib core
// Start-up: the time from starting the app's process to its first rendered home frame, with a
// stored session, headless, against a local stand-in server, next to the floor: a minimal Qt
// program that starts offscreen and draws one frame (startup_floor). Each iteration starts both
// afresh, taking turns at going first, and times their "first-frame" lines from the moment each
// process is started; the ratio of the medians is the figure (goal: at most 2.0). Also the time
// until the home data (after the silent "Authc" and the "Home" reply) is on screen, and the
// app's resident memory then (goal under 80 MB). The browser engine must not be loaded by then.
// BM_FirstFrameInAWindow times the first frame in a desktop window where a display exists.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/AppStarts.h"
#include "platform/foundation/UserDefaults.h"
#include "server/InterfaceServer.h"

namespace {

const QString kMobile = QStringLiteral("13800138999");
using flowbench::median;
const QString kApp = QStringLiteral(FLOW_BINARY_DIR "/app/flowapp");
const QString kFloor = QStringLiteral(FLOW_BINARY_DIR "/bench/startup_floor");

struct Setup {
  QTemporaryDir home;
  std::unique_ptr<InterfaceServer> server;
  QString error;
};

Setup& setup() {
  static Setup* shared = new Setup;
  return *shared;
}

// The stand-in server and an app home holding a signed-in session, as a second launch finds them.
bool prepare() {
  Setup& s = setup();
  qputenv("FLOWAPP_HOME", s.home.path().toUtf8());
  s.server = flowbench::startSignedIn(kMobile, &s.error);
  if (!s.server) return false;
  // Not a first launch: no guide over the home screen.
  kit::UserDefaults::standard().setObject(QStringLiteral("不要让我再看见你"), QStringLiteral("首页滚动"));
  return true;
}

// What one start printed: milliseconds from the process start to each milestone line, the
// resident memory at the home data and whether the browser engine was in the process.
struct Start {
  double firstFrameMs = -1;
  double homeDataMs = -1;
  long rssKiB = -1;
  bool engineLoaded = false;
  // In a window, as the app measured them from main(): the application object made, the launch
  // done, the window shown, its first frame drawn.
  double toolkitMs = -1;
  double launchedMs = -1;
  double shownMs = -1;
  double drawnMs = -1;
};

// The number after the line's first word.
double valueOf(const QByteArray& line) { return line.mid(line.indexOf(' ') + 1).toDouble(); }

bool startOnce(const QString& program, const QStringList& arguments, bool untilHomeData, Start* start,
               bool inWindow = false) {
  QProcess process;
  QProcessEnvironment environment = flowbench::appEnvironment(setup().home.path(), setup().server->baseUrl());
  if (inWindow) environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  QElapsedTimer clock;
  clock.start();
  process.start(program, arguments);
  *start = Start{};
  QByteArray pending;
  bool done = false;
  while (!done) {
    if (!process.waitForReadyRead(30000)) break;
    const double now = double(clock.nsecsElapsed()) / 1e6;
    pending += process.readAllStandardOutput();
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QByteArray line = pending.left(end);
      pending.remove(0, end + 1);
      if (line.startsWith("first-frame ")) {
        start->firstFrameMs = now;
        start->drawnMs = valueOf(line);
      }
      if (line.startsWith("toolkit ")) start->toolkitMs = valueOf(line);
      if (line.startsWith("launched ")) start->launchedMs = valueOf(line);
      if (line.startsWith("shown ")) start->shownMs = valueOf(line);
      if (line.startsWith("home-data ")) start->homeDataMs = now;
      if (line == "web-engine loaded") start->engineLoaded = true;
      if (line.startsWith("rss-kib ")) start->rssKiB = line.mid(8).toLong();
    }
    done = untilHomeData ? start->rssKiB >= 0 : start->firstFrameMs >= 0;
  }
  process.waitForFinished(10000);
  return done && process.exitCode() == 0;
}

// FLOW_BENCH_BEFORE names another build of the app (from before a change): it is started in
// turn with the others, so that both sides of the change are measured in the same run.
bool runBefore(std::vector<double>* firstMs, std::vector<double>* dataMs) {
  const QString before = qEnvironmentVariable("FLOW_BENCH_BEFORE");
  if (before.isEmpty()) return true;
  Start start;
  if (!startOnce(before, {QStringLiteral("--startup-probe")}, true, &start)) return false;
  firstMs->push_back(start.firstFrameMs);
  dataMs->push_back(start.homeDataMs);
  return true;
}

void BM_StartupToFirstHomeFrame(benchmark::State& state) {
  std::vector<double> floorMs, firstMs, dataMs, rssMiB, beforeFirstMs, beforeDataMs;
  bool appFirst = false;
  int turn = 0;
  for (auto _ : state) {
    Start app, floor;
    bool ok = true;
    // The build from before goes first, between or last in turn.
    const int beforeAt = turn++ % 3;
    if (beforeAt == 0) ok = runBefore(&beforeFirstMs, &beforeDataMs);
    if (appFirst) ok = ok && startOnce(kApp, {QStringLiteral("--startup-probe")}, true, &app);
    if (beforeAt == 1) ok = ok && runBefore(&beforeFirstMs, &beforeDataMs);
    ok = ok && startOnce(kFloor, {}, false, &floor);
    if (!appFirst) ok = ok && startOnce(kApp, {QStringLiteral("--startup-probe")}, true, &app);
    if (beforeAt == 2) ok = ok && runBefore(&beforeFirstMs, &beforeDataMs);
    if (!ok) {
      state.SkipWithError("the app did not reach the home screen, or the floor did not draw");
      return;
    }
    if (app.engineLoaded) {
      state.SkipWithError("the browser engine was loaded before the first home frame");
      return;
    }
    appFirst = !appFirst;
    state.SetIterationTime(app.firstFrameMs / 1000.0);
    floorMs.push_back(floor.firstFrameMs);
    firstMs.push_back(app.firstFrameMs);
    dataMs.push_back(app.homeDataMs);
    rssMiB.push_back(double(app.rssKiB) / 1024.0);
  }
  if (!firstMs.empty()) {
    state.counters["floor_ms"] = median(floorMs);
    state.counters["first_frame_ms"] = median(firstMs);
    state.counters["ratio"] = median(firstMs) / median(floorMs);
    state.counters["home_data_ms"] = median(dataMs);
    state.counters["rss_mib"] = median(rssMiB);
  }
  if (!beforeFirstMs.empty()) {
    state.counters["before_first_frame_ms"] = median(beforeFirstMs);
    state.counters["before_home_data_ms"] = median(beforeDataMs);
  }
}
BENCHMARK(BM_StartupToFirstHomeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The same start in a desktop window on the display (DISPLAY; for instance under xvfb-run), up to
// its first frame: where the time goes before the window shows (toolkit_ms: the application
// object, with the window system; launch_ms: the app's launch), and black_ms, from the window
// being shown until its first frame is drawn, when it shows black.
void BM_FirstFrameInAWindow(benchmark::State& state) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    state.SkipWithError("no display (DISPLAY is unset): run it on a desktop or under xvfb-run");
    return;
  }
  std::vector<double> firstMs, toolkitMs, launchMs, showMs, blackMs;
  for (auto _ : state) {
    Start app;
    if (!startOnce(kApp, {QStringLiteral("--startup-probe-window")}, false, &app, true) || app.shownMs < 0) {
      state.SkipWithError("the app did not draw its first frame in a window");
      return;
    }
    state.SetIterationTime(app.firstFrameMs / 1000.0);
    firstMs.push_back(app.firstFrameMs);
    toolkitMs.push_back(app.toolkitMs);
    launchMs.push_back(app.launchedMs - app.toolkitMs);
    showMs.push_back(app.shownMs - app.launchedMs);
    blackMs.push_back(app.drawnMs - app.shownMs);
  }
  if (!firstMs.empty()) {
    state.counters["first_frame_ms"] = median(firstMs);
    state.counters["toolkit_ms"] = median(toolkitMs);
    state.counters["launch_ms"] = median(launchMs);
    state.counters["show_ms"] = median(showMs);
    state.counters["black_ms"] = median(blackMs);
  }
}
BENCHMARK(BM_FirstFrameInAWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  // The stand-in server draws its demo pictures with text: a (headless) GUI application.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const QString& program : {kApp, kFloor}) {
    if (!QFileInfo(program).isExecutable()) {
      std::fprintf(stderr, "build the app and the floor first (%s)\n", qPrintable(program));
      return 1;
    }
  }
  if (!prepare()) {
    std::fprintf(stderr, "could not prepare a stored session: %s\n", qPrintable(setup().error));
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  setup().server->stop();
  return 0;
}
