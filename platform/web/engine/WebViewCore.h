#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/web/NavigationTap.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewEngine.h"
#include "platform/web/engine/PagePopup.h"
#include "platform/web/engine/PopupView.h"
#include "platform/web/engine/WebPage.h"

class QWebEngineLoadingInfo;

namespace kit {

class GestureRecognizerDelegate;
class PanGestureRecognizer;

// The engine side of one web view, shared with the closures the engine calls back: they hold it
// weakly, and `owner` is cleared when the web view goes, so late engine events find nobody.
class WebViewCore final : public WebViewEngine {
public:
  // Made through make(): the closures need `self`.
  explicit WebViewCore(WebView& owner);
  static std::shared_ptr<WebViewCore> make(WebView& owner);

  // --- WebViewEngine ---
  void detach() override;
  void loadRequest(const URLRequest& request) override;
  void loadHTMLString(const QString& html, const QString& baseURL) override;
  void stopLoading() override;
  void reload() override;
  [[nodiscard]] bool isLoading() const override { return loading; }
  [[nodiscard]] bool canGoBack() const override;
  [[nodiscard]] bool canGoForward() const override;
  void goBack() override;
  void goForward() override;
  [[nodiscard]] QString url() const override;
  [[nodiscard]] QString title() const override;
  void evaluateJavaScript(const QString& script, WebView::ScriptCallback done) override;
  QString stringByEvaluatingJavaScript(const QString& script, double waitSeconds) override;
  [[nodiscard]] bool enablePanGesture() const override { return panEnabled; }
  void setEnablePanGesture(bool enabled) override;
  QImage snapshot() override;
  void paint(DrawingContext& context) override;
  void layoutSubviews() override { syncGeometry(); }
  void touchesBegan(const TouchSet& touches) override;
  void touchesMoved(const TouchSet& touches) override;
  void touchesEnded(const TouchSet& touches) override;
  void touchesCancelled() override;
  void scrollWheel(Point location, Point delta) override;
  void blurPage() override;
  void insertText(const QString& text) override;
  void pressKey(KeyCommand command) override;

  WebView* owner = nullptr;
  std::weak_ptr<WebViewCore> self;
  QPointer<QWebEngineView> widget;
  QPointer<WebPage> page;
  // Receiver of the engine's signals and of queued calls; deleting it disconnects them all.
  std::unique_ptr<QObject> context;
  // Blocks for the event loop, run in order (see post()).
  std::deque<std::function<void()>> outbox;
  bool outboxArmed = false;
  NavigationTap tap;
  QElapsedTimer clock;

  // --- Loads ---
  bool loading = false;
  QUrl loadingUrl;
  // The engine stops reporting a load when the page navigates while it loads and that navigation
  // is refused (a bridge call from an inline script): the document's load event ends it then.
  bool orphaned = false;
  bool documentLoadReported = false;
  bool finishReported = false;
  // Counts the loads the engine started; a check of an orphaned load only ends its own load.
  quint64 loadSerial = 0;
  // A caller's load replaced one still running: the engine reports no start for it.
  bool replacing = false;
  // Main-frame navigations refused in the filter: the engine still reports them as loads.
  std::vector<QUrl> refused;
  bool stopRequested = false;
  // The engine's report of a load ended here already (time-out) is not passed on.
  bool swallowEnd = false;
  QUrl swallowUrl;
  // Each load asked for by a caller; a time-out only ends the load it was set for.
  quint64 requestToken = 0;
  bool awaitingRequest = false;
  bool awaitingDecision = false;
  // Depth of delegate calls inside the navigation filter: loading commands wait until it is 0.
  int filterDepth = 0;

  // --- Drawing ---
  mutable QImage frame;
  // Set when the engine painted since the last grab: a grab of the engine view holds the main
  // thread, and for a while before a page's first paint much longer (the engine's own start-up
  // frames), so the view grabs only what is new.
  mutable bool frameDirty = false;
  // What the view draws changed (the engine painted, a document came, the size or background
  // changed): the next grab takes a new picture and the window draws the view again.
  void pictureChanged() const;
  // The view's first document has come (its address committed): what the engine paints before
  // is its empty start page, which shows nothing the view's own background does not.
  bool documentCommitted = false;
  mutable bool grabbing = false;
  QPointer<QWidget> watchedProxy;

