// The script bridge of the web view screen: the request filter that turns a page's "jscall"
// navigations into the bridge's functions, the functions themselves, and the QR answer.
#include <QUrl>

#include <algorithm>

#include "base/Routing.h"
#include "core/model/ModelMapper.h"
#include "core/profile/UserProfile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/web/WebView.h"
#include "shell/AboutUsViewController.h"
#include "shell/QRResultHandler.h"
#include "shell/WebViewController.h"
#include "ui/MyPopupView.h"
#include "ui/Tip.h"

namespace {

// The engine keeps at most this many pages of history; a longer walk back cannot go further.
constexpr std::int64_t kMaxHistorySteps = 50;

const QString kScoreAdded = QStringLiteral("加豆成功");
const QString kNeedsKeyPath = QStringLiteral("must have keypath!");
const QString kNotADictionary = QStringLiteral("参数必须是字典！");
const QString kCouponPage = QStringLiteral("activity.qxvqz.trafficticketactivity");
const QString kCouponPageId = QStringLiteral("5001");
const QString kTicketAdd = QStringLiteral("ticket_add");
constexpr int kWebScannerKind = 14;

// What the page names in a log line: enough to recognise, never a whole argument.
QString shortName(const QString& name) { return kit::text::cutToLength(name, 40); }

// The user profile as a dictionary, for the key paths pages read ("userInfo.mobile", "score"
// under "userInfo", "accessToken", "isNewUser" ...).
QVariantMap profileDictionary() {
  UserProfile& profile = UserProfile::sharedInstance();
  QVariantMap map;
  if (const auto info = profile.userInfo()) map.insert(QStringLiteral("userInfo"), ModelMapper::toMap(*info));
  auto text = [&map](const char* key, const std::optional<QString>& value) {
    if (value) map.insert(QString::fromLatin1(key), *value);
  };
  text("accessToken", profile.accessToken());
  text("mobile", profile.mobile());
  text("inviteCode", profile.inviteCode());
  text("mobiPrefix", profile.mobiPrefix());
  text("unicPrefix", profile.unicPrefix());
  text("cdmaPrefix", profile.cdmaPrefix());
  text("ipPrefix", profile.ipPrefix());
  text("giftUrl", profile.giftUrl());
  text("installDate", profile.installDate());
  map.insert(QStringLiteral("isNewUser"), profile.isNewUser());
  map.insert(QStringLiteral("msgCount_dan"), profile.msgCount_dan());
  map.insert(QStringLiteral("msgCount_qun"), profile.msgCount_qun());
  map.insert(QStringLiteral("unReadMessageCount"), profile.unReadMessageCount());
  map.insert(QStringLiteral("expValue"), profile.expValue());
  map.insert(QStringLiteral("flowValue"), profile.flowValue());
  map.insert(QStringLiteral("ios_status"), profile.ios_status());
  map.insert(QStringLiteral("isFirstLaunch"), profile.isFirstLaunch());
  map.insert(QStringLiteral("isFirstResponse"), profile.isFirstResponse());
  map.insert(QStringLiteral("isBindInstallCalled"), profile.isBindInstallCalled());
  map.insert(QStringLiteral("isFlashMessage"), profile.isFlashMessage());
  if (const auto config = profile.sysConfigDic()) map.insert(QStringLiteral("sysConfigDic"), *config);
  if (const auto backgrounds = profile.loadBg()) map.insert(QStringLiteral("loadBg"), *backgrounds);
  return map;
}

// The value's text at a dotted key path; "(null)" for a path that names nothing.
QString profileValueText(const QString& keyPath) {
  QVariant value = profileDictionary();
  for (const QString& key : keyPath.split(QLatin1Char('.'))) {
    if (value.typeId() != QMetaType::QVariantMap) return kit::text::describe(QVariant());
    value = value.toMap().value(key);
  }
  return kit::text::describe(value);
}

// navPush's parameter as a script value: JSON data as it is (it cannot run anything), any other
// text as a quoted string.
QString scriptValue(const QString& parameter) {
  const QVariant parsed = kit::json::parse(parameter.toUtf8(), nullptr, kit::json::ReadOptions{true, 64});
  if (parsed.isValid()) {
    if (auto json = kit::json::writeText(parsed)) {
      // Line and paragraph separators end a line in older script engines.
      return json->replace(QChar(0x2028), QStringLiteral("\\u2028")).replace(QChar(0x2029), QStringLiteral("\\u2029"));
    }
  }
  return QLatin1Char('\'') + WebViewBridge::formatJs(parameter) + QLatin1Char('\'');
}

}  // namespace

