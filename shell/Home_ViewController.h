#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/BaseViewController.h"
#include "base/Routing.h"
#include "core/model/AccountModels.h"
#include "core/service/SessionRenewal.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/ObserverHandle.h"

namespace kit {
class Button;
class Control;
class DrawerController;
class ImageView;
class Label;
class ScrollView;
class Timer;
class View;
struct Notification;
}  // namespace kit

class HomeRingView;
class HomePopupContainer;
class HomeSessionBar;

// The home screen and the session gate: renews or asks for the session when it loads, then loads
// the home data into the usage ring, the data and bean labels, the ticker and the pop-up
// advertisement, and opens every other screen from its entry blocks, bottom bar and bar buttons.
// The renewal's rules live in core (SessionRenewal); while it is owed (it got no answer about the
// session) the page shows why in a strip with a retry. Every completed sign-in, whichever screen
// presented the sign-in screen, loads the data and binds push for the signed-in subscriber; when
// that is another number than before, the screens opened for the one before close first.
//
// Its operations are spread over three files: Home_ViewController.cpp (gate, home data,
// drawers, badge), Home_ViewControllerLayout.cpp (views and navigation, the ring area) and
// Home_ViewControllerAds.cpp (ticker, pop-up advertisement, push banner).
class Home_ViewController : public BaseViewController {
public:
  // ---- Names the screen uses ----
  static inline const QString kPopAdAddressKey = QStringLiteral("PopAdAddress");
  static inline const QString kRemoteNotification = QStringLiteral("RemoteNofify");
  static inline const QString kRefreshMsgNotification = QStringLiteral("RefreshMsgNotification");
  static inline const QString kTitle = QStringLiteral("雾岚星语站");
  // Drawer gesture masks while the home screen is on top.
  static constexpr int kOpenGestureMask = 14;
  static constexpr int kCloseGestureMask = 126;
  // Tags of the entry blocks (90000 + i), the bottom bar (10000 + i) and the ticker lines (80000 + i).
  static constexpr long kBlockTagBase = 90000;
  static constexpr long kBarTagBase = 10000;
  static constexpr long kMessageButtonTag = 10001;
  static constexpr long kTickerTagBase = 80000;
  // The ticker's line height and step period.
  static constexpr double kTickerLineHeight = 42;
  static constexpr double kTickerSeconds = 5.0;
  // The ring sweep on every home reply.
  static constexpr double kSweepSeconds = 0.5;

  Home_ViewController();
  ~Home_ViewController() override;

  // ---- What may stand in for the shell's own parts (tests) ----
  // The screens of the two drawers, made anew after each sign-in: the menu (Left_ViewController)
  // and the data usage (Right_ViewController), unless other factories are set; an empty factory
  // goes back to the shell's own. The right one is put inside a navigation controller of its own.
  using DrawerFactory = std::function<std::shared_ptr<kit::ViewController>()>;
  static void setDrawerFactoriesForTesting(DrawerFactory left, DrawerFactory right);
  // Binds the push channel after each sign-in: MyBaiduPush's bind unless another binder is set
  // (tests); an empty binder goes back to it.
  static void setPushBinderForTesting(std::function<void()> binder);

  // ---- Lifecycle and the session gate (Home_ViewController.cpp) ----
  void viewDidLoad() override;
  // Refreshes the bean label from the stored score, the message badge, and enables the drawer gestures.
  void viewWillAppear(bool animated) override;
  // Shows a pop-up advertisement that became ready while another screen was over this one.
  void viewDidAppear(bool animated) override;
  // Disables the drawer gestures.
  void viewWillDisappear(bool animated) override;
  // The root of the app: no "back" button.
  [[nodiscard]] bool showsBackButton() const override { return false; }
  // After any sign-in: loads the home data, binds the push channel, installs new drawers.
  void LoginSuccess();
  // Progress overlay, ring to 0, "Home" with the stored new-user flag. A failure puts the ring
  // back to what it showed before, with an error toast; while the page shows no figures of the
  // account signed in, the strip says why instead, with a retry, and the page stays empty.
  void request();
  // The message button's images by the unread count.
  void showMsgRedPoint();
  void sildeActive();
  void sildeBan();

