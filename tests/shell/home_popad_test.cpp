// The pop-up advertisement end to end: the decision table row by row with its console lines and
// stored address, the pop-up's size from its image, what its taps do, the one time limit of its
// loading, and when it may show over the window.

#include <QDir>

#include <chrono>
#include <source_location>

#include "platform/foundation/RequestTimeLimit.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "shell/HomePopupContainer.h"
#include "tests/base/probe_support.h"
#include "tests/shell/home_harness.h"
#include "ui/EYTextPopupView.h"
#include "ui/MyUIAlertView.h"

namespace hometest {
namespace {

const QString kNewUserLine = QStringLiteral("---是新手,第一次进入,弹出,不保存图片");
const QString kNoneStoredLine = QStringLiteral("---不是新手,本地没图,弹出后,保存图片");
const QString kSameLine = QStringLiteral("---不是新手,本地有图,对比图片,是以前的图,不弹出,不保存图片");
const QString kDifferentLine = QStringLiteral("---不是新手,本地有图,对比图片,不是以前的图,弹出,再保存图片");
const QStringList kAllLines{kNewUserLine, kNoneStoredLine, kSameLine, kDifferentLine};

class HomePopAdTest : public HomeTest {
protected:
  [[nodiscard]] QString image(const QString& name) const { return server->baseUrl() + "/images/" + name; }
  // Keeps the next `times` requests of the stand-in server's picture (all with -1) back until the
  // gate opens: a slow image host, for the pop-up's picture alone.
  flowtest::AnswerGate& holdPicture(const QString& name, int times = -1) {
    return holdAnswers(QStringLiteral("image/") + name, times);
  }
  [[nodiscard]] QVariant storedAddress() const {
    return kit::UserDefaults::standard().objectForKey(Home_ViewController::kPopAdAddressKey);
  }
  [[nodiscard]] bool popupShowing() const {
    auto home = homeScreen();
    return home && home->popupContainer() && home->popupContainer()->isShowing();
  }
  // Whether the pop-up shows once the work under way has ended. Its size, its picture and what
  // the home screen does with them come through the workers and the main queue, and the clock
  // stands still: a pop-up that has not come then never comes, and the test says so at once
  // rather than after waiting out its time.
  bool popupShowsOnceSettled(std::source_location where = std::source_location::current()) {
    settleReplies(where);
    driver->idle();
    return popupShowing();
  }
  // Answers "Home" with a pop-up entry (or none) and launches a signed-in user, who kept
  // `stored` as the last pop-up's address (after the sign-in, which clears it).
  void launchWithPopup(qint64 isNewUser, const std::optional<QVariantMap>& dlgAd,
                       const std::optional<QString>& stored = std::nullopt) {
    storeSession(isNewUser);
    if (stored) kit::UserDefaults::standard().setObject(*stored, Home_ViewController::kPopAdAddressKey);
    if (isNewUser != 0 && isNewUser != 1) {
      // The silent renewal's reply sets the flag: let it carry the odd value.
      UserProfile& profile = UserProfile::sharedInstance();
      const auto user = profile.userInfo();
      answer(QStringLiteral("Authc"), 0,
             QVariantMap{{QStringLiteral("userInfo"), QVariantMap{{QStringLiteral("mobile"), user->mobile},
                                                                  {QStringLiteral("secret"), user->secret},
                                                                  {QStringLiteral("score"), user->score}}},
                         {QStringLiteral("sysConfigList"), QVariantMap{{QStringLiteral("flow_remind_threshold"), 0},
                                                                       {QStringLiteral("friend_trade_num"), 0},
                                                                       {QStringLiteral("friend_trade_score"), 0},
                                                                       {QStringLiteral("invitation_score"), 0},
                                                                       {QStringLiteral("ios_status"), 0}}},
                         {QStringLiteral("accessToken"), profile.accessToken().value_or(QString())},
                         {QStringLiteral("isNew"), isNewUser}});
    }
    answer(QStringLiteral("Home"), 0, homePayload(QStringLiteral("1"), QStringLiteral("2"), {}, dlgAd));
    launch();
    ASSERT_TRUE(waitForHome());
  }
};

// One row of the decision table.
struct Row {
  const char* name;
  bool present;                   // the reply has a pop-up entry
  qint64 isNewUser;               // the stored flag before the reply
  std::optional<QString> stored;  // "PopAdAddress" before the reply; "SAME" stands for the entry's image
  bool shows;
  std::optional<QString> line;  // the console line
  std::optional<QString> storedAfter;
  qint64 isNewUserAfter;
};

class HomePopAdTableTest : public HomePopAdTest, public ::testing::WithParamInterface<Row> {};

TEST_P(HomePopAdTableTest, DecidesByTheTable) {
  const Row row = GetParam();
  LogCapture log;
  const QString entryImage = image(QStringLiteral("popup_spring.png"));
  const auto resolve = [&](const std::optional<QString>& text) -> std::optional<QString> {
    if (text && *text == QStringLiteral("SAME")) return entryImage;
    return text;
  };
  std::optional<QVariantMap> dlgAd;
  if (row.present) dlgAd = adEntry(9, QStringLiteral("新春红包"), 2, 0, entryImage, QStringLiteral("http://x/p"));

  launchWithPopup(row.isNewUser, dlgAd, resolve(row.stored));
  if (row.stored) {
    // The renewal does not clear the session, so the stored address is still there.
    ASSERT_TRUE(storedAddress().isValid());
  }

  if (row.shows) {
    ASSERT_TRUE(popupShowsOnceSettled());
    driver->idle();
    EXPECT_EQ(homeOverlay(), nullptr);
  } else {
    driver->idle();
    EXPECT_FALSE(popupShowing());
    EXPECT_EQ(homeScreen()->contentView(), nullptr);
    EXPECT_EQ(homeOverlay(), nullptr);
  }
  for (const QString& line : kAllLines) {
    EXPECT_EQ(log.count(line), row.line && *row.line == line ? 1 : 0) << line.toStdString();
  }
  const std::optional<QString> expected = resolve(row.storedAfter);
  if (expected) {
    EXPECT_EQ(storedAddress(), QVariant(*expected));
  } else {
    EXPECT_FALSE(storedAddress().isValid());
  }
  EXPECT_EQ(UserProfile::sharedInstance().isNewUser(), row.isNewUserAfter);
  EXPECT_EQ(homeScreen()->popAdMod().has_value(), row.present);
}

INSTANTIATE_TEST_SUITE_P(Rows, HomePopAdTableTest,
                         ::testing::Values(Row{"AbsentReturning", false, 0, std::nullopt, false, std::nullopt,
                                               std::nullopt, 0},
                                           Row{"AbsentNewUser", false, 1, QStringLiteral("http://old/a.png"), false,
                                               std::nullopt, QStringLiteral("http://old/a.png"), 1},
                                           Row{"NewUser", true, 1, std::nullopt, true, kNewUserLine, std::nullopt, 0},
                                           Row{"NewUserWithStored", true, 1, QStringLiteral("http://old/a.png"), true,
                                               kNewUserLine, QStringLiteral("http://old/a.png"), 0},
                                           Row{"ReturningNoneStored", true, 0, std::nullopt, true, kNoneStoredLine,
                                               QStringLiteral("SAME"), 0},
                                           Row{"ReturningSameStored", true, 0, QStringLiteral("SAME"), false, kSameLine,
                                               QStringLiteral("SAME"), 0},
                                           Row{"ReturningOtherStored", true, 0, QStringLiteral("http://old/a.png"),
                                               true, kDifferentLine, QStringLiteral("SAME"), 0},
                                           Row{"OtherFlagValue", true, 2, QStringLiteral("http://old/a.png"), false,
                                               std::nullopt, QStringLiteral("http://old/a.png"), 2}),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST_F(HomePopAdTest, NewUserWithoutPopupStaysNewAndSeesALaterOne) {
  launchWithPopup(1, std::nullopt);
  EXPECT_EQ(UserProfile::sharedInstance().isNewUser(), 1);
  answer(QStringLiteral("Home"), 0,
         homePayload(QStringLiteral("1"), QStringLiteral("2"), {},
                     adEntry(3, QStringLiteral("a"), 2, 0, image(QStringLiteral("popup_a.png")))));
  ASSERT_TRUE(driver->tapText(QStringLiteral("流量校准")));
  ASSERT_TRUE(waitForHome(2));
  ASSERT_TRUE(popupShowsOnceSettled());
  EXPECT_EQ(UserProfile::sharedInstance().isNewUser(), 0);
  // The flag went with the second request as "1", and the new value reaches the file.
  EXPECT_EQ(requests(QStringLiteral("Home")).back().params.value(QStringLiteral("isNew")),
            QVariant(QStringLiteral("1")));
  UserProfile::resetForTesting();
  EXPECT_EQ(UserProfile::sharedInstance().isNewUser(), 0);
}

TEST_F(HomePopAdTest, ReturningUserSeesAnAddressOnce) {
  const QVariantMap entry = adEntry(3, QStringLiteral("a"), 2, 0, image(QStringLiteral("popup_once.png")));
  LogCapture log;
  launchWithPopup(0, entry);
  ASSERT_TRUE(popupShowsOnceSettled());
  homeScreen()->popupContainer()->hideAnimated(false);

  ASSERT_TRUE(driver->tapText(QStringLiteral("流量校准")));
  ASSERT_TRUE(waitForHome(2));
  driver->idle();
  EXPECT_FALSE(popupShowing());
  EXPECT_EQ(log.count(kSameLine), 1);
}

TEST_F(HomePopAdTest, PopupKeepsThePictureProportionsAtEightyPointsLessThanTheScreen) {
  // The stand-in server draws "popup_" pictures 540 by 720 pixels.
  launchWithPopup(0, adEntry(3, QStringLiteral("a"), 2, 0, image(QStringLiteral("popup_size.png"))));
  ASSERT_TRUE(popupShowsOnceSettled());
  const double width = kit::Screen::main().size().width;
  const kit::Rect frame = homeScreen()->contentView()->frame();
  EXPECT_DOUBLE_EQ(frame.width(), width - 80);
  EXPECT_DOUBLE_EQ(frame.height(), 720.0 / 540.0 * (width - 80));
  // Centred over the window, its tap area covering the picture.
  EXPECT_DOUBLE_EQ(frame.center().x, width / 2);
  EXPECT_EQ(homeScreen()->popBtn()->frame(), homeScreen()->contentView()->bounds());
  driver->settle();
  const QString dir = QStringLiteral(FLOW_BINARY_DIR "/gallery");
  QDir().mkpath(dir);
  EXPECT_TRUE(driver->writePng(dir + QStringLiteral("/home_popup.png")));
}

TEST_F(HomePopAdTest, TapOnThePictureClosesThePopupThenRoutesTheEntry) {
  registerHomeRoutes();
  // Open type 1 with redirect 3200: the discounts of kind 0.
  launchWithPopup(0, adEntry(3, QStringLiteral("优惠"), 1, 3200, image(QStringLiteral("popup_route.png"))));
  ASSERT_TRUE(popupShowsOnceSettled());
  driver->settle();
  ASSERT_TRUE(driver->tap(*homeScreen()->popBtn()));
  driver->settle();
  EXPECT_FALSE(popupShowing());
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0]->route, Routing::Route::Discounts);
  EXPECT_EQ(routed[0]->params.agioType, std::optional<qint64>(0));
  EXPECT_EQ(topScreen(), routed[0]);
}

TEST_F(HomePopAdTest, TapOnTheShadeOrCloseButtonClosesWithoutRouting) {
  registerHomeRoutes();
  launchWithPopup(0, adEntry(3, QStringLiteral("优惠"), 1, 3200, image(QStringLiteral("popup_shade.png"))));
  ASSERT_TRUE(popupShowsOnceSettled());
  driver->settle();
  auto container = homeScreen()->popupContainer();
  ASSERT_FALSE(container->closeButton()->isHidden());
  // A point of the shade above the picture.
  const kit::Rect picture = driver->visibleRect(*homeScreen()->contentView());
  driver->tapAt(kit::Point(picture.midX(), picture.minY() / 2));
  driver->settle();
  EXPECT_FALSE(popupShowing());
  EXPECT_TRUE(routed.empty());
  EXPECT_EQ(topScreen(), homeScreen());

  // Shown again by a later reply with another picture; this time the close button.
  answer(QStringLiteral("Home"), 0,
         homePayload(QStringLiteral("1"), QStringLiteral("2"), {},
                     adEntry(4, QStringLiteral("b"), 1, 3200, image(QStringLiteral("popup_close.png")))));
  ASSERT_TRUE(driver->tapText(QStringLiteral("流量校准")));
  ASSERT_TRUE(popupShowsOnceSettled());
  driver->settle();
  ASSERT_TRUE(driver->tap(*container->closeButton()));
  driver->settle();
  EXPECT_FALSE(popupShowing());
  EXPECT_TRUE(routed.empty());
}

TEST_F(HomePopAdTest, ThePictureComesThroughTheImageLoader) {
  const QString address = image(QStringLiteral("popup_loader.png"));
  launchWithPopup(0, adEntry(3, QStringLiteral("a"), 2, 0, address));
  ASSERT_TRUE(popupShowsOnceSettled());
  // Decoded and kept by the loader, as every other picture of the app, and shown from there.
  const kit::Image cached = kit::ImageLoader::shared().cache().imageFromMemory(address);
  ASSERT_FALSE(cached.isNull());
  auto shown = std::dynamic_pointer_cast<kit::ImageView>(homeScreen()->contentView()->subviews().front());
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->image().isSameAs(cached));
}

