/*
 * Signs a user in with a mobile number and an SMS code. viewDidLoad builds the form inside a
 * lazily made scroll view (creatMain, then buildPanel) and watches text changes to cap both
 * fields' lengths. The send-code button checks the number, asks WebService for a code and then
 * starts a one-second countdown shown on timeLab_. The login button checks every input and the
 * agreement tick, stores the number in the profile and calls asyncLoginWithvcode. On success it
 * posts kLoginNotification, runs sBlock_ and dismisses; on failure it runs fBlock_. The flags
 * load_ and loading_, and timer_, block repeated requests.
 */
#include "shell/LoginViewController.h"

#include <QStringList>

#include <any>

#include "Categories/DesignScale.h"
#include "Categories/UIColor_Common.h"
#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "core/util/CommonHelper.h"
#include "core/util/CommonUtil.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "shell/ModalViewController.h"
#include "ui/Tip.h"

namespace {

using DesignScale::scaled;

void setUpField(kit::TextField& field, const QString& placeholder) {
  // Both fields use the number pad, and the clear button shows only while the field is being
  // edited.
  field.setPlaceholder(placeholder);
  field.setKeyboardType(kit::KeyboardType::NumberPad);
  field.setReturnKeyType(kit::ReturnKeyType::Done);
  field.setClearButtonMode(kit::TextField::ViewMode::WhileEditing);
}

// Cuts the field to `limit` UTF-16 units and closes its keyboard once it has that many.
void holdToLength(kit::TextField& field, int limit) {
  const QString text = field.text();
  // Below the limit nothing changes. At or over it, the text is cut and the keyboard closes, so
  // typing past the limit takes one more edit.
  if (text.isEmpty() || kit::text::length(text) < limit) return;
  field.setText(kit::text::cutToLength(text, limit));
  field.resignFirstResponder();
}

}  // namespace

LoginViewController::LoginViewController() = default;

LoginViewController::~LoginViewController() = default;

std::shared_ptr<LoginViewController> LoginViewController::sharedLogin() {
  // The shared owner of this controller. Callbacks hold it weakly, except the countdown timer,
  // which holds it strongly.
  return std::static_pointer_cast<LoginViewController>(sharedController());
}

// --- Checks ---

namespace {

// The emptiness test and the mobile-number pattern (type 10) every screen that takes a number applies.
bool stringIsEmpty(const QString& text) { return CommonHelper::stringIsEmpty(text); }
// Both sendSMSClick and LoginBtnClick use this check.
bool isMobileNumber(const QString& text) { return CommonUtil::strMatches(text, 10); }

}  // namespace

// --- Building ---

void LoginViewController::viewDidLoad() {
  kit::ViewController::viewDidLoad();
  view()->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")));
  // The form must exist before the content size can be measured from lastBottomLine_.
  creatMain();
  // The content follows the lowest row of the form, so a keyboard lift can scroll it.
  if (lastBottomLine_) {
    // The content height is the agreement row's bottom plus 10 points.
    scroollView()->setContentSize(kit::Size(scroollView()->bounds().width(), lastBottomLine_->frame().maxY() + 10));
  }
  const std::weak_ptr<LoginViewController> weakSelf = sharedLogin();
  textObserver_ = kit::NotificationCenter::defaultCenter().observe(kit::TextFieldTextDidChangeNotification,
                                                                   [weakSelf](const kit::Notification& notification) {
                                                                     // Notifications that arrive off the main thread are
                                                                     // dropped, so field edits only ever happen on the
                                                                     // main thread.
                                                                     if (!kit::isMainThread()) return;
                                                                     if (auto self = weakSelf.lock())
                                                                       self->tfChanged(notification);
                                                                   });
}

const std::shared_ptr<kit::ScrollView>& LoginViewController::scroollView() {
  // Created on first use and added to the view; it resizes with the view.
  if (!scroollView_) {
    scroollView_ = std::make_shared<kit::ScrollView>(view()->bounds());
    scroollView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    view()->addSubview(scroollView_);
  }
  return scroollView_;
}

kit::Image LoginViewController::imageWithColor(const kit::Color& color) {
  // A 1×1 image filled with one colour. The login button stretches it as its background, so the
  // colour fills the button.
  kit::ImageContext context(kit::Size(1, 1));
  context.context().fillRect(kit::Rect(0, 0, 1, 1), color);
  return context.image();
}

