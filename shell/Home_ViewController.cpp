// The home screen's life: the session gate, the home data, the drawers and the message badge.
#include "shell/Home_ViewController.h"

#include <algorithm>

#include "Categories/DesignScale.h"
#include "Categories/UIColor_Common.h"
#include "core/profile/UserProfile.h"
#include "core/service/AccountEnd.h"
#include "core/service/SessionRenewal.h"
#include "core/service/UseLoginManagerd.h"
#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "shell/HomePopupContainer.h"
#include "shell/HomeRingView.h"
#include "shell/HomeSessionBar.h"
#include "shell/Left_ViewController.h"
#include "shell/LoginViewController.h"
#include "shell/MyBaiduPush.h"
#include "shell/Right_ViewController.h"
#include "ui/Tip.h"

namespace {

// The stored user's bean score; 0 without a user record.
qint64 storedScore() {
  const auto user = UserProfile::sharedInstance().userInfo();
  return user ? user->score : 0;
}

QString beanText() { return kit::text::format(QStringLiteral("智慧豆:%ld"), storedScore()); }

// The number of the subscriber signed in (the sign-in reply's); empty when signed out.
QString signedInNumber() { return UserProfile::sharedInstance().mobile().value_or(QString()); }

struct Hooks {
  Home_ViewController::DrawerFactory left;
  Home_ViewController::DrawerFactory right;
  std::function<void()> bindPush;
};

Hooks& hooks() {
  static Hooks registered;
  return registered;
}

// The home screen loaded last: the app's session gate.
std::weak_ptr<Home_ViewController>& gateHome() {
  static std::weak_ptr<Home_ViewController> home;
  return home;
}

// The screen that holds this one, and so on up.
std::shared_ptr<kit::ViewController> outermost(std::shared_ptr<kit::ViewController> controller) {
  while (auto parent = controller->parentViewController()) controller = parent;
  return controller;
}

// Whether the presented screen is up over the structure the other screen belongs to, directly or
// over a screen presented there.
bool presentsOver(const kit::ViewController& presented, kit::ViewController& other) {
  const auto home = outermost(other.sharedController());
  for (auto presenter = presented.presentingViewController(); presenter;
       presenter = outermost(presenter)->presentingViewController()) {
    if (outermost(presenter) == home) return true;
  }
  return false;
}

}  // namespace

void Home_ViewController::setDrawerFactoriesForTesting(DrawerFactory left, DrawerFactory right) {
  hooks().left = std::move(left);
  hooks().right = std::move(right);
}

void Home_ViewController::setPushBinderForTesting(std::function<void()> binder) {
  hooks().bindPush = std::move(binder);
}

std::shared_ptr<kit::DrawerController> Home_ViewController::drawerController() const {
  return kit::DrawerController::of(*this);
}

Home_ViewController::Home_ViewController() = default;

// Observing ends with the observer handles; the ticker's timer and the pop-up's requests must
// not outlive the screen.
Home_ViewController::~Home_ViewController() {
  if (timer_) timer_->invalidate();
  dropPopAd();
}

std::shared_ptr<Home_ViewController> Home_ViewController::sharedHome() {
  return std::static_pointer_cast<Home_ViewController>(sharedController());
}

// ---- Start ----

