/*
 * Shows one data coupon taken from ticketListMod_, which must be set before viewDidLoad, since
 * creatMain reads it once. creatMain lays out the coupon card, the rules text and a bottom bar
 * holding give, use and retry buttons, then chooses which buttons show from the coupon's status.
 * Give asks for a phone number in a popup and checks it in giveTo; use and retry send at once with
 * an empty number. All three requests go through sendTicketUse. Its replies are bound to the
 * navigation controller rather than the screen, so the coupon list hears of the result even after
 * the user has left the detail, and the detail is popped only while it is still on top.
 */
#include "products/TicketDetail_ViewController.h"

#include <QStringList>

#include "core/model/ResultCode.h"
#include "core/service/WebService.h"
#include "core/util/CommonHelper.h"
#include "core/util/CommonUtil.h"
#include "core/util/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "products/FlowTicket_ViewController.h"
#include "products/ProductViews.h"
#include "ui/EYInputPopupView.h"
#include "ui/Tip.h"

using ProductViews::hex;

namespace {

// The bar is 49 points tall and holds 40-point buttons placed 5 points from its top.
constexpr double kBarHeight = 49;
constexpr long kMobilePattern = 10;

void postRefresh() { kit::NotificationCenter::defaultCenter().post(FlowTicket_ViewController::kRefresh2Notification); }

// A gift that the server took: the coupon list reloads when it shows again, or now when the user
// has already gone back to it.
void listGiftLanded(kit::NavigationController& navigation) {
  const auto& stack = navigation.viewControllers();
  // The search runs from the top of the stack down and acts only on the first coupon list it
  // finds. A stack with no list is left untouched.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    auto list = std::dynamic_pointer_cast<FlowTicket_ViewController>(*it);
    if (!list) continue;
    // A list already on top reloads at once through the notification; a list deeper in the stack
    // is flagged to reload when it shows again.
    if (list == navigation.topViewController()) {
      kit::NotificationCenter::defaultCenter().post(FlowTicket_ViewController::kRefreshNotification);
    } else {
      list->setIsNeedFresh(true);
    }
    return;
  }
}

// Pops the detail when it is still the top screen of its stack (a reply that comes after the
// user went back leaves the stack alone).
void popIfTop(kit::NavigationController& navigation, const std::shared_ptr<TicketDetail_ViewController>& detail) {
  // A null detail, one whose screen is already gone, causes no pop.
  if (detail && navigation.topViewController() == detail) navigation.popViewController(true);
}

std::shared_ptr<kit::Button> barButton(const kit::Rect& frame, const QString& title, const char* color) {
  auto button =
      ProductViews::titledButton(frame, title, kit::Color::whiteColor(), kit::Button::defaultTitleFont(), hex(color));
  button->layer()->setCornerRadius(5);
  button->setClipsToBounds(true);
  return button;
}

}  // namespace

const QString& TicketDetail_ViewController::rulesText() {
  // The rules are built once on first use and joined with newlines.
  static const QString text =
      QStringList{
          QStringLiteral("流量券的使用规则："),
          QStringLiteral("1.流量券在有效期内可使用，过期作废。"),
          QStringLiteral("2.流量券使用后无法撤回。"),
          QStringLiteral("3.流量券使用后，流量立即到账，当月月底失效。"),
          QStringLiteral("4.流量券删除后不可找回，未使用流量券不可删除。"),
          QStringLiteral("5.部分套餐用户如velko卡、个人定制套餐、按时长计费套餐等暂不支持使用流量券。"),
      }
          .join(u'\n');
  return text;
}

TicketDetail_ViewController::TicketDetail_ViewController() = default;
TicketDetail_ViewController::~TicketDetail_ViewController() = default;

std::weak_ptr<TicketDetail_ViewController> TicketDetail_ViewController::weakSelf() {
  return std::static_pointer_cast<TicketDetail_ViewController>(sharedController());
}

void TicketDetail_ViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(QStringLiteral("流量券"));
  creatMain();
}

