#include "app/Tour.h"

#include <QDir>
#include <QTextStream>

#include <cstdio>

#include "app/EarnTour.h"
#include "app/TourAccount.h"
#include "app/TourActions.h"
#include "app/TourWait.h"
#include "base/Routing.h"
#include "core/service/WebService.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/Driver.h"
#include "platform/services/PushService.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "shell/AppDelegate.h"
#include "shell/HomePopupContainer.h"
#include "shell/HomePushBanner.h"
#include "shell/Home_ViewController.h"
#include "shell/Left_ViewController.h"
#include "shell/LoginViewController.h"
#include "shell/ModalViewController.h"
#include "shell/SettingViewController.h"
#include "shell/TarnixGuideView.h"

namespace {

void say(const QString& line) {
  QTextStream out(stdout);
  out << line << Qt::endl;
}

}  // namespace

Tour::Tour(QString directory, kit::DeviceOptions device) : directory_(std::move(directory)), device_(device) {}

Tour::~Tour() {
  kit::PushService::shared().disconnect();
  app_.reset();
  driver_.reset();
}

QString Tour::homeFor(const QString& directory) { return QDir(directory).filePath(QStringLiteral("home")); }

void Tour::waitForPictures(const QString& step) {
  driver_->idle();
  if (TourWait::picturesArrived(driver_->window())) return;
  const bool came = waitFor(
      [&] {
        driver_->idle();
        return TourWait::picturesArrived(driver_->window());
      },
      TourWait::kSeconds);
  if (!came && picturesMissing_.isEmpty()) picturesMissing_ = step;
  // What a picture starts (a fade, a layout) comes to rest.
  driver_->settle();
}

bool Tour::shot(const QString& name) {
  // The screen's pictures come from the network, the disk cache and the decoders in real time.
  waitForPictures(name);
  driver_->idle();
  const QString file =
      QDir(directory_).filePath(QStringLiteral("%1-%2.png").arg(++count_, 2, 10, QLatin1Char('0')).arg(name));
  if (!driver_->writePng(file)) {
    say(QStringLiteral("tour: could not write %1").arg(file));
    return false;
  }
  written_ << file;
  say(QStringLiteral("tour: %1").arg(file));
  return true;
}

bool Tour::waitFor(const std::function<bool()>& done, double seconds) {
  return kit::RunLoop::main().runUntil(done, seconds);
}

int Tour::fail(const QString& why) {
  // On stderr too, so that a run whose output is kept short still names the step.
  std::fprintf(stderr, "tour: FAILED: %s\n", qPrintable(why));
  say(QStringLiteral("tour: stopped: %1").arg(why));
  shot(QStringLiteral("stopped"));
  return 1;
}

