// The tour's visit of the screens outside the main walks: an activity page in the web view, the
// right drawer with the usage tree, and the screens no entry of the app opens (the spare pages,
// the second agreement page, the older first-launch guide, the debug log), built directly.

#include <algorithm>

#include "app/Tour.h"
#include "app/TourWait.h"
#include "base/Routing.h"
#include "core/log/CustomSQKVDDLogger.h"
#include "core/log/Logwright.h"
#include "core/log/LogwrightHelper.h"
#include "core/service/WebService.h"
#include "platform/graphics/Image.h"
#include "platform/host/Driver.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "products/FlowDetail_ViewController.h"
#include "shell/AppDelegate.h"
#include "shell/CommonProViewController.h"
#include "shell/FirstLaunchPageView.h"
#include "shell/Right_ViewController.h"
#include "shell/ShowDebugViewController.h"
#include "shell/WebViewController.h"
#include "shell/Welfare_ViewController.h"
#include "shell/XieYiViewController.h"

namespace {

// Asked of a web page until it says "drawn": once the page has loaded with its pictures and fonts,
// it asks for two frames in turn (the second begins after the first drawn with all of it was made),
// then answers with the viewport's width and where its last element in sight that shows text or a
// picture lies, which the frame handed on must show. A new size or zoom asks again.
const QString kDrawnScript = QStringLiteral(R"((function () {
  var key = innerWidth + 'x' + innerHeight + '@' + devicePixelRatio;
  if (window.tourDrawnFor !== key) {
    window.tourDrawnFor = key;
    window.tourDrawing = false;
    window.tourDrawn = false;
  }
  var ready = document.readyState === 'complete' &&
      Array.prototype.every.call(document.images, function (image) { return image.complete; }) &&
      (!document.fonts || document.fonts.status === 'loaded');
  if (!ready) return 'waiting';
  if (!window.tourDrawing) {
    window.tourDrawing = true;
    requestAnimationFrame(function () { requestAnimationFrame(function () { window.tourDrawn = true; }); });
  }
  if (!window.tourDrawn) return 'waiting';
  var last = null;
  var all = document.body ? document.body.getElementsByTagName('*') : [];
  for (var i = 0; i < all.length; ++i) {
    var r = all[i].getBoundingClientRect();
    if (r.width < 1 || r.height < 1 || r.top >= innerHeight || r.bottom <= 0) continue;
    var shows = all[i].tagName === 'IMG' || Array.prototype.some.call(all[i].childNodes, function (n) {
      return n.nodeType === 3 && n.textContent.trim() !== '';
    });
    if (shows && (!last || r.bottom >= last.bottom)) last = r;
  }
  if (!last) return 'drawn ' + innerWidth;
  return ['drawn', innerWidth, Math.max(0, last.left), Math.max(0, last.top), Math.min(innerWidth, last.right),
          Math.min(innerHeight, last.bottom)].join(' ');
})())");

// Whether the frame shows something in the answer's rectangle (in the page's points): more than one
// colour there. An answer without a rectangle asks for nothing.
bool showsAnswer(const kit::Image& frame, const QString& answer) {
  const QStringList parts = answer.split(u' ');
  if (parts.value(0) != QLatin1String("drawn")) return false;
  if (parts.size() < 6) return true;
  const double scale = frame.pixelWidth() / std::max(1.0, parts[1].toDouble());
  const int left = std::max(0, int(parts[2].toDouble() * scale));
  const int top = std::max(0, int(parts[3].toDouble() * scale));
  const int right = std::min(frame.pixelWidth(), int(parts[4].toDouble() * scale));
  const int bottom = std::min(frame.pixelHeight(), int(parts[5].toDouble() * scale));
  if (left >= right || top >= bottom) return true;
  const auto first = frame.pixelAt(left, top);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (frame.pixelAt(x, y) != first) return true;
    }
  }
  return false;
}

}  // namespace

bool Tour::waitForWebPage(const std::shared_ptr<kit::WebView>& view) {
  if (!view) return false;
  // The engine loads and draws on its own, in real time: first the load, then frames of it. The
  // first frame may still be the empty page (one colour), however long a loaded machine takes.
  const auto showsSomething = [](const kit::Image& frame) {
    if (frame.isNull()) return false;
    const auto first = frame.pixelAt(0, 0);
    for (int y = 0; y < frame.pixelHeight(); y += 4) {
      for (int x = 0; x < frame.pixelWidth(); x += 4) {
        if (frame.pixelAt(x, y) != first) return true;
      }
    }
    return false;
  };
  // The page is asked, one question at a time, whether all of it has been drawn; the answers come
  // back through the event loop.
  auto answer = std::make_shared<QString>();
  auto asking = std::make_shared<bool>(false);
  const bool drawn = waitFor(
      [&] {
        driver_->idle();
        // The snapshot first: it sets the page's size and zoom, which the answer must be of.
        const kit::Image frame(view->snapshot(), 1.0);
        const bool done = !view->isLoading() && showsSomething(frame) && showsAnswer(frame, *answer);
        if (!done && !*asking) {
          *asking = true;
          view->evaluateJavaScript(kDrawnScript, [answer, asking](const QVariant& result) {
            *answer = kit::WebView::scriptResultText(result);
            *asking = false;
          });
        }
        return done;
      },
      TourWait::kSeconds);
  driver_->settle();
  return drawn;
}

