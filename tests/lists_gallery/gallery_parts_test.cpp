// Pictures of the rules card in the shaded container, the input and text popups, and a sheet of
// bars, lines and rows; each picture is checked for what it must show.

#include <gtest/gtest.h>

#include "base/BaseViewController.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ModalShadeContainer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/lists_gallery/gallery_support.h"
#include "ui/EYInputPopupView.h"
#include "ui/EYTextPopupView.h"
#include "ui/HairlineView.h"
#include "ui/LineView.h"
#include "ui/LoadMoreShimeCell.h"
#include "ui/RefreshCell.h"
#include "ui/YSProgressView.h"
#include "ui/text_TableViewCell.h"

using listgallery::Gallery;

namespace {

// A plain screen with a few rows of text, for cards to sit on.
std::shared_ptr<BaseViewController> sampleScreen() {
  // The background is a light grey, so a probe on it after the shade halves its lightness lands
  // between 100 and 140, which the shaded-container test checks.
  auto screen = std::make_shared<BaseViewController>();
  screen->view()->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")));
  const QStringList rows = {QStringLiteral("本月已用 312M/1024M"), QStringLiteral("智慧豆:2680"),
                            QStringLiteral("流量券 3 张待使用"), QStringLiteral("每日签到赢好礼")};
  for (int i = 0; i < rows.size(); ++i) {
    // The rows sit at y 30, 70, 110 and 150, each 30 tall, so everything below y 180 is bare
    // background.
    auto label = std::make_shared<kit::Label>(kit::Rect(15, 30 + i * 40, 345, 30));
    label->setText(rows[i]);
    label->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#464646")));
    screen->view()->addSubview(label);
  }
  return screen;
}

}  // namespace

TEST_F(Gallery, RulesCardInTheShadedContainer) {
  driver->setRootViewController(sampleScreen());
  driver->settle();
  const double w = 375;
  // The card is 295 by 360 points. The title x of (295 - 80) * 0.5 = 107.5 centres the 80-wide
  // title. The rules view at x 10 with width 275 leaves 10 points on each side.
  auto card = std::make_shared<kit::View>(kit::Rect(0, 0, w - 80, 360));
  card->setBackgroundColor(kit::Color::whiteColor());
  card->layer()->setCornerRadius(5);
  // The 5-point radius only cuts the title and rules at the corners because subviews are clipped
  // to the bounds; the corner probe at the end relies on it.
  card->setClipsToBounds(true);
  auto title = std::make_shared<kit::Label>(kit::Rect((w - 80 - 80) * 0.5, 10, 80, 30));
  title->setText(QStringLiteral("温馨提示"));
  title->setTextAlignment(kit::TextAlignment::Center);
  title->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#464646")));
  card->addSubview(title);
  // The view runs from y 40 to 350, leaving a 10-point white strip above the card's 360 bottom
  // that a later probe reads.
  auto rules = std::make_shared<kit::TextView>(kit::Rect(10, 40, w - 100, 310));
  rules->setEditable(false);
  rules->setBackgroundColor(kit::Color::clearColor());
  rules->setFont(kit::Font::systemFont(14));
  rules->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#939393")));
  rules->setText(
      QStringLiteral("1.成功订购流量包，即可在当前页面领取相应智慧豆奖励，如有延迟请稍候再试；\n"
                     "2.续订（即流量包持续在网的用户），亦可在次月和第三月持续领取智慧豆奖励；\n"
                     " 3.领取智慧豆方式：点击当前页面底部【订购可领：X】或【续订可领：Y】进行领取，"
                     "领取后智慧豆直接到账；"));
  card->addSubview(rules);
  auto alert = std::make_shared<kit::ModalShadeContainer>(card);
  // Background taps do not dismiss the card.
  alert->setClosesOnBackgroundTap(false);
  alert->show();
  // snap settles, advances the virtual clock by 1, renders at 2 pixels a point and asserts a 750
  // by 1334 picture, so every probe below uses 375 by 667 window points.
  snap(QStringLiteral("lists_rules_alert.png"));

  EXPECT_TRUE(driver->isShowing(QStringLiteral("温馨提示")));
  // countNear samples every half point: the 275 by 310 rules rect gives 550 * 620 samples, and
  // over 100 near the text grey means glyphs were drawn.
  EXPECT_GT(countNear(driver->visibleRect(*rules), "#939393", 40), 100) << "the rules are drawn";
  // Behind the shade the light screen is half dark; the card in front stays white.
  EXPECT_LT(at(10, 600).lightness(), 140);
  EXPECT_GT(at(10, 600).lightness(), 100);
  // 667 / 2 + 170 = 503.5 expects the 360-tall card centred (153.5 to 513.5). That puts the probe
  // 10 points above its bottom, in the white margin under the rules.
  EXPECT_TRUE(near(w / 2, 667 / 2.0 + 170, "#FFFFFF", 2));
  // Its corners are rounded: the shade shows at the card's very corner.
  const kit::Rect c = driver->visibleRect(*card);
  // Half a point in from the corner lies outside a 5-point radius, so the darker shade shows there
  // instead of the white card.
  EXPECT_LT(at(c.minX() + 0.5, c.minY() + 0.5).lightness(), 200);
}