int Tour::run() {
  QDir().mkpath(directory_);
  EarnTour::useRecordingShares();
  driver_ = std::make_unique<kit::testing::Driver>(device_.size, device_.scale);
  app_ = std::make_unique<AppDelegate>(driver_->windowPointer());
  app_->applicationdidFinishLaunchingWithOptions({});
  app_->applicationDidBecomeActive();
  driver_->settle();
  say(QStringLiteral("tour: server %1").arg(WebService::sharedInstance().serverAddress()));

  const double width = device_.size.width;
  const double height = device_.size.height;

  // The first-run guide: four pages, swiped; a tap on the last one ends it.
  std::shared_ptr<TarnixGuideView> guide;
  for (const auto& view : driver_->window().subviews()) {
    if (auto g = std::dynamic_pointer_cast<TarnixGuideView>(view)) guide = g;
  }
  if (!guide) return fail(QStringLiteral("no first-run guide (the tour's home was not fresh)"));
  shot(QStringLiteral("guide-1"));
  for (int page = 2; page <= TarnixGuideView::kPageCount; ++page) {
    driver_->swipe(kit::Point(width * 0.85, height * 0.6), kit::Point(width * 0.1, height * 0.6), 0.25);
    driver_->advance(1.0);
    shot(QStringLiteral("guide-%1").arg(page));
  }
  driver_->tapAt(kit::Point(width / 2, height / 2));
  driver_->advance(1.0);
  driver_->settle();

  // The sign-in screen the home screen's gate presented.
  auto login = std::dynamic_pointer_cast<LoginViewController>(driver_->presentedViewController());
  if (!login) return fail(QStringLiteral("the sign-in screen is not up"));
  shot(QStringLiteral("sign-in"));
  // The agreement the sign-in screen presents over itself.
  driver_->tap(*login->agreementButton());
  driver_->settle();
  driver_->advance(1.0);
  auto agreement = std::dynamic_pointer_cast<ModalViewController>(login->presentedViewController());
  if (!agreement) return fail(QStringLiteral("the agreement did not open from the sign-in screen"));
  if (!waitForWebPage(agreement->webView())) return fail(QStringLiteral("the agreement's text did not show"));
  shot(QStringLiteral("agreement"));
  agreement->tap();
  driver_->advance(1.0);
  driver_->settle();

  driver_->tap(*login->numFie());
  driver_->type(kMobile);
  driver_->tap(*login->sendButton());
  if (!waitFor([&] { return !login->secFie()->text().isEmpty(); }, TourWait::kSeconds)) {
    return fail(QStringLiteral("no code came back: is the stand-in server running with --reveal-codes at %1?")
                    .arg(WebService::sharedInstance().serverAddress()));
  }
  driver_->settle();
  driver_->advance(2.6);  // the countdown moves on; the toast of the code request is gone
  if (!login->circleBtn()->isSelected()) driver_->tap(*login->circleBtn());
  shot(QStringLiteral("sign-in-code"));

  // Sign in; the sign-in screen goes and the home screen loads its data.
  driver_->tap(*login->loginButton());
  auto home = app_->homeViewController();
  if (!home) return fail(QStringLiteral("no home screen"));
  if (!waitFor([&] { return home->homeRequestsFinished() >= 1; }, TourWait::kSeconds)) {
    return fail(QStringLiteral("the home data did not arrive"));
  }
  driver_->settle();
  // The pop-up advertisement of a first sign-in loads its picture before it shows.
  if (!waitFor(
          [&] {
            driver_->idle();
            return home->popupContainer() && home->popupContainer()->isShowing();
          },
          TourWait::kSeconds)) {
    return fail(QStringLiteral("home pop-up: did not show"));
  }
  driver_->settle();
  driver_->advance(1.0);
  shot(QStringLiteral("home-popup"));
  home->popupContainer()->hideAnimated(false);
  driver_->settle();
  driver_->advance(2.5);  // toasts and the ring's sweep are over
  shot(QStringLiteral("home"));

  // A pushed screen with the base screen's bar and back button.
  auto navigation = app_->centerNavigationController();
  if (!navigation) return fail(QStringLiteral("the home screen has no navigation"));
  if (!Routing::sharedInstance().push(navigation, Routing::Target{Routing::Route::About, {}}, true)) {
    return fail(QStringLiteral("about: the route opened nothing"));
  }
  driver_->settle();
  shot(QStringLiteral("about"));
  navigation->popViewController(true);
  driver_->settle();
  const auto shoot = [this](const QString& name) { return shot(name); };
  const auto wait = [this](const std::function<bool()>& done, double seconds) { return waitFor(done, seconds); };
  if (!TourAccount::run(*driver_, navigation, shoot, wait)) {
    return fail(QStringLiteral("an account screen (profile, messages, feedback) did not come up"));
  }
  // The earning screens.
  EarnTour earn(*driver_, navigation, shoot, wait);
  earn.setCameraPicture(QDir(homeFor(directory_)).filePath(QStringLiteral("camera-poster.png")));
  QString stopped = earn.run();
  if (stopped.isEmpty()) stopped = earn.runMore();
  if (stopped.isEmpty()) stopped = drawerAndSettings();
  if (stopped.isEmpty()) stopped = pushedBanner();
  if (stopped.isEmpty()) {
    stopped = visitDataPlanScreens();
    if (!stopped.isEmpty())
      stopped = QStringLiteral("data-plan screens: ") + stopped + QStringLiteral(" did not come up");
  }
  if (stopped.isEmpty())
    stopped = TourActions::dataPlan(*driver_, navigation, shoot, wait,
                                    [this](const std::shared_ptr<kit::WebView>& view) { return waitForWebPage(view); });
  if (stopped.isEmpty()) stopped = visitMoreScreens();
  // Last, as a user leaves the app.
  if (stopped.isEmpty()) stopped = TourActions::signOut(*driver_, navigation, shoot, wait);
  if (stopped.isEmpty() && !picturesMissing_.isEmpty()) {
    stopped = QStringLiteral("%1: its pictures did not come").arg(picturesMissing_);
  }
  if (!stopped.isEmpty()) return fail(stopped);
  say(QStringLiteral("tour: done, %1 pictures in %2").arg(written_.size()).arg(directory_));
  return 0;
}