// --- Request filter ---

bool WebViewController::shouldStartLoad(kit::WebView& webView, const kit::WebNavigationAction& action) {
  const std::optional<WebViewBridge::Call> call = WebViewBridge::parse(action.url);
  if (!call) {
    // Another page is on its way: a failure from now on is that page's, not the error page's.
    // (The error page itself, shown as text, has no web address.)
    if (action.isMainFrame && loadingErrorPage_ && isWebAddress(action.url)) loadingErrorPage_ = false;
    return true;
  }
  // Never loaded, whoever asks; run only for the operator's own pages.
  if (!WebViewBridge::isOperatorAddress(webView.url())) {
    kit::log(QStringLiteral("bridge: call \"%1\" refused: the page is not one of the operator's")
                 .arg(shortName(call->name)));
    return false;
  }
  // And only when an operator document made it: the main page or a frame of the operator's, not
  // a frame of another origin that the page embeds (answers run in the main page).
  if (!WebViewBridge::isOperatorAddress(action.sourceOrigin)) {
    kit::log(QStringLiteral("bridge: call \"%1\" refused: it comes from a document of another origin (%2)")
                 .arg(shortName(call->name),
                      action.sourceOrigin.isEmpty() ? QStringLiteral("unknown") : action.sourceOrigin));
    return false;
  }
  runBridgeCall(*call);
  return false;
}

bool WebViewController::onFunctionCalledWithName(const QString&, const QStringList&) { return false; }

void WebViewController::runBridgeCall(const WebViewBridge::Call& call) {
  const auto keep = sharedSelf();
  if (!call.decoded || !runFunction(call)) unknownFunction(call);
}

void WebViewController::unknownFunction(const WebViewBridge::Call& call) {
  // Text that could not be decoded has no name and no arguments.
  const QStringList nameArgArray = call.decoded ? call.nameArgArray() : QStringList();
  if (onFunctionCalledWithName(call.name, nameArgArray)) return;
  const JSCallHook hook = onJSCall_;  // a copy: the hook may set another
  if (hook && hook(call.name, nameArgArray)) return;
  Tip::tipError(call.name, view());
}

bool WebViewController::acceptCallback(const QString& function, const QString& callback, bool nameOnly) {
  if (nameOnly ? WebViewBridge::isFunctionName(callback) : WebViewBridge::isCallback(callback)) return true;
  kit::log(QStringLiteral("bridge: %1 refused: its callback is not a function %2")
               .arg(function, nameOnly ? QStringLiteral("name") : QStringLiteral("name or expression")));
  Tip::tipError(function, view());
  return false;
}