TEST_F(HomePopAdTest, APictureDeclaringASizePastThePictureBoundsShowsNoPopup) {
  // A PNG header of 1 x (2^31 - 1) pixels: laid out at that height the pop-up would reach far off
  // the screen; no picture of it can be decoded either.
  QByteArray header("\x89PNG\r\n\x1a\n\x00\x00\x00\x0DIHDR", 16);
  header.append(QByteArray("\x00\x00\x00\x01\x7F\xFF\xFF\xFF\x08\x06\x00\x00\x00", 13));
  probetest::ImageHost host;
  host.set("/tall.png", {header});
  LogCapture log;
  launchWithPopup(0, adEntry(3, QStringLiteral("a"), 2, 0, host.url(QStringLiteral("/tall.png"))));
  ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("pop-up image has no size")) == 1 || popupShowing(); }));
  settleReplies();
  EXPECT_FALSE(popupShowing());
  EXPECT_EQ(homeScreen()->contentView(), nullptr);
}

// The gift pop-up on a computer's keyboard: Escape closes it as its close button does; Return
// takes its one offer, the picture, and so routes the entry.
TEST_F(HomePopAdTest, EscapeClosesThePopupAndReturnTakesThePicture) {
  registerHomeRoutes();
  launchWithPopup(0, adEntry(3, QStringLiteral("优惠"), 1, 3200, image(QStringLiteral("popup_keys.png"))));
  driver->window().setShowsOnScreenKeyboard(false);
  ASSERT_TRUE(popupShowsOnceSettled());
  driver->settle();
  EXPECT_TRUE(driver->pressKey(QStringLiteral("Escape")));
  driver->settle();
  EXPECT_FALSE(popupShowing());
  EXPECT_TRUE(routed.empty());
  EXPECT_EQ(topScreen(), homeScreen());
  EXPECT_FALSE(driver->pressKey(QStringLiteral("Escape"))) << "nothing more to close";

  // Shown again by a later reply with another picture; this time Return.
  answer(QStringLiteral("Home"), 0,
         homePayload(QStringLiteral("1"), QStringLiteral("2"), {},
                     adEntry(4, QStringLiteral("b"), 1, 3200, image(QStringLiteral("popup_return.png")))));
  ASSERT_TRUE(driver->tapText(QStringLiteral("流量校准")));
  ASSERT_TRUE(popupShowsOnceSettled());
  driver->settle();
  EXPECT_TRUE(driver->pressKey(QStringLiteral("Return")));
  driver->settle();
  EXPECT_FALSE(popupShowing());
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0]->route, Routing::Route::Discounts);
  EXPECT_EQ(topScreen(), routed[0]);
}

