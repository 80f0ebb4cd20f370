#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace kit {
class NavigationController;
class ViewController;
}  // namespace kit

class BaseViewController;

// The one place that knows which screen a page id, an advertisement or an entry of the app opens,
// and how to reach the services that come with later parts of the app (the share coordinator, the
// social-share registration, the QR scanner). Screens of other folders are registered here as
// factories by route (the app does it at start-up); a route without a screen yet logs
// "route <name>: screen not available yet" and opens nothing. Main thread, except registration.
class Routing {
public:
  // Every screen the shell opens by route, named after what it shows.
  enum class Route {
    TopUpEntry,      // AddFlowOneViewController
    PackageDetail,   // AddFlowDetailCenterController: addFlowId, relationId
    TopUpCentre,     // AddFlowCenterViewController
    Exchange,        // DuiFlowMainViewController
    ExchangeDetail,  // DuiDetailCenterView: addFlowId
    Discounts,       // TaoFlowViewController: agioType
    Coupons,         // FlowTicket_ViewController
    UsageDetail,     // FlowDetail_ViewController
    DailySignIn,     // Rregister_ViewController
    PlayHome,        // Play_Earn_ViewController
    PlayList,        // PlayFollowViewController: doType
    PlayRecords,     // MyPlayEarnViewController
    BeanHistory,     // DouRecord_ViewController
    ShareList,       // ShareViewController
    Profile,         // MyInfo_ViewController
    Messages,        // Message_ViewController
    MessageDetail,   // MsgViewController: msgId
    WebPage,         // WebViewController: urlString, enablePanGesture
    Feedback,        // FeedBack_ViewController
    Settings,        // SettingViewController
    About,           // AboutUsViewController
    DebugLog,        // ShowDebugViewController (registered in debug builds only)
    // The data-plan screens' own entries, beside the shell's.
    OrderResult,  // AddFlowResultViewController: pageTitle, isSuccessOrFail, mainTitleString, detailString
  };

  // What a screen is given before it is pushed; each route reads the fields its comment names,
  // and an unset field leaves the screen's own default.
  struct Params {
    std::optional<qint64> addFlowId;
    std::optional<qint64> relationId;
    std::optional<qint64> doType;
    std::optional<qint64> agioType;
    std::optional<qint64> msgId;
    std::optional<QString> urlString;
    // WebPage: swipe back through the page's history.
    std::optional<bool> enablePanGesture;
    // The result page of an order or an exchange.
    std::optional<QString> pageTitle;
    std::optional<bool> isSuccessOrFail;
    std::optional<QString> mainTitleString;
    std::optional<QString> detailString;
    friend bool operator==(const Params&, const Params&) = default;
  };

  // A screen to open: the route with its parameters.
  struct Target {
    Route route;
    Params params;
    friend bool operator==(const Target&, const Target&) = default;
  };

  // What an advertisement asks for.
  struct AdAction {
    enum class Kind { Nothing, ExternalBrowser, Screen };
    Kind kind = Kind::Nothing;
    std::optional<Target> target;  // Screen
    QString url;                   // ExternalBrowser
    friend bool operator==(const AdAction&, const AdAction&) = default;
  };

  using Factory = std::function<std::shared_ptr<kit::ViewController>(const Params& params)>;

  static Routing& sharedInstance();

  // --- The routing tables (no side effects) ---
  // Page ids of the script bridge: 1001 top-up entry, 1002 package detail ("addFlowId",
  // "relationId" from the parameters when there are any), 2001 daily sign-in, 3001 play home, 3002
  // and 3003 play list ("doType", 0 without it), 4001 profile; none for any other id.
  [[nodiscard]] static std::optional<Target> pageTarget(qint64 pageId, const std::optional<QVariantMap>& parameters);
  // Advertisements: open type 3 the external browser, 2 the web page, 1 by redirect code (205
  // package detail with the object id and relation 0, 210 exchange detail with the object id,
  // 3100 top-up centre, 3200 discounts of kind 0); anything else nothing.
  [[nodiscard]] static AdAction adAction(qint64 openType, qint64 clientRedirect, const QString& url, qint64 objId);
  // The integer value of a page id given as a number or as text (leading integer part; 0 for
  // anything else), as the script bridge passes it.
  [[nodiscard]] static qint64 integerValue(const QVariant& value);
  [[nodiscard]] static QString routeName(Route route);

  // --- Screens ---
  // Each screen folder registers its screens here (the app, or the shell's start-up, calls their
  // registerWithRouting). A later call for a route replaces the earlier factory; a null factory removes it.
  void registerScreen(Route route, Factory factory);
  [[nodiscard]] bool hasScreen(Route route) const;
  // A new screen for the target, or null (logged) while its screen is not available.
  [[nodiscard]] std::shared_ptr<kit::ViewController> makeScreen(const Target& target) const;
  // Makes the target's screen and pushes it on the navigation controller; the pushed screen, or
  // null when there is no screen or no navigation controller.
  std::shared_ptr<kit::ViewController> push(const std::shared_ptr<kit::NavigationController>& navigation,
                                            const Target& target, bool animated = true) const;

  // --- Services of later parts ---
  // Opening an address outside the app (the system browser). Default: the desktop's handler.
  using ExternalOpener = std::function<bool(const QUrl& url)>;
  void setExternalOpenerForTesting(ExternalOpener opener);
  bool openExternalURL(const QString& url) const;

  // The share coordinator behind the base screen's share entry.
  struct ShareRequest {
    std::int32_t sourceId = 0;
    std::int32_t objId = 0;
    QString objName, title, imageUrl, content, url;
  };
  using ShareHandler = std::function<void(const std::shared_ptr<BaseViewController>& screen,
                                          const ShareRequest& request, std::function<void()> shareSuccess)>;
  void setShareHandler(ShareHandler handler);
  // False (logged) while no share coordinator is registered: nothing is shared.
  bool share(const std::shared_ptr<BaseViewController>& screen, const ShareRequest& request,
             std::function<void()> shareSuccess) const;

  // The social-share registration at start-up (the platforms' connectors).
  void setShareRegistration(std::function<void()> registration);
  // False (logged) while none is registered.
  bool registerSocialShare() const;

  // Opens the QR scanner over a screen; completion gets the scanned text and the scanner.
  using ScanCompletion = std::function<void(const QString& text, const std::shared_ptr<kit::ViewController>& scanner)>;
  using ScannerOpener =
      std::function<void(const std::shared_ptr<BaseViewController>& screen, int qrType, ScanCompletion completion)>;
  void setScannerOpener(ScannerOpener opener);
  bool openScanner(const std::shared_ptr<BaseViewController>& screen, int qrType, ScanCompletion completion) const;

  // Drops every registration (tests).
  void resetForTesting();

private:
  Routing() = default;

  mutable std::mutex mutex_;
  std::map<Route, Factory> factories_;
  ExternalOpener externalOpener_;
  ShareHandler shareHandler_;
  std::function<void()> shareRegistration_;
  ScannerOpener scannerOpener_;
};