void LoginViewController::creatMain() {
  const auto& scroll = scroollView();
  const double width = scroll->bounds().width();
  const std::weak_ptr<LoginViewController> weakSelf = sharedLogin();

  const double logoSize = scaled(70);
  // A logo scaled from 70 points, centred horizontally, with its top scaled from 80.
  logo_ = std::make_shared<kit::ImageView>(kit::Rect((width - logoSize) / 2, scaled(80), logoSize, logoSize));
  logo_->setImage(kit::Image::named(QStringLiteral("Login_logo")));
  scroll->addSubview(logo_);

  // The panel is 100 points tall, which is two 50-point rows; buildPanel fills it.
  panel_ = std::make_shared<kit::View>(kit::Rect(15, logo_->frame().maxY() + scaled(50), width - 30, 100));
  panel_->setBackgroundColor(kit::Color::whiteColor());
  panel_->layer()->setCornerRadius(5);
  panel_->setClipsToBounds(true);
  scroll->addSubview(panel_);
  buildPanel();

  loginButton_ = std::make_shared<kit::Button>(kit::Rect(15, panel_->frame().maxY() + 20, width - 30, 40),
                                               kit::Button::Type::Custom);
  loginButton_->setTitle(QStringLiteral("登录"), kit::Normal);
  loginButton_->setBackgroundImage(imageWithColor(UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5"))),
                                   kit::Normal);
  loginButton_->layer()->setCornerRadius(5);
  loginButton_->setClipsToBounds(true);
  loginButton_->addTarget(kit::TouchUpInside, [weakSelf](kit::Control&) {
    if (auto self = weakSelf.lock()) self->LoginBtnClick();
  });
  scroll->addSubview(loginButton_);

  // The agreement row sits 20 points below the login button. The tick box, the word label and the
  // agreement link share its top.
  const double rowTop = loginButton_->frame().maxY() + 20;
  circleBtn_ = std::make_shared<kit::Button>(kit::Rect(15, rowTop, 15, 15), kit::Button::Type::Custom);
  circleBtn_->setBackgroundImage(kit::Image::named(QStringLiteral("Login_circle_2")), kit::Normal);
  circleBtn_->setBackgroundImage(kit::Image::named(QStringLiteral("Login_circle_1")), kit::Selected);
  circleBtn_->addTarget(kit::TouchUpInside, [weakSelf](kit::Control& sender) {
    if (auto self = weakSelf.lock()) self->circleBtnClick(sender);
  });
  scroll->addSubview(circleBtn_);

  auto agree = std::make_shared<kit::Label>();
  agree->setText(QStringLiteral("同意"));
  agree->setFont(kit::Font::systemFont(12));
  // Measured on an unbounded width, so the label is exactly as wide as its text and the link
  // follows it directly.
  const kit::Size agreeSize = agree->sizeThatFits(kit::Size(1e6, 15));
  agree->setFrame(kit::Rect(circleBtn_->frame().maxX() + 10, rowTop, agreeSize.width, 15));
  scroll->addSubview(agree);

  agreementButton_ =
      std::make_shared<kit::Button>(kit::Rect(agree->frame().maxX(), rowTop, 200, 15), kit::Button::Type::Custom);
  agreementButton_->setTitle(QStringLiteral("《雾岚星语站软件许可及服务协议》"), kit::Normal);
  agreementButton_->setFont(kit::Font::systemFont(12));
  agreementButton_->setTitleColor(UIColor_Common::colorFromHexString(QStringLiteral("#6DCAF7")), kit::Normal);
  agreementButton_->addTarget(kit::TouchUpInside, [weakSelf](kit::Control&) {
    if (auto self = weakSelf.lock()) self->ClickXieYi();
  });
  scroll->addSubview(agreementButton_);
  // The lowest view of the form; viewDidLoad sizes the scroll content from it.
  lastBottomLine_ = agreementButton_;
}

void LoginViewController::buildPanel() {
  const double width = panel_->bounds().width();
  const std::weak_ptr<LoginViewController> weakSelf = sharedLogin();
  // The controller itself, held weakly by both fields as their delegate.
  const std::weak_ptr<kit::TextFieldDelegate> delegate =
      std::static_pointer_cast<kit::TextFieldDelegate>(sharedLogin());

  auto phone = std::make_shared<kit::ImageView>(kit::Rect(15, 15, 15, 20));
  phone->setImage(kit::Image::named(QStringLiteral("Login_phone")));
  panel_->addSubview(phone);

  const double fieldX = phone->frame().maxX() + 10;
  // Runs from 10 points after the phone icon to 10 points before the panel's right edge.
  numFie_ = std::make_shared<kit::TextField>(kit::Rect(fieldX, 10, width - fieldX - 10, 30));
  setUpField(*numFie_, QStringLiteral("请输入手机号码"));
  numFie_->setDelegate(delegate);
  panel_->addSubview(numFie_);

  // Divides the two 50-point rows at y 49.
  auto divider = std::make_shared<kit::View>(kit::Rect(40, 49, width - 40 - 15, 1));
  divider->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#EEEEEE")));
  panel_->addSubview(divider);

  const double below = divider->frame().maxY();
  auto lock = std::make_shared<kit::ImageView>(kit::Rect(15, below + 15, 15, 20));
  lock->setImage(kit::Image::named(QStringLiteral("Login_lock")));
  panel_->addSubview(lock);

  // Leaves 100 points at the right for the divider and the send-code button.
  secFie_ = std::make_shared<kit::TextField>(kit::Rect(fieldX, below + 10, width - fieldX - 100, 30));
  setUpField(*secFie_, QStringLiteral("请输入验证码"));
  secFie_->setDelegate(delegate);
  panel_->addSubview(secFie_);

  auto upright = std::make_shared<kit::View>(kit::Rect(secFie_->frame().maxX() + 10, below + 10, 1, 30));
  upright->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#EEEEEE")));
  panel_->addSubview(upright);

  const double sendX = upright->frame().maxX() + 10;
  // Takes the rest of the row, stopping 15 points before the panel's edge.
  sendButton_ =
      std::make_shared<kit::Button>(kit::Rect(sendX, below + 10, width - sendX - 15, 30), kit::Button::Type::Custom);
  sendButton_->setTitle(QStringLiteral("发送验证码"), kit::Normal);
  sendButton_->setFont(kit::Font::systemFont(12));
  sendButton_->setTitleColor(UIColor_Common::colorFromHexString(QStringLiteral("#464646")), kit::Normal);
  sendButton_->addTarget(kit::TouchUpInside, [weakSelf](kit::Control&) {
    if (auto self = weakSelf.lock()) self->sendSMSClick();
  });
  panel_->addSubview(sendButton_);

  // Lies over the send-code button while the countdown runs; taps go through to the button.
  timeLab_ = std::make_shared<kit::Label>(sendButton_->frame());
  timeLab_->setTextAlignment(kit::TextAlignment::Center);
  timeLab_->setFont(kit::Font::systemFont(12));
  timeLab_->setBackgroundColor(kit::Color::whiteColor());
  // Starts with kCountdownStartText. timerGo reads the remaining seconds back from this text, so
  // the label is the only store of the count.
  timeLab_->setText(kCountdownStartText);
  timeLab_->setHidden(true);
  panel_->addSubview(timeLab_);
}

// --- Field limits ---

void LoginViewController::tfChanged(const kit::Notification& notification) {
  // The notification's object is expected to hold a shared TextField pointer; any other content
  // gives null.
  const auto* field = std::any_cast<std::shared_ptr<kit::TextField>>(&notification.object);
  if (field && *field == numFie_) {
    holdToLength(*numFie_, kMobileLength);
  } else if (secFie_) {
    // Every change whose object is not the number field is capped at the code length.
    holdToLength(*secFie_, kCodeLength);
  }
}

// --- Asking for a code ---

void LoginViewController::sendSMSClick() {
  // While a countdown runs, no new code can be requested.
  if (timer_) return;
  const QString number = numFie_->text();
  if (stringIsEmpty(number)) {
    Tip::tipError(QStringLiteral("请输入手机号"), view());
    return;
  }
  if (!isMobileNumber(number)) {
    Tip::tipError(QStringLiteral("请输入正确的手机号"), view());
    return;
  }
  // The request goes out with a send count of 1.
  toGetVcodeWithTelNum(number, 1);
}

void LoginViewController::toGetVcodeWithTelNum(const QString& telNum, int sendNum) {
  // Blocks a second request until the first one answers; both callbacks clear the flag.
  if (load_) return;
  load_ = true;
  Tip::tipProgress(QStringLiteral(""), view());
  const std::weak_ptr<LoginViewController> weakSelf = sharedLogin();
  // Runs on the main thread only while the screen is still alive.
  const auto codeSent = MainThread::bind(weakSelf, [](LoginViewController& self, const std::optional<QString>& desc) {
    Tip::tipSuccess(QStringLiteral("获取验证码成功!"), self.view());
    self.addTimer();
    self.timeLab_->setHidden(false);
    self.load_ = false;
    // Example: the description "a:b:c" fills in "b". A description without a colon is shown as a
    // message.
    if (desc && desc->contains(u':')) {
      // "验证码:123456": the piece after the first colon is the code.
      self.secFie_->setText(desc->split(u':').value(1));
    } else {
      Tip::tipMsg(desc.value_or(QString()), self.view());
    }
  });
  WebService::sharedInstance().asyncGetVcode(
      telNum, sendNum,
      // The description of this very reply, which may hold the code.
      WebService::AnswerSuccess([codeSent](const WebService::Answer& answer) { codeSent(answer.description); }),
      MainThread::bind(weakSelf, [](LoginViewController& self, const kit::Error& error) {
        self.load_ = false;
        Tip::tipError(error.description, self.view());
      }));
}

// --- Countdown ---

void LoginViewController::addTimer() {
  // The timer holds the screen until the countdown ends, even after the screen is dismissed.
  const auto self = sharedLogin();
  // Fires every second and repeats.
  timer_ = kit::Timer::make(1.0, true, [self](kit::Timer&) { self->timerGo(); });
  kit::RunLoop::main().addTimer(timer_, kit::RunLoopMode::Common);
}

void LoginViewController::timerGo() {
  // Example: a label reading 3 seconds becomes "2秒" on the next tick. Once the count reaches 0,
  // the label is hidden and reset.
  const int value = kit::text::intValue(timeLab_->text());
  if (value != 0) {
    timeLab_->setText(QStringLiteral("%1秒").arg(value - 1));
    return;
  }
  timeLab_->setHidden(true);
  timeLab_->setText(kCountdownStartText);
  // timer_ is cleared before the timer is invalidated, so sendSMSClick accepts a new request. The
  // local copy keeps the timer alive through invalidate.
  const auto timer = std::move(timer_);
  timer_.reset();
  if (timer) timer->invalidate();
}

// --- Signing in ---

void LoginViewController::endEditing() {
  // With no window there is no first responder to look for.
  const auto window = view()->window();
  if (!window) return;
  const auto responder = kit::Responder::firstResponderOf(window.get());
  const auto editing = std::dynamic_pointer_cast<kit::View>(responder);
  // Only a view inside this screen gives up the keyboard.
  if (editing && editing->isDescendantOf(view().get())) editing->resignFirstResponder();
}

void LoginViewController::LoginBtnClick() {
  endEditing();
  const QString number = numFie_->text();
  const QString code = secFie_->text();
  QString problem;
  // The checks run in order, and only the first failing one is shown.
  if (stringIsEmpty(number)) {
    problem = QStringLiteral("手机号不能为空");
  } else if (stringIsEmpty(code)) {
    problem = QStringLiteral("请输入验证码");
  } else if (kit::text::length(code) <= kCodeLength - 1) {
    problem = QStringLiteral("验证码必须为6位");
  } else if (!circleBtn_->isSelected()) {
    problem = QStringLiteral("服务协议没有被选中");
  } else if (!isMobileNumber(number)) {
    problem = QStringLiteral("请输入正确的手机号");
  }
  if (!problem.isEmpty()) {
    Tip::tipError(problem, view());
    return;
  }
  // Set only after the inputs pass, so a refused tap never blocks the next one.
  if (loading_) return;
  loading_ = true;
  endEditing();
  // "Authc" carries the number as the common parameter "mobile", read from the profile.
  UserProfile::sharedInstance().setMobile(number);
  Tip::tipProgress(QStringLiteral(""), view());
  const std::weak_ptr<LoginViewController> weakSelf = sharedLogin();
  WebService::sharedInstance().asyncLoginWithvcode(
      code, QStringLiteral(""),
      MainThread::bind(weakSelf,
                       [](LoginViewController& self, const LoginResponse& response) {
                         self.loading_ = false;
                         // The notification goes out before the success block runs, and the screen
                         // is dismissed after it.
                         kit::NotificationCenter::defaultCenter().post(kLoginNotification, self.sharedLogin());
                         // Copies: a callback may set others while it runs.
                         const SuccessBlock success = self.sBlock_;
                         if (success) success(response);
                         self.dismissViewController(true);
                       }),
      MainThread::bind(weakSelf, [](LoginViewController& self, const kit::Error& error) {
        self.loading_ = false;
        // Copied before being called, as on the success path.
        const FailureBlock failure = self.fBlock_;
        if (failure) failure(error);
        Tip::tipError(error.description, self.view());
      }));
}

bool LoginViewController::textFieldShouldReturn(kit::TextField& field) {
  // Return on the number field moves to the code field; return on the code field signs in. Both
  // cases refuse the default handling.
  if (&field == numFie_.get()) {
    secFie_->becomeFirstResponder();
    return false;
  }
  if (&field == secFie_.get()) {
    LoginBtnClick();
    return false;
  }
  return true;
}

void LoginViewController::LoginSuccessDismissView() { dismissViewController(true); }

// --- Agreement ---

void LoginViewController::circleBtnClick(kit::Control& sender) { sender.setSelected(!sender.isSelected()); }

// Shows the agreement screen by presenting a ModalViewController.
void LoginViewController::ClickXieYi() { popView(); }

void LoginViewController::popView() { presentViewController(std::make_shared<ModalViewController>(), true); }
