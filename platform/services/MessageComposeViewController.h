#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "platform/ui/ViewController.h"

namespace kit {

class Button;
class Label;
class MessageComposeViewController;
class TextView;

// How the composer ended; the platform's values.
enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

// Told once how the message composer ended. The delegate dismisses the composer itself.
class MessageComposeViewControllerDelegate {
public:
  virtual ~MessageComposeViewControllerDelegate() = default;
  virtual void messageComposeViewControllerdidFinishWithResult(MessageComposeViewController& controller,
                                                               MessageComposeResult result) = 0;
};

// The text-message composer: a sheet with "取消", the title of its navigation item and "发送"
// over the recipients and the body, which the user may still edit. "发送" hands the message as an
// "sms:" address to the machine's message program (SmsHandoff): "sent" when the program took
// it, "failed" when not. Presented modally by its opener. Main thread.
class MessageComposeViewController : public ViewController {
public:
  static constexpr double kBarHeight = 64;

  MessageComposeViewController();
  ~MessageComposeViewController() override;

  // Whether a message can leave this machine at all (a program for "sms:" addresses).
  [[nodiscard]] static bool canSendText();

  [[nodiscard]] const QString& body() const { return body_; }
  void setBody(const QString& body);
  [[nodiscard]] const QStringList& recipients() const { return recipients_; }
  void setRecipients(const QStringList& recipients);
  [[nodiscard]] std::shared_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const {
    return delegate_.lock();
  }
  void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // The navigation item whose title the sheet's bar shows.
  [[nodiscard]] const std::shared_ptr<NavigationItem>& topNavigationItem() const { return navigationItem(); }

  void loadView() override;

  // --- What the user does ---
  // Hands the message over (the body as edited) and reports the result; once only.
  void send();
  void cancel();

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  [[nodiscard]] const std::shared_ptr<Label>& recipientsLabel() const { return recipientsLabel_; }
  [[nodiscard]] const std::shared_ptr<TextView>& bodyView() const { return bodyView_; }
  [[nodiscard]] const std::shared_ptr<Button>& sendButton() const { return sendButton_; }
  [[nodiscard]] const std::shared_ptr<Button>& cancelButton() const { return cancelButton_; }

private:
  void finish(MessageComposeResult result);
  void showTexts();

  QString body_;
  QStringList recipients_;
  std::weak_ptr<MessageComposeViewControllerDelegate> delegate_;
  bool finished_ = false;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> recipientsLabel_;
  std::shared_ptr<TextView> bodyView_;
  std::shared_ptr<Button> sendButton_;
  std::shared_ptr<Button> cancelButton_;
};

}  // namespace kit
