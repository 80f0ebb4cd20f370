// What the earning folder gives the routing place: its screens by route and page id, the share
// coordinator behind every screen's share entry, and the social share registration of start-up
// with the platforms' keys from the settings (never in the console).
#include "earn/DouRecord_ViewController.h"
#include "earn/EarnRoutes.h"
#include "earn/MyPlayEarnViewController.h"
#include "earn/PlayFollowViewController.h"
#include "earn/Play_Earn_ViewController.h"
#include "earn/Rregister_ViewController.h"
#include "earn/ShareViewController.h"
#include "tests/earn/earn_support.h"

namespace {

using Route = Routing::Route;

// Each test starts signed in, with a navigation stack shown and the earning routes registered with
// the shared routing, so screens can be made by route as well as opened by page id.
class EarnRoutesTest : public earntest::EarnScreenTest {
protected:
  void SetUp() override {
    EarnScreenTest::SetUp();
    signIn();
    showNavigation();
    EarnRoutes::registerWithRouting();
  }
};

// Gives true only when the pointer is non-null and its dynamic type is Screen or derives from it,
// so a null screen or a screen of another type gives false.
template <typename Screen>
bool is(const std::shared_ptr<kit::ViewController>& screen) {
  return std::dynamic_pointer_cast<Screen>(screen) != nullptr;
}

TEST_F(EarnRoutesTest, EachRouteMakesItsScreen) {
  // Params default to empty, so a route made without them gets the screen's own defaults.
  auto make = [](Route route, Routing::Params params = {}) {
    return Routing::sharedInstance().makeScreen(Routing::Target{route, params});
  };
  EXPECT_TRUE(is<Rregister_ViewController>(make(Route::DailySignIn)));
  EXPECT_TRUE(is<Play_Earn_ViewController>(make(Route::PlayHome)));
  EXPECT_TRUE(is<MyPlayEarnViewController>(make(Route::PlayRecords)));
  EXPECT_TRUE(is<DouRecord_ViewController>(make(Route::BeanHistory)));
  EXPECT_TRUE(is<ShareViewController>(make(Route::ShareList)));
  // Only doType is set; the PlayList screen must carry this value through to the list it makes.
  Routing::Params kind;
  kind.doType = 4;
  auto list = std::dynamic_pointer_cast<PlayFollowViewController>(make(Route::PlayList, kind));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->doType(), 4);
  // Without params the list's doType is 0, not the 4 used just above, so the value comes from each
  // target and is not kept from one make to the next.
  EXPECT_EQ(std::dynamic_pointer_cast<PlayFollowViewController>(make(Route::PlayList))->doType(), 0);
}

TEST_F(EarnRoutesTest, PageIdsOpenTheEarningScreens) {
  // Each case pairs a page id and its raw parameter string with a check run on the screen left on
  // top.
  const struct {
    const char* pageId;
    const char* params;
    std::function<bool(const std::shared_ptr<kit::ViewController>&)> check;
  } cases[] = {
      {"2001", "", is<Rregister_ViewController>},
      {"3001", "", is<Play_Earn_ViewController>},
      {"3002", "{\"doType\":3}",
       [](const auto& s) {
         auto list = std::dynamic_pointer_cast<PlayFollowViewController>(s);
         return list && list->doType() == 3;
       }},
      {"3003", "not json",
       [](const auto& s) {
         // Parameters that do not parse as JSON still open the list, with doType 0 and an empty
         // title, rather than opening nothing.
         auto list = std::dynamic_pointer_cast<PlayFollowViewController>(s);
         return list && list->doType() == 0 && list->title().isEmpty();
       }},
  };
  for (const auto& c : cases) {
    root->goPageId(QString::fromLatin1(c.pageId), QString::fromLatin1(c.params));
    driver->settle();
    EXPECT_TRUE(c.check(navigation->topViewController())) << c.pageId;
    // Setting the stack back to root alone after each case keeps one case's screen from being the
    // top screen in the next case.
    navigation->setViewControllers({root});
    driver->settle();
  }
}

TEST_F(EarnRoutesTest, EveryScreensShareEntryReachesTheCoordinator) {
  // The recording connector makes share requests recorded instead of sent; the SMS handoff is set
  // again afterwards because these settings put their own in place.
  SocialShare::useSharingSettings({{QStringLiteral("connector"), QStringLiteral("recording")}});
  kit::SmsHandoff::setCurrent(sms);
  auto screen = push(std::make_shared<earntest::SharingScreen>());
  screen->shareWithSourceId(205, 0, QStringLiteral("订购成功"), QString(), QString(), QString(), QString());
  // The sheet exists only once the ShareWayList reply has come back, so the test waits for it
  // before reading the request.
  ASSERT_TRUE(waitFor([] { return QxShare::sharedInstance().currentSheet() != nullptr; }));
  // The source id 205 passed to the screen reaches the server as the string "205".
  EXPECT_EQ(lastParams(QStringLiteral("ShareWayList")).value(QStringLiteral("sourceCode")).toString(),
            QStringLiteral("205"));
  // The coordinator keeps the screen that asked for the share as its base controller.
  EXPECT_EQ(QxShare::sharedInstance().baseController(), screen);
}

TEST_F(EarnRoutesTest, StartUpRegistersTheAppAndItsPlatformsInOrderWithoutShowingTheKeys) {
  // Captures console output from here on, so the loop below can search everything written during
  // registration.
  flowtest::LogCapture console;
  ASSERT_TRUE(Routing::sharedInstance().registerSocialShare());
  auto& service = kit::SocialShareService::shared();
  EXPECT_TRUE(service.isRegistered());
  // The order of the platforms is checked, not only which ones are connected.
  EXPECT_EQ(service.connectedPlatforms(), (QList<int>{1, 6, 24, 22, 23, 19}));
  for (const char* secret : {"5f0b97cd46a8d", "3f4680ee18b34c69f87fb8e8cb4f3f8f", "9de83ae87fcad667a8ce7ac220848d92"}) {
    EXPECT_FALSE(console.contains(QString::fromLatin1(secret))) << secret;
  }
  // The platforms' programs come back to the app by the schemes of its keys.
  EXPECT_TRUE(SocialShare::handleOpenURL(QUrl(QStringLiteral("wb520647390://response"))));
  // Each of these schemes comes from a registered key, so the handler accepts it.
  EXPECT_TRUE(SocialShare::handleOpenURL(QUrl(QStringLiteral("wxb3e6a91c04d7f258://oauth"))));
  EXPECT_TRUE(SocialShare::handleOpenURL(QUrl(QStringLiteral("tencent734259016://qzapp"))));
  // An ordinary web address matches no registered scheme and is refused.
  EXPECT_FALSE(SocialShare::handleOpenURL(QUrl(QStringLiteral("https://example.com/"))));
}

}  // namespace
