// Screens of each kind drawn through the driver, checked where the picture must show something
// (bars, dimming, sheets, the drawer, the keyboard); the pictures also go to <build>/gallery/
// (names starting "kit_") for people to look at.

#include <QDir>

#include <cmath>
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "UiTestSupport.h"
#include "platform/graphics/Font.h"
#include "platform/host/Driver.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

using kit::Color;
using kit::Rect;

namespace {

const Color kAccent = Color::fromRGBA(19 / 255.0, 183 / 255.0, 246 / 255.0);

QString galleryPath(const QString& name) { return QStringLiteral(FLOW_BINARY_DIR "/gallery/") + name; }

// A screen with a few rows of text, styled as the app's screens style their bar.
class Page : public screentest::Screen {
public:
  Page(QString name, QStringList rows) : screentest::Screen(std::move(name)), rows_(std::move(rows)) {}
  void viewDidLoad() override {
    screentest::Screen::viewDidLoad();
    view()->setBackgroundColor(Color::fromRGBA(0xFB / 255.0, 0xFB / 255.0, 0xFB / 255.0));
    label->setHidden(true);
    double y = 12;
    for (const QString& row : rows_) {
      auto cell = std::make_shared<kit::View>(Rect(0, y, 375, 48));
      cell->setBackgroundColor(Color::whiteColor());
      auto text = std::make_shared<kit::Label>(Rect(16, 0, 300, 48));
      text->setText(row);
      text->setFont(kit::Font::systemFont(16));
      cell->addSubview(text);
      view()->addSubview(cell);
      y += 49;
    }
    if (auto nav = navigationController()) {
      kit::TextAttributes title;
      title.font = kit::Font::boldSystemFont(17);
      title.foregroundColor = Color::whiteColor();
      nav->navigationBar()->setTitleTextAttributes(title);
      nav->navigationBar()->setBarTintColor(kAccent);
      nav->navigationBar()->setTranslucent(false);
      nav->navigationBar()->setTintColor(Color::whiteColor());
    }
  }

private:
  QStringList rows_;
};

const QColor kBar(19, 183, 246);
const QColor kPage(0xFB, 0xFB, 0xFB);
const QColor kWhite(255, 255, 255);

// What shows now, at scale 1 (pixels are points), also written at the device scale for people.
QImage shot(const kit::testing::Driver& driver, const QString& name) {
  const QImage image = driver.render(1);
  EXPECT_EQ(image.size(), QSize(375, 667));
  EXPECT_TRUE(driver.writePng(galleryPath(QStringLiteral("kit_") + name)));
  return image;
}

QRect box(const kit::Rect& r) {
  return QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(r.width())),
               int(std::lround(r.height())));
}

bool near(const QColor& a, const QColor& b, int tolerance = 3) { return uitest::distance(a, b) <= tolerance; }

// The first column of a row of the picture showing the colour (-1 when none does).
int firstColumnOf(const QImage& image, int y, const QColor& colour) {
  for (int x = 0; x < image.width(); ++x) {
    if (near(uitest::pixel(image, x, y), colour)) return x;
  }
  return -1;
}

