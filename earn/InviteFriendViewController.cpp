/*
 * Builds the invitation screen in code: a heading, a QR code of the download address, and two
 * buttons. One button asks the server to text the friend; the other copies the given invitation
 * text. The number and the text arrive through the setters before use, and the QR code shows the
 * download address from the settings, not the text. Button taps and server replies reach the
 * screen through weak pointers.
 */
#include "earn/InviteFriendViewController.h"

#include "Categories/UIColor_Common.h"
#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "earn/InvitationText.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Pasteboard.h"
#include "platform/graphics/Screen.h"
#include "platform/services/QRCodeGenerator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/Tip.h"

namespace {

kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

std::shared_ptr<kit::Button> roundButton(const QString& title, const kit::Color& color) {
  auto button = kit::Button::make(kit::Button::Type::Custom);
  button->setTitle(title);
  button->setTitleColor(kit::Color::whiteColor());
  button->setFont(kit::Font::boldSystemFont(16));
  button->setBackgroundColor(color);
  button->layer()->setCornerRadius(5);
  return button;
}

}  // namespace

void InviteFriendViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  buildViews();
}

// What the screen's interface file holds: the heading, the download page's QR code, and the
// SMS and copy buttons.
void InviteFriendViewController::buildViews() {
  // Everything is placed by absolute frames from the screen width, top to bottom: the heading at
  // 24, the code at 64, the caption at 252 for a 180-point code, then the buttons at 302 and 361.
  const double width = kit::Screen::main().bounds().width();
  auto heading = std::make_shared<kit::Label>(kit::Rect(20, 24, width - 40, 24));
  heading->setFont(kit::Font::boldSystemFont(18));
  heading->setTextColor(hex("#464646"));
  heading->setTextAlignment(kit::TextAlignment::Center);
  heading->setText(QStringLiteral("邀请好友一起赚流量"));
  view()->addSubview(heading);

  const double side = 180;
  QRImg_ = std::make_shared<kit::ImageView>(kit::Rect((width - side) / 2, 64, side, side));
  const kit::Image code = kit::QRCodeGenerator::image(InvitationText::downloadAddress().toUtf8());
  // The generator's image is enlarged by a whole factor to about twice the 180-point side, without
  // smoothing so the modules keep hard edges. A 29-pixel code gives int(360 / 29) = 12, or 348
  // pixels. A code wider than 360 pixels stays at factor 1.
  if (!code.isNull()) QRImg_->setImage(code.scaledWithoutSmoothing(std::max(1, int(side * 2 / code.pixelWidth()))));
  view()->addSubview(QRImg_);

  auto caption = std::make_shared<kit::Label>(kit::Rect(20, 64 + side + 8, width - 40, 20));
  caption->setFont(kit::Font::systemFont(14));
  caption->setTextColor(hex("#939393"));
  caption->setTextAlignment(kit::TextAlignment::Center);
  caption->setText(QStringLiteral("好友扫码即可下载雾岚星语站"));
  view()->addSubview(caption);

  // The taps hold only a weak pointer, so a tap that comes after the screen is gone does nothing.
  std::weak_ptr<InviteFriendViewController> weak =
      std::static_pointer_cast<InviteFriendViewController>(sharedController());
  messageButton_ = roundButton(QStringLiteral("短信邀请"), hex("#12B7F5"));
  messageButton_->setFrame(kit::Rect(20, caption->frame().maxY() + 30, width - 40, 44));
  messageButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->clickMessage();
  });
  view()->addSubview(messageButton_);
  copyButton_ = roundButton(QStringLiteral("复制邀请内容"), hex("#F89800"));
  copyButton_->setFrame(kit::Rect(20, messageButton_->frame().maxY() + 15, width - 40, 44));
  copyButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->ClickCopy();
  });
  view()->addSubview(copyButton_);
}

void InviteFriendViewController::clickMessage() {
  // Either reply clears isLoading_, so taps are ignored until the server has answered the current
  // request.
  if (isLoading_) return;
  isLoading_ = true;
  Tip::tipProgress(QStringLiteral(""), view());
  std::weak_ptr<InviteFriendViewController> weak =
      std::static_pointer_cast<InviteFriendViewController>(sharedController());
  WebService::sharedInstance().asyncRequetPlaySmsSendWithMoblie(
      toMoblie_,
      MainThread::bind(weak,
                       [](InviteFriendViewController& self) {
                         self.isLoading_ = false;
                         Tip::tipSuccess(kSmsSent, self.view());
                       }),
      MainThread::bind(weak, [](InviteFriendViewController& self, const kit::Error&) {
        self.isLoading_ = false;
        Tip::tipError(kSmsFailed, self.view());
      }));
}

void InviteFriendViewController::ClickCopy() {
  // Copies msgContent_ exactly as the opener set it; if nothing was set, the pasteboard gets an
  // empty string.
  kit::Pasteboard::generalPasteboard().setString(msgContent_);
  Tip::tipSuccess(kCopied, view());
}