  // --- Input ---
  Point touchStart;
  Point touchLast;
  bool touchDragging = false;
  bool touchActive = false;
  // When the last tap went to the page: a field it focuses soon after takes the keys.
  double lastTapTime = -1e9;
  // The touch under way closed the page's pop-up (and goes no further).
  bool touchClosedPopup = false;
  // The user's Tab or Shift+Tab may go round the page's fields once: past the last field, the page
  // gives the focus away, and it goes on to the first.
  bool tabMayWrap = false;

  // --- The page's pop-up (a select's list, a date field's chooser) ---
  std::unique_ptr<PagePopup> popup;
  // The view that shows it inside the web view, while it is placed.
  std::shared_ptr<PopupView> popupView;
  // Counts the pop-ups shown: what concerns an earlier one is dropped.
  quint64 popupSerial = 0;
  // The pop-up whose Escape waits for the page's answer, and the one whose field is kept as it
  // was until it has gone (their serials; 0: none).
  quint64 cancelling = 0;
  quint64 keptField = 0;

  // --- Swipe back ---
  bool panEnabled = false;
  bool panHandingOver = false;
  std::shared_ptr<PanGestureRecognizer> edgePan;
  std::shared_ptr<GestureRecognizerDelegate> edgePanDelegate;

  [[nodiscard]] double seconds() const { return double(clock.nsecsElapsed()) / 1e9; }
  // A finger that moves further than this scrolls instead of clicking.
  static constexpr double kDragThreshold = 10;
  // Device pixels per point, which the page renders at.
  [[nodiscard]] static double pixelScale();
  // Runs a loading command now, or right after the navigation filter has answered when it is
  // asked from inside it (the engine must not start a navigation while it is deciding one).
  void perform(std::function<void()> command);
  // Runs the block soon from the event loop, after the blocks posted before it, unless the web
  // view is gone by then (blocks may rely on owner being set).
  void post(std::function<void()> block);
  void beginCommand();

  bool decideNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);
  bool askDelegate(const WebNavigationAction& action);
  // For navigations that never load: the delegate is asked from the event loop, and a main-frame
  // navigation it lets through fails as unsupported.
  void askLater(WebNavigationAction action);
  void onTapReport(const NavigationTap::PromptReport& report, const QString& text, const QUrl& origin);
  void finishOrphanedLoad();
  // Asks the page every tenth of a second whether the orphaned load's document is complete.
  void watchOrphanedLoad();
  void refuseMainFrame(const QUrl& url, bool forRequest);
  void onLoadingChanged(const QWebEngineLoadingInfo& info);
  void startRequest(const URLRequest& request);
  void startHtml(const QString& html, const QString& baseURL);
  void timeOut(quint64 token);

  void notifyStart();
  void notifyFinish();
  void notifyFail(const Error& error);

  void popupOpened();
  // Escape: closes the pop-up and leaves its field as it was when the pop-up opened.
  void cancelPopup();
  void popupClosed();
  // Shows the pop-up's view where the pop-up is to show, or takes it away.
  void syncPopupView();
  // The page gave the focus away past its last (or first) field.
  void pageGaveFocusAway(bool forward);
  // Tab (or Shift+Tab) to the page.
  void sendFocusKey(bool forward);
  // A click, or a scroll of the content by `moved` points, at a point (in points) of an engine
  // widget: the page's, or its pop-up's.
  static void clickAt(QWidget* target, Point at);
  static void scrollAt(QWidget* target, Point at, Point moved);

  void syncGeometry();
  // The page shows the view's background colour where it draws none itself (white when unset).
  void syncBackground();
  void watchProxy();
  [[nodiscard]] QWidget* inputTarget() const;
  QImage grab() const;
};

}  // namespace kit
