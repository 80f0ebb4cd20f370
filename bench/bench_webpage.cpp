// deps: shell products earn interface_server_lib
// The first activity page: from the tap on the home screen's first ticker line (the stand-in
// server's sign-in activity page, opened by route in the app's web page screen with its script
// bridge) to the first frame of the app's window that shows the page drawn, next to the floor
// (webpage_floor: a bare QWebEngineView loading the same page at the same size and zoom). Each
// iteration starts both afresh, taking turns at going first: "cold" is the first page of the
// process (the engine not loaded), "warm" the second, after the first was closed. Goals: warm at
// most 1.2x the floor's warm, cold at most 1.3x the floor's cold (ratios of the medians).
//
// The app's side is this program started again with --app-probe: the real home screen in a
// driver window (375 x 667 points at scale 2) after a stored session's silent sign-in, against
// the stand-in server this program runs. It also reports the resident memory at home before
// any page (the engine not loaded), and, in a third start with --preload, what starting the
// engine in the background once home is drawn and idle costs and gives: the memory at home then
// (the app's process, and the app with the engine's processes), and the first page's time.
// A page counts as drawn by flowbench::showsActivityPage, the same test on both sides. While
// the page comes, both sides wait in the toolkit's event loop, as a running program does: the
// engine's replies are handled as they arrive (a wait that naps between batches of events holds
// every one of them back, which the page's load is made of).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "bench/AppStarts.h"
#include "bench/PageFrame.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Driver.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebView.h"
#include "server/InterfaceServer.h"
#include "shell/AppDelegate.h"
#include "shell/HomePopupContainer.h"
#include "shell/Home_ViewController.h"
#include "shell/WebViewController.h"

namespace {

const QString kMobile = QStringLiteral("13800138666");
using flowbench::median;
const QString kPage = QStringLiteral("/pages/activity/sign.html");
const QString kFloor = QStringLiteral(FLOW_BINARY_DIR "/bench/webpage_floor");
// The app's web view under the navigation bar: 375 x 603 points at scale 2, the page zoomed 2x.
constexpr int kPageWidth = 750;
constexpr int kPageHeight = 1206;
constexpr double kZoom = 2;
// Between the first page's close and the second tap, on both sides.
constexpr double kRestSeconds = 1.0;

// ---------------------------------------------------------------------------------------------
// Memory of this process and of the engine's processes it started

long statusKiB(const QString& pid, const char* field) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

// Proportional set size (shared pages divided among their users): the fair sum over processes.
long pssKiB(const QString& pid) {
  QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
  if (!rollup.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : rollup.readAll().split('\n')) {
    if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').value(0).toLong();
  }
  return 0;
}

// This process and every process below it (the engine's zygote, renderers, utility processes).
QStringList processTree() {
  std::map<QString, QString> parentOf;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    entry.toLong(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    // pid (comm) state ppid ...: the name may hold spaces and parentheses.
    const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (rest.size() > 1) parentOf[entry] = QString::fromLatin1(rest[1]);
  }
  QStringList tree{QString::number(QCoreApplication::applicationPid())};
  for (qsizetype i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, parent] : parentOf) {
      if (parent == tree[i]) tree << pid;
    }
  }
  return tree;
}

long treePssKiB() {
  long total = 0;
  for (const QString& pid : processTree()) total += pssKiB(pid);
  return total;
}

// ---------------------------------------------------------------------------------------------
// The app's side (--app-probe)

void say(const char* name, double value) {
  std::printf("%s %.2f\n", name, value);
  std::fflush(stdout);
}

struct Probe {
  std::unique_ptr<kit::testing::Driver> driver;
  std::unique_ptr<AppDelegate> app;
};

bool waitFor(const std::function<bool()>& done, double seconds = 20) {
  return kit::RunLoop::main().runUntil(done, seconds);
}

// As a program's event loop waits: the engine's events are handled as they come, and `done`
// is looked at every millisecond besides.
bool waitInEventLoop(const std::function<bool()>& done, double seconds) {
  kit::RunLoop::main().runUntilIdle();
  if (done()) return true;
  QEventLoop loop;
  bool reached = false;
  QTimer look;
  look.setInterval(1);
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    kit::RunLoop::main().runUntilIdle();
    if (done()) {
      reached = true;
      loop.quit();
    }
  });
  QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
  look.start();
  loop.exec();
  return reached;
}