void Home_ViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();

  std::weak_ptr<Home_ViewController> weak = sharedHome();
  kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
  // Pushes show on the newest home only (see the gate below): an older one still alive is no longer
  // in the user's window.
  remoteObserver_ = center.observe(kRemoteNotification, [weak](const kit::Notification& notification) {
    const auto self = weak.lock();
    if (self && gateHome().lock() == self) self->receiveNotifi(notification);
  });
  // Every sign-in screen says so when it has signed in, whoever presented it (the gate, the
  // settings' sign-out, an expired session): the data and the push channel follow the new session.
  // Only a screen over this home's own structure counts; another one is not this home's session.
  loginObserver_ =
      center.observe(LoginViewController::kLoginNotification, [weak](const kit::Notification& notification) {
        const auto self = weak.lock();
        const auto* login = std::any_cast<std::shared_ptr<LoginViewController>>(&notification.object);
        if (!self || !login || !*login) return;
        if (presentsOver(**login, *self)) self->LoginSuccess();
      });
  // The stored session's renewal, whoever started it (this gate, the strip's retry, a request once
  // the server answers again): the strip says why it waits, a refusal asks for a sign-in. Only the
  // newest home is the gate; an older one still alive leaves the session to it.
  gateHome() = weak;
  renewalObserver_ =
      center.observe(SessionRenewal::kChangedNotification, [weak](const kit::Notification& notification) {
        const auto self = weak.lock();
        const auto* change = std::any_cast<SessionRenewal::Change>(&notification.object);
        if (self && change && gateHome().lock() == self) self->renewalChanged(*change);
      });

  // Beans earned while home shows (a push claimed from its banner, a reply's score added after
  // its success) reach the label without waiting for home's next appearance.
  beansObserver_ = center.observe(UserProfile::kUserInfoChangedNotification, [weak](const kit::Notification&) {
    const auto self = weak.lock();
    if (self && self->doudouLab_) placeBeanLabel(*self->doudouLab_, beanText(), kit::Screen::main().size().width);
  });
  // What the page shows of an account goes with it, at every sign-out and sign-in.
  accountObserver_ = AccountEnd::join([weak] {
    if (const auto self = weak.lock()) self->forgetAccount();
  });
  // A pop-up held back while a drawer showed comes once this home's drawer has closed.
  drawerObserver_ = center.observe(kit::DrawerControllerDidCloseNotification, [weak](const kit::Notification& n) {
    const auto self = weak.lock();
    const auto* drawer = std::any_cast<std::shared_ptr<kit::DrawerController>>(&n.object);
    if (!self || !drawer || *drawer != self->drawerController()) return;
    MainThread::post(self, [](Home_ViewController& home) { home.showPopAdIfUncovered(); });
  });
  // And one held back while a dialog stood in front, once it has left this home's window.
  dialogObserver_ = center.observe(kit::WindowDialogDidCloseNotification, [weak](const kit::Notification& n) {
    const auto self = weak.lock();
    const auto* window = std::any_cast<std::shared_ptr<kit::View>>(&n.object);
    if (!self || !window || !*window || *window != self->view()->window()) return;
    MainThread::post(self, [](Home_ViewController& home) { home.showPopAdIfUncovered(); });
  });

  setTitle(kTitle);
  view()->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")));

  const bool signedIn = UseLoginManagerd::isLogin();
  UserProfile& profile = UserProfile::sharedInstance();
  if (signedIn && !profile.userInfo()) {
    // A token without the user's record cannot be renewed (no secret): start over.
    Tip::tipProgress(QString(), view());
    UseLoginManagerd::setToLogoutWithoutRequest();
    presentSignIn();
  } else if (signedIn && profile.isNewUser() != 1) {
    // The stored session's drawers at once: the menu works while the renewal waits, or after it
    // failed without an answer about the session.
    subscriber_ = signedInNumber();
    installDrawers();
    SessionRenewal::sharedInstance().renew();
  } else if (signedIn) {
    // A new user's session is fresh; the ring does not exist yet, so its reset does nothing.
    LoginSuccess();
  } else {
    // The overlay stays under the sign-in screen until the home request reuses it.
    Tip::tipProgress(QString(), view());
    UseLoginManagerd::setToLogoutWithoutRequest();
    presentSignIn();
  }

  initNav();
  creatMain();
  creatBaseBar();

  // The bottom margin keeps the last blocks clear of the bottom bar.
  const kit::Rect blocks = SortEnterBG_->frame();
  scroollView()->setContentSize(kit::Size(kit::Screen::main().size().width, blocks.maxY() + 54));
  placePage(0);
}