TEST(Gallery, NavigationBarWithTitleBackAndRightItem) {
  kit::testing::Driver driver;
  auto home = std::make_shared<Page>("首页", QStringList{});
  auto nav = kit::NavigationController::make(home);
  driver.setRootViewController(nav);
  auto detail = std::make_shared<Page>("流量详情", QStringList{"已用流量 1.2G", "剩余流量 800M", "套餐总量 2G"});
  detail->navigationItem()->setRightBarButtonItem(kit::BarButtonItem::withTitle("刷新"));
  nav->pushViewController(detail, true);
  driver.advance(0.15);
  // Midway: the new screen's rows have come in from the right, not yet to the left edge.
  const QImage midway = shot(driver, "nav_push_midway.png");
  const QRect firstRowBand(0, 64 + 12 + 2, 375, 44);
  const QRect rowInk = uitest::inkBounds(midway, firstRowBand, kPage, 3);
  ASSERT_FALSE(rowInk.isEmpty());
  EXPECT_GT(rowInk.left(), 60);
  EXPECT_EQ(rowInk.right(), 374);
  driver.settle();
  const QImage image = shot(driver, "nav_bar.png");
  // The bar in the app's accent under the status area; the white title in its middle, the
  // back button's white title at the left and the right item at the right.
  EXPECT_TRUE(near(uitest::pixel(image, 200, 10), kBar, 2));
  EXPECT_TRUE(near(uitest::pixel(image, 200, 62), kBar, 2));
  const QRect titleInk = uitest::inkBounds(image, QRect(100, 20, 175, 44), kBar);
  ASSERT_FALSE(titleInk.isEmpty());
  EXPECT_NEAR((titleInk.left() + titleInk.right()) / 2.0, 187.5, 3);
  EXPECT_FALSE(uitest::inkBounds(image, QRect(0, 20, 90, 44), kBar).isEmpty());
  EXPECT_FALSE(uitest::inkBounds(image, QRect(300, 20, 75, 44), kBar).isEmpty());
  // The rows under the bar: white cells on the page background, the text at the left.
  EXPECT_TRUE(near(uitest::pixel(image, 360, 64 + 12 + 24), kWhite));
  EXPECT_TRUE(near(uitest::pixel(image, 360, 64 + 12 + 48), kPage, 8));
  const QRect textInk = uitest::inkBounds(image, QRect(0, 64 + 12, 375, 48), kWhite);
  EXPECT_NEAR(textInk.left(), 16, 2);
  EXPECT_TRUE(driver.isShowing("流量详情"));
  EXPECT_TRUE(driver.isShowing("首页")) << "the back button shows the previous title";
}

TEST(Gallery, AlertOverAScreen) {
  kit::testing::Driver driver;
  driver.setRootViewController(kit::NavigationController::make(
      std::make_shared<Page>("系统设置", QStringList{"推送通知", "声音", "震动", "清除缓存", "退出登录"})));
  auto alert = kit::AlertView::make("", "确认要退出吗？", std::nullopt, {"确定", "取消"});
  alert->show();
  driver.settle();
  const QImage image = shot(driver, "alert.png");
  // The screen under the alert is dimmed: its white rows and its bar show darker.
  EXPECT_TRUE(near(uitest::pixel(image, 360, 64 + 12 + 24), QColor(153, 153, 153)));
  EXPECT_TRUE(near(uitest::pixel(image, 200, 10), QColor(11, 110, 148)));
  // The card in the middle, in near-white; its two buttons side by side in the system blue.
  const QRect card = box(driver.visibleRect(*alert->card()));
  EXPECT_NEAR(card.center().x(), 187, 1);
  EXPECT_NEAR(card.center().y(), 333, 1);
  EXPECT_TRUE(near(uitest::pixel(image, card.center().x(), card.top() + 8), QColor(250, 250, 250)));
  const QColor blue(0, 122, 255);
  const QRect buttons(card.left(), card.bottom() - 44, card.width(), 44);
  EXPECT_GT(uitest::countColour(image, buttons.adjusted(0, 0, -card.width() / 2, 0), blue, 40), 10) << "确定";
  EXPECT_GT(uitest::countColour(image, buttons.adjusted(card.width() / 2, 0, 0, 0), blue, 40), 10) << "取消";
  EXPECT_TRUE(driver.isShowing("确认要退出吗？"));
}

TEST(Gallery, ActionSheetFromTheBottom) {
  kit::testing::Driver driver;
  driver.setRootViewController(
      kit::NavigationController::make(std::make_shared<Page>("编辑资料", QStringList{"头像", "昵称"})));
  auto sheet = kit::ActionSheet::make("", QString("取消"), std::nullopt, {"照相", "从相册中选取"});
  sheet->showInView(nullptr);
  driver.settle();
  const QImage image = shot(driver, "action_sheet.png");
  // Dimmed bar at the top; the cancel button apart at the bottom with a gap above it, the
  // choices above the gap, all in white with blue titles.
  EXPECT_TRUE(near(uitest::pixel(image, 200, 10), QColor(11, 110, 148)));
  const QRect cancel = box(driver.visibleRect(*sheet->buttonAtIndex(sheet->cancelButtonIndex())));
  const QRect choice = box(driver.visibleRect(*sheet->buttonAtIndex(1)));
  EXPECT_EQ(cancel.bottom() + 1, 667 - 8);
  EXPECT_GT(cancel.top(), choice.bottom() + 4);
  EXPECT_TRUE(near(uitest::pixel(image, cancel.left() + 20, cancel.center().y()), kWhite, 8));
  EXPECT_FALSE(near(uitest::pixel(image, cancel.left() + 20, choice.bottom() + 3), kWhite, 40)) << "the gap";
  EXPECT_GT(uitest::countColour(image, cancel, QColor(0, 122, 255), 40), 10);
  EXPECT_GT(uitest::countColour(image, choice, QColor(0, 122, 255), 40), 10);
}

