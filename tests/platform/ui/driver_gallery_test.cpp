// Pictures of the screens kinds for people to look at: written to <build>/gallery/.

#include <QDir>

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "UiTestSupport.h"
#include "platform/graphics/Font.h"
#include "platform/host/Driver.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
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

void expectWritten(const kit::testing::Driver& driver, const QString& name) {
  const QString path = galleryPath(name);
  ASSERT_TRUE(driver.writePng(path)) << path.toStdString();
  const QImage written(path);
  EXPECT_EQ(written.size(), QSize(750, 1334)) << name.toStdString();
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
  expectWritten(driver, "nav_push_midway.png");
  driver.settle();
  expectWritten(driver, "nav_bar.png");
  const QImage image = driver.render(1);
  EXPECT_LE(uitest::distance(uitest::pixel(image, 200, 10), QColor(19, 183, 246)), 2);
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
  expectWritten(driver, "alert.png");
  EXPECT_TRUE(driver.isShowing("确认要退出吗？"));
}

TEST(Gallery, ActionSheetFromTheBottom) {
  kit::testing::Driver driver;
  driver.setRootViewController(
      kit::NavigationController::make(std::make_shared<Page>("编辑资料", QStringList{"头像", "昵称"})));
  auto sheet = kit::ActionSheet::make("", QString("取消"), std::nullopt, {"照相", "从相册中选取"});
  sheet->showInView(nullptr);
  driver.settle();
  expectWritten(driver, "action_sheet.png");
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
  expectWritten(driver, "drawer_opening.png");
  driver.settle();
  expectWritten(driver, "drawer_open.png");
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
  expectWritten(driver, "keyboard.png");
  EXPECT_LT(driver.visibleRect(*field).maxY(), 667 - 216);
  kit::KeyboardManager::sharedManager().setEnable(false);
}

}  // namespace
