/*
 * Measures the app's start-up as a standalone run, either offscreen or in a real window. Each
 * milestone line is printed and flushed as soon as its condition holds. Both entry points build
 * their own AppDelegate, launch and activate it, and then drive the main run loop until a
 * condition is met or a time bound runs out. A return of 1 means a frame, the home screen or the
 * home data did not come; a return of 0 means every milestone was reached.
 */
#include "app/StartupProbe.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

#include "platform/foundation/Curl.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/HostWindow.h"
#include "platform/host/OffscreenRenderer.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/Home_ViewController.h"

namespace StartupProbe {

namespace {

// The elapsed nanoseconds become milliseconds with two decimals, so 1234567890 ns prints
// "first-frame 1234.57". The flush lets the benchmark read the line the moment it is written.
void milestone(const char* name, const QElapsedTimer& sinceStart) {
  std::printf("%s %.2f\n", name, double(sinceStart.nsecsElapsed()) / 1e6);
  std::fflush(stdout);
}

// Whether the browser engine's library is in the process (it is loaded on first use only).
bool browserEngineMapped() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  // When the maps file cannot be opened, the result is "not loaded".
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// The process's resident memory in KiB (VmRSS), or -1 when it cannot be read.
long residentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    // The code drops the "VmRSS:" prefix, trims it and takes the first space-separated field. For
    // example, "VmRSS:\t  51200 kB" gives 51200.
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

}  // namespace

int run(const QElapsedTimer& sinceStart) {
  AppDelegate app;
  app.applicationdidFinishLaunchingWithOptions({});
  app.applicationDidBecomeActive();
  // All queued launch work runs before the first render, so the frame shows the home screen as
  // launched.
  kit::RunLoop::main().runUntilIdle();
  const kit::Image first = kit::OffscreenRenderer::renderToImage(*app.window());
  kit::Curl::releaseLoading();
  // A null render ends the run with 1 before any milestone line is printed.
  if (first.isNull()) return 1;
  milestone("first-frame", sinceStart);
  std::printf("web-engine %s\n", browserEngineMapped() ? "loaded" : "not-loaded");
  std::fflush(stdout);

  auto home = app.homeViewController();
  if (!home) return 1;
  // The main run loop is given at most 30 seconds for the first home request to finish.
  if (!kit::RunLoop::main().runUntil([&] { return home->homeRequestsFinished() >= 1; }, 30)) {
    std::printf("home-data timeout\n");
    return 1;
  }
  const kit::Image filled = kit::OffscreenRenderer::renderToImage(*app.window());
  if (filled.isNull()) return 1;
  milestone("home-data", sinceStart);
  // Prints -1 when the status file could not be read.
  std::printf("rss-kib %ld\n", residentKiB());
  std::fflush(stdout);
  return 0;
}

int runInWindow(const QElapsedTimer& sinceStart, double toolkitMs) {
  std::printf("toolkit %.2f\n", toolkitMs);
  AppDelegate app;
  app.applicationdidFinishLaunchingWithOptions({});
  app.applicationDidBecomeActive();
  milestone("launched", sinceStart);
  kit::HostWindow host(app.window());
  bool painted = false;
  // The observer reports the start of a paint as "first-paint". Once a paint has finished it sets
  // painted, and it then ignores every later call.
  host.setPaintObserver([&](bool starting) {
    if (painted) return;
    if (starting) {
      milestone("first-paint", sinceStart);
      return;
    }
    painted = true;
    kit::Curl::releaseLoading();
    milestone("first-frame", sinceStart);
  });
  host.show();
  milestone("shown", sinceStart);
  // The run loop turns until the first finished paint, for at most 60 seconds. The host window is
  // destroyed when the function returns.
  if (!kit::RunLoop::main().runUntil([&] { return painted; }, 60)) {
    std::printf("first-frame timeout\n");
    return 1;
  }
  return 0;
}

}  // namespace StartupProbe