  // ---- Views and navigation (Home_ViewControllerLayout.cpp) ----
  void initNav();
  [[nodiscard]] std::shared_ptr<kit::ScrollView> scroollView();
  void creatMain();
  void creatBaseBar();
  // The ring area: a new container each call, whose labels and rings become the screen's fields.
  [[nodiscard]] std::shared_ptr<kit::View> creatCircleProgress();
  // Sweeps the ring from 0 to the value the reply sets, over 0.5 s.
  void CircularProgressanimate();
  void leftDrawerButtonPress();
  void clickRightItem();
  void blockBtnClick(kit::Control& sender);
  void btnClick(kit::Control& sender);
  // "流量校准": reloads the home data.
  void FlowDetailBtn(kit::Control& sender);
  // The ring: opens the data usage detail.
  void flowdatailBtn();

  // ---- Ticker, pop-up advertisement, push banner (Home_ViewControllerAds.cpp) ----
  void creatScrollerViewWithArray(const std::vector<adInfoListModel>& entries);
  // The ticker as before any reply: no lines, no timer, not touchable.
  void emptyTicker();
  void ScrolBtnClick(kit::Control& sender);
  void addTimer();
  void timerGo();
  // Loads the pop-up advertisement with the image at the address (its size, then its picture,
  // within one request's time limit) and shows it over the window once this screen is the top
  // one with nothing presented over it. A newer one replaces one still loading or waiting.
  void popAdWithUrlStr(const QString& urlStr);
  // The pop-up image was tapped: closes the pop-up, then routes its entry.
  void closeAndBack();
  // A push arrived: shows its alert text in a banner whose tap leads to the message centre.
  void receiveNotifi(const kit::Notification& notification);

  // ---- The bean label rule (also for tests) ----
  // Sets the text, then places the label at the top right by the width the text needs.
  static void placeBeanLabel(kit::Label& label, const QString& text, double screenWidth);
  // The ring value a reply's used and total texts give (0 to 100).
  [[nodiscard]] static double ringValueFor(const QString& usedFlow, const QString& totalFlow);
  // The data label's text for a reply.
  [[nodiscard]] static QString flowTextFor(const QString& usedFlow, const QString& totalFlow);

