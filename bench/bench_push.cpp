// deps: shell products earn interface_server_lib core
// Push delivery over loopback: the time from the stand-in server's send to a channel until the
// home screen's banner with the payload's text is in the window, through the whole road (the
// hub's stream, the app's push connection, the main queue, the delegate's "RemoteNofify", the
// banner). The app runs headless with a signed-in session and its push channel bound; each
// iteration sends a new text. Goal: under 20 ms.
#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/AppStarts.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Driver.h"
#include "platform/services/PushService.h"
#include "server/InterfaceServer.h"
#include "shell/AppDelegate.h"
#include "shell/HomePushBanner.h"
#include "shell/Home_ViewController.h"

namespace {

const QString kMobile = QStringLiteral("13800138777");

struct Setup {
  QTemporaryDir home;
  std::unique_ptr<InterfaceServer> server;
  std::unique_ptr<kit::testing::Driver> driver;
  std::unique_ptr<AppDelegate> app;
  QString channel;
  QString error;
};

Setup& setup() {
  static Setup* shared = new Setup;  // lives until the process ends, like the app it drives
  return *shared;
}

bool waitFor(const std::function<bool()>& done, double seconds = 20) {
  return kit::RunLoop::main().runUntil(done, seconds);
}

// A signed-in session, then the app launched: it renews the session, binds its push channel and
// opens its push connection.
bool prepare() {
  Setup& s = setup();
  qputenv("FLOWAPP_HOME", s.home.path().toUtf8());
  s.server = flowbench::startSignedIn(kMobile, &s.error);
  if (!s.server) return false;
  kit::UserDefaults::standard().setObject(AppDelegate::kGuideShownValue, AppDelegate::kGuideShownKey);

  s.driver = std::make_unique<kit::testing::Driver>(kit::Size(375, 667), 2);
  s.app = std::make_unique<AppDelegate>(s.driver->windowPointer());
  s.app->applicationdidFinishLaunchingWithOptions({});
  if (!waitFor([&] { return !s.server->pushBinding(kMobile).first.isEmpty(); })) {
    s.error = QStringLiteral("the push channel was not reported");
    return false;
  }
  if (!waitFor([] { return kit::PushService::shared().isConnected(); })) {
    s.error = QStringLiteral("no push connection");
    return false;
  }
  s.channel = s.server->pushBinding(kMobile).first;
  s.driver->settle();
  return true;
}

void BM_PushToBanner(benchmark::State& state) {
  Setup& s = setup();
  int n = 0;
  double slowest = 0;
  for (auto _ : state) {
    const QString text = QStringLiteral("您的流量包已到账 %1").arg(++n);
    const QVariantMap payload{{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), text}}}};
    const auto start = std::chrono::steady_clock::now();
    if (!s.server->sendPush(s.channel, payload)) {
      state.SkipWithError("the send failed");
      return;
    }
    const bool shown =
        waitFor([&] { return HomePushBanner::current() && HomePushBanner::current()->text() == text; }, 10);
    const auto end = std::chrono::steady_clock::now();
    if (!shown) {
      state.SkipWithError("no banner");
      return;
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    slowest = std::max(slowest, seconds);
    state.SetIterationTime(seconds);
    // Off the clock: the slide ends, as between two real pushes.
    s.driver->settle();
  }
  state.counters["slowest_ms"] = slowest * 1000;
  state.counters["connections"] = kit::PushService::shared().connectionCount();
}
BENCHMARK(BM_PushToBanner)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (!prepare()) {
    std::fprintf(stderr, "bench_push: %s\n", qPrintable(setup().error));
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  kit::PushService::shared().resetForTesting();
  setup().server->stop();
  return 0;
}