TEST_F(Gallery, InputPopupOverAScreen) {
  driver->setRootViewController(sampleScreen());
  driver->settle();
  auto popup = EYInputPopupView::makeAndShow(QStringLiteral("请输入手机号"), QString(), 0, {}, {}, {});
  driver->settle();
  // Asserted because typing only reaches the field once the tap has focused it.
  ASSERT_TRUE(driver->tap(*popup->tfContent()));
  driver->type(QStringLiteral("13800138000"));
  // Editing ends before the picture, so the check below measures the typed digits.
  popup->tfContent()->resignFirstResponder();
  snap(QStringLiteral("lists_input_popup.png"));

  EXPECT_TRUE(driver->isShowing(QStringLiteral("请输入手机号")));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("取消")));
  const kit::Rect cancel = driver->visibleRect(*popup->leftBtn());
  const kit::Rect confirm = driver->visibleRect(*popup->rightBtn());
  // Six points in from each button's left edge at mid-height reads its fill, grey for cancel and
  // blue for confirm, within 2 per channel.
  EXPECT_TRUE(near(cancel.minX() + 6, cancel.midY(), "#BEBEBE", 2));
  EXPECT_TRUE(near(confirm.minX() + 6, confirm.midY(), "#12B7F5", 2));
  // The backdrop darkens the screen by half.
  EXPECT_LT(at(5, 5).lightness(), 140);
  EXPECT_GT(countNear(driver->visibleRect(*popup->tfContent()), "#7F7F7F", 60), 20) << "the typed number shows";
}

TEST_F(Gallery, TextPopupWithOneButtonAndItsCloseMark) {
  driver->setRootViewController(sampleScreen());
  driver->settle();
  auto popup =
      EYTextPopupView::makeAndShow(QStringLiteral("温馨提示"), QStringLiteral("这位朋友还未注册哦，快去邀请TA吧~"),
                                   std::nullopt, QStringLiteral("邀请"), false, {}, {}, {});
  snap(QStringLiteral("lists_text_popup.png"));

  const kit::Rect invite = driver->visibleRect(*popup->rightBtn());
  // The lone button is 160 of a 320-point design width scaled to 375 points, 187.5 wide. Its midX
  // of 187.5 centres it on the screen.
  EXPECT_NEAR(invite.width(), 375 * 160 / 320.0, 0.01);
  EXPECT_NEAR(invite.midX(), 187.5, 0.01);
  EXPECT_TRUE(near(invite.minX() + 6, invite.midY(), "#12B7F5", 2));
  const kit::Rect close = driver->visibleRect(*popup->closeButtonForTesting());
  // The close mark is drawn in #BEBEBE; more than 20 close samples within 20 shows it was
  // rendered.
  EXPECT_GT(countNear(close, "#BEBEBE", 20), 20) << "the close mark is drawn";
  EXPECT_GT(countNear(driver->visibleRect(*popup->tvContent()), "#7F7F7F", 60), 40) << "the message is drawn";
}