// The home screen as a second launch shows it: signed in silently, the home data in, the pop-up
// advertisement closed as a person would, its toasts over.
bool bringUpHome(Probe& p) {
  p.driver = std::make_unique<kit::testing::Driver>(kit::Size(375, 667), 2);
  p.app = std::make_unique<AppDelegate>(p.driver->windowPointer());
  p.app->applicationdidFinishLaunchingWithOptions({});
  p.driver->settle();
  auto home = p.app->homeViewController();
  if (!home || !waitFor([&] { return home->homeRequestsFinished() >= 1; })) return false;
  p.driver->settle();
  waitFor([&] { return home->popupContainer() && home->popupContainer()->isShowing(); }, 3);
  if (home->popupContainer() && home->popupContainer()->isShowing()) home->popupContainer()->hideAnimated(false);
  p.driver->advance(6);
  p.driver->settle();
  const QImage frame = p.driver->render();
  return !frame.isNull() && !home->actArr().empty();
}

// Starts the engine as the app would once home is drawn and idle: a web view off screen that
// loads an empty page, kept until the first page is opened. Milliseconds until it is loaded.
std::shared_ptr<kit::WebView> startEngine(double* ms) {
  QElapsedTimer clock;
  clock.start();
  auto view = std::make_shared<kit::WebView>(kit::Rect(0, 0, 375, 603));
  view->loadHTMLString(QStringLiteral("<html><body></body></html>"), QString());
  waitFor([&] { return false; }, 0.05);
  waitFor([&] { return !view->isLoading(); }, 20);
  *ms = double(clock.nsecsElapsed()) / 1e6;
  return view;
}

// From the tap on the first ticker line to the first window frame showing the page drawn.
// `pushedMs`: until the page's screen is pushed and at rest (the engine started with its view).
double tapToFirstPageFrame(Probe& p, double* pushedMs) {
  auto navigation = p.app->centerNavigationController();
  // The ticker steps every few seconds: back to its first line (the activity page), as it
  // shows it once a round.
  auto home = p.app->homeViewController();
  if (home && home->actScrollView()) home->actScrollView()->setContentOffset(kit::Point(0, 0), false);
  p.driver->settle();
  auto line = p.driver->findViewWithTag(Home_ViewController::kTickerTagBase);
  if (!navigation || !line) {
    std::printf("no ticker line\n");
    return -1;
  }
  QElapsedTimer clock;
  clock.start();
  if (!p.driver->tap(*line)) {
    std::printf("the ticker line took no tap\n");
    return -1;
  }
  p.driver->settle();
  *pushedMs = double(clock.nsecsElapsed()) / 1e6;
  auto screen = std::dynamic_pointer_cast<WebViewController>(navigation->topViewController());
  auto web = screen ? screen->webView() : nullptr;
  if (!web) {
    std::printf("no web page screen\n");
    return -1;
  }
  double shownMs = -1;
  unsigned long long seen = 0;
  qint64 lastLook = -1000;
  waitInEventLoop(
      [&] {
        // A new frame is drawn when something changed (the engine's paints mark the web view
        // changed), and at least every 50 ms, as the floor looks.
        if (kit::Layer::changeCount() == seen && clock.elapsed() - lastLook < 50) return false;
        seen = kit::Layer::changeCount();
        lastLook = clock.elapsed();
        const QImage frame = p.driver->render();
        const kit::Rect shown = p.driver->visibleRect(*web);
        const double top = std::max(shown.y(), 64.0);
        const QRect area(int(shown.x() * 2), int(top * 2), int(shown.width() * 2), int((shown.maxY() - top) * 2));
        if (!flowbench::showsActivityPage(frame, area)) return false;
        shownMs = double(clock.nsecsElapsed()) / 1e6;
        return true;
      },
      30);
  if (qEnvironmentVariableIsSet("FLOW_BENCH_PNG")) {
    p.driver->writePng(QDir(qEnvironmentVariable("FLOW_BENCH_PNG")).filePath(QStringLiteral("webpage.png")));
  }
  navigation->popToRootViewController(false);
  p.driver->settle();
  waitFor([] { return false; }, kRestSeconds);
  return shownMs;
}

