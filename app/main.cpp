// The application: the device screen in a desktop window, or headless (--offscreen), or a
// scripted first run that writes a PNG of each screen (--tour DIR). Settings come from config/
// (FLOWAPP_CONFIG, FLOWAPP_SERVER), state lives under the app home (FLOWAPP_HOME).
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <memory>

#include "app/StartupProbe.h"
#include "app/Tour.h"
#include "core/config/Settings.h"
#include "earn/EarnRoutes.h"
#include "earn/SocialShare.h"
#include "platform/foundation/Curl.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"
#include "platform/host/Application.h"
#include "platform/host/DeviceOptions.h"
#include "platform/host/HostWindow.h"
#include "platform/services/ApplicationNotifications.h"
#include "platform/services/PushService.h"
#include "platform/web/WebView.h"
#include "products/ProductScreens.h"
#include "shell/AppDelegate.h"
#include "shell/FeedBack_ViewController.h"
#include "shell/Message_ViewController.h"
#include "shell/MsgViewController.h"
#include "shell/MyInfo_ViewController.h"
#include "shell/ShowDebugViewController.h"
#include "shell/WebViewController.h"

namespace {

const char* const kUsage =
    "usage: flowapp [--offscreen] [--tour DIR] [--device WxH] [--scale N]\n"
    "  --offscreen    run headless (no window)\n"
    "  --tour DIR     drive a first run headless (sign-in with a revealed code, then home) and\n"
    "                 write a PNG of each screen it reaches into DIR; the app home is DIR/home\n"
    "  --device WxH   the device screen in points (default 375x667)\n"
    "  --scale N      pixels per point (default 2)\n"
    "The server address and keys come from config/app.json (FLOWAPP_CONFIG, FLOWAPP_SERVER).\n";

struct Options {
  bool offscreen = false;
  bool help = false;
  bool startupProbe = false;
  bool startupProbeWindow = false;
  QString tour;
  QString error;
};

Options parseOptions(const QStringList& arguments) {
  Options options;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QLatin1String("--offscreen")) {
      options.offscreen = true;
    } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      options.help = true;
    } else if (a == QLatin1String("--startup-probe")) {
      options.startupProbe = true;
    } else if (a == QLatin1String("--startup-probe-window")) {
      options.startupProbeWindow = true;
    } else if (a == QLatin1String("--tour")) {
      if (i + 1 >= arguments.size()) {
        options.error = QStringLiteral("--tour needs a folder");
        return options;
      }
      options.tour = arguments[++i];
    } else if (a.startsWith(QLatin1String("--tour="))) {
      options.tour = a.mid(7);
    } else if (a == QLatin1String("--device") || a == QLatin1String("--scale")) {
      ++i;  // DeviceOptions reads these
    } else if (a.startsWith(QLatin1String("--device=")) || a.startsWith(QLatin1String("--scale="))) {
      // DeviceOptions reads these
    } else {
      options.error = QStringLiteral("unknown argument \"%1\"").arg(a);
      return options;
    }
  }
  return options;
}

int failWith(const QString& text) {
  std::fprintf(stderr, "flowapp: %s\n%s", qPrintable(text), kUsage);
  return 2;
}

// A fresh app home for the tour, so that it is a first launch every time; owner-only as every
// app home (the app keeps the mode of a home that exists).
bool prepareTourHome(const QString& directory, QString* home) {
  *home = Tour::homeFor(directory);
  QDir old(*home);
  if (old.exists() && !old.removeRecursively()) return false;
  return kit::Paths::ensurePrivateDirectory(*home);
}

// How long the program waits at its end for work still running on the workers.
constexpr double kWorkersAtExitSeconds = 10;