TEST_F(HomePopAdTest, PictureWithoutSizeShowsNoPopupAndLeavesNoOverlay) {
  LogCapture log;
  launchWithPopup(0, adEntry(3, QStringLiteral("a"), 2, 0, server->baseUrl() + "/images/missing.bmp"));
  ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("pop-up image has no size")) >= 1; }));
  EXPECT_EQ(log.count(QStringLiteral("pop-up image has no size")), 1);
  driver->idle();
  EXPECT_EQ(homeOverlay(), nullptr);
  EXPECT_FALSE(popupShowing());
  EXPECT_EQ(homeScreen()->contentView(), nullptr);
}

// --- How long it may take, and over what it shows ---

TEST_F(HomePopAdTest, HomeTakesTapsWhileThePopupLoads) {
  auto& pictures = holdPicture(QStringLiteral("popup_wait.png"));
  launchWithPopup(0, adEntry(3, QStringLiteral("a"), 2, 0, image(QStringLiteral("popup_wait.png"))));
  ASSERT_TRUE(waitUntil([&] { return pictures.waiting() == 1; }));
  driver->idle();
  // No progress overlay waits for the pop-up: the user goes on with the home screen meanwhile.
  ASSERT_EQ(homeOverlay(), nullptr);
  ASSERT_TRUE(driver->tapText(QStringLiteral("流量校准")));
  ASSERT_TRUE(waitForHome(2));
  EXPECT_EQ(homeOverlay(), nullptr);
  pictures.open();
  ASSERT_TRUE(popupShowsOnceSettled());
}