int runProbe(bool preload) {
  kit::setLogSinkForTesting([](const QString&) {});
  WebViewController::registerWithRouting();
  Probe p;
  if (!bringUpHome(p)) {
    std::printf("home timeout\n");
    return 1;
  }
  if (kit::WebEngine::isLoaded()) {
    std::printf("engine-at-home\n");
    return 1;
  }
  say("home-rss-kib", double(statusKiB(QString::number(QCoreApplication::applicationPid()), "VmRSS:")));
  say("home-pss-kib", double(treePssKiB()));
  std::shared_ptr<kit::WebView> warmed;
  if (preload) {
    double ms = 0;
    warmed = startEngine(&ms);
    say("preload-ms", ms);
    // The engine's processes settle before the memory is read.
    waitFor([] { return false; }, 1.0);
    say("engine-rss-kib", double(statusKiB(QString::number(QCoreApplication::applicationPid()), "VmRSS:")));
    say("engine-pss-kib", double(treePssKiB()));
  }
  for (const char* name : {"cold", "warm"}) {
    double pushedMs = 0;
    const double ms = tapToFirstPageFrame(p, &pushedMs);
    if (ms < 0) {
      std::printf("%s timeout\n", name);
      return 1;
    }
    say(name, ms);
    say(QByteArray(name).append("-pushed").constData(), pushedMs);
    warmed.reset();
  }
  p.app.reset();
  p.driver.reset();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The benchmark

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
  kit::UserDefaults::standard().setObject(AppDelegate::kGuideShownValue, AppDelegate::kGuideShownKey);
  return true;
}

// What one start printed, by name ("cold", "warm", "home-rss-kib" ...).
using Figures = std::map<QByteArray, double>;

bool startOnce(const QString& program, const QStringList& arguments, Figures* figures,
               const QString& engineModule = QString()) {
  QProcess process;
  QProcessEnvironment environment = flowbench::appEnvironment(setup().home.path(), setup().server->baseUrl());
  if (!engineModule.isEmpty()) environment.insert(QStringLiteral("FLOW_WEB_ENGINE_MODULE"), engineModule);
  environment.insert(QStringLiteral("FLOW_SOURCE_DIR"), QStringLiteral(FLOW_SOURCE_DIR));
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(program, arguments);
  figures->clear();
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished(5000);
    return false;
  }
  const QByteArray out = process.readAllStandardOutput();
  const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  // What went wrong, for the one who runs the benchmark.
  if (!ok) std::fprintf(stderr, "%s said:\n%s\n", qPrintable(program), out.right(2000).constData());
  for (const QByteArray& line : out.split('\n')) {
    const qsizetype space = line.indexOf(' ');
    if (space <= 0) continue;
    bool number = false;
    const double value = line.mid(space + 1).toDouble(&number);
    if (number) (*figures)[line.left(space)] = value;
  }
  return ok;
}