const std::vector<WebViewController::BridgeFunction>& WebViewController::bridgeFunctions() {
  using S = WebViewController;
  using Args = const QStringList&;
  // asyncRequest and the photo functions are given more arguments than they use; only what is
  // used is required.
  static const std::vector<BridgeFunction> table{
      {QStringLiteral("changebackcolor"), 3, [](S& s, Args a) { s.changebackcolor(a); }, {}},
      {QStringLiteral("navPush"), 2, [](S& s, Args a) { s.navPush(a); }, {}},
      {QStringLiteral("navSetRightBarItem"), 2, [](S& s, Args a) { s.navSetRightBarItem(a); }, {}},
      {QStringLiteral("setTitle"), 1, [](S& s, Args a) { s.setTitle(a[0]); }, {}},
      {QStringLiteral("asyncRequest"), 1, [](S& s, Args a) { s.asyncRequest(a); }, {}},
      {QStringLiteral("getUserInfo"), 2, [](S& s, Args a) { s.getUserInfo(a); }, kNeedsKeyPath},
      {QStringLiteral("SocialShare"), 6, [](S& s, Args a) { s.socialShare(a); }, {}},
      {QStringLiteral("addScore"), 2, [](S& s, Args a) { s.addScore(a); }, {}},
      {QStringLiteral("showHideNavigation"), 0, [](S& s, Args) { s.showHideNavigation(); }, {}},
      {QStringLiteral("goPage"), 2, [](S& s, Args a) { s.goPage(a); }, {}},
      {QStringLiteral("back"), 1, [](S& s, Args a) { s.backCall(a); }, {}},
      {QStringLiteral("showProgressDialog"), 1, [](S& s, Args a) { Tip::tipProgress(a[0], s.view()); }, {}},
      {QStringLiteral("updateProgressDialog"), 1, [](S& s, Args a) { Tip::tipProgress(a[0], s.view()); }, {}},
      {QStringLiteral("closeProgressDialog"), 0, [](S& s, Args) { Tip::tipImmediateHideOnView(s.view()); }, {}},
      {QStringLiteral("tip"), 1, [](S&, Args a) { Tip::tipMsg(a[0], nullptr); }, {}},
      {QStringLiteral("datepicker"), 2, [](S& s, Args a) { s.datepicker(a); }, {}},
      {QStringLiteral("loginToUrl"), 0, [](S&, Args) {}, {}},
      {QStringLiteral("confirm"), 5, [](S& s, Args a) { s.confirm(a); }, {}},
      {QStringLiteral("registerBackTapedFun"), 1, [](S& s, Args a) { s.registerBackTapedFun(a); }, {}},
      {QStringLiteral("camera"), 0, [](S& s, Args) { s.showpic(); }, {}},
      {QStringLiteral("photolibrary"), 0, [](S& s, Args) { s.showpic(); }, {}},
      {QStringLiteral("album"), 0, [](S& s, Args) { s.showpic(); }, {}},
      {QStringLiteral("openQR"), 1, [](S& s, Args a) { s.openQR(a); }, {}},
      {QStringLiteral("showAppleStatement"), 0, [](S& s, Args) { s.showAppleStatement(); }, {}},
      {QStringLiteral("reload"), 0, [](S& s, Args) { s.reloadWeb(); }, {}},
      {QStringLiteral("openWx"), 0, [](S& s, Args) { s.openWechat(); }, {}},
  };
  return table;
}

QStringList WebViewController::bridgeFunctionNames() {
  QStringList names;
  for (const BridgeFunction& function : bridgeFunctions()) names << function.name;
  return names;
}

bool WebViewController::runFunction(const WebViewBridge::Call& call) {
  const std::vector<BridgeFunction>& table = bridgeFunctions();
  const auto function = std::find_if(table.begin(), table.end(),
                                     [&](const BridgeFunction& candidate) { return candidate.name == call.name; });
  if (function == table.end()) return false;
  const QStringList& args = call.arguments;
  if (!function->missingFirstText.isEmpty() && (args.isEmpty() || args[0].isEmpty())) {
    Tip::tipError(function->missingFirstText, view());
    return true;
  }
  if (args.size() < function->argumentCount) {
    kit::log(QStringLiteral("bridge: %1 needs %2 arguments, the page gave %3")
                 .arg(call.name, QString::number(function->argumentCount), QString::number(args.size())));
    Tip::tipError(call.name, view());
    return true;
  }
  function->run(*this, args);
  return true;
}

// --- The functions ---

void WebViewController::changebackcolor(const QStringList& args) {
  auto web = webView();
  if (!web) return;
  web->setBackgroundColor(kit::Color::fromRGBA(WebViewBridge::colorComponent(WebViewBridge::int32Value(args[0])),
                                               WebViewBridge::colorComponent(WebViewBridge::int32Value(args[1])),
                                               WebViewBridge::colorComponent(WebViewBridge::int32Value(args[2])), 1));
}

