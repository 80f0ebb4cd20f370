// deps: shell products earn interface_server_lib
// A window at rest while it waits: the CPU the app's process uses while only home's loading
// spinner turns (a stored session's silent sign-in done, "Home" held back by the stand-in server),
// measured over FLOW_BENCH_SECONDS (10 unless set) from /proc, with the window on Qt's offscreen
// platform and, where a display exists (DISPLAY), in a real X window; goal under a tenth of a
// core. Next to it, the main thread's work for each frame of a scroll of the home screen and of a
// page sliding in and out (the real home screen in the desktop window, offscreen, on the virtual
// clock, one frame every 1/60 s): median, 90th percentile and longest, in thread CPU time and in
// real time. FLOW_BENCH_BEFORE=path starts another build of the app (a copy of `flowapp` from
// before a change) in turn with this one for the CPU figure (`before_cores`).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "bench/AppStarts.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Driver.h"
#include "platform/host/HostWindow.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "products/ProductScreens.h"
#include "server/InterfaceServer.h"
#include "shell/AboutUsViewController.h"
#include "shell/AppDelegate.h"
#include "shell/HomePopupContainer.h"
#include "shell/Home_ViewController.h"

namespace {

const QString kMobile = QStringLiteral("13800138555");
const QString kApp = QStringLiteral(FLOW_BINARY_DIR "/app/flowapp");
constexpr double kFrame = 1.0 / 60;

// "Home" held back on the server's thread until released (or two minutes at most).
struct HeldHome {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  int arrived = 0;

  void hold() {
    std::unique_lock lock(mutex);
    ++arrived;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::minutes(2), [this] { return released; });
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  [[nodiscard]] int arrivals() {
    std::lock_guard lock(mutex);
    return arrived;
  }
};

struct Setup {
  QTemporaryDir home;
  std::unique_ptr<InterfaceServer> server;
  QString error;
  std::shared_ptr<HeldHome> held;
};

Setup& setup() {
  static Setup* shared = new Setup;
  return *shared;
}

// The stand-in server and an app home holding a signed-in session, as a second launch finds them.
bool prepare() {
  Setup& s = setup();
  if (s.server) return true;
  qputenv("FLOWAPP_HOME", s.home.path().toUtf8());
  s.server = flowbench::startSignedIn(kMobile, &s.error);
  if (!s.server) return false;
  kit::UserDefaults::standard().setObject(AppDelegate::kGuideShownValue, AppDelegate::kGuideShownKey);
  return true;
}

void holdHome() {
  Setup& s = setup();
  auto held = std::make_shared<HeldHome>();
  s.held = held;
  TestControl::Override override;
  override.hold = [held] { held->hold(); };
  s.server->control().setOverride(QStringLiteral("Home"), override);
}

void answerHome() {
  Setup& s = setup();
  s.server->control().clearOverride(QStringLiteral("Home"));
  if (s.held) s.held->release();
  s.held.reset();
}

// User and system CPU seconds of a process so far (its threads together).
double cpuSeconds(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = file.readAll();
  // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double measureSeconds() {
  bool ok = false;
  const double seconds = qEnvironmentVariable("FLOW_BENCH_SECONDS").toDouble(&ok);
  return ok && seconds > 0 ? seconds : 10;
}

// Starts the app in a window (offscreen or on the display), waits for its "Home" to reach the
// server and two seconds more, then returns the cores it used over the measured time; -1 when it
// did not get there.
double spinnerCores(const QString& program, bool onDisplay) {
  Setup& s = setup();
  holdHome();
  QProcess process;
  QProcessEnvironment environment = flowbench::appEnvironment(s.home.path(), s.server->baseUrl());
  if (onDisplay) environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(program, {});
  double cores = -1;
  if (process.waitForStarted(10000)) {
    QElapsedTimer waited;
    waited.start();
    while (s.held->arrivals() == 0 && waited.elapsed() < 30000 && process.state() == QProcess::Running) {
      QThread::msleep(20);
    }
    if (s.held->arrivals() > 0) {
      QThread::msleep(2000);  // the first frames and the start's own work are over
      const double seconds = measureSeconds();
      const double before = cpuSeconds(process.processId());
      QElapsedTimer clock;
      clock.start();
      QThread::msleep(static_cast<unsigned long>(seconds * 1000));
      const double after = cpuSeconds(process.processId());
      const double wall = double(clock.nsecsElapsed()) / 1e9;
      if (before >= 0 && after >= 0 && process.state() == QProcess::Running) cores = (after - before) / wall;
    }
  }
  answerHome();
  process.terminate();
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(5000);
  }
  return cores;
}

void BM_SpinnerCpu(benchmark::State& state) {
  const bool onDisplay = state.range(0) == 1;
  state.SetLabel(onDisplay ? "X window" : "offscreen");
  if (onDisplay && qEnvironmentVariableIsEmpty("DISPLAY")) {
    state.SkipWithError("no display (DISPLAY is unset): run it on a desktop or under Xvfb");
    return;
  }
  if (!prepare()) {
    state.SkipWithError(qPrintable(setup().error));
    return;
  }
  const QString before = qEnvironmentVariable("FLOW_BENCH_BEFORE");
  std::vector<double> cores, beforeCores;
  for (auto _ : state) {
    const double used = spinnerCores(kApp, onDisplay);
    if (used < 0) {
      state.SkipWithError("the app did not ask for its home data, or ended");
      return;
    }
    cores.push_back(used);
    state.SetIterationTime(used);
    if (!before.isEmpty()) {
      const double was = spinnerCores(before, onDisplay);
      if (was >= 0) beforeCores.push_back(was);
    }
  }
  state.counters["cores"] = flowbench::median(cores);
  if (!beforeCores.empty()) state.counters["before_cores"] = flowbench::median(beforeCores);
}
BENCHMARK(BM_SpinnerCpu)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- Frames of the home screen in the window (this process, offscreen) ---

