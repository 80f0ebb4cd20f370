/*
 * Builds the retry strip: a pale bar with a two-line message label on the left and a pill-shaped
 * retry button on the right. The button's tap runs the stored handler, and setRetrying disables
 * and dims that button.
 */
#include "shell/HomeSessionBar.h"

#include "Categories/UIColor_Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kMargin = 15;
constexpr double kButtonWidth = 64;
constexpr double kButtonHeight = 28;

}  // namespace

HomeSessionBar::HomeSessionBar(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#FFF4E0")));
  setAutoresizingMask(kit::FlexibleWidth);
  const double width = frame.width();
  // Three margins and the button share the width: at 375 wide the label gets 375 - 45 - 64 = 266,
  // leaving a margin left, between and right.
  label_ = std::make_shared<kit::Label>(kit::Rect(kMargin, 0, width - 3 * kMargin - kButtonWidth, frame.height()));
  label_->setFont(kit::Font::systemFont(13));
  label_->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#B25A00")));
  label_->setNumberOfLines(2);
  label_->setAutoresizingMask(kit::FlexibleWidth);
  addSubview(label_);

  // For a 40-high bar the button sits at y = (40 - 28) / 2 = 6, centred.
  button_ = std::make_shared<kit::Button>(
      kit::Rect(width - kMargin - kButtonWidth, (frame.height() - kButtonHeight) / 2, kButtonWidth, kButtonHeight));
  button_->setTitle(kRetryTitle, kit::Normal);
  button_->setTitleColor(kit::Color::whiteColor(), kit::Normal);
  button_->titleLabel()->setFont(kit::Font::systemFont(14));
  button_->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")));
  // Half the height rounds the ends fully into a pill.
  button_->layer()->setCornerRadius(kButtonHeight / 2);
  button_->setClipsToBounds(true);
  // As the bar's width changes, the button keeps its right margin while the label stretches.
  button_->setAutoresizingMask(kit::FlexibleLeftMargin);
  button_->addTarget(kit::TouchUpInside, [this](kit::Control&) {
    // A copy: the retry may hide this bar or set another handler while it runs.
    if (auto retry = retry_) retry();
  });
  addSubview(button_);
}

void HomeSessionBar::setText(const QString& text) { label_->setText(text); }

QString HomeSessionBar::text() const { return label_->text(); }

void HomeSessionBar::setRetrying(bool retrying) {
  retrying_ = retrying;
  button_->setEnabled(!retrying);
  button_->setAlpha(retrying ? 0.5 : 1);
}