  // ---- What the screen holds (tests and the tour read them) ----
  [[nodiscard]] const std::shared_ptr<HomeRingView>& progressBar() const { return progressBar_; }
  [[nodiscard]] const std::shared_ptr<HomeRingView>& progressLine() const { return progressLine_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& FlowLab() const { return FlowLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& doudouLab() const { return doudouLab_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& mainBGView() const { return mainBGView_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& baobaoBGView() const { return baobaoBGView_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& SortEnterBG() const { return SortEnterBG_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& BGImage() const { return BGImage_; }
  [[nodiscard]] const std::shared_ptr<kit::ScrollView>& actScrollView() const { return actScrollView_; }
  [[nodiscard]] const std::vector<adInfoListModel>& actArr() const { return actArr_; }
  [[nodiscard]] const std::shared_ptr<kit::Timer>& timer() const { return timer_; }
  [[nodiscard]] const std::optional<adInfoListModel>& popAdMod() const { return popAdMod_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& contentView() const { return contentView_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& popBtn() const { return popBtn_; }
  [[nodiscard]] const std::shared_ptr<HomePopupContainer>& popupContainer() const { return popup_; }
  // The bottom bar (not scrolling, over the page).
  [[nodiscard]] const std::shared_ptr<kit::View>& baseBar() const { return baseBar_; }
  // Home requests answered so far, successfully or not (their reply handled on the main thread).
  [[nodiscard]] int homeRequestsFinished() const { return homeRequestsFinished_; }
  // The strip that says why the stored session could not be renewed (on screen while it has a
  // superview).
  [[nodiscard]] const std::shared_ptr<HomeSessionBar>& sessionBar() const { return sessionBar_; }
  // The side-drawer container around this screen's navigation controller, if any.
  [[nodiscard]] std::shared_ptr<kit::DrawerController> drawerController() const;

private:
  // Gate steps.
  void renewalChanged(const SessionRenewal::Change& change);
  // The strip with the reason and its retry, once a retry's progress has shown for its least
  // time; dropped when another step of the strip (`showing`) came meanwhile.
  void showReasonAfterRetry(unsigned showing, const QString& reason);
  void showReason(const QString& reason);
  // The strip's "重试": the owed renewal, or else the home data again.
  void retryFromStrip();
  // The strip goes, with any reason still held back for it.
  void endStrip();
  [[nodiscard]] bool sessionBarShowing() const;
  // The page's insets for the strip and the tab bar; what showed moves down by `shift` (the strip
  // came) or up (it went), kept within the page's limits.
  void placePage(double shift);
  void presentSignIn();
  void loginFailed(const kit::Error& error);
  void showSessionBar(const QString& text);
  void hideSessionBar();
  // LoginSuccess; after a renewal, the drawers installed for the renewed session stay.
  void afterSignIn(bool renewed);
  // Another subscriber signed in: the screens above this one, opened for the one before, close.
  void closeScreensOfThePreviousSubscriber();
  // Home reply steps, in their order.
  void handleHomeReply(const homeModel& model);
  void homeFailed(const kit::Error& error);
  // The account signed in before has gone (AccountEnd): the page shows none of it.
  void forgetAccount();
  void decidePopAd(const std::optional<adInfoListModel>& dlgAd);
  void showPopAd(const adInfoListModel& entry);
  void installDrawers();
  // Pushes a new screen for the route on this screen's navigation controller, animated.
  void pushRoute(Routing::Route route, const Routing::Params& params = {});
  // Builders of the page's parts.
  void buildTickerRow();
  void buildEntryBlocks();
  // The pop-up's picture load ended (with a picture or without): shows the container now, or
  // when this screen is uncovered again.
  void popAdImageLoaded();
  // Shows the ready pop-up, if any, when popAdMayShow().
  void showPopAdIfUncovered();
  // Whether the pop-up may cover the window now: this screen is the top one, seen, with nothing
  // presented over it, no dialog in front of it and no drawer showing beside it.
  [[nodiscard]] bool popAdMayShow() const;
  // Stops the pop-up that is loading or waiting to show, if any.
  void dropPopAd();
  // A push banner was tapped.
  void pushBannerTapped();
  // Where overlays of the whole screen go: the window, else this screen's view.
  [[nodiscard]] std::shared_ptr<kit::View> overlayHost();
  [[nodiscard]] std::shared_ptr<Home_ViewController> sharedHome();

  std::shared_ptr<kit::ScrollView> scroollView_;
  std::shared_ptr<kit::View> mainBGView_;
  std::shared_ptr<kit::View> baobaoBGView_;
  std::shared_ptr<kit::View> SortEnterBG_;
  std::shared_ptr<kit::ImageView> BGImage_;
  std::shared_ptr<kit::View> baseBar_;
  std::shared_ptr<HomeRingView> progressBar_;
  std::shared_ptr<HomeRingView> progressLine_;
  std::shared_ptr<kit::Label> FlowLab_;
  std::shared_ptr<kit::Label> doudouLab_;
  std::shared_ptr<kit::ScrollView> actScrollView_;
  std::vector<adInfoListModel> actArr_;
  std::shared_ptr<kit::Timer> timer_;
  std::optional<adInfoListModel> popAdMod_;
  std::shared_ptr<kit::View> contentView_;
  std::shared_ptr<kit::Button> popBtn_;
  std::shared_ptr<HomePopupContainer> popup_;
  // The pop-up on its way: loading, or ready and waiting for this screen (Home_ViewControllerAds.cpp).
  struct PopAdLoading;
  std::shared_ptr<PopAdLoading> popAdLoading_;
  kit::ObserverHandle remoteObserver_;
  kit::ObserverHandle loginObserver_;
  kit::ObserverHandle renewalObserver_;
  kit::ObserverHandle beansObserver_;
  kit::ObserverHandle drawerObserver_;
  kit::ObserverHandle dialogObserver_;
  kit::ObserverHandle accountObserver_;
  std::shared_ptr<HomeSessionBar> sessionBar_;
  // Moves on with every step of the strip (a renewal's, a failed home request's, the strip's end),
  // so that the reason held back for a retry's progress does not come after a newer step.
  unsigned stripShowing_ = 0;
  // When the renewal that runs while the strip shows began (the loop's clock).
  std::optional<double> retryStarted_;
  // The number of the subscriber whose data the screens show; empty until one is signed in.
  QString subscriber_;
  int homeRequestsFinished_ = 0;
  // The ring's value before a request dropped it to 0, put back when the request fails (a failure
  // must not read as nothing left); none while no request has dropped it.
  std::optional<double> ringBeforeRequest_;
  // Whether the page shows figures of a home reply of the account signed in.
  bool showsFigures_ = false;
};
