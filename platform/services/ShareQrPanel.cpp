/*
 * Builds a dimmed panel holding a white card with a heading, the text's QR code, the text and two
 * buttons. make returns null when the text has no QR code. showIn fills the host, and
 * layoutSubviews keeps the card centred. Tapping the shade or Close ends with false and Shared
 * ends with true, and end calls the callback at most once.
 */
#include "platform/services/ShareQrPanel.h"

#include <cmath>
#include <utility>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/services/QRCodeGenerator.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace kit {

namespace {

constexpr double kCardWidth = 280;
constexpr double kCardHeight = 360;

}  // namespace

ShareQrPanel::ShareQrPanel(QString text) : text_(std::move(text)) {}

std::shared_ptr<ShareQrPanel> ShareQrPanel::make(const QString& text, const QString& heading) {
  // The code is made from the text's UTF-8 bytes; a null image means no panel is made.
  const Image modules = QRCodeGenerator::image(text.toUtf8());
  if (modules.isNull()) return nullptr;
  auto panel = std::make_shared<ShareQrPanel>(text);
  panel->setBackgroundColor(Color::fromWhite(0, 0.5));
  // The handlers hold a weak pointer so that the panel's own subviews do not keep it alive; a tap
  // after the panel is gone does nothing.
  std::weak_ptr<ShareQrPanel> weak = panel;
  auto shadeTap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& tap) {
    if (tap.state() != GestureRecognizer::Recognized) return;
    if (auto self = weak.lock()) self->close();
  });
  panel->addGestureRecognizer(shadeTap);

  panel->card_ = std::make_shared<View>(Rect(0, 0, kCardWidth, kCardHeight));
  panel->card_->setBackgroundColor(Color::whiteColor());
  panel->card_->layer()->setCornerRadius(8);
  panel->card_->setClipsToBounds(true);
  // Taps on the card stay on it.
  panel->card_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>());

  panel->heading_ = std::make_shared<Label>(Rect(10, 16, kCardWidth - 20, 22));
  panel->heading_->setFont(Font::boldSystemFont(16));
  panel->heading_->setTextAlignment(TextAlignment::Center);
  panel->heading_->setText(heading);
  panel->card_->addSubview(panel->heading_);

  // Whole pixels per module at twice the point size keep the code sharp for the phone's camera.
  const double factor = std::ceil(kCodeSide * 2 / modules.pixelWidth());
  // The factor rounds up. With a 27-pixel picture and kCodeSide 200, 400/27 ≈ 14.8 becomes 15, so
  // 405 pixels are drawn into 200 points.
  panel->code_ = std::make_shared<ImageView>(Rect((kCardWidth - kCodeSide) / 2, 50, kCodeSide, kCodeSide));
  panel->code_->setImage(modules.scaledWithoutSmoothing(factor));
  panel->card_->addSubview(panel->code_);

  // The text gets at most two lines below the code; y 276 plus a height of 32 ends above the
  // button row at 316.
  panel->link_ = std::make_shared<Label>(Rect(15, 276, kCardWidth - 30, 32));
  panel->link_->setFont(Font::systemFont(11));
  panel->link_->setTextColor(Color::grayColor());
  panel->link_->setTextAlignment(TextAlignment::Center);
  panel->link_->setNumberOfLines(2);
  panel->link_->setText(text);
  panel->card_->addSubview(panel->link_);

  // The phone shares; only the user can say it did.
  panel->close_ = Button::make(Button::Type::System);
  panel->close_->setFrame(Rect(0, kCardHeight - 44, kCardWidth / 2, 44));
  panel->close_->setTitle(QStringLiteral("关闭"));
  panel->close_->addTarget(TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->close();
  });
  panel->card_->addSubview(panel->close_);
  panel->shared_ = Button::make(Button::Type::System);
  panel->shared_->setFrame(Rect(kCardWidth / 2, kCardHeight - 44, kCardWidth / 2, 44));
  panel->shared_->setTitle(QStringLiteral("已分享"));
  panel->shared_->addTarget(TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->confirmShared();
  });
  panel->card_->addSubview(panel->shared_);
  // Half-point rules: one across the top of the button row, one between the two buttons.
  auto rule = std::make_shared<View>(Rect(0, kCardHeight - 44, kCardWidth, 0.5));
  rule->setBackgroundColor(Color::fromWhite(0.85, 1));
  panel->card_->addSubview(rule);
  auto divider = std::make_shared<View>(Rect(kCardWidth / 2, kCardHeight - 44, 0.5, 44));
  divider->setBackgroundColor(Color::fromWhite(0.85, 1));
  panel->card_->addSubview(divider);
  panel->addSubview(panel->card_);
  // Close is given as the cancel key and Shared as the confirming key.
  DialogKeys keys;
  keys.cancel = panel->close_;
  keys.confirming = {panel->shared_};
  panel->setDialogKeys(std::move(keys));
  return panel;
}

void ShareQrPanel::showIn(const std::shared_ptr<View>& host) {
  // The panel takes the host's whole bounds and resizes with it, so the shade covers the host.
  setFrame(host->bounds());
  setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  host->addSubview(sharedView());
  setNeedsLayout();
}

void ShareQrPanel::close() { end(false); }

void ShareQrPanel::confirmShared() { end(true); }

void ShareQrPanel::end(bool shared) {
  // The panel is removed before the callback runs; a second end still removes it but calls
  // nothing.
  removeFromSuperview();
  // Once: the callback goes with the first end.
  const Ended ended = std::exchange(ended_, {});
  if (ended) ended(shared);
}

// The fixed-size card is re-centred on each layout; for example, bounds of 375 by 667 put its
// centre at 187.5, 333.5.
void ShareQrPanel::layoutSubviews() { card_->setCenter(Point(bounds().width() / 2, bounds().height() / 2)); }

}  // namespace kit