void WebViewController::navPush(const QStringList& args) {
  auto web = webView();
  if (!web) return;
  const QString address = QUrl(web->url()).resolved(QUrl(args[0])).toString(QUrl::FullyEncoded);
  if (!isWebAddress(address)) {
    kit::log(QStringLiteral("bridge: navPush refused an address that is not http or https (%1)")
                 .arg(kit::text::cutToLength(QUrl(address).scheme(), 20)));
    return;
  }
  const QString value = scriptValue(args[1]);
  loadUrlRequest(kit::URLRequest(address), [value](WebViewController& screen) {
    screen.stringByEvaluatingJavaScript(QStringLiteral("var vqz_param = %1;").arg(value));
  });
}

void WebViewController::navSetRightBarItem(const QStringList& args) {
  if (!acceptCallback(QStringLiteral("navSetRightBarItem"), args[1], false)) return;
  rightBarItemTapedCallback_ = args[1];
  auto button = kit::Button::make(kit::Button::Type::Custom);
  button->setImage(kit::Image::named(args[0]), kit::Normal);
  button->sizeToFit();
  std::weak_ptr<WebViewController> weakSelf = sharedSelf();
  button->addTarget(kit::TouchUpInside, [weakSelf](kit::Control&) {
    if (auto self = weakSelf.lock()) self->rightBarItemTaped();
  });
  navigationItem()->setRightBarButtonItem(kit::BarButtonItem::withCustomView(button));
}

void WebViewController::asyncRequest(const QStringList& args) {
  kit::Error error;
  const QVariant parsed = kit::json::parse(args[0].toUtf8(), &error, kit::json::ReadOptions{true, 512});
  // Text that is no JSON is no dictionary either: the user reads the same words, the log the
  // reader's own.
  if (!parsed.isValid()) kit::log(QStringLiteral("asyncRequest: %1").arg(error.description));
  if (parsed.typeId() != QMetaType::QVariantMap) Tip::tipError(kNotADictionary, view());
  // A dictionary asks for nothing further: no request is sent.
}

void WebViewController::getUserInfo(const QStringList& args) {
  if (!acceptCallback(QStringLiteral("getUserInfo"), args[1], false)) return;
  const QString value = profileValueText(args[0]);
  stringByEvaluatingJavaScript(QStringLiteral("(%1)('%2')").arg(args[1], WebViewBridge::formatJs(value)));
}

void WebViewController::socialShare(const QStringList& args) {
  // The page's shares have an empty object name (not a missing one): it fills "%!obj_name!%" with nothing.
  shareWithSourceId(WebViewBridge::int32Value(args[1]), WebViewBridge::int32Value(args[0]), QStringLiteral(""), args[2],
                    args[5], args[3], args[4]);
}

void WebViewController::addScore(const QStringList& args) {
  const std::int32_t beans = WebViewBridge::int32Value(args[0]);
  const std::int64_t operationId = WebViewBridge::int64Value(args[1]);
  if (operationId == addScoreOperateId_) return;
  addScoreOperateId_ = operationId;
  UserProfile::sharedInstance().addToScore(beans);
  Tip::tipSuccess(kScoreAdded, view());
}

void WebViewController::showHideNavigation() {
  if (auto navigation = navigationController()) {
    navigation->setNavigationBarHidden(!navigation->isNavigationBarHidden(), false);
  }
}

void WebViewController::goPage(const QStringList& args) {
  const QString& pageId = args[0];
  const QString& parameter = args[1];
  if (parameter == kTicketAdd && (pageId == kCouponPage || pageId == kCouponPageId)) {
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("RefreshQuanNotification"));
    return;
  }
  BaseViewController::goPageId(QVariant(pageId), parameter);
}

void WebViewController::backCall(const QStringList& args) {
  const std::int64_t count = WebViewBridge::int64Value(args[0]);
  if (count >= 0) {
    back();
    return;
  }
  const std::int64_t steps = count < -kMaxHistorySteps ? kMaxHistorySteps : -count;
  for (std::int64_t i = 0; i < steps; ++i) {
    enablePanGesture_ = true;
    if (auto web = webView()) web->goBack();
  }
}

