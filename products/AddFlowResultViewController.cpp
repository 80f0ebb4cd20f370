/*
 * Builds the result page shown after an order or exchange. The route registration fills the four
 * values from the routing params. viewDidLoad then lays out a white card holding a picture, a
 * headline and a detail line, with the button below the card. viewDidLoad reads the four values
 * only once, so they must be set before the view loads; later setter calls change nothing on
 * screen. clickToShai branches on the same success flag that chose the picture and the button
 * title.
 */
#include "products/AddFlowResultViewController.h"

#include "base/Routing.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "products/ProductViews.h"

using ProductViews::hex;

AddFlowResultViewController::AddFlowResultViewController() = default;
AddFlowResultViewController::~AddFlowResultViewController() = default;

void AddFlowResultViewController::registerWithRouting() {
  // Missing params fall back to empty strings and to false, so a bare route opens the failure
  // layout with the "返回" button.
  Routing::sharedInstance().registerScreen(Routing::Route::OrderResult, [](const Routing::Params& params) {
    auto screen = std::make_shared<AddFlowResultViewController>();
    screen->setPageTitle(params.pageTitle.value_or(QString()));
    screen->setIsSuccessOrFail(params.isSuccessOrFail.value_or(false));
    screen->setMainTitleString(params.mainTitleString.value_or(QString()));
    screen->setDetailString(params.detailString.value_or(QString()));
    return screen;
  });
}

void AddFlowResultViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const double width = ProductViews::screenWidth();
  auto card = ProductViews::filled(kit::Rect(0, 0, width, 250), kit::Color::whiteColor());
  view()->addSubview(card);
  // The 80-point picture is centred horizontally; on a 375-wide screen its x is (375 - 80) / 2 =
  // 147.5.
  successOrNotImg_ = std::make_shared<kit::ImageView>(kit::Rect((width - 80) / 2, 36, 80, 80));
  card->addSubview(successOrNotImg_);
  duiSuccesTitleLabel_ = ProductViews::label(kit::Rect(15, 132, width - 30, 26), QString(),
                                             kit::Font::boldSystemFont(19), hex("#464646"), kit::TextAlignment::Center);
  card->addSubview(duiSuccesTitleLabel_);
  detailLable_ = ProductViews::label(kit::Rect(20, 164, width - 40, 60), QString(), kit::Font::systemFont(14),
                                     hex("#939393"), kit::TextAlignment::Center);
  detailLable_->setNumberOfLines(0);
  card->addSubview(detailLable_);
  // At y 275 the button lies below the 250-tall card, so it is added to the page's view rather
  // than to the card.
  duiButton_ = ProductViews::titledButton(kit::Rect(15, 275, width - 30, 44), QString(), kit::Color::whiteColor(),
                                          kit::Font::systemFont(17), hex("#12B7F5"));
  duiButton_->layer()->setCornerRadius(5);
  // The tap handler keeps only a weak reference, so the button does not keep the page alive, and a
  // tap after the page is gone does nothing.
  std::weak_ptr<AddFlowResultViewController> weak =
      std::static_pointer_cast<AddFlowResultViewController>(sharedController());
  duiButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->clickToShai();
  });
  view()->addSubview(duiButton_);

  setTitle(pageTitle_);
  duiSuccesTitleLabel_->setText(mainTitleString_);
  // The one flag picks both the picture and the button title, and clickToShai reads it again to
  // choose its action.
  if (isSuccessOrFail_) {
    successOrNotImg_->setImage(kit::Image::named(QStringLiteral("addflow_success")));
    duiButton_->setTitle(QStringLiteral("晒一晒"), kit::Normal);
  } else {
    successOrNotImg_->setImage(kit::Image::named(QStringLiteral("addFlow_fail")));
    duiButton_->setTitle(QStringLiteral("返回"), kit::Normal);
  }
  detailLable_->setText(detailString_);
}

void AddFlowResultViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void AddFlowResultViewController::clickToShai() {
  if (isSuccessOrFail_) {
    shareWithSourceId(kShareSource, 0, mainTitleString_, QString(), QString(), QString(), QString());
  } else {
    // A failure's button only leaves the page.
    back();
  }
}