void Home_ViewController::renewalChanged(const SessionRenewal::Change& change) {
  // A step of a renewal ends whatever the step before left pending.
  const unsigned showing = ++stripShowing_;
  switch (change.event) {
    case SessionRenewal::Event::Started:
      // A renewal while the strip shows (its retry, or a request once the server answers again)
      // keeps the strip in place and shows that it runs.
      if (sessionBarShowing()) {
        sessionBar_->setRetrying(true);
        retryStarted_ = kit::RunLoop::main().now();
      } else {
        retryStarted_.reset();
      }
      Tip::tipProgress(QString(), view());
      return;
    case SessionRenewal::Event::Renewed: afterSignIn(true); return;
    case SessionRenewal::Event::Kept:
      // Nothing was said about the session: it stays, and so does the user.
      showReasonAfterRetry(showing, change.error.description);
      return;
    case SessionRenewal::Event::Refused:
      // The local session is cleared already. The reason is not shown here; an expired session
      // has its own message.
      Tip::tipHideOnView(view());
      hideSessionBar();
      presentSignIn();
      return;
    case SessionRenewal::Event::NoSession:
      // Signed out meanwhile (an expired session): the sign-in screen takes it from here.
      Tip::tipHideOnView(view());
      hideSessionBar();
      return;
  }
}

void Home_ViewController::showReasonAfterRetry(unsigned showing, const QString& reason) {
  // A retry that failed at once still shows its progress for a moment.
  const double shown = retryStarted_ ? kit::RunLoop::main().now() - *retryStarted_ : 0;
  const double left = retryStarted_ ? HomeSessionBar::kLeastRetrySeconds - shown : 0;
  if (left <= 0) {
    showReason(reason);
    return;
  }
  std::weak_ptr<Home_ViewController> weak = sharedHome();
  kit::after(left, [weak, showing, reason] {
    const auto self = weak.lock();
    if (self && self->stripShowing_ == showing) self->showReason(reason);
  });
}

void Home_ViewController::showReason(const QString& reason) {
  retryStarted_.reset();
  Tip::tipHideOnView(view());
  showSessionBar(reason);
}

void Home_ViewController::retryFromStrip() {
  // The strip stands for an owed renewal, or else for home data that failed to come.
  if (SessionRenewal::sharedInstance().state() != SessionRenewal::State::None) {
    SessionRenewal::sharedInstance().renew();
    return;
  }
  if (sessionBarShowing()) {
    sessionBar_->setRetrying(true);
    retryStarted_ = kit::RunLoop::main().now();
  }
  request();
}

void Home_ViewController::endStrip() {
  // A reason held back for a retry's progress belongs to what came before.
  ++stripShowing_;
  retryStarted_.reset();
  hideSessionBar();
}

bool Home_ViewController::sessionBarShowing() const { return sessionBar_ && sessionBar_->superviewPointer(); }

void Home_ViewController::showSessionBar(const QString& text) {
  if (!sessionBar_) {
    const kit::Rect bounds = view()->bounds();
    sessionBar_ = std::make_shared<HomeSessionBar>(kit::Rect(0, 0, bounds.width(), HomeSessionBar::kHeight));
    std::weak_ptr<Home_ViewController> weak = sharedHome();
    sessionBar_->setRetryHandler([weak] {
      if (const auto self = weak.lock()) self->retryFromStrip();
    });
  }
  sessionBar_->setText(text);
  sessionBar_->setRetrying(false);
  if (!sessionBarShowing()) {
    view()->addSubview(sessionBar_);
    // The page moves down under the strip rather than hide behind it.
    placePage(HomeSessionBar::kHeight);
  }
}

void Home_ViewController::hideSessionBar() {
  // Kept for the next time: its own button may be what called this.
  if (!sessionBarShowing()) return;
  sessionBar_->removeFromSuperview();
  placePage(-HomeSessionBar::kHeight);
}

