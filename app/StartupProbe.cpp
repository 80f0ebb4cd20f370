#include "app/StartupProbe.h"

#include <QElapsedTimer>

#include <cstdio>

#include "platform/foundation/RunLoop.h"
#include "platform/host/OffscreenRenderer.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/Home_ViewController.h"

namespace StartupProbe {

namespace {

void milestone(const char* name, const QElapsedTimer& sinceStart) {
  std::printf("%s %.2f\n", name, double(sinceStart.nsecsElapsed()) / 1e6);
  std::fflush(stdout);
}

}  // namespace

int run(const QElapsedTimer& sinceStart) {
  AppDelegate app;
  app.applicationdidFinishLaunchingWithOptions({});
  app.applicationDidBecomeActive();
  kit::RunLoop::main().runUntilIdle();
  const kit::Image first = kit::OffscreenRenderer::renderToImage(*app.window());
  if (first.isNull()) return 1;
  milestone("first-frame", sinceStart);

  auto home = app.homeViewController();
  if (!home) return 1;
  if (!kit::RunLoop::main().runUntil([&] { return home->homeRequestsFinished() >= 1; }, 30)) {
    std::printf("home-data timeout\n");
    return 1;
  }
  const kit::Image filled = kit::OffscreenRenderer::renderToImage(*app.window());
  if (filled.isNull()) return 1;
  milestone("home-data", sinceStart);
  return 0;
}

}  // namespace StartupProbe
