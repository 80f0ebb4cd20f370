/*
 * Builds a white rounded card from the caller's geometry and puts a close button, a centred title
 * and the read-only rules on it. It then wraps the card in a modal shade container and shows that
 * at once. The close button's handler holds the returned RulesCard only weakly, so the caller must
 * keep the returned pointer: once it is released, tapping the close button does nothing.
 */
#include "products/RulesCard.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ModalShadeContainer.h"
#include "platform/ui/TextView.h"
#include "products/ProductViews.h"

using ProductViews::hex;

std::shared_ptr<RulesCard> RulesCard::show(const Geometry& geometry, const QString& rules) {
  auto made = std::make_shared<RulesCard>();
  auto card = std::make_shared<kit::View>(kit::Rect(kit::Point(0, 0), geometry.card));
  card->setBackgroundColor(kit::Color::whiteColor());
  card->layer()->setCornerRadius(5);
  card->setClipsToBounds(true);

  // A 40-point square flush with the card's top-right corner, at card width minus 40.
  made->closeButton_ = std::make_shared<kit::Button>(kit::Rect(geometry.card.width - 40, 0, 40, 40));
  made->closeButton_->setImage(kit::Image::named(QStringLiteral("close")), kit::Normal);
  card->addSubview(made->closeButton_);

  card->addSubview(ProductViews::label(geometry.title, QStringLiteral("温馨提示"), kit::Font::systemFont(17),
                                       hex("#464646"), kit::TextAlignment::Center));

  made->textView_ = std::make_shared<kit::TextView>(geometry.text);
  made->textView_->setBackgroundColor(kit::Color::clearColor());
  made->textView_->setFont(kit::Font::systemFont(14));
  made->textView_->setTextColor(hex("#939393"));
  made->textView_->setEditable(false);
  made->textView_->setText(rules);
  card->addSubview(made->textView_);

  made->container_ = std::make_shared<kit::ModalShadeContainer>(card);
  // Background taps are turned off, which leaves the close button as the only dismissal shown
  // here.
  made->container_->setClosesOnBackgroundTap(false);
  made->container_->setContentControls(made->closeButton_);
  std::weak_ptr<RulesCard> weak = made;
  made->closeButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->close();
  });
  made->container_->show();
  return made;
}

void RulesCard::close() {
  container_->dismiss(true, [] {});
}