TEST_F(HomePopAdTest, ThePopupHasOneTimeLimitForItsSizeAndItsPictureTogether) {
  LogCapture log;
  // The size probe's request (the stand-in server honours its range), then the picture's.
  auto& probe = holdPicture(QStringLiteral("popup_late.png"), 1);
  launchWithPopup(0, adEntry(3, QStringLiteral("a"), 2, 0, image(QStringLiteral("popup_late.png"))));
  ASSERT_TRUE(waitUntil([&] { return probe.waiting() == 1; }));
  auto& picture = holdPicture(QStringLiteral("popup_late.png"), 1);
  const double limit = std::chrono::duration<double>(kit::transport::requestTimeLimit()).count();
  // Each request alone stays within the limit of one request; the two together do not.
  driver->advance(limit - 1);
  probe.open();
  ASSERT_TRUE(waitUntil([&] { return picture.waiting() == 1; }));
  driver->advance(1);
  EXPECT_EQ(log.count(QStringLiteral("pop-up advertisement not loaded within")), 1);
  picture.open();
  settleReplies();
  driver->idle();
  EXPECT_FALSE(popupShowing());
  EXPECT_EQ(homeScreen()->contentView(), nullptr);
}

// The home screen covered by another screen while the pop-up loads, and uncovered again.
class HomePopAdCoverFixture : public HomePopAdTest {
public:
  void openShareList() {
    auto button = std::dynamic_pointer_cast<kit::Button>(driver->findViewWithTag(10002));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(driver->tap(*button));
    driver->settle();
    ASSERT_NE(topScreen(), homeScreen());
  }
  void goBack() {
    centreNavigation()->popViewController(true);
    driver->settle();
  }
  void present() {
    drawer()->presentViewController(std::make_shared<BaseViewController>(), true);
    driver->settle();
    ASSERT_NE(drawer()->presentedViewController(), nullptr);
  }
  void dismiss() {
    drawer()->dismissViewController(true);
    driver->settle();
  }
  // The menu from its button, closed by a tap on the strip of home beside it.
  void openMenu() {
    ASSERT_TRUE(driver->tap(*menuButton()));
    driver->settle();
    ASSERT_EQ(drawer()->openSide(), kit::DrawerSide::Left);
  }
  void closeMenu() {
    driver->tapAt(kit::Point(340, 400));
    driver->settle();
  }
  // The usage drawer, closed as its back button does.
  void openUsage() {
    drawer()->openDrawerSide(kit::DrawerSide::Right, true);
    driver->settle();
    ASSERT_EQ(drawer()->openSide(), kit::DrawerSide::Right);
  }
  void closeUsage() {
    drawer()->closeDrawer(true);
    driver->settle();
  }
  // A question over the window, at the alert level, answered by its button.
  void showAlert() {
    MyUIAlertView::sharedInstance().alertTitle(QString(), QStringLiteral("要继续吗？"), [](long) {}, false,
                                               {QStringLiteral("好")});
    driver->settle();
    ASSERT_TRUE(driver->isShowing(QStringLiteral("要继续吗？")));
  }
  void answerAlert() {
    ASSERT_TRUE(driver->tapText(QStringLiteral("好")));
    driver->settle();
  }
  // A card on its shade over the window, closed by its cancel button.
  void showCard() {
    EYTextPopupView::popViewWithTitle(QStringLiteral("温馨提示"), QStringLiteral("卡片正文"), QStringLiteral("取消"),
                                      QStringLiteral("确定"), false, {}, {}, {});
    driver->settle();
    ASSERT_TRUE(driver->isShowing(QStringLiteral("温馨提示")));
  }
  void closeCard() {
    ASSERT_TRUE(driver->tapText(QStringLiteral("取消")));
    driver->settle();
  }

protected:
  // Launches with a pop-up of the picture, covers the home screen while the pop-up's size is on
  // its way, then lets the size and the picture come, until the pop-up is ready (or showing).
  void readyWhileCovered(const QString& picture, const std::function<void()>& cover) {
    registerHomeRoutes();
    auto& held = holdPicture(picture);
    launchWithPopup(0, adEntry(3, QStringLiteral("a"), 2, 0, image(picture)));
    ASSERT_TRUE(waitUntil([&] { return held.waiting() == 1; }));
    driver->settle();
    cover();
    if (HasFatalFailure()) return;
    held.open();
    settleReplies();
    driver->idle();
    ASSERT_TRUE(log.count(QStringLiteral("pop-up advertisement waits")) == 1 || popupShowing())
        << "the pop-up neither waits nor shows once its picture has come";
  }