void Home_ViewController::placePage(double shift) {
  const auto page = scroollView();
  const double before = page->contentOffset().y;
  // Above, the room the strip takes while it shows; below, the part of the tab bar that the
  // page's own bottom margin does not cover, so that the last blocks can always come clear of it.
  double bottom = 0;
  if (baseBar_ && SortEnterBG_) {
    const double margin = page->contentSize().height - SortEnterBG_->frame().maxY();
    bottom = std::max(0.0, baseBar_->frame().height() - margin);
  }
  page->setContentInset(kit::EdgeInsets(sessionBarShowing() ? HomeSessionBar::kHeight : 0, 0, bottom, 0));
  // What showed stays where it was on the screen, moved by the strip, within the page's new limits.
  const double wanted = before - shift;
  const double least = page->minimumContentOffset().y;
  const double most = page->maximumContentOffset().y;
  page->setContentOffset(kit::Point(page->contentOffset().x, std::clamp(wanted, least, most)));
}

void Home_ViewController::presentSignIn() {
  std::weak_ptr<Home_ViewController> weak = sharedHome();
  // A sign-in on it reaches LoginSuccess through the sign-in screen's notification.
  UseLoginManagerd::presentInCtrl(
      sharedController(), [](const LoginResponse&) {}, [] {},
      MainThread::bind(weak, [](Home_ViewController& self, const kit::Error& error) { self.loginFailed(error); }));
}

void Home_ViewController::loginFailed(const kit::Error& error) { Tip::tipError(error.description, view()); }

// ---- After sign-in ----

void Home_ViewController::LoginSuccess() { afterSignIn(false); }

void Home_ViewController::afterSignIn(bool renewed) {
  const QString number = signedInNumber();
  if (!subscriber_.isEmpty() && number != subscriber_) closeScreensOfThePreviousSubscriber();
  subscriber_ = number;
  endStrip();
  request();
  if (hooks().bindPush) {
    hooks().bindPush();
  } else {
    MyBaiduPush::sharedInstance().bind();
  }
  // A renewal keeps the drawers the gate installed for the session it renews: the user may have
  // one open, and replacing it would shut it under their finger.
  if (renewed && drawerController() && drawerController()->leftDrawerViewController()) return;
  installDrawers();
}

void Home_ViewController::closeScreensOfThePreviousSubscriber() {
  // What they hold (an edit, a list, an error) must not act in the new session. They go at once,
  // under the sign-in screen; new drawers follow with the home data.
  const auto root = outermost(sharedController());
  const auto presented = root->presentedViewController();
  // The sign-in screen right over the app goes by itself, as after every sign-in; one over other
  // presented screens goes with them.
  if (presented && !std::dynamic_pointer_cast<LoginViewController>(presented)) root->dismissViewController(false);
  if (const auto navigation = navigationController()) navigation->popToRootViewController(false);
}

void Home_ViewController::installDrawers() {
  const auto drawer = drawerController();
  if (!drawer) return;
  // New screens each time, so that the drawers show the signed-in user afresh.
  std::shared_ptr<kit::ViewController> right =
      hooks().right ? hooks().right() : std::make_shared<Right_ViewController>();
  if (right) drawer->setRightDrawerViewController(kit::NavigationController::make(right));
  std::shared_ptr<kit::ViewController> left = hooks().left ? hooks().left() : std::make_shared<Left_ViewController>();
  if (left) drawer->setLeftDrawerViewController(left);
}