void WebViewController::registerBackTapedFun(const QStringList& args) {
  if (acceptCallback(QStringLiteral("registerBackTapedFun"), args[0], true)) backTapedCallBackName_ = args[0];
}

void WebViewController::datepicker(const QStringList& args) {
  if (!acceptCallback(QStringLiteral("datepicker"), args[1], true)) return;
  userParam_ = args[0];
  callbackName_ = args[1];
  showDatePicker();
}

void WebViewController::confirm(const QStringList& args) {
  const QString callback = args[4];
  if (!acceptCallback(QStringLiteral("confirm"), callback, false)) return;
  QString content = args[1];
  content.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
  std::weak_ptr<WebViewController> weakSelf = sharedSelf();
  confirmPopup_ = MyPopupView::popupInView(
      view(), args[0], content, args[2], args[3], [weakSelf, callback](MyPopupView& popup, int index) {
        popup.dismiss();
        auto self = weakSelf.lock();
        if (!self) return;
        self->stringByEvaluatingJavaScript(QStringLiteral("(%1)('%2')").arg(callback, QString::number(index)));
      });
}

void WebViewController::openQR(const QStringList& args) {
  const QString callback = args[0];
  if (!acceptCallback(QStringLiteral("openQR"), callback, false)) return;
  std::weak_ptr<WebViewController> weakSelf = sharedSelf();
  Routing::sharedInstance().openScanner(
      sharedSelf(), kWebScannerKind,
      [weakSelf, callback](const QString& text, const std::shared_ptr<kit::ViewController>& scanner) {
        if (auto self = weakSelf.lock()) self->QR_codeCheckWithString(text, callback, scanner);
      });
}

void WebViewController::openWechat() {
  if (!AboutUsViewController::openWechatApplication()) Tip::tipError(AboutUsViewController::kWechatFailedText, view());
}

// --- QR answer ---

void WebViewController::QR_codeCheckWithString(const QString& text, const QString& fun,
                                               const std::shared_ptr<kit::ViewController>& qrCtrl) {
  const QRResultHandler::Decision decision = QRResultHandler::decide(text, fun);
  // Held until the answer has run, even when the user leaves the screen meanwhile.
  const std::shared_ptr<WebViewController> self = sharedSelf();
  if (!self) return;
  switch (decision.kind) {
    case QRResultHandler::Kind::Answer:
      kit::mainQueue().sync([&] {
        const QString script = decision.script;
        kit::after(QRResultHandler::kAnswerDelay, [self, script] { self->actionWhenQRCodeBack(script); });
        closeScanner(qrCtrl);
      });
      break;
    case QRResultHandler::Kind::Page:
      // A code that opens a screen: the scanner makes way for it.
      kit::mainQueue().sync([&] {
        closeScanner(qrCtrl);
        self->goPageId(QVariant(decision.pageId), decision.paramStr);
      });
      break;
    case QRResultHandler::Kind::Encrypt:
      // Nothing for the page; the scanner closes rather than wait without taking codes.
      kit::mainQueue().sync([&] { closeScanner(qrCtrl); });
      break;
    case QRResultHandler::Kind::Unsupported:
      Tip::tipError(QRResultHandler::kUnsupportedText, nullptr);
      kit::mainQueue().sync([&] { closeScanner(qrCtrl); });
      break;
  }
}

void WebViewController::actionWhenQRCodeBack(const QString& script) { stringByEvaluatingJavaScript(script); }

void WebViewController::closeScanner(const std::shared_ptr<kit::ViewController>& scanner) {
  if (!scanner) return;
  auto navigation = scanner->navigationController();
  const bool onTop = navigation && navigation->topViewController() == scanner;
  const bool presented = scanner->presentingViewController() && !scanner->isBeingDismissed();
  // A scanner the user already left is not closed again (that would take another screen).
  if (!onTop && !presented) return;
  if (!onTop) {
    scanner->dismissViewController(true);
  } else if (auto base = std::dynamic_pointer_cast<BaseViewController>(scanner)) {
    // The scanner's own back leaves the way its close does.
    base->back();
  } else {
    navigation->popViewController(true);
  }
}