void TicketDetail_ViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void TicketDetail_ViewController::creatMain() {
  // Without a model the layout uses a default ticketListModel, and sendTicketUse later sends
  // nothing.
  const ticketListModel coupon = ticketListMod_.value_or(ticketListModel{});
  const double width = ProductViews::screenWidth();
  const double height = view()->bounds().height();

  auto card = ProductViews::filled(kit::Rect(0, 5, width, 90), kit::Color::whiteColor());
  view()->addSubview(card);
  auto couponImage = std::make_shared<kit::ImageView>(kit::Rect(15, 10, 162, 70));
  couponImage->setImage(kit::Image::named(QStringLiteral("ticket_quanBG")));
  card->addSubview(couponImage);
  badge_ = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 43, 35));
  badge_->setImage(kit::Image::named(coupon.ticketType == 1 ? QStringLiteral("ticket_shengnei_1")
                                                            : QStringLiteral("ticket_guonei_1")));
  couponImage->addSubview(badge_);
  sizeLabel_ = ProductViews::label(kit::Rect(0, 0, 43, 35), kit::text::format(QStringLiteral("%ld"), coupon.size),
                                   kit::Font::systemFont(45), kit::Color::whiteColor());
  // sizeToFit measures the number's width, so the next line can centre it in the 162-wide coupon
  // image. A width of 60 gives x 51, and y is (70 - 35) / 2 = 17 in integer arithmetic.
  sizeLabel_->sizeToFit();
  const double sizeWidth = sizeLabel_->frame().width();
  sizeLabel_->setFrame(kit::Rect((162 - sizeWidth) / 2, (70 - 35) / 2, sizeWidth, 35));
  couponImage->addSubview(sizeLabel_);
  auto unit =
      ProductViews::label(kit::Rect(), QStringLiteral("M"), kit::Font::systemFont(18), kit::Color::whiteColor());
  unit->sizeToFit();
  // The "M" sits right after the number, with its bottom flush with the number's: 17 + 35 - 15
  // puts its top at 37.
  unit->setFrame(kit::Rect(sizeLabel_->frame().maxX(), sizeLabel_->frame().maxY() - 15, unit->frame().width(), 15));
  couponImage->addSubview(unit);

  // right is 15 + 162 = 177; the validity and remark labels fill the width beyond it.
  const double right = couponImage->frame().maxX();
  validityLabel_ = ProductViews::label(kit::Rect(right, 10, width - right, 45),
                                       kit::text::format(QStringLiteral("有效期至:\n%@"), coupon.overDate),
                                       kit::Font::systemFont(17), hex("#BEBEBE"), kit::TextAlignment::Center);
  validityLabel_->setNumberOfLines(2);
  card->addSubview(validityLabel_);
  // A 1-point divider, inset 10 points on each side, runs under the validity label at y 55.
  card->addSubview(ProductViews::filled(kit::Rect(right + 10, validityLabel_->frame().maxY(), width - right - 20, 1),
                                        hex("#EEEEEE")));
  // The remark takes the rest of the 90-point card: 90 - 55 - 1 leaves 34 points.
  remarkLabel_ = ProductViews::label(
      kit::Rect(right, validityLabel_->frame().maxY() + 1, width - right, 90 - validityLabel_->frame().maxY() - 1),
      coupon.remark, kit::Font::systemFont(17), hex("#939393"), kit::TextAlignment::Center);
  card->addSubview(remarkLabel_);

  rulesLabel_ = ProductViews::label(kit::Rect(15, card->frame().maxY() + 10, width - 30, 0), rulesText(),
                                    kit::Font::systemFont(17), hex("#464646"));
  rulesLabel_->setBackgroundColor(kit::Color::clearColor());
  rulesLabel_->setNumberOfLines(0);
  rulesLabel_->setLineBreakMode(kit::LineBreakMode::WordWrap);
  // A 10000-point height bound lets the label wrap freely; the fitted height then becomes the
  // label's frame.
  const kit::Size fitted = rulesLabel_->sizeThatFits(kit::Size(width - 30, 10000));
  rulesLabel_->setFrame(kit::Rect(15, card->frame().maxY() + 10, width - 30, fitted.height));
  view()->addSubview(rulesLabel_);

  auto bar = ProductViews::filled(kit::Rect(0, height - kBarHeight, width, kBarHeight), kit::Color::whiteColor());
  // The bar stays pinned to the bottom and keeps the full width when the view resizes.
  bar->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleTopMargin);
  view()->addSubview(bar);
  // Two buttons of width/2 - 15 with 10-point gaps leave a 10-point margin on the right. For a
  // width of 375, half is 172.5, give starts at 10 and use starts at 192.5.
  const double half = width * 0.5 - 15;
  giveButton_ = barButton(kit::Rect(10, 5, half, 40), QStringLiteral("赠送"), "#F89800");
  useButton_ = barButton(kit::Rect(10 + half + 10, 5, half, 40), QStringLiteral("使用"), "#12B7F5");
  retryButton_ = barButton(kit::Rect(15, 5, width - 30, 40), QStringLiteral("兑换失败,请重试"), "#12B7F5");
  // The button closures hold the screen weakly, so a tap after the screen is gone does nothing.
  auto weak = weakSelf();
  giveButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->presentBtnClick();
  });
  useButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->useBtnClick();
  });
  retryButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->currentStatuBtnClick();
  });
  bar->addSubview(giveButton_);
  bar->addSubview(useButton_);
  bar->addSubview(retryButton_);

  // The bar is set once, by the coupon's state.
  if (coupon.status == 1 && coupon.isRetry == 1) {
    giveButton_->setHidden(true);
    useButton_->setHidden(true);
    retryButton_->setHidden(false);
  } else {
    giveButton_->setHidden(false);
    useButton_->setHidden(false);
    retryButton_->setHidden(true);
    const bool usable = coupon.status == 0;
    for (const auto& button : {giveButton_, useButton_}) {
      button->setEnabled(usable);
      if (!usable) {
        button->setAlpha(0.4);
        button->setBackgroundColor(hex("#BEBEBE"));
      }
    }
  }
}

