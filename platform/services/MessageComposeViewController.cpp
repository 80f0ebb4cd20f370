/*
 * Builds the text-message sheet in code and routes the user's two outcomes through one reporting
 * step. Body and recipients are kept in members, so they can be set before or after the view
 * exists, and loadView copies them into the views. send() and cancel() both end in finish(), which
 * marks the composer finished so the delegate is told at most once. If the delegate is already
 * gone, finishing tells no one.
 */
#include "platform/services/MessageComposeViewController.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/services/SmsHandoff.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextView.h"

namespace kit {

namespace {

constexpr double kRecipientsHeight = 44;

}  // namespace

MessageComposeViewController::MessageComposeViewController() {
  // The item belongs to this controller, so the handler never outlives it.
  navigationItem()->setChangeHandler([this](bool) {
    // Before loadView the labels are null, so a title change is only shown once the view exists.
    if (titleLabel_) showTexts();
  });
}

// Drops the handler, so the item keeps no lambda that captures this after the controller is
// destroyed.
MessageComposeViewController::~MessageComposeViewController() { navigationItem()->setChangeHandler({}); }

bool MessageComposeViewController::canSendText() { return SmsHandoff::current()->canSend(); }

void MessageComposeViewController::setBody(const QString& body) {
  body_ = body;
  // Without a view, body_ alone keeps the text until loadView places it.
  if (bodyView_) bodyView_->setText(body);
}

void MessageComposeViewController::setRecipients(const QStringList& recipients) {
  recipients_ = recipients;
  if (recipientsLabel_) showTexts();
}

void MessageComposeViewController::loadView() {
  const Rect screen = Screen::main().bounds();
  auto root = std::make_shared<View>(screen);
  root->setBackgroundColor(Color::whiteColor());
  root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);

  auto bar = std::make_shared<View>(Rect(0, 0, screen.width(), kBarHeight));
  bar->setBackgroundColor(Color::fromWhite(0.97));
  bar->setAutoresizingMask(FlexibleWidth);
  // 70 in from each side keeps the title clear of both 56-wide buttons; on a 375-wide screen it
  // spans 70 to 305, and "发送" starts at 311.
  titleLabel_ = std::make_shared<Label>(Rect(70, 20, screen.width() - 140, 44));
  titleLabel_->setFont(Font::boldSystemFont(17));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  bar->addSubview(titleLabel_);

  // The buttons hold only a weak reference, so a tap after the controller is gone does nothing.
  std::weak_ptr<MessageComposeViewController> weakSelf =
      std::static_pointer_cast<MessageComposeViewController>(sharedController());
  cancelButton_ = Button::make(Button::Type::System);
  cancelButton_->setFrame(Rect(8, 20, 56, 44));
  cancelButton_->setTitle(QStringLiteral("取消"));
  cancelButton_->addTarget(TouchUpInside, [weakSelf](Control&) {
    if (auto self = weakSelf.lock()) self->cancel();
  });
  bar->addSubview(cancelButton_);
  sendButton_ = Button::make(Button::Type::System);
  sendButton_->setFrame(Rect(screen.width() - 64, 20, 56, 44));
  sendButton_->setTitle(QStringLiteral("发送"));
  sendButton_->addTarget(TouchUpInside, [weakSelf](Control&) {
    if (auto self = weakSelf.lock()) self->send();
  });
  bar->addSubview(sendButton_);
  auto rule = std::make_shared<View>(Rect(0, kBarHeight - 0.5, screen.width(), 0.5));
  rule->setBackgroundColor(Color::fromWhite(0.8));
  bar->addSubview(rule);
  root->addSubview(bar);

  recipientsLabel_ = std::make_shared<Label>(Rect(15, kBarHeight, screen.width() - 30, kRecipientsHeight));
  recipientsLabel_->setFont(Font::systemFont(15));
  recipientsLabel_->setTextColor(Color::darkGrayColor());
  root->addSubview(recipientsLabel_);
  auto line = std::make_shared<View>(Rect(15, kBarHeight + kRecipientsHeight, screen.width() - 15, 0.5));
  line->setBackgroundColor(Color::fromWhite(0.8));
  root->addSubview(line);

  // With the 64 bar and 44 recipients row, the body starts at 109 and leaves 10 below.
  const double top = kBarHeight + kRecipientsHeight + 1;
  bodyView_ = std::make_shared<TextView>(Rect(10, top, screen.width() - 20, screen.height() - top - 10));
  bodyView_->setFont(Font::systemFont(16));
  bodyView_->setEditable(true);
  bodyView_->setText(body_);
  root->addSubview(bodyView_);
  // While the body is edited, Return breaks its line; only then does it send.
  DialogKeys keys;
  keys.cancel = cancelButton_;
  keys.confirming = {sendButton_};
  root->setDialogKeys(std::move(keys));
  setView(root);
  // Runs after the labels exist, since showTexts dereferences them without checking.
  showTexts();
}

void MessageComposeViewController::showTexts() {
  titleLabel_->setText(navigationItem()->title());
  // For ["10086", "10010"] this shows "收件人: 10086, 10010"; an empty list leaves just the prefix.
  recipientsLabel_->setText(QStringLiteral("收件人: ") + recipients_.join(QStringLiteral(", ")));
}

void MessageComposeViewController::send() {
  if (finished_) return;
  // Takes the edited text first, so both the handoff and body() see what the user typed.
  if (bodyView_) body_ = bodyView_->text();
  const bool handedOver = SmsHandoff::current()->send(SmsHandoff::address(recipients_, body_));
  if (!handedOver) log(QStringLiteral("sms: the message could not be handed to the message program"));
  // Only whether the message program took the address decides between Sent and Failed.
  finish(handedOver ? MessageComposeResult::Sent : MessageComposeResult::Failed);
}

void MessageComposeViewController::cancel() {
  if (finished_) return;
  finish(MessageComposeResult::Cancelled);
}

void MessageComposeViewController::finish(MessageComposeResult result) {
  // Set before the delegate runs, so a send or cancel made from inside its callback is ignored.
  finished_ = true;
  if (auto delegate = delegate_.lock()) delegate->messageComposeViewControllerdidFinishWithResult(*this, result);
}

}  // namespace kit
