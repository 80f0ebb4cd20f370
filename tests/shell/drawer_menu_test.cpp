// The drawers the home screen installs after sign-in: the menu on the left with the user's header
// (refreshed on every opening, with the avatar's fallbacks) and six rows that open their screens
// at once while the drawer slides away; the right drawer hosting the usage screen of the routing
// place, whose back button closes the drawer.
#include <QBuffer>
#include <QImage>

#include "Categories/UIColor_Common.h"
#include "core/service/UseLoginManagerd.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "shell/AboutUsViewController.h"
#include "shell/FeedBack_ViewController.h"
#include "shell/Left_ViewController.h"
#include "shell/Left_ViewTableViewCell.h"
#include "shell/MyInfo_ViewController.h"
#include "shell/Right_ViewController.h"
#include "shell/SettingViewController.h"
#include "shell/WebViewController.h"
#include "tests/shell/home_harness.h"

namespace hometest {
namespace {

const QString kGift = QStringLiteral("http://127.0.0.1/gift.html");

class DrawerTest : public HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    storeSession(0);
    answer(QStringLiteral("Home"), 0, homePayload(QStringLiteral("1"), QStringLiteral("2"), {}, std::nullopt, kGift));
  }
  void launchHome() {
    launch();
    ASSERT_TRUE(waitForHome());
    driver->settle();
  }

  [[nodiscard]] std::shared_ptr<Left_ViewController> menu() const {
    return std::dynamic_pointer_cast<Left_ViewController>(drawer()->leftDrawerViewController());
  }
  void openMenu() {
    drawer()->openDrawerSide(kit::DrawerSide::Left, true);
    driver->settle();
  }
  [[nodiscard]] std::shared_ptr<Left_ViewTableViewCell> row(long index) const {
    return std::dynamic_pointer_cast<Left_ViewTableViewCell>(menu()->tableView()->cellForRow(kit::IndexPath(0, index)));
  }
  // The avatar once its loads have ended: the downloads on the worker pool, then what they
  // report on the main queue.
  bool avatarIs(const std::function<bool(const kit::Image&)>& test) {
    if (!waitUntil([] { return kit::globalQueueIsIdleForTesting(); })) return false;
    kit::RunLoop::main().runUntilIdle();
    return test(menu()->HeadView()->image());
  }
  static QString pngBase64(int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
  }
  void editUser(const std::function<void(UserInfo&)>& change) { UserProfile::sharedInstance().editUserInfo(change); }
};

TEST(DrawerRows, EachRowHasItsTitleIconAndScreen) {
  struct Row {
    const char* title;
    const char* icon;
    Routing::Route route;
  };
  const Row expected[] = {
      {"我的玩赚", "LeftSilde_play", Routing::Route::PlayRecords},
      {"领新人礼", "LeftSilde_present", Routing::Route::WebPage},
      {"赚豆记录", "LeftSilde_record", Routing::Route::BeanHistory},
      {"在线反馈", "LeftSilde_qusetion", Routing::Route::Feedback},
      {"系统设置", "LeftSilde_feedback", Routing::Route::Settings},
      {"关于我们", "LeftSilde_system", Routing::Route::About},
  };
  flowtest::TestHome home;
  UserProfile::resetForTesting();
  UserProfile::sharedInstance().setGiftUrl(kGift);
  ASSERT_EQ(Left_ViewController::menuRows().size(), std::size(expected));
  for (long i = 0; i < Left_ViewController::kRowCount; ++i) {
    SCOPED_TRACE(i);
    const auto& row = Left_ViewController::menuRows()[size_t(i)];
    EXPECT_EQ(row.title, QString::fromUtf8(expected[i].title));
    EXPECT_EQ(row.icon, QString::fromLatin1(expected[i].icon));
    EXPECT_FALSE(kit::Image::named(row.icon).isNull());
    const Routing::Target target = Left_ViewController::targetForRow(i);
    EXPECT_EQ(target.route, expected[i].route);
    // Only the gift row carries an address: the stored new-user gift page.
    EXPECT_EQ(target.params.urlString, i == 1 ? std::optional<QString>(kGift) : std::nullopt);
  }
  UserProfile::resetForTesting();
}