  LogCapture log;
};

// Something over the home screen when the pop-up is ready (a screen, a drawer, a dialog), and how it
// goes away again: the pop-up comes once it has.
struct Cover {
  const char* name;
  std::function<void(HomePopAdCoverFixture&)> cover;
  std::function<void(HomePopAdCoverFixture&)> uncover;
};

class HomePopAdCoverTest : public HomePopAdCoverFixture, public ::testing::WithParamInterface<Cover> {};

TEST_P(HomePopAdCoverTest, APopupReadyWhileHomeIsCoveredWaitsUntilItIsUncovered) {
  readyWhileCovered(QStringLiteral("popup_cover.png"), [&] { GetParam().cover(*this); });
  if (HasFatalFailure()) return;
  settleReplies();
  driver->settle();
  // A pop-up over the cover would take the taps that uncover home: stop here.
  ASSERT_FALSE(popupShowing());
  GetParam().uncover(*this);
  ASSERT_TRUE(popupShowsOnceSettled());
  EXPECT_EQ(topScreen(), homeScreen());
}

INSTANTIATE_TEST_SUITE_P(
    Covers, HomePopAdCoverTest,
    ::testing::Values(Cover{"PushedScreen", &HomePopAdCoverFixture::openShareList, &HomePopAdCoverFixture::goBack},
                      Cover{"PresentedScreen", &HomePopAdCoverFixture::present, &HomePopAdCoverFixture::dismiss},
                      Cover{"Menu", &HomePopAdCoverFixture::openMenu, &HomePopAdCoverFixture::closeMenu},
                      Cover{"UsageDrawer", &HomePopAdCoverFixture::openUsage, &HomePopAdCoverFixture::closeUsage},
                      Cover{"Alert", &HomePopAdCoverFixture::showAlert, &HomePopAdCoverFixture::answerAlert},
                      Cover{"Card", &HomePopAdCoverFixture::showCard, &HomePopAdCoverFixture::closeCard}),
    [](const ::testing::TestParamInfo<Cover>& info) { return std::string(info.param.name); });