TEST_F(Gallery, BarsLinesAndRows) {
  auto screen = std::make_shared<BaseViewController>();
  screen->view()->setBackgroundColor(kit::Color::whiteColor());
  driver->setRootViewController(screen);
  driver->settle();
  auto& view = *screen->view();
  std::vector<std::shared_ptr<YSProgressView>> bars;
  for (int i = 0; i < 3; ++i) {
    // The bars are at y 30, 70 and 110, 20 tall, so the probes at y 40, 80 and 120 hit their
    // middles.
    auto bar = std::make_shared<YSProgressView>(kit::Rect(20, 30 + i * 40, 335, 20));
    bar->setProgressHeight(20);
    // The probes below find #12B7F5 on the filled part and #EEEEEE beyond it.
    bar->setProgressTintColor(UIColor_Common::colorFromHexString(QStringLiteral("#EEEEEE")));
    bar->setTrackTintColor(UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")));
    view.addSubview(bar);
    // The value is in points: 83.75, 201 and 502.5. The last is wider than the 335-point bar.
    bar->setProgressValue(335 * std::vector<double>{0.25, 0.6, 1.5}[size_t(i)]);
    bars.push_back(bar);
  }
  auto hairline = std::make_shared<HairlineView>(kit::Rect(20, 160, 335, 1));
  hairline->setBackgroundColor(kit::Color::blackColor());
  view.addSubview(hairline);
  auto edges = std::make_shared<LineView>(kit::Rect(20, 180, 335, 40));
  // The flags are OR'd to draw all four edges at once.
  edges->addLineWithLineType(LineView::Top | LineView::Left | LineView::Bottom | LineView::Right);
  view.addSubview(edges);

  auto profile = std::make_shared<text_TableViewCell>();
  profile->setFrame(kit::Rect(0, 240, 375, 50));
  profile->nameLab()->setText(QStringLiteral("小流"));
  view.addSubview(profile);
  auto loading = RefreshCell::getInstance();
  loading->setFrame(kit::Rect(0, 300, 375, 44));
  // The animation gets the one second of virtual time that snap advances.
  loading->animate();
  view.addSubview(loading);
  auto more = LoadMoreShimeCell::getInstance();
  more->setFrame(kit::Rect(0, 350, 375, 44));
  more->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")));
  more->tipsLB()->setText(QStringLiteral("上拉加载更多"));
  view.addSubview(more);
  snap(QStringLiteral("lists_bars_and_rows.png"));

  // Each fill covers its share of the track from the left, the rest is the grey track.
  EXPECT_TRUE(near(20 + 335 * 0.2, 40, "#12B7F5", 4));
  // The first fill ends at 20 + 83.75 = 103.75, so x 87 is blue and x 120.5 is grey. For the
  // second bar (fill ending at 221), 204.25 is blue and 237.75 is grey.
  EXPECT_TRUE(near(20 + 335 * 0.3, 40, "#EEEEEE", 4));
  EXPECT_TRUE(near(20 + 335 * 0.55, 80, "#12B7F5", 4));
  EXPECT_TRUE(near(20 + 335 * 0.65, 80, "#EEEEEE", 4));
  EXPECT_TRUE(near(20 + 335 * 0.98, 120, "#12B7F5", 4)) << "a value past the width fills the bar";
  // Round ends: the corner of a bar stays white.
  EXPECT_TRUE(near(20.25, 30.25, "#FFFFFF", 10));
  // Orange edge lines all round the line view.
  EXPECT_TRUE(near(100, 180.1, "#FC8A04", 40));
  // The probes sit just inside the top edge (y 180.1) and the left edge (x 20.1) of the line view.
  EXPECT_TRUE(near(20.1, 200, "#FC8A04", 40));
  // The profile row: its title and value and the rule under them.
  EXPECT_TRUE(driver->isShowing(QStringLiteral("昵称")));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("小流")));
  // The cell spans y 240 to 290, so 289.5 is its last half point, where the rule lies.
  EXPECT_TRUE(near(100, 289.5, "#EEEEEE", 4));
}