TEST_F(DrawerTest, SignInInstallsTheMenuWithTheUsersHeaderAndSixRows) {
  launchHome();
  ASSERT_TRUE(menu());
  openMenu();
  EXPECT_EQ(drawer()->openSide(), kit::DrawerSide::Left);
  const auto user = UserProfile::sharedInstance().userInfo();
  ASSERT_TRUE(user);
  EXPECT_EQ(menu()->Tellab()->text(), user->nickName.value_or(QString()));
  EXPECT_EQ(menu()->Doulab()->text(), QString::number(user->score));
  EXPECT_TRUE(driver->isShowing(user->nickName.value_or(QString())));
  ASSERT_EQ(menu()->tableView()->numberOfRows(0), 6);
  for (long i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    auto cell = row(i);
    ASSERT_TRUE(cell);
    EXPECT_EQ(menu()->tableView()->rectForRow(kit::IndexPath(0, i)).height(), 50);
    EXPECT_EQ(cell->titleLab()->text(), Left_ViewController::menuRows()[size_t(i)].title);
    EXPECT_TRUE(driver->isShowing(cell->titleLab()->text()));
    // Only "赚豆记录" has its line; the red dot never shows.
    EXPECT_EQ(cell->line()->isHidden(), i != 2);
    EXPECT_TRUE(cell->RedPointView()->isHidden());
  }
  // The header: a round avatar with a light blue border, 60 design points (70.3125 on a 375-point
  // screen) a side, as far from the top.
  ASSERT_EQ(kit::Screen::main().size().width, 375);
  EXPECT_EQ(menu()->HeadView()->frame(), kit::Rect(20, 70.3125, 70.3125, 70.3125));
  EXPECT_DOUBLE_EQ(menu()->HeadView()->layer()->cornerRadius(), 35.15625);
  EXPECT_EQ(menu()->HeadView()->layer()->borderColor(), UIColor_Common::colorFromHexString(QStringLiteral("#6DCAF7")));
  // The nickname and the count 10 points right of the avatar.
  EXPECT_EQ(menu()->Tellab()->frame(), kit::Rect(100.3125, 80.3125, 180, 25));
  EXPECT_DOUBLE_EQ(menu()->Doulab()->frame().y(), 107.3125);
  // The bean icon sits 5 points after the count, whose width follows its text.
  const kit::Rect count = menu()->Doulab()->frame();
  EXPECT_LT(count.width(), 180);
  EXPECT_DOUBLE_EQ(menu()->beanIcon()->frame().x(), count.maxX() + 5);
  EXPECT_DOUBLE_EQ(menu()->beanIcon()->frame().midY(), count.midY());
}

TEST_F(DrawerTest, RowsOpenTheirScreenAtOnceWhileTheDrawerSlidesAway) {
  // Screens of other folders stand in by route; the shell's own are the real ones.
  registerRoutedScreens({Routing::Route::PlayRecords, Routing::Route::BeanHistory});
  WebViewController::registerWithRouting();
  FeedBack_ViewController::registerWithRouting();
  MyInfo_ViewController::registerWithRouting();
  launchHome();
  struct Case {
    long row;  // -1: the user header
    std::function<bool(const kit::ViewController&)> opened;
  };
  const auto routedTo = [](Routing::Route route) {
    return [route](const kit::ViewController& screen) {
      const auto* routedScreen = dynamic_cast<const flowtest::RoutedScreen*>(&screen);
      return routedScreen && routedScreen->route == route;
    };
  };
  const Case cases[] = {
      {0, routedTo(Routing::Route::PlayRecords)},
      {1,
       [](const kit::ViewController& screen) {
         const auto* web = dynamic_cast<const WebViewController*>(&screen);
         return web && web->urlString() == kGift;
       }},
      {2, routedTo(Routing::Route::BeanHistory)},
      {3, [](const kit::ViewController& screen) { return dynamic_cast<const FeedBack_ViewController*>(&screen); }},
      {4, [](const kit::ViewController& screen) { return dynamic_cast<const SettingViewController*>(&screen); }},
      {5, [](const kit::ViewController& screen) { return dynamic_cast<const AboutUsViewController*>(&screen); }},
      {-1, [](const kit::ViewController& screen) { return dynamic_cast<const MyInfo_ViewController*>(&screen); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    openMenu();
    if (c.row >= 0) {
      ASSERT_TRUE(driver->tap(*row(c.row)));
    } else {
      ASSERT_TRUE(driver->tap(*menu()->headerButton()));
    }
    // On top at once, no push animation running; the drawer is still on its way closed (a close
    // without animation would have ended already).
    ASSERT_TRUE(topScreen());
    EXPECT_TRUE(c.opened(*topScreen()));
    EXPECT_FALSE(centreNavigation()->isTransitioning());
    EXPECT_EQ(drawer()->openSide(), kit::DrawerSide::Left);
    driver->settle();
    EXPECT_EQ(drawer()->openSide(), kit::DrawerSide::None);
    EXPECT_DOUBLE_EQ(drawer()->centerOffset(), 0);
    EXPECT_FALSE(menu()->tableView()->indexPathForSelectedRow().has_value());
    // Back returns to the home screen, which opens drawers by gesture again.
    auto back =
        std::dynamic_pointer_cast<kit::Button>(topScreen()->navigationItem()->leftBarButtonItem()->customView());
    ASSERT_TRUE(back);
    ASSERT_TRUE(driver->tap(*back));
    driver->settle();
    EXPECT_EQ(topScreen(), homeScreen());
    EXPECT_EQ(drawer()->openDrawerGestureModeMask(), 14u);
  }
}

TEST_F(DrawerTest, TheHeaderFollowsTheUserOnEveryOpening) {
  launchHome();
  openMenu();
  drawer()->closeDrawer(false);
  driver->settle();
  // The profile screen changed the user in memory meanwhile.
  editUser([](UserInfo& user) {
    user.nickName = QStringLiteral("新昵称");
    user.score = 1280;
  });
  openMenu();
  EXPECT_EQ(menu()->Tellab()->text(), QStringLiteral("新昵称"));
  EXPECT_EQ(menu()->Doulab()->text(), QStringLiteral("1280"));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("1280")));
  EXPECT_DOUBLE_EQ(menu()->beanIcon()->frame().x(), menu()->Doulab()->frame().maxX() + 5);
  // A user without nickname or beans: an empty name and 0.
  drawer()->closeDrawer(false);
  driver->settle();
  editUser([](UserInfo& user) {
    user.nickName.reset();
    user.score = 0;
  });
  openMenu();
  EXPECT_TRUE(menu()->Tellab()->text().isEmpty());
  EXPECT_EQ(menu()->Doulab()->text(), QStringLiteral("0"));
}