// How the user opens the menu while the sign-in screen slides away.
struct Opening {
  const char* name;
  // Given the window's driver and the menu button.
  std::function<void(kit::testing::Driver&, const kit::View&)> open;
};

class HomePopAdSlideTest : public HomePopAdTest, public ::testing::WithParamInterface<Opening> {};

// The menu opened while the sign-in screen slides away, the home screen's figures and the
// pop-up's picture come meanwhile: the pop-up does not come over the open drawer when home
// appears, but once the drawer has closed.
TEST_P(HomePopAdSlideTest, APopupWaitsForTheMenuOpenedWhileTheSignInScreenSlidesAway) {
  registerHomeRoutes();
  answer(QStringLiteral("Home"), 0,
         homePayload(QStringLiteral("1"), QStringLiteral("2"), {},
                     adEntry(3, QStringLiteral("a"), 2, 0, image(QStringLiteral("popup_slide.png")))));
  LogCapture log;
  launch();
  ASSERT_TRUE(waitUntil([&] { return signInPresented(); }));
  driver->settle();
  const auto login = std::dynamic_pointer_cast<SessionUIImpl>(SessionUI::shared())->presentedLoginScreen();
  ASSERT_TRUE(login);
  signInOnScreen(kMobile);
  ASSERT_TRUE(waitUntil([&] { return login->isBeingDismissed(); }));
  // The figures and the picture come while the screen slides (the clock stands still meanwhile).
  ASSERT_TRUE(waitForHome());
  settleReplies();
  ASSERT_EQ(log.count(QStringLiteral("pop-up advertisement waits")), 1);
  driver->idle();
  driver->advance(0.1);
  ASSERT_TRUE(login->isBeingDismissed());
  ASSERT_TRUE(menuButton());
  GetParam().open(*driver, *menuButton());
  driver->settle();
  MyBaiduPush::sharedInstance().waitForReports();
  settleReplies();
  driver->settle();
  ASSERT_FALSE(signInPresented());
  ASSERT_EQ(drawer()->openSide(), kit::DrawerSide::Left);
  EXPECT_TRUE(homeScreen()->isVisible());
  ASSERT_FALSE(popupShowing()) << "not over the open drawer";

  driver->tapAt(kit::Point(340, 400));
  driver->settle();
  EXPECT_EQ(drawer()->shownSide(), kit::DrawerSide::None);
  ASSERT_TRUE(popupShowsOnceSettled());
}