struct Home {
  std::unique_ptr<kit::testing::Driver> driver;
  std::unique_ptr<AppDelegate> app;
  std::unique_ptr<kit::HostWindow> host;
  bool painted = false;
};

Home* homeScreen(QString* error) {
  static Home* shared = nullptr;
  if (shared) return shared;
  if (!prepare()) {
    *error = setup().error;
    return nullptr;
  }
  answerHome();
  auto* h = new Home;
  ProductScreens::registerWithRouting();
  h->driver = std::make_unique<kit::testing::Driver>(kit::Size(375, 667), 2);
  h->app = std::make_unique<AppDelegate>(h->driver->windowPointer());
  h->app->applicationdidFinishLaunchingWithOptions({});
  h->driver->settle();
  auto home = h->app->homeViewController();
  if (!home || !kit::RunLoop::main().runUntil([&] { return home->homeRequestsFinished() >= 1; }, 15)) {
    *error = QStringLiteral("the home data did not arrive");
    return nullptr;
  }
  h->driver->settle();
  kit::RunLoop::main().runUntil([&] { return home->popupContainer() && home->popupContainer()->isShowing(); }, 3);
  if (home->popupContainer() && home->popupContainer()->isShowing()) home->popupContainer()->hideAnimated(false);
  h->driver->advance(6);  // the home screen's own toasts are over
  h->driver->settle();
  h->host = std::make_unique<kit::HostWindow>(h->driver->windowPointer());
  h->host->setPaintObserver([h](bool starting) {
    if (!starting) h->painted = true;
  });
  h->host->show();
  h->host->repaint();
  QCoreApplication::processEvents();
  shared = h;
  return h;
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One frame: the clock moves on a frame (animations and motions step), and the window draws what
// changed, as its frame tick would.
struct FrameTimes {
  std::vector<double> cpu;
  std::vector<double> wall;

  int idle = 0;

  // Frames that drew nothing (the motion over) are counted apart.
  void frame(Home& h) {
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = threadCpuMs();
    h.painted = false;
    h.driver->advance(kFrame);
    h.host->refresh();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    if (!h.painted) {
      ++idle;
      return;
    }
    cpu.push_back(threadCpuMs() - cpu0);
    wall.push_back(double(clock.nsecsElapsed()) / 1e6);
  }
  void report(benchmark::State& state) const {
    state.counters["frames"] = double(cpu.size());
    state.counters["idle_frames"] = double(idle);
    state.counters["cpu_ms_median"] = flowbench::median(cpu);
    state.counters["cpu_ms_p90"] = flowbench::quantile(cpu, 0.9);
    state.counters["cpu_ms_max"] = cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end());
    state.counters["wall_ms_median"] = flowbench::median(wall);
    state.counters["wall_ms_p90"] = flowbench::quantile(wall, 0.9);
  }
};

// The home screen's scroll view moved a step a frame, down its whole range and back (120 points
// where its content fits the screen, as a finger drags it past its end).
void BM_HomeScrollFrame(benchmark::State& state) {
  QString error;
  Home* h = homeScreen(&error);
  if (!h) {
    state.SkipWithError(qPrintable(error));
    return;
  }
  auto scroll = h->app->homeViewController()->scroollView();
  // Where the content fits, as far as a finger drags it past its end.
  const double range = std::max(120.0, scroll->contentSize().height - scroll->bounds().height());
  FrameTimes times;
  const int steps = 40;
  for (auto _ : state) {
    for (int i = 0; i < 2 * steps; ++i) {
      const double t = i < steps ? double(i + 1) / steps : double(2 * steps - i - 1) / steps;
      scroll->setContentOffset(kit::Point(0, range * t));
      times.frame(*h);
    }
  }
  state.counters["range_pt"] = range;
  times.report(state);
}
BENCHMARK(BM_HomeScrollFrame)->Iterations(10)->Unit(benchmark::kMillisecond);

// A page slid in over home by its navigation and out again, every frame of both slides.
void BM_PageSlideFrame(benchmark::State& state) {
  QString error;
  Home* h = homeScreen(&error);
  if (!h) {
    state.SkipWithError(qPrintable(error));
    return;
  }
  auto navigation = h->app->centerNavigationController();
  FrameTimes times;
  for (auto _ : state) {
    navigation->pushViewController(std::make_shared<AboutUsViewController>(), true);
    for (int i = 0; i < 36; ++i) times.frame(*h);
    navigation->popViewController(true);
    for (int i = 0; i < 36; ++i) times.frame(*h);
  }
  times.report(state);
}
BENCHMARK(BM_PageSlideFrame)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  answerHome();
  return 0;
}