QString Tour::drawerAndSettings() {
  auto drawer = app_->drawerController();
  auto menu = drawer ? std::dynamic_pointer_cast<Left_ViewController>(drawer->leftDrawerViewController()) : nullptr;
  if (!menu) return QStringLiteral("no drawer menu");
  drawer->openDrawerSide(kit::DrawerSide::Left, true);
  driver_->settle();
  // The avatar comes from the server.
  if (!waitFor(
          [&] {
            driver_->idle();
            return menu->HeadView()->image().name().isEmpty();
          },
          TourWait::kSeconds)) {
    return QStringLiteral("drawer: the avatar did not come");
  }
  driver_->settle();
  shot(QStringLiteral("drawer"));

  // "系统设置" opens the settings screen while the drawer slides away.
  driver_->tapText(QStringLiteral("系统设置"));
  driver_->settle();
  auto navigation = app_->centerNavigationController();
  if (!navigation || !std::dynamic_pointer_cast<SettingViewController>(navigation->topViewController())) {
    return QStringLiteral("the settings screen did not open from the drawer");
  }
  shot(QStringLiteral("settings"));
  navigation->popToRootViewController(true);
  driver_->settle();
  return {};
}

QString Tour::pushedBanner() {
  // The stand-in server adds a message for the user and pushes it (its test control, which
  // scripts/run turns on for the tour's server); the home screen shows it in its banner.
  if (!waitFor([] { return kit::PushService::shared().isConnected(); }, TourWait::kSeconds)) {
    return QStringLiteral("pushed banner: no push connection");
  }
  const QString title = QStringLiteral("您的30M省内流量包已到账");
  const QByteArray body =
      kit::json::write(QVariantMap{{QStringLiteral("mobile"), kMobile},
                                   {QStringLiteral("title"), title},
                                   {QStringLiteral("content"), QStringLiteral("30M省内流量包已到账,当月有效。")},
                                   {QStringLiteral("redirectType"), 3}})
          .value_or("{}");
  // The server's test control takes requests that carry the secret of its run, which it wrote to
  // the file FLOWAPP_TEST_CONTROL names.
  const QString secretFile = qEnvironmentVariable("FLOWAPP_TEST_CONTROL");
  QByteArray secret;
  if (secretFile.isEmpty() || !kit::Paths::readFile(secretFile, &secret)) {
    return QStringLiteral("pushed banner: no test control secret (FLOWAPP_TEST_CONTROL names the server's file)");
  }
  kit::HttpClient::Options options;
  options.headers = {QByteArrayLiteral("X-Test-Control: ") + secret.trimmed()};
  kit::Error error;
  const auto reply =
      kit::HttpClient::post(WebService::sharedInstance().serverAddress() + QStringLiteral("/__test/message"), body,
                            "application/json", options, &error);
  if (!reply || reply->status != 200) {
    return QStringLiteral("pushed banner: the stand-in server sends no push (start it with --test-control): %1")
        .arg(reply ? QStringLiteral("HTTP %1 %2").arg(reply->status).arg(QString::fromUtf8(reply->body))
                   : error.description);
  }
  if (!waitFor([&] { return HomePushBanner::current() && HomePushBanner::current()->text() == title; },
               TourWait::kSeconds)) {
    return QStringLiteral("pushed banner: the pushed message did not show");
  }
  driver_->advance(0.5);  // the banner has slid in
  shot(QStringLiteral("home-push"));
  return {};
}
