/*
 * Shows the new-user gift and runs one of two flows chosen by isFromShareView_: a share through
 * QxShare, or binding a friend's number on the server. The number comes from an input popup and is
 * checked locally before the request. A success, or the server saying the friend was already
 * invited, leads after kDelaySeconds to the invitation screen, which then replaces this page in
 * the navigation stack. isLoading_ keeps one bind request running at a time, and callbacks reach
 * the page through a weak pointer.
 */
#include "earn/NewGiftViewController.h"

#include "Categories/UIColor_Common.h"
#include "base/TopScreen.h"
#include "core/model/ResultCode.h"
#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "core/util/CommonHelper.h"
#include "core/util/CommonUtil.h"
#include "core/util/MainThread.h"
#include "earn/EarnTexts.h"
#include "earn/InvitationText.h"
#include "earn/InviteFriendViewController.h"
#include "earn/PlayInviteViewController.h"
#include "earn/QxShare.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "ui/EYInputPopupView.h"
#include "ui/Tip.h"

namespace {

kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

}  // namespace

std::weak_ptr<NewGiftViewController> NewGiftViewController::weakSelf() {
  return std::static_pointer_cast<NewGiftViewController>(sharedController());
}

void NewGiftViewController::initNav() {
  auto button = kit::Button::make(kit::Button::Type::Custom);
  button->setBackgroundImage(kit::Image::named(QStringLiteral("play_rightItem")), kit::Normal);
  button->sizeToFit();
  auto weak = weakSelf();
  button->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->ClickRightItem();
  });
  navigationItem()->setRightBarButtonItem(kit::BarButtonItem::withCustomView(button));
}

void NewGiftViewController::ClickRightItem() {
  auto records = std::make_shared<PlayInviteViewController>();
  // The bar button pushes the invite records with doType 1; without a navigation controller
  // nothing opens.
  records->setDoType(1);
  if (auto navigation = navigationController()) navigation->pushViewController(records, true);
}

void NewGiftViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  initNav();
  // buildViews must run before the texts below are set, because it creates both labels.
  buildViews();
  // A missing value shows nothing after the words, never a "(null)".
  fromGiftDesLabel_->setText(QStringLiteral("您获得%1").arg(fromGift_.value_or(QString())));
  toGiftDesLabel_->setText(QStringLiteral("分享后，TA注册成功即可获得%1").arg(toGift_.value_or(QString())));
}

// What the page's interface file holds: the gift picture, the two lines and the button.
void NewGiftViewController::buildViews() {
  const double width = kit::Screen::main().bounds().width();
  auto picture = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("newGift_bg")));
  picture->setFrame(kit::Rect(0, 0, width, width * 0.6));
  view()->addSubview(picture);
  fromGiftDesLabel_ = std::make_shared<kit::Label>(kit::Rect(20, picture->frame().maxY() + 24, width - 40, 26));
  fromGiftDesLabel_->setFont(kit::Font::boldSystemFont(20));
  fromGiftDesLabel_->setTextColor(hex("#F89800"));
  fromGiftDesLabel_->setTextAlignment(kit::TextAlignment::Center);
  view()->addSubview(fromGiftDesLabel_);
  toGiftDesLabel_ = std::make_shared<kit::Label>(kit::Rect(20, fromGiftDesLabel_->frame().maxY() + 10, width - 40, 20));
  toGiftDesLabel_->setFont(kit::Font::systemFont(15));
  toGiftDesLabel_->setTextColor(hex("#464646"));
  toGiftDesLabel_->setTextAlignment(kit::TextAlignment::Center);
  view()->addSubview(toGiftDesLabel_);
  giveButton_ = kit::Button::make(kit::Button::Type::Custom);
  giveButton_->setFrame(kit::Rect(30, toGiftDesLabel_->frame().maxY() + 36, width - 60, 44));
  giveButton_->setBackgroundColor(hex("#F89800"));
  giveButton_->layer()->setCornerRadius(22);
  giveButton_->setFont(kit::Font::boldSystemFont(17));
  giveButton_->setTitleColor(kit::Color::whiteColor());
  // The title is read only here, so isFromShareView_ must be set before the view loads; changing
  // it later switches the tap's action but not the title.
  giveButton_->setTitle(isFromShareView_ ? QStringLiteral("立即分享") : QStringLiteral("立即邀请"));
  auto weak = weakSelf();
  giveButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->ClickToSongButton();
  });
  view()->addSubview(giveButton_);
}

