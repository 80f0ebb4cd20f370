/*
 * Sets up the top-up centre. It registers the route that builds the screen, gives the paged base
 * its two package pages and puts an info button in the navigation bar. The button calls
 * ClickRightItem through a weak pointer. That shows a rules card sized from the screen width and
 * filled with rulesText. btnClick closes the card held in _alert, if there is one.
 */
#include "products/AddFlowCenterViewController.h"

#include <QStringList>

#include "base/Routing.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "products/AddFlowMainViewController.h"
#include "products/ProductViews.h"
#include "products/RulesCard.h"
#include "products/YouHuiFlowViewController.h"

const QString& AddFlowCenterViewController::rulesText() {
  // Built once, on the first call, as a function-local static. The rule lines are joined with
  // newlines into one string.
  static const QString text =
      QStringList{
          QStringLiteral("1.成功订购流量包，即可在当前页面领取相应智慧豆奖励，如有延迟请稍候再试；"),
          QStringLiteral("2.续订（即流量包持续在网的用户），亦可在次月和第三月持续领取智慧豆奖励；"),
          QStringLiteral(
              " 3.领取智慧豆方式：点击当前页面底部【订购可领：X】或【续订可领：Y】进行领取，领取后智慧豆直接到账；"),
          QStringLiteral(
              "4.领取智慧豆数量：首月可领取智慧豆数量为X，次月和第三月分别可领智慧豆数量为Y（Y=110%*"
              "X，X和Y具体数值见订购页面）"
              "。例如：5月订购100M流量包，当月可领取80豆，6月份不退订可领取88智慧豆；7月份不退订可再领取88智慧豆；"),
          QStringLiteral("5.本活动最终解释权归澄川通信公司所有；"),
          QStringLiteral("6.所有活动与苹果公司无关"),
      }
          .join(u'\n');
  return text;
}

void AddFlowCenterViewController::registerWithRouting() {
  // The route ignores its params, and every open makes a fresh controller.
  Routing::sharedInstance().registerScreen(Routing::Route::TopUpCentre, [](const Routing::Params&) {
    return std::make_shared<AddFlowCenterViewController>();
  });
}

std::vector<kit::TitledPageView::Page> AddFlowCenterViewController::makePages() {
  // The order of the list sets the tab order: the category-1 package page comes first, then the
  // discount page.
  return {{std::make_shared<AddFlowMainViewController>(), QStringLiteral("流量加油")},
          {std::make_shared<YouHuiFlowViewController>(), QStringLiteral("流量优惠")}};
}

void AddFlowCenterViewController::viewDidLoad() {
  PagedCenterViewController::viewDidLoad();
  setTitle(QStringLiteral("流量加油站"));
  // Done only when the screen sits in a navigation controller.
  if (auto navigation = navigationController()) navigation->navigationBar()->setTranslucent(false);
  view()->setBackgroundColor(kit::Color::whiteColor());
  initNav();
}

void AddFlowCenterViewController::didReceiveMemoryWarning() { PagedCenterViewController::didReceiveMemoryWarning(); }

void AddFlowCenterViewController::initNav() {
  auto button = std::make_shared<kit::Button>(kit::Rect(), kit::Button::Type::Custom);
  button->setImage(kit::Image::named(QStringLiteral("Addflow_Info")), kit::Normal);
  button->sizeToFit();
  // The button belongs to this controller's navigation item, so a strong capture would keep the
  // controller alive through its own button.
  std::weak_ptr<AddFlowCenterViewController> weak =
      std::static_pointer_cast<AddFlowCenterViewController>(sharedController());
  button->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->ClickRightItem();
  });
  navigationItem()->setRightBarButtonItem(kit::BarButtonItem::withCustomView(button));
}

void AddFlowCenterViewController::ClickRightItem() { showAlertWithCustomView(); }

void AddFlowCenterViewController::showAlertWithCustomView() {
  const double width = ProductViews::screenWidth();
  // The card keeps 40 points on each side. The title is centred in it, and the text box is 20
  // points narrower than the card. On a 375-point screen the card is 295 wide, the title sits at x
  // 107.5 and the text is 275 wide.
  const double cardWidth = width - 80;
  RulesCard::Geometry geometry;
  geometry.card = kit::Size(cardWidth, 360);
  geometry.title = kit::Rect((cardWidth - 80) * 0.5, 10, 80, 30);
  geometry.text = kit::Rect(10, 40, width - 100, 310);
  // Overwrites _alert, so btnClick can close only the most recently shown card.
  _alert = RulesCard::show(geometry, rulesText());
}

void AddFlowCenterViewController::btnClick() {
  if (_alert) _alert->close();
}
