#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "core/model/AccountModels.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/ObserverHandle.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

namespace kit {
class Button;
class Control;
class ImageView;
class Label;
class ScrollView;
class TextField;
class Timer;
class View;
struct Notification;
}  // namespace kit

// The sign-in screen: a phone number, a six-digit code sent by SMS ("SmsVcode", then a 30-second
// countdown before the next one) and the agreement check box, then "Authc". Always presented
// modally, never pushed; it has no way out but a successful sign-in, after which it posts
// "LoginNotification", calls sBlock and dismisses itself. A failed sign-in calls fBlock, shows the
// error and stays. canceldBlock is kept for the presenter but never called. Main thread.
class LoginViewController : public kit::ViewController, public kit::TextFieldDelegate {
public:
  using SuccessBlock = std::function<void(const LoginResponse& response)>;
  using FailureBlock = std::function<void(const kit::Error& error)>;
  using CancelBlock = std::function<void()>;

  // Posted after every successful sign-in; the object is the screen as a
  // std::shared_ptr<LoginViewController>, with no user information.
  static inline const QString kLoginNotification = QStringLiteral("LoginNotification");
  // Seconds of the countdown before a new code may be asked for, and its first text.
  static constexpr int kCountdownSeconds = 30;
  static inline const QString kCountdownStartText = QStringLiteral("30秒");
  static constexpr int kMobileLength = 11;
  static constexpr int kCodeLength = 6;

  LoginViewController();
  ~LoginViewController() override;

  // --- Callbacks, set by the presenter before presenting (each may stay unset) ---
  [[nodiscard]] const SuccessBlock& sBlock() const { return sBlock_; }
  void setSBlock(SuccessBlock block) { sBlock_ = std::move(block); }
  [[nodiscard]] const FailureBlock& fBlock() const { return fBlock_; }
  void setFBlock(FailureBlock block) { fBlock_ = std::move(block); }
  [[nodiscard]] const CancelBlock& canceldBlock() const { return canceldBlock_; }
  void setCanceldBlock(CancelBlock block) { canceldBlock_ = std::move(block); }

  // --- Building ---
  void viewDidLoad() override;
  // The full-screen scroll view that holds the form; made and pinned to the view on first use.
  const std::shared_ptr<kit::ScrollView>& scroollView();
  void creatMain();
  // A 1 x 1 point picture of the colour (a button stretches it).
  [[nodiscard]] static kit::Image imageWithColor(const kit::Color& color);

  // --- Actions ---
  // The send-code button.
  void sendSMSClick();
  void toGetVcodeWithTelNum(const QString& telNum, int sendNum);
  // The agreement check box: toggles its selected state.
  void circleBtnClick(kit::Control& sender);
  // The sign-in button.
  void LoginBtnClick();
  void LoginSuccessDismissView();
  // The agreement button; popView presents the agreement page.
  void ClickXieYi();
  void popView();

  // The Return key of a hardware keyboard: in the number field it moves on to the code field, in
  // the code field it signs in as the sign-in button does. (A phone's number pad has none.)
  bool textFieldShouldReturn(kit::TextField& field) override;

  // --- Field limits and countdown ---
  // A text field's text changed: the number field keeps 11 characters, any other field makes
  // the code field keep 6; reaching the limit closes the keyboard of the number field.
  void tfChanged(const kit::Notification& notification);
  void addTimer();
  void timerGo();

  // --- State and parts (tests, the tour) ---
  [[nodiscard]] const std::shared_ptr<kit::TextField>& numFie() const { return numFie_; }
  [[nodiscard]] const std::shared_ptr<kit::TextField>& secFie() const { return secFie_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& circleBtn() const { return circleBtn_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& timeLab() const { return timeLab_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& sendButton() const { return sendButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& loginButton() const { return loginButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& agreementButton() const { return agreementButton_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& panel() const { return panel_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& logo() const { return logo_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& lastBottomLine() const { return lastBottomLine_; }
  // Not null exactly while the countdown runs.
  [[nodiscard]] const std::shared_ptr<kit::Timer>& timer() const { return timer_; }
  // A sign-in ("Authc") or a code request ("SmsVcode") is outstanding.
  [[nodiscard]] bool isLoading() const { return loading_; }
  [[nodiscard]] bool isLoadingCode() const { return load_; }

private:
  [[nodiscard]] std::shared_ptr<LoginViewController> sharedLogin();
  // Closes the keyboard of whichever field in this screen is being edited.
  void endEditing();
  void buildPanel();

  std::shared_ptr<kit::Timer> timer_;
  std::shared_ptr<kit::TextField> numFie_;
  std::shared_ptr<kit::TextField> secFie_;
  bool loading_ = false;  // "Authc" outstanding
  bool load_ = false;     // "SmsVcode" outstanding
  std::shared_ptr<kit::Button> circleBtn_;
  SuccessBlock sBlock_;
  FailureBlock fBlock_;
  CancelBlock canceldBlock_;
  std::shared_ptr<kit::ScrollView> scroollView_;
  std::shared_ptr<kit::View> lastBottomLine_;
  std::shared_ptr<kit::Label> timeLab_;
  std::shared_ptr<kit::ImageView> logo_;
  std::shared_ptr<kit::View> panel_;
  std::shared_ptr<kit::Button> loginButton_;
  std::shared_ptr<kit::Button> sendButton_;
  std::shared_ptr<kit::Button> agreementButton_;
  kit::ObserverHandle textObserver_;
};