// How long requests made while the first frame is drawn wait for the network library at most,
// should that frame never come (a window that is never shown).
constexpr std::chrono::milliseconds kNetworkLoadingHold{3000};

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  Options options = parseOptions(arguments);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!options.error.isEmpty()) return failWith(options.error);

  QString tourDirectory;
  if (!options.tour.isEmpty()) {
    tourDirectory = QDir(options.tour).absolutePath();
    QString home;
    if (!prepareTourHome(tourDirectory, &home)) return failWith(QStringLiteral("cannot prepare %1").arg(home));
    qputenv("FLOWAPP_HOME", home.toUtf8());
  }
  const bool headless = options.offscreen || !tourDirectory.isEmpty() || options.startupProbe;

  kit::WebView::registerSchemes();
  kit::Application application(argc, argv, headless);
  const double toolkitMs = double(sinceStart.nsecsElapsed()) / 1e6;
  application.setName(QStringLiteral("flowapp"));
  // What the desktop shows for the app (its notifications among them).
  application.setDisplayName(QStringLiteral("雾岚星语站"));
  application.setVersion(QStringLiteral(FLOW_APP_VERSION));
  // The shell cannot see the earning screens; the executable, which links both, introduces them.
  EarnRoutes::registerWithRouting();
  // The platforms' programs hand their URLs back to the social share.
  AppDelegate::connectors().openURL = [](const QUrl& url, const QString&, const QVariant&) {
    return SocialShare::handleOpenURL(url);
  };
  WebViewController::registerWithRouting();
  ShowDebugViewController::registerWithRouting();
  MyInfo_ViewController::registerWithRouting();
  Message_ViewController::registerWithRouting();
  MsgViewController::registerWithRouting();
  FeedBack_ViewController::registerWithRouting();
  // The data-plan screens: the home screen's blocks and bar, page ids, advertisements, messages
  // and the right drawer reach them by route.
  ProductScreens::registerWithRouting();

  QString error;
  const auto device = kit::DeviceOptions::parse(arguments, &error);
  if (!device) return failWith(error);
  device->apply();
  try {
    (void)Settings::shared();
  } catch (const Settings::LoadError& e) {
    std::fprintf(stderr, "flowapp: %s\n", e.what());
    return 1;
  }
  if (!kit::Paths::ensurePrivateDirectory(kit::Paths::home())) {
    std::fprintf(stderr, "flowapp: cannot use the app home %s\n", qPrintable(kit::Paths::home()));
    return 1;
  }

  // The resources' SVG pictures, once drawn, are mapped on later starts instead of drawn again.
  kit::Image::setDrawnPicturesFolder(kit::Paths::caches() + QStringLiteral("/DrawnPictures"));

  if (!tourDirectory.isEmpty()) {
    Tour tour(tourDirectory, *device);
    const int status = tour.run();
    kit::finishGlobalQueue(kWorkersAtExitSeconds);
    return status;
  }
  if (options.startupProbe || options.startupProbeWindow) {
    kit::Curl::holdLoading(kNetworkLoadingHold);
    const int status =
        options.startupProbe ? StartupProbe::run(sinceStart) : StartupProbe::runInWindow(sinceStart, toolkitMs);
    // The sign-in's request may be loading the network library on a worker by now: it ends before
    // the toolkit and the program's objects go.
    kit::Curl::releaseLoading();
    kit::PushService::shared().disconnect();
    kit::finishGlobalQueue(kWorkersAtExitSeconds);
    return status;
  }

  // The silent sign-in's request waits for the first frame before loading the network library;
  // headless, there is no frame to wait for.
  if (!options.offscreen) kit::Curl::holdLoading(kNetworkLoadingHold);
  AppDelegate app;
  // Handed out without ownership: the delegate lives as long as main().
  kit::Application::setDelegate(std::shared_ptr<AppDelegate>(std::shared_ptr<void>(), &app));
  app.applicationdidFinishLaunchingWithOptions({});
  app.applicationDidBecomeActive();
  // The push connection's thread and the workers (picture downloads and decoding, replies) end
  // before the toolkit and the app's objects go.
  const auto run = [&application] {
    const int status = application.exec();
    // A request still waiting for the first frame goes on now rather than at the end of its bound.
    kit::Curl::releaseLoading();
    kit::PushService::shared().disconnect();
    kit::finishGlobalQueue(kWorkersAtExitSeconds);
    return status;
  };
  if (options.offscreen) return run();

  kit::HostWindow host(app.window());
  // The window coming to the front or going behind another is the app becoming active or not.
  kit::NotificationCenter& centre = kit::NotificationCenter::defaultCenter();
  const kit::ObserverHandle becameActive =
      centre.observe(kit::ApplicationDidBecomeActiveNotification,
                     [&app](const kit::Notification&) { app.applicationDidBecomeActive(); });
  const kit::ObserverHandle resignsActive =
      centre.observe(kit::ApplicationWillResignActiveNotification,
                     [&app](const kit::Notification&) { app.applicationWillResignActive(); });
  host.setWindowTitle(QStringLiteral("雾岚星语站"));
  host.setPaintObserver([&host](bool starting) {
    if (starting) return;
    kit::Curl::releaseLoading();
    host.setPaintObserver(nullptr);
  });
  host.show();
  return run();
}