void TicketDetail_ViewController::currentStatuBtnClick() { UserRetryOrNot(kRetry); }

void TicketDetail_ViewController::useBtnClick() { UserRetryOrNot(kUse); }

void TicketDetail_ViewController::presentBtnClick() {
  auto weak = weakSelf();
  EYInputPopupView::popViewWithTitle(
      QStringLiteral("请输入手机号"), QString(), 0, {},
      [weak](EYInputPopupView&, const QString& text) {
        if (auto self = weak.lock()) self->giveTo(text);
      },
      {}, kit::KeyboardType::NumberPad);
}

void TicketDetail_ViewController::giveTo(const QString& number) {
  // An empty or non-matching number shows a toast and sends nothing.
  if (CommonHelper::stringIsEmpty(number)) {
    Tip::tipError(QStringLiteral("请输入手机号"), view());
    return;
  }
  if (!CommonUtil::strMatches(number, kMobilePattern)) {
    Tip::tipError(QStringLiteral("请输入正确的手机号"), view());
    return;
  }
  sendTicketUse(kGive, number);
}

void TicketDetail_ViewController::UserRetryOrNot(qint64 useType) { sendTicketUse(useType, QString("")); }

void TicketDetail_ViewController::sendTicketUse(qint64 useType, const QString& sendMobile) {
  // Without a coupon nothing is sent.
  if (!ticketListMod_) return;
  // The reply is told to the coupon list even when the user has left the detail meanwhile: the
  // callbacks belong to the navigation stack, not to the detail, so that the list never shows a
  // coupon as unused once it was used or given.
  const auto navigation = navigationController();
  // Without a navigation controller nothing is sent, so every reply has a stack to report to.
  if (!navigation) return;
  auto weak = weakSelf();
  std::weak_ptr<kit::NavigationController> weakNavigation = navigation;
  // give is worked out now so the handlers need nothing from the screen, which may already be
  // gone.
  const bool give = useType == kGive;
  WebService::sharedInstance().asyncTicketUsePageticketId(
      ticketListMod_->id, useType, sendMobile,
      MainThread::bind(weakNavigation,
                       [weak, give](kit::NavigationController& stack) {
                         // The counter and toast need the screen. The list updates and the pop
                         // happen even after the screen has been left.
                         const auto self = weak.lock();
                         if (self) ++self->repliesHandled_;
                         if (give) {
                           if (self) Tip::tipSuccess(QStringLiteral("赠送成功!"), self->view());
                           listGiftLanded(stack);
                         } else {
                           postRefresh();
                         }
                         popIfTop(stack, self);
                       }),
      MainThread::bind(weakNavigation, [weak, give](kit::NavigationController& stack, const kit::Error& error) {
        // A failed gift only shows its toast; the detail stays open and the list is not told.
        const auto self = weak.lock();
        if (self) {
          ++self->repliesHandled_;
          Tip::tipError(error.description, self->view());
        }
        // A use or retry the server says is under way already is taken as accepted after its toast.
        if (!give && error.code == ResultCode::TicketInProgress) {
          postRefresh();
          popIfTop(stack, self);
        }
      }));
}