// The menu lives on while the account signs out under the sign-in screen: its header lets go of
// the user without being opened again.
TEST_F(DrawerTest, TheHeaderLetsGoOfTheUserWhenTheAccountSignsOut) {
  launchHome();
  editUser([&](UserInfo& user) {
    user.nickName = QStringLiteral("先前的用户");
    user.score = 1280;
    user.iconPath = server->baseUrl() + QStringLiteral("/images/avatar_signout_test.png");
  });
  openMenu();
  ASSERT_EQ(menu()->Tellab()->text(), QStringLiteral("先前的用户"));
  ASSERT_TRUE(avatarIs([](const kit::Image& shown) { return shown.pixelWidth() == 160; }));
  UseLoginManagerd::setToLogoutWithoutRequest();
  ASSERT_TRUE(avatarIs([](const kit::Image& shown) { return shown.name() == Left_ViewController::kPlaceholder; }));
  EXPECT_TRUE(menu()->Tellab()->text().isEmpty());
  EXPECT_EQ(menu()->Doulab()->text(), QStringLiteral("0"));
}

TEST_F(DrawerTest, TheAvatarFallsBackToTheStoredCopyThenToThePlaceholder) {
  launchHome();
  const QString good = server->baseUrl() + QStringLiteral("/images/avatar_drawer_test.png");
  const QString missing = server->baseUrl() + QStringLiteral("/images/no such picture.png");
  struct Case {
    const char* name;
    std::optional<QString> iconPath;
    std::optional<QString> headImage;
    std::function<bool(const kit::Image&)> shows;
  };
  const auto placeholder = [](const kit::Image& image) {
    return image.name() == QStringLiteral("headBG") && !image.isNull();
  };
  const auto sized = [](int width, int height) {
    return [width, height](const kit::Image& image) {
      return image.name().isEmpty() && image.pixelWidth() == width && image.pixelHeight() == height;
    };
  };
  const Case cases[] = {
      {"downloaded", good, std::nullopt, sized(160, 160)},
      {"download fails, stored copy", missing, pngBase64(7, 5), sized(7, 5)},
      {"download fails, no copy", missing, std::nullopt, placeholder},
      {"download fails, copy is not a picture", missing, QStringLiteral("bm90IGEgcGljdHVyZQ=="), placeholder},
      {"no address, stored copy", std::nullopt, pngBase64(9, 4), sized(9, 4)},
      {"no address at all", std::nullopt, std::nullopt, placeholder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawer()->closeDrawer(false);
    driver->settle();
    editUser([&](UserInfo& user) {
      user.iconPath = c.iconPath;
      user.headImage = c.headImage;
    });
    openMenu();
    EXPECT_TRUE(avatarIs(c.shows));
  }
}

TEST_F(DrawerTest, PullingTheMenuDownStretchesTheHeaderBackground) {
  launchHome();
  openMenu();
  // The drawer's width (the screen less 70) by 155 design points.
  EXPECT_EQ(menu()->backgroundImage()->frame(), kit::Rect(0, 0, 305, 181.640625));
  menu()->tableView()->setContentOffset(kit::Point(0, -40));
  EXPECT_EQ(menu()->backgroundImage()->frame(), kit::Rect(-20, -40, 345, 221.640625));
  menu()->tableView()->setContentOffset(kit::Point(0, -0.5));
  menu()->tableView()->setContentOffset(kit::Point(0, 0));
  EXPECT_EQ(menu()->backgroundImage()->frame(), kit::Rect(0, 0, 305, 181.640625));
}

TEST_F(DrawerTest, EachSignInInstallsNewDrawers) {
  launchHome();
  const auto firstMenu = menu();
  const auto firstRight = drawer()->rightDrawerViewController();
  homeScreen()->LoginSuccess();
  ASSERT_TRUE(waitForHome(2));
  EXPECT_NE(menu(), firstMenu);
  EXPECT_NE(drawer()->rightDrawerViewController(), firstRight);
}

TEST_F(DrawerTest, TheRightDrawerHostsTheUsageScreenAndItsBackButtonClosesIt) {
  registerRoutedScreens({Routing::Route::UsageDetail, Routing::Route::TopUpEntry});
  launchHome();
  auto navigation = std::dynamic_pointer_cast<kit::NavigationController>(drawer()->rightDrawerViewController());
  ASSERT_TRUE(navigation);
  auto right = std::dynamic_pointer_cast<Right_ViewController>(navigation->viewControllers().front());
  ASSERT_TRUE(right);
  drawer()->openDrawerSide(kit::DrawerSide::Right, true);
  driver->settle();
  EXPECT_DOUBLE_EQ(drawer()->centerOffset(), -375);
  auto usage = std::dynamic_pointer_cast<flowtest::RoutedScreen>(right->usageScreen());
  ASSERT_TRUE(usage);
  EXPECT_EQ(usage->route, Routing::Route::UsageDetail);
  EXPECT_EQ(right->title(), Routing::routeName(Routing::Route::UsageDetail));
  EXPECT_TRUE(driver->isShowing(Routing::routeName(Routing::Route::UsageDetail)));
  // The usage screen's bar items show, and follow its changes.
  auto refresh = kit::BarButtonItem::withTitle(QStringLiteral("刷新"));
  usage->navigationItem()->setRightBarButtonItem(refresh);
  EXPECT_EQ(right->navigationItem()->rightBarButtonItem(), refresh);

  // What the usage screen opens goes onto the right drawer's own stack.
  Routing::sharedInstance().push(usage->navigationController(), Routing::Target{Routing::Route::TopUpEntry, {}}, false);
  driver->settle();
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_EQ(centreNavigation()->viewControllers().size(), 1u);
  navigation->popViewController(false);
  driver->settle();

  // Its back button closes the drawer.
  auto back = std::dynamic_pointer_cast<kit::Button>(right->navigationItem()->leftBarButtonItem()->customView());
  ASSERT_TRUE(back);
  ASSERT_TRUE(driver->tap(*back));
  driver->settle();
  EXPECT_EQ(drawer()->openSide(), kit::DrawerSide::None);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// On a computer's keyboard each drawer closes by Escape, as every overlay does, back to home.
TEST_F(DrawerTest, EscapeClosesEitherDrawer) {
  registerRoutedScreens({Routing::Route::UsageDetail});
  launchHome();
  for (const kit::DrawerSide side : {kit::DrawerSide::Left, kit::DrawerSide::Right}) {
    SCOPED_TRACE(side == kit::DrawerSide::Left ? "the menu" : "the usage drawer");
    drawer()->openDrawerSide(side, true);
    driver->settle();
    ASSERT_EQ(drawer()->openSide(), side);
    EXPECT_TRUE(driver->pressKey(QStringLiteral("Escape")));
    driver->settle();
    EXPECT_EQ(drawer()->shownSide(), kit::DrawerSide::None);
    EXPECT_EQ(driver->visibleViewController(), homeScreen());
    EXPECT_TRUE(homeScreen()->isVisible());
  }
}

TEST_F(DrawerTest, WithoutAUsageScreenTheRightDrawerIsEmptyAndStillCloses) {
  LogCapture log;
  launchHome();
  auto navigation = std::dynamic_pointer_cast<kit::NavigationController>(drawer()->rightDrawerViewController());
  ASSERT_TRUE(navigation);
  auto right = std::dynamic_pointer_cast<Right_ViewController>(navigation->viewControllers().front());
  ASSERT_TRUE(right);
  drawer()->openDrawerSide(kit::DrawerSide::Right, true);
  driver->settle();
  EXPECT_EQ(right->usageScreen(), nullptr);
  EXPECT_TRUE(log.contains(QStringLiteral("route usage detail: screen not available yet")));
  right->back();
  driver->settle();
  EXPECT_EQ(drawer()->openSide(), kit::DrawerSide::None);
}

}  // namespace
}  // namespace hometest
