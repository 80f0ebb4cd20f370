/*
 * Builds a notice card from code with layout constraints inside the controller's root view, then
 * presents it modally with the custom style. The card holds a title, a wrapping detail and a
 * button along its bottom. The card's height follows the detail's fitted height, so showWithTitle
 * measures the detail before setting any constraints. Presenting goes through the given
 * controller's navigation controller and happens only when that controller is also the
 * transitioning delegate. The button, and each hide alias, ends in an animated dismiss.
 */
#include "ui/CustomAlertController.h"

#include "Categories/UIColor_Common.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TransitioningDelegate.h"

namespace {

using kit::LayoutAttribute;
using kit::LayoutConstraint;

// Makes view.attribute equal other.otherAttribute plus constant, with multiplier 1.
std::shared_ptr<LayoutConstraint> pin(const std::shared_ptr<kit::View>& view, LayoutAttribute attribute,
                                      const std::shared_ptr<kit::View>& other, LayoutAttribute otherAttribute,
                                      double constant) {
  return LayoutConstraint::make(view, attribute, kit::LayoutRelation::Equal, other, otherAttribute, 1.0, constant);
}

// Makes a fixed size, with no second view.
std::shared_ptr<LayoutConstraint> fixed(const std::shared_ptr<kit::View>& view, LayoutAttribute attribute,
                                        double constant) {
  return LayoutConstraint::make(view, attribute, kit::LayoutRelation::Equal, nullptr, LayoutAttribute::NotAnAttribute,
                                1.0, constant);
}

}  // namespace

void CustomAlertController::showWithTitle(const QString& title, const QString& detail,
                                          const std::shared_ptr<kit::ViewController>& ctrl) {
  const auto& root = view();
  // The loop runs over a copy of the subview list, so removing views does not disturb the
  // iteration. This clears the card from any earlier call.
  for (const auto& subview : std::vector<std::shared_ptr<kit::View>>(root->subviews())) subview->removeFromSuperview();
  // The detail wraps at the screen width less 120: 200 points on a 320-wide screen.
  const double s = kit::Screen::main().size().width;

  backView_ = std::make_shared<kit::View>();
  backView_->setBackgroundColor(kit::Color::whiteColor());
  backView_->layer()->setCornerRadius(8);
  backView_->setClipsToBounds(true);
  backView_->setTranslatesAutoresizingMaskIntoConstraints(false);

  titleLabel_ = std::make_shared<kit::Label>();
  titleLabel_->setBackgroundColor(kit::Color::clearColor());
  titleLabel_->setTextAlignment(kit::TextAlignment::Center);
  titleLabel_->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#3a3a3a")));
  titleLabel_->setFont(kit::Font::boldSystemFont(18));
  titleLabel_->setText(title);
  titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);

  detailLabel_ = std::make_shared<kit::Label>(kit::Rect(8, 8, s - 120, 0));
  detailLabel_->setBackgroundColor(kit::Color::clearColor());
  detailLabel_->setNumberOfLines(0);
  detailLabel_->setTextAlignment(kit::TextAlignment::Left);
  detailLabel_->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#989898")));
  detailLabel_->setFont(kit::Font::systemFont(16));
  detailLabel_->setText(detail);
  // sizeToFit at the fixed width gives the wrapped height. It is kept because both the detail's
  // and the card's height constraints are built from it.
  detailLabel_->sizeToFit();
  detailHeight_ = detailLabel_->frame().height();
  detailLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);

  okButton_ = std::make_shared<kit::Button>();
  okButton_->setTitle(QStringLiteral("确定"), kit::Normal);
  okButton_->setTitleColor(kit::Color::whiteColor(), kit::Normal);
  okButton_->setFont(kit::Font::named(QStringLiteral("Arial"), 16));
  okButton_->setBackgroundColor(kit::Color::fromRGBA(1, 0.584, 0));
  okButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
  // The handler holds the controller weakly, so the button does not keep it alive.
  std::weak_ptr<CustomAlertController> weak = std::static_pointer_cast<CustomAlertController>(sharedController());
  okButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->dismiss();
  });

  backView_->addSubview(titleLabel_);
  backView_->addSubview(detailLabel_);
  backView_->addSubview(okButton_);
  // Inside the card, the title is 8 points from the top and 44 high, the detail starts 60 points
  // down, and the button is 44 high along the bottom edge.
  backView_->addConstraints({
      pin(titleLabel_, LayoutAttribute::Left, backView_, LayoutAttribute::Left, 0),
      pin(titleLabel_, LayoutAttribute::Right, backView_, LayoutAttribute::Right, 0),
      pin(titleLabel_, LayoutAttribute::Top, backView_, LayoutAttribute::Top, 8),
      fixed(titleLabel_, LayoutAttribute::Height, 44),
      pin(detailLabel_, LayoutAttribute::Left, backView_, LayoutAttribute::Left, 8),
      pin(detailLabel_, LayoutAttribute::Top, backView_, LayoutAttribute::Top, 60),
      fixed(detailLabel_, LayoutAttribute::Width, s - 120),
      fixed(detailLabel_, LayoutAttribute::Height, detailHeight_),
      pin(okButton_, LayoutAttribute::Left, backView_, LayoutAttribute::Left, 0),
      pin(okButton_, LayoutAttribute::Right, backView_, LayoutAttribute::Right, 0),
      pin(okButton_, LayoutAttribute::Bottom, backView_, LayoutAttribute::Bottom, 0),
      fixed(okButton_, LayoutAttribute::Height, 44),
  });
  root->addSubview(backView_);
  // The card spans the root's width and is centred. Its height is the detail plus 120: 60 above
  // the detail and 8 + 52 below it, which holds the 44-point button. A 40-point detail gives a
  // 160-point card.
  root->addConstraints({
      pin(backView_, LayoutAttribute::Left, root, LayoutAttribute::Left, 0),
      pin(backView_, LayoutAttribute::Right, root, LayoutAttribute::Right, 0),
      pin(backView_, LayoutAttribute::CenterX, root, LayoutAttribute::CenterX, 0),
      pin(backView_, LayoutAttribute::CenterY, root, LayoutAttribute::CenterY, 0),
      fixed(backView_, LayoutAttribute::Height, detailHeight_ + 8 + 60 + 52),
  });
  // The root is clear, so only the rounded card shows over the screen behind it.
  root->setBackgroundColor(kit::Color::clearColor());
  root->layer()->setCornerRadius(8);
  showInCtrl(ctrl);
}

void CustomAlertController::showInCtrl(const std::shared_ptr<kit::ViewController>& ctrl) {
  // The cast gives null when ctrl is null or is not a transitioning delegate.
  auto delegate = std::dynamic_pointer_cast<kit::TransitioningDelegate>(ctrl);
  setTransitioningDelegate(delegate);
  setModalPresentationStyle(kit::ModalPresentationStyle::Custom);
  auto navigation = ctrl ? ctrl->navigationController() : nullptr;
  // Without a delegate or a navigation controller nothing is presented, though the delegate and
  // style are already set.
  if (!delegate || !navigation) return;
  navigation->presentViewController(sharedController(), true);
}

void CustomAlertController::dismiss() { dismissViewController(true); }