void NewGiftViewController::ClickToSongButton() {
  if (isFromShareView_) {
    // The share path passes only the source, the product name and empty texts, and sends no bind
    // request.
    shareWithSourceId(QxShare::kSourceNewGift, 0, EarnTexts::kProductName, QString(), QString(), QString(), QString());
    return;
  }
  auto weak = weakSelf();
  // The popup opens with a number pad, and its two empty handlers do nothing; only the confirm
  // handler passes the typed text on.
  EYInputPopupView::popViewWithTitle(
      kPopupTitle, QString(), 0, [] {},
      [weak](EYInputPopupView&, const QString& text) {
        if (auto self = weak.lock()) self->RequestPlayBindFriend(text);
      },
      [] {}, kit::KeyboardType::NumberPad);
}

void NewGiftViewController::RequestPlayBindFriend(const QString& text) {
  // The checks run in order and the first one that fails shows a tip: empty text, then a length
  // other than 11 (ten digits fails here), then CommonUtil::strMatches with 10.
  if (CommonHelper::stringIsEmpty(text)) {
    Tip::tipError(kEnterNumber, view());
    return;
  }
  if (text.size() != 11) {
    Tip::tipError(kWrongLength, view());
    return;
  }
  if (!CommonUtil::strMatches(text, 10)) {
    Tip::tipError(kNotMobile, view());
    return;
  }
  // This guard comes after the checks, so a wrong number still shows its tip while a request is
  // running.
  if (isLoading_) return;
  isLoading_ = true;
  Tip::tipProgress(QStringLiteral(""), view());
  auto weak = weakSelf();
  WebService::sharedInstance().asyncRequestPlayBindWithplayId(
      QStringLiteral("0"), 1, text,
      MainThread::bind(weak,
                       [text](NewGiftViewController& self, const QVariant& payload) { self.bound(text, payload); }),
      MainThread::bind(weak,
                       [text](NewGiftViewController& self, const kit::Error& error) { self.refused(text, error); }));
}

void NewGiftViewController::bound(const QString& number, const QVariant& payload) {
  isLoading_ = false;
  Tip::tipSuccess(kSubmitted, view());
  openInvitationLater(number, InvitationText::serverTextOrBuiltIn(payload));
}

void NewGiftViewController::refused(const QString& number, const kit::Error& error) {
  isLoading_ = false;
  // Any other error ends here with the server's message; a friend who was already invited still
  // gets the invitation screen.
  if (error.code != ResultCode::FriendInvitedAlready) {
    Tip::tipError(error.description, view());
    return;
  }
  Tip::tipError(kInvitedAlready, view());
  // When ios_status is non-zero, the error's domain is offered as the server text, and the
  // built-in text is used if it is not a non-empty string. When ios_status is 0, the built-in text
  // is used.
  const QString text = UserProfile::sharedInstance().ios_status() != 0
                           ? InvitationText::serverTextOrBuiltIn(error.domain)
                           : InvitationText::builtIn();
  openInvitationLater(number, text);
}

void NewGiftViewController::openInvitationLater(const QString& number, const QString& text) {
  auto weak = weakSelf();
  // The number and text are copied into the closure, and the page is held weakly, so the delay
  // does not keep the page alive.
  kit::after(kDelaySeconds, [weak, number, text] {
    auto self = weak.lock();
    // A page the user has left, or opened another screen over, meanwhile opens nothing.
    if (!self || !isTopScreen(*self)) return;
    const auto navigation = self->navigationController();
    auto invite = std::make_shared<InviteFriendViewController>();
    invite->setToMoblie(number);
    invite->setMsgContent(text);
    // The push must come first, because CloseCurrentPage removes this page only while it sits
    // right below the pushed invitation.
    navigation->pushViewController(invite, true);
    self->CloseCurrentPage();
  });
}

void NewGiftViewController::CloseCurrentPage() {
  const auto navigation = navigationController();
  if (!navigation) return;
  auto stack = navigation->viewControllers();
  // The screen just below the top one: this page, with the invitation pushed over it.
  if (stack.size() < 2 || stack[stack.size() - 2].get() != this) return;
  // For example, [home, gift, invite] becomes [home, invite], set without animation so the change
  // is not seen.
  stack.erase(stack.end() - 2);
  navigation->setViewControllers(stack, false);
}
