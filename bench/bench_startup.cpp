// deps: interface_server_lib core
// Start-up: the time from starting the app's process to its first rendered home frame, with a
// stored session, headless, against a local stand-in server (no web engine is started). Also the
// time until the home data (after the silent "Authc" and the "Home" reply) is on screen.
// Each iteration starts `flowapp --startup-probe` afresh and times its milestone lines from the
// moment the process is started; goal for the first home frame: under 150 ms.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "platform/foundation/UserDefaults.h"
#include "server/InterfaceServer.h"

namespace {

const QString kMobile = QStringLiteral("13800138999");
const QString kApp = QStringLiteral(FLOW_BINARY_DIR "/app/flowapp");

struct Setup {
  QTemporaryDir home;
  std::unique_ptr<InterfaceServer> server;
  QString error;
};

Setup& setup() {
  static Setup* shared = new Setup;
  return *shared;
}

template <typename Done>
bool waitFor(Done done, double seconds = 15) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(qint64(seconds * 1000));
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The stand-in server and an app home holding a signed-in session, as a second launch finds them.
bool prepare() {
  Setup& s = setup();
  qputenv("FLOWAPP_HOME", s.home.path().toUtf8());
  s.server = std::make_unique<InterfaceServer>(InterfaceServer::Options{});
  if (!s.server->start(&s.error)) return false;
  WebService& ws = WebService::sharedInstance();
  ws.setServerAddress(s.server->baseUrl());
  std::atomic<int> step{0};
  std::atomic<bool> failed{false};
  ws.asyncGetVcode(
      kMobile, 1, [&](const QVariant&) { step = 1; }, [&](const kit::Error&) { failed = true; });
  if (!waitFor([&] { return step == 1 || failed; }) || failed) return false;
  const auto code = s.server->lastSmsCode(kMobile);
  if (!code) return false;
  UserProfile::sharedInstance().setMobile(kMobile);
  ws.asyncLoginWithvcode(
      *code, QString(), [&](const LoginResponse&) { step = 2; }, [&](const kit::Error&) { failed = true; });
  if (!waitFor([&] { return step == 2 || failed; }) || failed) return false;
  UserProfile::sharedInstance().setIsNewUser(0);
  // Not a first launch: no guide over the home screen.
  kit::UserDefaults::standard().setObject(QStringLiteral("不要让我再看见你"), QStringLiteral("首页滚动"));
  return true;
}

// One start: milliseconds from the process start to each milestone line.
bool startOnce(double* firstFrameMs, double* homeDataMs) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("FLOWAPP_HOME"), setup().home.path());
  environment.insert(QStringLiteral("FLOWAPP_SERVER"), setup().server->baseUrl());
  environment.insert(QStringLiteral("FLOWAPP_CONFIG"), QStringLiteral(FLOW_SOURCE_DIR "/config/app.json"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  QElapsedTimer clock;
  clock.start();
  process.start(kApp, {QStringLiteral("--startup-probe")});
  *firstFrameMs = *homeDataMs = -1;
  QByteArray pending;
  while (*homeDataMs < 0) {
    if (!process.waitForReadyRead(30000)) break;
    const double now = double(clock.nsecsElapsed()) / 1e6;
    pending += process.readAllStandardOutput();
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QByteArray line = pending.left(end);
      pending.remove(0, end + 1);
      if (line.startsWith("first-frame ")) *firstFrameMs = now;
      if (line.startsWith("home-data ")) *homeDataMs = now;
    }
  }
  process.waitForFinished(10000);
  return *firstFrameMs >= 0 && *homeDataMs >= 0 && process.exitCode() == 0;
}

void BM_StartupToFirstHomeFrame(benchmark::State& state) {
  double firstTotal = 0, dataTotal = 0;
  int runs = 0;
  for (auto _ : state) {
    double first = 0, data = 0;
    if (!startOnce(&first, &data)) {
      state.SkipWithError("the app did not reach the home screen");
      return;
    }
    state.SetIterationTime(first / 1000.0);
    firstTotal += first;
    dataTotal += data;
    ++runs;
  }
  if (runs > 0) {
    state.counters["first_frame_ms"] = firstTotal / runs;
    state.counters["home_data_ms"] = dataTotal / runs;
  }
}
BENCHMARK(BM_StartupToFirstHomeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!QFileInfo(kApp).isExecutable()) {
    std::fprintf(stderr, "build the app first (%s)\n", qPrintable(kApp));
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