void BM_TapToFirstActivityPageFrame(benchmark::State& state) {
  const QString self = QCoreApplication::applicationFilePath();
  const QString url = setup().server->baseUrl() + kPage;
  const QStringList floorArguments{url, QString::number(kPageWidth), QString::number(kPageHeight),
                                   QString::number(kZoom)};
  std::map<QByteArray, std::vector<double>> series;
  // FLOW_BENCH_BEFORE names a copy of this program from before a change, its engine library
  // (libflow_webengine.so) beside it and its floor there too when kept: both start in turn with
  // the others, so that both sides of a change are measured in one run.
  const QString before = qEnvironmentVariable("FLOW_BENCH_BEFORE");
  const QDir beforeDir = QFileInfo(before).absoluteDir();
  const QString beforeEngine = beforeDir.filePath(QStringLiteral("libflow_webengine.so"));
  const QString beforeFloor = beforeDir.filePath(QStringLiteral("webpage_floor"));
  int turn = 0;
  for (auto _ : state) {
    Figures app, floor, preloaded, beforeApp, beforeFloorFigures;
    // Three starts a round (five with the build from before), each going first, second ... in turn.
    std::vector<std::function<bool()>> starts{
        [&] { return startOnce(self, {QStringLiteral("--app-probe")}, &app); },
        [&] { return startOnce(kFloor, floorArguments, &floor); },
        [&] {
          return startOnce(self, {QStringLiteral("--app-probe"), QStringLiteral("--preload")}, &preloaded);
        },
    };
    if (!before.isEmpty()) {
      starts.emplace_back([&] { return startOnce(before, {QStringLiteral("--app-probe")}, &beforeApp, beforeEngine); });
      if (QFileInfo(beforeFloor).isExecutable()) {
        starts.emplace_back([&] { return startOnce(beforeFloor, floorArguments, &beforeFloorFigures); });
      }
    }
    std::rotate(starts.begin(), starts.begin() + std::ptrdiff_t(turn % starts.size()), starts.end());
    ++turn;
    for (auto& start : starts) {
      if (!start()) {
        state.SkipWithError("a start did not reach its page (or the engine was loaded at home)");
        return;
      }
    }
    state.SetIterationTime(app["cold"] / 1000.0);
    series["app_cold_ms"].push_back(app["cold"]);
    series["app_warm_ms"].push_back(app["warm"]);
    series["app_cold_pushed_ms"].push_back(app["cold-pushed"]);
    series["app_warm_pushed_ms"].push_back(app["warm-pushed"]);
    series["floor_cold_ms"].push_back(floor["cold"]);
    series["floor_warm_ms"].push_back(floor["warm"]);
    series["home_rss_mib"].push_back(app["home-rss-kib"] / 1024);
    series["home_pss_mib"].push_back(app["home-pss-kib"] / 1024);
    series["preload_ms"].push_back(preloaded["preload-ms"]);
    series["preloaded_cold_ms"].push_back(preloaded["cold"]);
    series["preloaded_rss_mib"].push_back(preloaded["engine-rss-kib"] / 1024);
    series["preloaded_all_pss_mib"].push_back(preloaded["engine-pss-kib"] / 1024);
    if (!beforeApp.empty()) {
      series["before_app_cold_ms"].push_back(beforeApp["cold"]);
      series["before_app_warm_ms"].push_back(beforeApp["warm"]);
      series["before_app_cold_pushed_ms"].push_back(beforeApp["cold-pushed"]);
      series["before_app_warm_pushed_ms"].push_back(beforeApp["warm-pushed"]);
      series["before_home_rss_mib"].push_back(beforeApp["home-rss-kib"] / 1024);
    }
    if (!beforeFloorFigures.empty()) {
      series["before_floor_cold_ms"].push_back(beforeFloorFigures["cold"]);
      series["before_floor_warm_ms"].push_back(beforeFloorFigures["warm"]);
    }
  }
  for (const auto& [name, values] : series) state.counters[name.toStdString()] = median(values);
  // The spread of the page times: their quartiles.
  for (const auto& [name, values] : series) {
    if (!name.endsWith("_ms")) continue;
    state.counters[name.toStdString() + "_q1"] = flowbench::quantile(values, 0.25);
    state.counters[name.toStdString() + "_q3"] = flowbench::quantile(values, 0.75);
  }
  state.counters["cold_ratio"] = median(series["app_cold_ms"]) / median(series["floor_cold_ms"]);
  state.counters["warm_ratio"] = median(series["app_warm_ms"]) / median(series["floor_warm_ms"]);
  if (series.count("before_floor_cold_ms") != 0) {
    state.counters["before_cold_ratio"] = median(series["before_app_cold_ms"]) / median(series["before_floor_cold_ms"]);
    state.counters["before_warm_ratio"] = median(series["before_app_warm_ms"]) / median(series["before_floor_warm_ms"]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const bool probe = argc > 1 && QByteArray(argv[1]) == "--app-probe";
  if (probe) {
    // As the app's main(): the engine's needs before the application object.
    kit::WebView::registerSchemes();
    QApplication application(argc, argv);
    return runProbe(argc > 2 && QByteArray(argv[2]) == "--preload");
  }
  if (qEnvironmentVariableIsEmpty("FLOW_SOURCE_DIR")) qputenv("FLOW_SOURCE_DIR", FLOW_SOURCE_DIR);
  if (qEnvironmentVariableIsEmpty("FLOWAPP_CONFIG")) qputenv("FLOWAPP_CONFIG", FLOW_SOURCE_DIR "/config/app.json");
  // The stand-in server draws its demo pictures with text: a (headless) GUI application.
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // FLOW_BENCH_ROUNDS: how many rounds (15 unless set), more where a loaded machine needs them
  // for the medians to settle.
  const int rounds = std::max(1, qEnvironmentVariableIntValue("FLOW_BENCH_ROUNDS"));
  benchmark::RegisterBenchmark("BM_TapToFirstActivityPageFrame", BM_TapToFirstActivityPageFrame)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(qEnvironmentVariableIsSet("FLOW_BENCH_ROUNDS") ? rounds : 15);
  if (!QFileInfo(kFloor).isExecutable()) {
    std::fprintf(stderr, "build the floor first (%s)\n", qPrintable(kFloor));
    return 1;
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
