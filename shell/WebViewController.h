#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/BaseViewController.h"
#include "platform/services/ImagePickerController.h"
#include "platform/web/URLRequest.h"
#include "platform/web/WebViewDelegate.h"
#include "shell/WebViewBridge.h"

namespace kit {
class ActionSheet;
class Button;
class DatePicker;
class View;
class WebView;
}  // namespace kit

class MyPopupView;

// The in-app browser: shows one web page (the operator's activity pages above all), rewrites an
// activity address's "sessionid" so the page knows the subscriber, gives the page the script
// bridge ("jscall" navigations run app functions, answers go back as short scripts) and answers
// QR codes the page asked for. Openers make it, set urlString (or htmlString) and push it.
//
// Only pages of the operator's origins (WebViewBridge::operatorOrigins) may call the bridge and get
// the rewriting, and only the operator's own documents in them (the page itself, or a frame of an
// operator origin), never a frame of another origin that the page embeds; every "jscall"
// navigation is refused whatever page makes it. Values pasted into
// page scripts are escaped as script strings, and callbacks must be function names or function
// expressions. Main thread, except QR_codeCheckWithString (the scanner's queue).
class WebViewController : public BaseViewController,
                          public kit::WebViewDelegate,
                          public kit::WebViewPanDelegate,
                          public kit::ImagePickerControllerDelegate {
public:
  // Unknown function names go here when the screen's own hook does not take them; true when
  // handled. Given the name and the list of the name and the arguments.
  using JSCallHook = std::function<bool(const QString& name, const QStringList& nameArgArray)>;
  // Runs after the next finished load of a request loaded through loadUrlRequest.
  using LoadFinished = std::function<void(WebViewController& screen)>;

  WebViewController();
  ~WebViewController() override;
  // An empty hook, run by the constructor.
  void commonInit();
  // Registers this screen for the web page route (its urlString from the route's parameters).
  static void registerWithRouting();

  // --- Set by the opener ---
  [[nodiscard]] const QString& urlString() const { return urlString_; }
  void setUrlString(const QString& url) { urlString_ = url; }
  // Loaded before anything else when set; its "User-Agent" becomes "ZeltoSoftMessenger v1.0".
  [[nodiscard]] const std::optional<kit::URLRequest>& urlRequest() const { return urlRequest_; }
  void setUrlRequest(std::optional<kit::URLRequest> request) { urlRequest_ = std::move(request); }
  [[nodiscard]] const QString& htmlString() const { return htmlString_; }
  void setHtmlString(const QString& html) { htmlString_ = html; }
  // Given to the web view when it is made (swipe back through its history); also makes the back
  // button step back through the history. Changing it later changes only the back button.
  [[nodiscard]] bool enablePanGesture() const { return enablePanGesture_; }
  void setEnablePanGesture(bool enabled) { enablePanGesture_ = enabled; }
  [[nodiscard]] const JSCallHook& onJSCall() const { return onJSCall_; }
  void setOnJSCallForTesting(JSCallHook hook) { onJSCall_ = std::move(hook); }
  [[nodiscard]] const LoadFinished& onLoadFinished() const { return onLoadFinished_; }
  void setOnLoadFinished(LoadFinished callback) { onLoadFinished_ = std::move(callback); }

  // --- Views ---
  [[nodiscard]] std::shared_ptr<kit::WebView> webView() const { return webView_.lock(); }
  [[nodiscard]] const std::shared_ptr<kit::View>& datePickerContainer() const { return datePickerContainer_; }
  [[nodiscard]] std::shared_ptr<kit::DatePicker> datePicker() const { return datePicker_.lock(); }
  [[nodiscard]] const std::shared_ptr<kit::Button>& datePickerConfirmButton() const { return dateConfirmButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& datePickerCancelButton() const { return dateCancelButton_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;

  // --- Loading ---
  // Loads urlRequest, else urlString (rewritten, 30 s time-out), else htmlString; else nothing.
  void reloadWeb();
  // Sets the request's "User-Agent" to "ZeltoSoftMessenger v1.0", keeps the callback for the
  // next finished load and loads the request once the view exists.
  void loadUrlRequest(kit::URLRequest request, LoadFinished loadFinished);
  // The address to load: for the operator's pages with a query, the "sessionid" items replaced
  // by "sessionid=<MD5 of phone number + old value>&mobile=<phone number>"; others unchanged.
  [[nodiscard]] static QString urlTransform(const QString& url);
  // The old address with its session items removed and the pair appended as the last item.
  [[nodiscard]] static QString creatNewUrlwithhandlesessionidwitholdUrl(const QString& pair, const QString& oldUrl);
  // 32 uppercase hex digits of the MD5 of the text's UTF-8 bytes.
  [[nodiscard]] static QString md532BitUpper(const QString& text);
  // Shows the bundle's error page "wrong.html", as text without a file address (never again while
  // it is itself loading).
  void loadWrongHtml();
  // An http or https address with a host: what addresses from server data (urlString, navPush)
  // must be; others are refused, logged, with the error page.
  [[nodiscard]] static bool isWebAddress(const QString& url);

  // --- Web view delegate (the bridge's request filter is shouldStartLoad) ---
  bool shouldStartLoad(kit::WebView& webView, const kit::WebNavigationAction& action) override;
  void didStartLoad(kit::WebView& webView) override;
  void didFinishLoad(kit::WebView& webView) override;
  void didFailLoad(kit::WebView& webView, const kit::Error& error) override;
  // A swipe the web view cannot use (no history): a long or quick one pops the screen.
  void webViewHandsOverPan(kit::WebView& webView, kit::PanGestureRecognizer& recognizer) override;

  // --- Navigation bar ---
  void backTaped();
  void rightBarItemTaped();

  // --- Date-picker panel ---
  void showDatePicker();
  void hideDatePicker();
  void dateConfirmTaped();
  void dateCancelTaped();

  // --- Photo source sheet and picker ---
  void showpic();
  void actionSheetclickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex);
  void doAction(kit::ImagePickerController::SourceType sourceType);
  void imagePickerControllerdidFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                          const MediaInfo& info) override;
  [[nodiscard]] const std::shared_ptr<kit::ActionSheet>& photoSourceSheet() const { return photoSheet_; }

  // --- Bridge ---
  // The screen's own hook for names the bridge does not know; false here.
  virtual bool onFunctionCalledWithName(const QString& name, const QStringList& nameArgArray);
  [[nodiscard]] static QString formatJs(const QString& text) { return WebViewBridge::formatJs(text); }
  void openWechat();
  // The popup of the last "confirm" while it shows.
  [[nodiscard]] std::shared_ptr<MyPopupView> confirmPopup() const { return confirmPopup_.lock(); }

  // --- QR answer (any thread) ---
  // Decides what a scanned code does for the page: answer the callback 0.8 s after closing the
  // scanner, open a page by routing, or show "不支持你扫描的二维码格式!"; the scanner always closes.
  void QR_codeCheckWithString(const QString& text, const QString& fun,
                              const std::shared_ptr<kit::ViewController>& qrCtrl);
  void actionWhenQRCodeBack(const QString& script);

  // --- Script ---
  // Every script the screen runs in its page goes through here; the page's answer as text.
  virtual QString stringByEvaluatingJavaScript(const QString& script);

  // --- Bridge state (read by tests and subclasses) ---
  [[nodiscard]] const QString& backTapedCallBackName() const { return backTapedCallBackName_; }
  [[nodiscard]] const QString& rightBarItemTapedCallback() const { return rightBarItemTapedCallback_; }
  [[nodiscard]] const QString& userParam() const { return userParam_; }
  [[nodiscard]] const QString& callbackName() const { return callbackName_; }
  [[nodiscard]] std::int64_t addScoreOperateId() const { return addScoreOperateId_; }

  // The header value of loads from a prepared request.
  static inline const QString kRequestUserAgent = QStringLiteral("ZeltoSoftMessenger v1.0");
  static constexpr double kLoadTimeout = 30;
  static constexpr double kDatePanelDuration = 0.3;
  static constexpr double kDatePanelHeight = 260;

  // The names of the bridge's functions, in the order in which a call's name is tested.
  [[nodiscard]] static QStringList bridgeFunctionNames();

private:
  // --- The bridge's functions (WebViewControllerBridge.cpp) ---
  // One function of the bridge: its name, how many arguments it reads and what it does. A call
  // with fewer arguments is refused with an error toast of the name, or of missingFirstText when
  // that is set and the first argument is missing or empty.
  struct BridgeFunction {
    QString name;
    int argumentCount;
    void (*run)(WebViewController& screen, const QStringList& args);
    QString missingFirstText;
  };
  // The table, in the order in which a call's name is tested.
  static const std::vector<BridgeFunction>& bridgeFunctions();

  void runBridgeCall(const WebViewBridge::Call& call);
  bool runFunction(const WebViewBridge::Call& call);
  void unknownFunction(const WebViewBridge::Call& call);
  void changebackcolor(const QStringList& args);
  void navPush(const QStringList& args);
  void navSetRightBarItem(const QStringList& args);
  void asyncRequest(const QStringList& args);
  void getUserInfo(const QStringList& args);
  void socialShare(const QStringList& args);
  void addScore(const QStringList& args);
  void showHideNavigation();
  void goPage(const QStringList& args);
  void backCall(const QStringList& args);
  void datepicker(const QStringList& args);
  void confirm(const QStringList& args);
  void openQR(const QStringList& args);
  void registerBackTapedFun(const QStringList& args);
  // Refuses (logged) a callback that is not a function: a name only, or a name or expression.
  bool acceptCallback(const QString& function, const QString& callback, bool nameOnly);

  void buildDatePickerPanel();
  void closeScanner(const std::shared_ptr<kit::ViewController>& scanner);
  [[nodiscard]] std::shared_ptr<WebViewController> sharedSelf();

  QString urlString_;
  std::optional<kit::URLRequest> urlRequest_;
  QString htmlString_;
  bool enablePanGesture_ = false;
  JSCallHook onJSCall_;
  LoadFinished onLoadFinished_;
  // Set by loadUrlRequest: onLoadFinished runs after the next finished load.
  bool loadFinishedPending_ = false;

  std::weak_ptr<kit::WebView> webView_;
  std::shared_ptr<kit::View> datePickerContainer_;
  std::weak_ptr<kit::DatePicker> datePicker_;
  std::shared_ptr<kit::Button> dateConfirmButton_;
  std::shared_ptr<kit::Button> dateCancelButton_;
  std::shared_ptr<kit::ActionSheet> photoSheet_;
  std::weak_ptr<MyPopupView> confirmPopup_;

  // The navigation controller's back swipe, taken when the view is made.
  std::weak_ptr<kit::GestureRecognizer> navigationBackSwipe_;
  // The error page is on its way (no other load started since): a failure now ends there
  // instead of loading it again.
  bool loadingErrorPage_ = false;

  QString backTapedCallBackName_;
  QString rightBarItemTapedCallback_;
  QString userParam_;
  QString callbackName_;
  std::int64_t addScoreOperateId_ = 0;
};
