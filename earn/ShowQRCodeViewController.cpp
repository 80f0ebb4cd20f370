/*
 * Shows the user's QR card: a white control with a red header holding the avatar and nickname, the
 * code image built by QRCodeHelper, and a line of tips. viewDidLoad builds the card at topCon_ and
 * fills it from UserProfile. The card can be dragged: handlePan moves it with the finger and, on
 * release, starts a decay with the release speed. The decay's apply callback adds a spring that
 * pulls the card back to cardHome. touchDown and the destructor stop these animations through
 * AnimationEngine.
 */
#include "earn/ShowQRCodeViewController.h"

#include "Categories/UIColor_Common.h"
#include "core/profile/UserProfile.h"
#include "earn/QRCodeHelper.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/AnimatableProperty.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Control.h"
#include "platform/ui/DecayAnimation.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SpringAnimation.h"

namespace {

const QString kTitle = QStringLiteral("我的二维码");
const QString kTips = QStringLiteral("扫一扫上面的二维码图案，加我为好友");
constexpr double kCardMargin = 20;
constexpr double kHeaderHeight = 90;
constexpr double kAvatarSide = 60;
// The code starts 20 below the header.
constexpr double kCodeTop = kHeaderHeight + 20;
constexpr double kTipsHeight = 20;
// Header, gap, code, a 15 gap, tips and a 20 bottom: kCodeSize + 165 in all.
constexpr double kCardHeight = kCodeTop + QRCodeHelper::kCodeSize + 15 + kTipsHeight + 20;
constexpr double kSmallScreenTop = 28;

}  // namespace

ShowQRCodeViewController::ShowQRCodeViewController() = default;

ShowQRCodeViewController::~ShowQRCodeViewController() {
  // Stops any decay or spring still driving the card's layer when the screen goes.
  if (backView_) kit::AnimationEngine::shared().removeAllAnimations(backView_->layer().get());
}

kit::Point ShowQRCodeViewController::cardHome() {
  // Before the view loads, the screen's centre stands in for the view's. The card's home is its
  // centre when its top sits at topCon_; topCon_ 28 puts it at y 28 + kCardHeight / 2.
  const double centreX = isViewLoaded() ? view()->center().x : kit::Screen::main().size().width / 2;
  return kit::Point(centreX, topCon_ + kCardHeight / 2);
}

void ShowQRCodeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")));
  buildCard();

  const auto info = UserProfile::sharedInstance().userInfo();
  // Missing user info or fields give an empty address and name; the avatar then keeps its
  // placeholder.
  loadAvatar(info && info->iconPath ? *info->iconPath : QString());
  nameLB_->setText(info && info->nickName ? *info->nickName : QString());
  headerBackView_->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#E44C4C")));

  // The code image comes from QRCodeHelper, given codeString_ and the image named watemask.
  QRCodeImgView_->setImage(QRCodeHelper::QRCodeImgWithInfo(codeString_, kit::Image::named(QStringLiteral("watemask"))));
  const auto& codeLayer = QRCodeImgView_->layer();
  codeLayer->setShadowOffset(kit::Size(0, 2));
  codeLayer->setShadowRadius(2);
  codeLayer->setShadowColor(kit::Color::blackColor());
  codeLayer->setShadowOpacity(0.5);
  tipsLB_->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#252525")));

  // Screens at most 480 points tall move the card up to 28; buildCard placed it at the earlier
  // topCon_, so layoutCard moves it.
  if (kit::Screen::main().size().height <= 480) {
    topCon_ = kSmallScreenTop;
    layoutCard();
  }
}

void ShowQRCodeViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void ShowQRCodeViewController::buildCard() {
  // The card spans the screen less 20 on each side.
  const double width = kit::Screen::main().size().width - 2 * kCardMargin;
  backView_ = std::make_shared<kit::Control>(kit::Rect(kCardMargin, topCon_, width, kCardHeight));
  backView_->setBackgroundColor(kit::Color::whiteColor());
  const auto& cardLayer = backView_->layer();
  cardLayer->setShadowOffset(kit::Size(2, 2));
  cardLayer->setShadowRadius(2);
  cardLayer->setShadowColor(kit::Color::blackColor());
  cardLayer->setShadowOpacity(0.5);
  view()->addSubview(backView_);

  headerBackView_ = std::make_shared<kit::View>(kit::Rect(0, 0, width, kHeaderHeight));
  headerBackView_->setUserInteractionEnabled(false);
  backView_->addSubview(headerBackView_);

  headerImgView_ =
      std::make_shared<kit::ImageView>(kit::Rect(20, (kHeaderHeight - kAvatarSide) / 2, kAvatarSide, kAvatarSide));
  headerImgView_->setContentMode(kit::ContentMode::ScaleAspectFill);
  headerImgView_->setClipsToBounds(true);
  headerImgView_->layer()->setCornerRadius(kAvatarSide / 2);
  headerImgView_->layer()->setBorderWidth(2);
  headerImgView_->layer()->setBorderColor(kit::Color::whiteColor());
  backView_->addSubview(headerImgView_);

  nameLB_ = std::make_shared<kit::Label>(
      kit::Rect(20 + kAvatarSide + 15, (kHeaderHeight - 30) / 2, width - kAvatarSide - 55, 30));
  nameLB_->setFont(kit::Font::boldSystemFont(17));
  nameLB_->setTextColor(kit::Color::whiteColor());
  backView_->addSubview(nameLB_);

  QRCodeImgView_ = std::make_shared<kit::ImageView>(
      kit::Rect((width - QRCodeHelper::kCodeSize) / 2, kCodeTop, QRCodeHelper::kCodeSize, QRCodeHelper::kCodeSize));
  QRCodeImgView_->setContentMode(kit::ContentMode::ScaleAspectFit);
  backView_->addSubview(QRCodeImgView_);

  // The tips sit 15 below the code, across the card's full width.
  tipsLB_ = std::make_shared<kit::Label>(kit::Rect(0, kCodeTop + QRCodeHelper::kCodeSize + 15, width, kTipsHeight));
  tipsLB_->setFont(kit::Font::systemFont(14));
  tipsLB_->setTextAlignment(kit::TextAlignment::Center);
  tipsLB_->setText(kTips);
  backView_->addSubview(tipsLB_);

  // The closures hold the controller weakly and cast it back, so the card does not keep its screen
  // alive.
  std::weak_ptr<kit::ViewController> weakSelf = sharedController();
  // A touch on the card stops its motion, so the finger catches a moving card.
  backView_->addTarget(kit::TouchDown, [weakSelf](kit::Control&) {
    if (auto self = std::dynamic_pointer_cast<ShowQRCodeViewController>(weakSelf.lock())) self->touchDown();
  });
  auto pan = std::make_shared<kit::PanGestureRecognizer>();
  pan->addTarget([weakSelf](kit::GestureRecognizer& recognizer) {
    auto self = std::dynamic_pointer_cast<ShowQRCodeViewController>(weakSelf.lock());
    if (self) self->handlePan(static_cast<kit::PanGestureRecognizer&>(recognizer));
  });
  backView_->addGestureRecognizer(pan);
}

void ShowQRCodeViewController::layoutCard() {
  kit::Rect frame = backView_->frame();
  // Only the top changes; x and size stay as buildCard set them, and the layout is forced at once.
  backView_->setFrame(kit::Rect(frame.x(), topCon_, frame.width(), frame.height()));
  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

void ShowQRCodeViewController::loadAvatar(const QString& address) {
  // The placeholder until the picture is there, and for good when none comes (or no address).
  kit::ImageLoader::shared().setImage(headerImgView_, address, QStringLiteral("placeHoldTouX"));
}

// --- The card's moves ---

void ShowQRCodeViewController::touchDown() {
  const auto& layer = backView_->layer();
  // Both the engine's animations and the layer's own ones are removed, so the card stays where it
  // is touched.
  kit::AnimationEngine::shared().removeAllAnimations(layer.get());
  layer->removeAllAnimations();
}

void ShowQRCodeViewController::handlePan(kit::PanGestureRecognizer& recognizer) {
  const kit::Point translation = recognizer.translationInView(view().get());
  const kit::Point centre = backView_->center();
  // The translation is applied to the centre and then zeroed, so each callback adds only the move
  // since the last one.
  backView_->setCenter(kit::Point(centre.x + translation.x, centre.y + translation.y));
  recognizer.setTranslation(kit::Point(), view().get());
  // Only the release starts motion.
  if (recognizer.state() != kit::GestureRecognizer::State::Ended) return;
  const auto& layer = backView_->layer();
  // The decay animates the layer position, starting from the release velocity.
  auto decay = kit::DecayAnimation::make(kit::AnimatableProperty::layerPosition(layer));
  decay->setVelocity(recognizer.velocityInView(view().get()));
  std::weak_ptr<kit::ViewController> weakSelf = sharedController();
  decay->setDidApply([weakSelf](kit::DynamicAnimation& animation) {
    if (auto self = std::dynamic_pointer_cast<ShowQRCodeViewController>(weakSelf.lock())) {
      self->pop_animationDidApply(animation);
    }
  });
  // The decay goes in under kAnimationKey, the key the spring also uses.
  kit::AnimationEngine::shared().addAnimation(layer, kAnimationKey, decay);
}

void ShowQRCodeViewController::pop_animationDidApply(kit::DynamicAnimation& animation) {
  const auto& velocity = animation.currentVelocity();
  // Missing velocity parts count as 0, and the y part has its sign flipped: a velocity of (300,
  // 120) gives a kick of (300, −120).
  const kit::Point kick(velocity.size() > 0 ? velocity[0] : 0, velocity.size() > 1 ? -velocity[1] : 0);
  const auto& layer = backView_->layer();
  auto spring = kit::SpringAnimation::make(kit::AnimatableProperty::layerPosition(layer));
  // The spring pulls the layer back to cardHome, starting with that kick.
  spring->setToValue(cardHome());
  spring->setVelocity(kick);
  kit::AnimationEngine::shared().addAnimation(layer, kAnimationKey, spring);
}
