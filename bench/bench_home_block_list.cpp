// deps: shell products earn interface_server_lib
// From a tap on a home screen block (and on the usage ring) to the list of the screen it opens
// on screen: the real home screen after a stored session's silent sign-in, the data-plan screens
// registered as the app registers them, a stand-in server on loopback in the same process. Each
// iteration taps, waits for the list's first reply, lets the push come to rest on the virtual
// clock and draws one frame of the device screen (375 x 667 points at scale 2), then goes back
// home. Goal: under 50 ms from the tap to that frame.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench/AppStarts.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "products/AddFlowOneViewController.h"
#include "products/DuiFlowMainViewController.h"
#include "products/FlowDetail_ViewController.h"
#include "products/FlowTicket_ViewController.h"
#include "products/ProductScreens.h"
#include "products/TaoFlowViewController.h"
#include "server/InterfaceServer.h"
#include "shell/AppDelegate.h"
#include "shell/HomePopupContainer.h"
#include "shell/Home_ViewController.h"

namespace {

const QString kMobile = QStringLiteral("13800138777");

struct Setup {
  std::unique_ptr<InterfaceServer> server;
  std::unique_ptr<kit::testing::Driver> driver;
  std::unique_ptr<AppDelegate> app;
};

Setup& setup() {
  static Setup* shared = new Setup;
  return *shared;
}

bool waitFor(const std::function<bool()>& done, double seconds = 15) {
  return kit::RunLoop::main().runUntil(done, seconds);
}

// The stand-in server, a stored session as a second launch finds it, and the home screen up.
bool prepare(QString* error) {
  Setup& s = setup();
  s.server = flowbench::startSignedIn(kMobile, error);
  if (!s.server) return false;
  kit::UserDefaults::standard().setObject(AppDelegate::kGuideShownValue, AppDelegate::kGuideShownKey);

  ProductScreens::registerWithRouting();
  s.driver = std::make_unique<kit::testing::Driver>(kit::Size(375, 667), 2);
  s.app = std::make_unique<AppDelegate>(s.driver->windowPointer());
  s.app->applicationdidFinishLaunchingWithOptions({});
  s.driver->settle();
  auto home = s.app->homeViewController();
  if (!home || !waitFor([&] { return home->homeRequestsFinished() >= 1; })) return false;
  s.driver->settle();
  // A pop-up advertisement loads its picture before it shows; it is closed as a person would.
  waitFor([&] { return home->popupContainer() && home->popupContainer()->isShowing(); }, 3);
  if (home->popupContainer() && home->popupContainer()->isShowing()) home->popupContainer()->hideAnimated(false);
  // The home screen's own toasts are over.
  s.driver->advance(6);
  s.driver->settle();
  return true;
}

// How each entry is tapped, and when its list has had its first reply.
struct Entry {
  const char* name;
  std::function<void(Setup&)> tap;
  std::function<bool(const std::shared_ptr<kit::ViewController>&)> arrived;
};

template <class Screen, class Count>
std::function<bool(const std::shared_ptr<kit::ViewController>&)> repliedOnce(Count count) {
  return [count](const std::shared_ptr<kit::ViewController>& top) {
    auto screen = std::dynamic_pointer_cast<Screen>(top);
    return screen && (screen.get()->*count)() >= 1;
  };
}

std::function<void(Setup&)> block(long index) {
  return [index](Setup& s) {
    if (auto view = s.driver->findViewWithTag(Home_ViewController::kBlockTagBase + index)) s.driver->tap(*view);
  };
}

const Entry kEntries[] = {
    {"top-up entry", block(0), repliedOnce<AddFlowOneViewController>(&AddFlowOneViewController::repliesHandled)},
    {"bean exchange", block(1), repliedOnce<DuiFlowMainViewController>(&DuiFlowMainViewController::repliesHandled)},
    {"discount products", block(2), repliedOnce<TaoFlowViewController>(&TaoFlowViewController::listRepliesHandled)},
    {"data coupons", block(3), repliedOnce<FlowTicket_ViewController>(&FlowTicket_ViewController::repliesHandled)},
    {"usage tree (the ring)", [](Setup& s) { s.app->homeViewController()->flowdatailBtn(); },
     repliedOnce<FlowDetail_ViewController>(&FlowDetail_ViewController::repliesHandled)},
};

void BM_HomeBlockTapToListOnScreen(benchmark::State& state) {
  Setup& s = setup();
  const Entry& entry = kEntries[state.range(0)];
  state.SetLabel(entry.name);
  auto navigation = s.app->centerNavigationController();
  double replyTotal = 0;
  int runs = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    entry.tap(s);
    if (!waitFor([&] { return entry.arrived(navigation->topViewController()); })) {
      state.SkipWithError("the list did not arrive");
      return;
    }
    const double replyMs = double(clock.nsecsElapsed()) / 1e6;
    s.driver->settle();
    const QImage frame = s.driver->render();
    benchmark::DoNotOptimize(frame.constBits());
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    replyTotal += replyMs;
    ++runs;
    navigation->popToRootViewController(false);
    s.driver->settle();
    s.driver->advance(6);  // the list's toasts and strips end before the next tap
    s.driver->settle();
  }
  if (runs > 0) state.counters["reply_ms"] = replyTotal / runs;
}
BENCHMARK(BM_HomeBlockTapToListOnScreen)
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("FLOWAPP_HOME", home.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("FLOW_SOURCE_DIR")) qputenv("FLOW_SOURCE_DIR", FLOW_SOURCE_DIR);
  if (qEnvironmentVariableIsEmpty("FLOWAPP_CONFIG")) qputenv("FLOWAPP_CONFIG", FLOW_SOURCE_DIR "/config/app.json");
  QApplication application(argc, argv);
  // The console lines of every request and reply would be timed too.
  kit::setLogSinkForTesting([](const QString&) {});
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QString error;
  if (!prepare(&error)) {
    std::fprintf(stderr, "could not bring up the home screen: %s\n", qPrintable(error));
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  setup().app.reset();
  setup().driver.reset();
  return 0;
}