void Home_ViewController::request() {
  Tip::tipProgress(QString(), view());
  if (progressBar_) {
    // A second tap while the first request runs keeps the value of before the first.
    if (!ringBeforeRequest_) ringBeforeRequest_ = progressBar_->value();
    progressBar_->stopAnimation();
    progressBar_->setValue(0);
  }
  std::weak_ptr<Home_ViewController> weak = sharedHome();
  WebService::sharedInstance().asyncHomePageWithisNew(
      UserProfile::sharedInstance().isNewUser(),
      MainThread::bind(weak, [](Home_ViewController& self, const homeModel& model) { self.handleHomeReply(model); }),
      MainThread::bind(weak, [](Home_ViewController& self, const kit::Error& error) { self.homeFailed(error); }));
}

void Home_ViewController::homeFailed(const kit::Error& error) {
  ++homeRequestsFinished_;
  if (!showsFigures_) {
    // Nothing of this account shows yet: the page says why, with a retry, and stays empty.
    ringBeforeRequest_.reset();
    showReasonAfterRetry(++stripShowing_, error.description);
    return;
  }
  // The ring shows again what it showed before; labels, ticker and pop-up keep theirs.
  if (progressBar_ && ringBeforeRequest_) progressBar_->setValue(*ringBeforeRequest_);
  ringBeforeRequest_.reset();
  Tip::tipError(error.description, view());
}

void Home_ViewController::forgetAccount() {
  // The page as a fresh sign-in finds it, while the next account's figures are on their way.
  showsFigures_ = false;
  ringBeforeRequest_.reset();
  if (progressBar_) {
    progressBar_->stopAnimation();
    progressBar_->setValue(0);
  }
  if (FlowLab_) FlowLab_->setText(flowTextFor(QString(), QString()));
  if (doudouLab_) placeBeanLabel(*doudouLab_, beanText(), kit::Screen::main().size().width);
  actArr_.clear();
  emptyTicker();
  showMsgRedPoint();
  // The pop-up on its way, and the entry a tap on it would open (the container that shows it
  // lets go of it by itself).
  dropPopAd();
  popAdMod_.reset();
  contentView_.reset();
  popBtn_.reset();
  endStrip();
}

double Home_ViewController::ringValueFor(const QString& usedFlow, const QString& totalFlow) {
  const float used = kit::text::floatValue(usedFlow);
  const float total = kit::text::floatValue(totalFlow);
  if (total == 0) return 100;
  if (used == 0) return 0;
  const float share = used / total;
  return double(share * 100.0f);
}

QString Home_ViewController::flowTextFor(const QString& usedFlow, const QString& totalFlow) {
  return kit::text::format(QStringLiteral("%dM/%dM"), kit::text::intValue(usedFlow), kit::text::intValue(totalFlow));
}

void Home_ViewController::handleHomeReply(const homeModel& model) {
  Tip::tipHideOnView(view());
  ringBeforeRequest_.reset();
  showsFigures_ = true;
  // The strip said why the figures were missing; an owed renewal keeps its own.
  if (SessionRenewal::sharedInstance().state() == SessionRenewal::State::None) endStrip();
  CircularProgressanimate();
  UserProfile::sharedInstance().setGiftUrl(model.giftUrl);
  const realFlowInfoModel& flow = model.realFlowInfo;
  if (FlowLab_) FlowLab_->setText(flowTextFor(flow.usedFlow, flow.totalFlow));
  // Set without animation: the sweep started above carries the shown value here.
  if (progressBar_) progressBar_->setValue(ringValueFor(flow.usedFlow, flow.totalFlow));
  if (doudouLab_) placeBeanLabel(*doudouLab_, beanText(), kit::Screen::main().size().width);
  if (actScrollView_) actScrollView_->setContentOffset(kit::Point(0, 0), false);
  actArr_ = model.adInfo.adInfoList;
  creatScrollerViewWithArray(actArr_);
  decidePopAd(model.dlgAd);
  ++homeRequestsFinished_;
}