TEST(Gallery, OpenLeftDrawerWithParallax) {
  kit::testing::Driver driver;
  auto home = std::make_shared<Page>("首页", QStringList{"流量充值", "智慧豆兑换", "我的流量券"});
  auto nav = kit::NavigationController::make(home);
  auto menu = std::make_shared<Page>("菜单", QStringList{"我的玩赚", "赚豆记录", "系统设置", "在线反馈", "关于我们"});
  auto drawer = kit::DrawerController::make(nav);
  drawer->setMaximumLeftDrawerWidth(375 - 70);
  drawer->setParallaxFactor(2.0);
  drawer->setShowsShadow(true);
  driver.setRootViewController(drawer);
  drawer->setLeftDrawerViewController(menu);
  home->navigationItem()->setLeftBarButtonItem(kit::DrawerController::menuBarButtonItem({}));
  drawer->openDrawerSide(kit::DrawerSide::Left, true);
  driver.advance(kit::DrawerController::animationDuration(305) / 2);
  const QImage opening = shot(driver, "drawer_opening.png");
  // Half way: the centre screen (its accent bar) has moved part of the way to the right.
  const int barLeft = firstColumnOf(opening, 30, kBar);
  EXPECT_GT(barLeft, 100);
  EXPECT_LT(barLeft, 205);
  driver.settle();
  const QImage open = shot(driver, "drawer_open.png");
  // Open: the centre screen starts at 305 points, with its shadow falling on the menu; the
  // menu's rows show at the left, its first row's text at its place.
  EXPECT_TRUE(near(uitest::pixel(open, 306, 30), kBar, 3));
  EXPECT_TRUE(near(uitest::pixel(open, 200, 12 + 24), kWhite, 3));
  EXPECT_LT(uitest::pixel(open, 303, 300).red(), uitest::pixel(open, 250, 300).red()) << "the shadow";
  EXPECT_NEAR(uitest::inkBounds(open, QRect(0, 12, 300, 48), kWhite).left(), 16, 2);
  EXPECT_EQ(firstColumnOf(open, 30, kBar), 305);
  EXPECT_TRUE(driver.isShowing("赚豆记录"));
}

TEST(Gallery, KeyboardLiftsTheFocusedField) {
  kit::testing::Driver driver;
  auto page = std::make_shared<Page>("登录", QStringList{});
  driver.setRootViewController(page);
  auto field = std::make_shared<screentest::TextInputView>(Rect(20, 560, 335, 44));
  field->setBackgroundColor(Color::fromWhite(0.9));
  auto hint = std::make_shared<kit::Label>(Rect(28, 560, 300, 44));
  hint->setText("请输入手机号码");
  page->view()->addSubview(field);
  page->view()->addSubview(hint);
  kit::KeyboardManager::sharedManager().setEnable(true);
  field->becomeFirstResponder();
  driver.settle();
  const QImage image = shot(driver, "keyboard.png");
  // The keyboard's grey covers the bottom 216 points; the field, lifted, shows above it.
  const QColor keyboardGrey(209, 213, 219);
  EXPECT_TRUE(near(uitest::pixel(image, 2, 667 - 214), keyboardGrey));
  EXPECT_FALSE(near(uitest::pixel(image, 2, 667 - 218), keyboardGrey));
  const kit::Rect field_ = driver.visibleRect(*field);
  EXPECT_LT(field_.maxY(), 667 - 216);
  EXPECT_TRUE(near(uitest::pixel(image, 340, int(field_.midY())), QColor(230, 230, 230)));
  EXPECT_GT(uitest::countColour(image, QRect(20, int(field_.y()), 335, 44), QColor(0, 0, 0), 80), 20)
      << "the hint moved up with it";
  kit::KeyboardManager::sharedManager().setEnable(false);
}

}  // namespace