QString Tour::visitMoreScreens() {
  auto navigation = app_->centerNavigationController();
  if (!navigation) return QStringLiteral("no navigation on the home screen");
  const auto rest = [this](double seconds) {
    driver_->settle();
    driver_->advance(seconds);
    driver_->settle();
  };
  const auto backHome = [&] {
    navigation->popToRootViewController(false);
    driver_->settle();
  };

  // An activity page of the operator in the in-app web view.
  Routing::Params page;
  page.urlString = WebService::sharedInstance().serverAddress() + QStringLiteral("/pages/activity/sign.html");
  auto web = std::dynamic_pointer_cast<WebViewController>(
      Routing::sharedInstance().push(navigation, Routing::Target{Routing::Route::WebPage, page}, false));
  if (!web) return QStringLiteral("activity page: the web page route opened nothing");
  driver_->settle();
  if (!waitForWebPage(web->webView())) return QStringLiteral("activity page: did not load");
  rest(2.5);
  shot(QStringLiteral("activity-page"));
  backHome();

  // The right drawer hosts the usage tree.
  auto drawer = app_->drawerController();
  if (!drawer) return QStringLiteral("right drawer: no drawer controller");
  drawer->openDrawerSide(kit::DrawerSide::Right, true);
  driver_->settle();
  // The drawer holds its own navigation controller, with the drawer screen at its root.
  auto rightNavigation = std::dynamic_pointer_cast<kit::NavigationController>(drawer->rightDrawerViewController());
  auto right =
      rightNavigation ? std::dynamic_pointer_cast<Right_ViewController>(rightNavigation->topViewController()) : nullptr;
  if (!right || !right->usageScreen()) return QStringLiteral("right drawer: no usage tree in it");
  auto usage = std::dynamic_pointer_cast<FlowDetail_ViewController>(right->usageScreen());
  if (!usage || !waitFor([&] { return usage->repliesHandled() >= 1; }, TourWait::kSeconds)) {
    return QStringLiteral("right drawer: the usage did not come");
  }
  rest(2.5);
  shot(QStringLiteral("right-drawer"));
  drawer->closeDrawer(false);
  driver_->settle();

  // Screens no entry opens, built as an opener would.
  auto welfare = std::make_shared<Welfare_ViewController>();
  navigation->pushViewController(welfare, false);
  rest(0.5);
  shot(QStringLiteral("welfare"));
  backHome();

  auto common = std::make_shared<CommonProViewController>();
  common->setTitle(QStringLiteral("常见问题"));
  navigation->pushViewController(common, false);
  rest(0.5);
  shot(QStringLiteral("common-page"));
  backHome();

  auto agreement = std::make_shared<XieYiViewController>();
  agreement->setNavTitle(QStringLiteral("服务协议"));
  agreement->setText(QStringLiteral(
      "<h3>流量服务协议</h3><p>欢迎使用本应用。您订购的流量包在订购成功后生效，当月有效，月底未用完的流量不结转。</p>"
      "<p>智慧豆可用于兑换流量包和参加活动，不可兑换现金，不可转让。</p>"
      "<p>流量券可以使用或转赠好友，转赠后不可撤回。</p>"
      "<p>如有疑问，请在“意见反馈”中联系我们。</p>"));
  navigation->pushViewController(agreement, false);
  driver_->settle();
  if (!waitForWebPage(agreement->webView())) return QStringLiteral("second agreement page: its text did not show");
  rest(0.5);
  shot(QStringLiteral("agreement-page"));
  backHome();

  // The app installs no logger, so its log database stays empty until a developer turns it on:
  // the tour does, for a few errors as a session of the app would meet them.
  if (LogwrightHelper::getItemsFromSQKVLogger().isEmpty()) {
    LogwrightHelper::configCustomSQKVLoogger();
    const std::pair<const char*, const char*> errors[] = {
        {"Home 请求失败：网络连接超时", "asyncHomePageWithisNew"},
        {"图片下载失败：HTTP 404", "loadIcon"},
        {"订购失败：验证码错误", "ClickToDingBUtton"},
        {"推送连接断开，5 秒后重连", "reconnect"},
        {"头像上传失败：服务器无响应", "submmitUserHeaderImg"},
        {"分享记录保存失败：9001", "ShareRecordSaveWithObjId"},
    };
    for (const auto& [message, function] : errors) {
      Logwright::log(Logwright::FlagError, QString::fromUtf8(message), __FILE__, function, __LINE__);
    }
    CustomSQKVDDLogger::sharedInstance()->saveOnSuspend();
    Logwright::removeAllLoggers();
  }
  // Debug builds reach the log by its route; a release build has no route and the screen is built.
  auto debugLog = Routing::sharedInstance().push(navigation, Routing::Target{Routing::Route::DebugLog, {}}, false);
  if (!debugLog) navigation->pushViewController(std::make_shared<ShowDebugViewController>(), false);
  if (!std::dynamic_pointer_cast<ShowDebugViewController>(navigation->topViewController())) {
    return QStringLiteral("debug log: did not open");
  }
  rest(0.5);
  shot(QStringLiteral("debug-log"));
  backHome();

  // The older first-launch guide, laid over the window; its launch mask fades first.
  auto guide = FirstLaunchPageView::make();
  if (!guide) return QStringLiteral("older first-launch guide: not built");
  guide->LoadLaunchBgImg();
  if (!guide->superviewPointer()) return QStringLiteral("older first-launch guide: not on the window");
  rest(3.0);
  shot(QStringLiteral("first-launch-guide"));
  guide->removeFromSuperview();
  driver_->settle();
  return {};
}