INSTANTIATE_TEST_SUITE_P(Openings, HomePopAdSlideTest,
                         ::testing::Values(Opening{"ByTheMenuButton",
                                                   [](kit::testing::Driver& driver, const kit::View& button) {
                                                     ASSERT_TRUE(driver.tap(button)) << "the button took no tap";
                                                   }},
                                           Opening{"ByADragFromTheEdge",
                                                   [](kit::testing::Driver& driver, const kit::View&) {
                                                     driver.swipe(kit::Point(5, 400), kit::Point(300, 400), 0.2);
                                                   }}),
                         [](const ::testing::TestParamInfo<Opening>& info) { return std::string(info.param.name); });

TEST_F(HomePopAdCoverFixture, AWaitingPopupGoesWithAHomeReplyThatHasNone) {
  readyWhileCovered(QStringLiteral("popup_gone.png"), [&] { openShareList(); });
  if (HasFatalFailure()) return;
  // A later reply (another session's, say) has no pop-up: what waits was for the one before.
  answer(QStringLiteral("Home"), 0, homePayload(QStringLiteral("1"), QStringLiteral("2")));
  homeScreen()->request();
  ASSERT_TRUE(waitForHome(2));
  goBack();
  settleReplies();
  driver->idle();
  EXPECT_EQ(topScreen(), homeScreen());
  EXPECT_FALSE(popupShowing());
}

}  // namespace
}  // namespace hometest