void Home_ViewController::decidePopAd(const std::optional<adInfoListModel>& dlgAd) {
  popAdMod_ = dlgAd;
  if (!dlgAd) {
    // A pop-up still on its way belongs to an earlier reply (an earlier session's, maybe).
    dropPopAd();
    return;
  }
  UserProfile& profile = UserProfile::sharedInstance();
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  const qint64 isNewUser = profile.isNewUser();
  if (isNewUser == 1) {
    kit::log(QStringLiteral("---是新手,第一次进入,弹出,不保存图片"));
    showPopAd(*dlgAd);
    profile.setIsNewUser(0);
    return;
  }
  if (isNewUser != 0) return;
  const QVariant stored = defaults.objectForKey(kPopAdAddressKey);
  if (!stored.isValid() || stored.isNull()) {
    kit::log(QStringLiteral("---不是新手,本地没图,弹出后,保存图片"));
    showPopAd(*dlgAd);
    defaults.setObject(dlgAd->image, kPopAdAddressKey);
  } else if (stored.typeId() == QMetaType::QString && stored.toString() == dlgAd->image) {
    kit::log(QStringLiteral("---不是新手,本地有图,对比图片,是以前的图,不弹出,不保存图片"));
  } else {
    kit::log(QStringLiteral("---不是新手,本地有图,对比图片,不是以前的图,弹出,再保存图片"));
    showPopAd(*dlgAd);
    defaults.setObject(dlgAd->image, kPopAdAddressKey);
  }
}

void Home_ViewController::showPopAd(const adInfoListModel& entry) {
  // No progress overlay: the user did not ask for the pop-up and goes on with the home screen
  // while it loads.
  popAdWithUrlStr(entry.image);
}

// ---- The bean label ----

void Home_ViewController::placeBeanLabel(kit::Label& label, const QString& text, double screenWidth) {
  label.setText(text);
  // The width the text needs on one line, measured in the label's font at a height of 20.
  kit::TextAttributes attributes;
  attributes.font = label.font();
  const double width =
      kit::text::boundingRect(text, kit::Size(1e9, 20), kit::UsesLineFragmentOrigin, attributes).width();
  const double margin = DesignScale::scaled(20, screenWidth);
  label.setFrame(kit::Rect(screenWidth - width - margin, 10, width, margin));
}

// ---- Appearing and disappearing ----

void Home_ViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (doudouLab_) placeBeanLabel(*doudouLab_, beanText(), kit::Screen::main().size().width);
  showMsgRedPoint();
  sildeActive();
}

void Home_ViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Asked once the transition that brought this screen back has ended: a dismissal lets go of
  // its screen only after this call.
  MainThread::post(sharedHome(), [](Home_ViewController& self) { self.showPopAdIfUncovered(); });
}

void Home_ViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  sildeBan();
}

void Home_ViewController::showMsgRedPoint() {
  const auto button = std::dynamic_pointer_cast<kit::Button>(view()->viewWithTag(kMessageButtonTag));
  if (!button) return;
  UserProfile& profile = UserProfile::sharedInstance();
  const bool unread = profile.msgCount_dan() + profile.msgCount_qun() >= 1;
  button->setImage(kit::Image::named(unread ? QStringLiteral("Home_msg_3") : QStringLiteral("Home_msg_1")),
                   kit::Normal);
  button->setImage(kit::Image::named(unread ? QStringLiteral("Home_msg_4") : QStringLiteral("Home_msg_2")),
                   kit::Highlighted);
}

void Home_ViewController::sildeActive() {
  if (const auto drawer = drawerController()) {
    drawer->setOpenDrawerGestureModeMask(kOpenGestureMask);
    drawer->setCloseDrawerGestureModeMask(kCloseGestureMask);
  }
}

void Home_ViewController::sildeBan() {
  if (const auto drawer = drawerController()) {
    drawer->setOpenDrawerGestureModeMask(0);
    drawer->setCloseDrawerGestureModeMask(0);
  }
}

void Home_ViewController::pushRoute(Routing::Route route, const Routing::Params& params) {
  Routing::sharedInstance().push(navigationController(), Routing::Target{route, params}, true);
}
