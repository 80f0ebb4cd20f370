// The base screen class on screen, through the test driver: the navigation bar's look and the back
// button, page-id and advertisement routing as pushes, the share entry, the disclaimer banner and
// the probe run off the main thread.
#include <QStringList>

#include <gtest/gtest.h>

#include "Categories/UIColor_Common.h"
#include "base/BaseViewController.h"
#include "base/Routing.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Screen.h"
#include "platform/host/Driver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "server/MediaFactory.h"
#include "shell/Home_ViewController.h"
#include "tests/base/probe_support.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

namespace {

using Route = Routing::Route;
using Params = Routing::Params;

// A plain screen of the app.
class Plain : public BaseViewController {
public:
  // Counts every onShareSuccess call, so repeated success calls can be checked.
  int shareSuccesses = 0;
  void onShareSuccess() override { ++shareSuccesses; }
};

// What routing pushes: the route and the parameters it was made with.
class Routed : public BaseViewController {
public:
  // Records the route and parameters the factory in SetUp was given, so a test can read what
  // routing pushed.
  Route route{};
  Params given;
};

// A subclass of the home screen, to check subclasses also get no back button.
class HomeKind : public Home_ViewController {};

class BaseScreen : public ::testing::Test {
protected:
  // Routing is a shared instance, so it is reset, then each route gets a factory that returns a
  // Routed carrying that route and its parameters.
  void SetUp() override {
    Routing& routing = Routing::sharedInstance();
    routing.resetForTesting();
    for (Route route : {Route::PackageDetail, Route::PlayList, Route::ExchangeDetail, Route::WebPage,
                        Route::TopUpCentre, Route::Discounts, Route::Profile}) {
      routing.registerScreen(route, [route](const Params& p) {
        auto screen = std::make_shared<Routed>();
        screen->route = route;
        screen->given = p;
        return screen;
      });
    }
    // Records external URLs instead of opening them and reports success.
    routing.setExternalOpenerForTesting([this](const QUrl& url) {
      opened << url.toString();
      return true;
    });
    // Keeps the previous sink so TearDown can put it back; every log line goes to lines.
    previousSink_ = kit::setLogSinkForTesting([this](const QString& line) { lines << line; });
    root = std::make_shared<Plain>();
    navigation = kit::NavigationController::make(root);
    driver.setRootViewController(navigation);
    driver.settle();
  }
  // Restores the sink and resets routing, so no test's handlers or factories reach the next.
  void TearDown() override {
    kit::setLogSinkForTesting(previousSink_);
    Routing::sharedInstance().resetForTesting();
  }

  // Null when the top screen is not one routing pushed through SetUp's factories.
  std::shared_ptr<Routed> top() const { return std::dynamic_pointer_cast<Routed>(navigation->topViewController()); }
  size_t depth() const { return navigation->viewControllers().size(); }
  // Matches by prefix, so a line with a variable tail still counts.
  bool logged(const QString& start) const {
    for (const QString& line : lines) {
      if (line.startsWith(start)) return true;
    }
    return false;
  }

  flowtest::TestHome home_;
  kit::testing::Driver driver;
  std::shared_ptr<Plain> root;
  std::shared_ptr<kit::NavigationController> navigation;
  QStringList opened;
  QStringList lines;
  kit::LogSink previousSink_;
};

// Checks the bar tint, an opaque bar, a white bold 17-point title and the #FBFBFB background, then
// that a pushed screen gets an image back button sized to its image whose tap pops it.
TEST_F(BaseScreen, StylesTheBarAndGivesABackButtonThatPops) {
  const auto& bar = navigation->navigationBar();
  ASSERT_TRUE(bar->barTintColor().has_value());
  EXPECT_EQ(*bar->barTintColor(), kit::Color::fromRGBA(19 / 255.0, 183 / 255.0, 246 / 255.0, 1));
  EXPECT_FALSE(bar->isTranslucent());
  ASSERT_TRUE(bar->titleTextAttributes().foregroundColor.has_value());
  EXPECT_EQ(*bar->titleTextAttributes().foregroundColor, kit::Color::whiteColor());
  ASSERT_TRUE(bar->titleTextAttributes().font.has_value());
  EXPECT_EQ(*bar->titleTextAttributes().font, kit::Font::boldSystemFont(17));
  EXPECT_EQ(root->view()->backgroundColor(), UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")));

  auto pushed = std::make_shared<Plain>();
  navigation->pushViewController(pushed, true);
  driver.settle();
  ASSERT_EQ(depth(), 2u);
  auto item = pushed->navigationItem()->leftBarButtonItem();
  ASSERT_TRUE(item);
  auto button = std::dynamic_pointer_cast<kit::Button>(item->customView());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->currentImage().name(), QStringLiteral("back"));
  EXPECT_FALSE(button->currentImage().isNull());
  // Sized to its picture.
  EXPECT_EQ(button->bounds().size, button->currentImage().size());
  ASSERT_TRUE(driver.tap(*button));
  driver.settle();
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(navigation->topViewController(), root);
}

// Calls initBaseNav directly, without pushing: the home screen and its subclass get no left item,
// any other screen gets one.
TEST_F(BaseScreen, TheHomeScreenAndItsSubclassesGetNoBackButton) {
  auto home = std::make_shared<Home_ViewController>();
  home->initBaseNav();
  EXPECT_EQ(home->navigationItem()->leftBarButtonItem(), nullptr);
  auto derived = std::make_shared<HomeKind>();
  derived->initBaseNav();
  EXPECT_EQ(derived->navigationItem()->leftBarButtonItem(), nullptr);
  auto other = std::make_shared<Plain>();
  other->initBaseNav();
  EXPECT_NE(other->navigationItem()->leftBarButtonItem(), nullptr);
}

// Each case runs goPageId and checks the pushed route and parameters. A string "12" becomes
// addFlowId 12; 3003 with no parameters gives doType 0; 9999 pushes nothing; malformed JSON, a
// JSON array or blank text still push 1002 with default parameters, the first two logging; the
// number 4001 pushes Profile.
TEST_F(BaseScreen, PageIdsPushTheirScreens) {
  struct Case {
    QVariant pageId;
    QString paramStr;
    std::optional<Route> pushed;
    Params expected;
    QString logStart;  // a console line that must appear, when not empty
  };
  Params detail;
  detail.addFlowId = 12;
  detail.relationId = 3;
  Params playList;
  playList.doType = 0;
  const Case cases[] = {
      {QStringLiteral("1002"),
       QStringLiteral("{\"addFlowId\":\"12\",\"relationId\":3}"),
       Route::PackageDetail,
       detail,
       {}},
      {QStringLiteral("3003"), QString(), Route::PlayList, playList, {}},
      {QStringLiteral("9999"), QString(), std::nullopt, {}, {}},
      {QStringLiteral("1002"),
       QStringLiteral("{addFlowId:12"),
       Route::PackageDetail,
       {},
       QStringLiteral("json解析失败：")},
      {QStringLiteral("1002"),
       QStringLiteral("[12, 3]"),
       Route::PackageDetail,
       {},
       QStringLiteral("page 1002: parameters")},
      {QStringLiteral("1002"), QStringLiteral(" \n\t"), Route::PackageDetail, {}, {}},
      {4001, QString(), Route::Profile, {}, {}},
  };
  // Clears lines and pops without animation after each case, so the next one starts at depth 1
  // with an empty log.
  for (const Case& c : cases) {
    lines.clear();
    root->goPageId(c.pageId, c.paramStr);
    driver.settle();
    const std::string name = c.pageId.toString().toStdString() + " " + c.paramStr.toStdString();
    if (!c.pushed) {
      EXPECT_EQ(depth(), 1u) << name;
      continue;
    }
    ASSERT_EQ(depth(), 2u) << name;
    ASSERT_TRUE(top()) << name;
    EXPECT_EQ(top()->route, *c.pushed) << name;
    EXPECT_EQ(top()->given, c.expected) << name;
    if (!c.logStart.isEmpty()) EXPECT_TRUE(logged(c.logStart)) << name << "\n" << lines.join('\n').toStdString();
    navigation->popViewController(false);
    driver.settle();
  }
}

// A null factory makes the route unavailable: page 1002 logs and pushes nothing, and the
// non-numeric id abc pushes nothing either.
TEST_F(BaseScreen, AnUnknownPageOrAScreenNotThereYetOpensNothing) {
  Routing::sharedInstance().registerScreen(Route::PackageDetail, nullptr);
  root->goPageId(QStringLiteral("1002"), QString());
  root->goPageId(QStringLiteral("abc"), QString());
  driver.settle();
  EXPECT_EQ(depth(), 1u);
  EXPECT_TRUE(lines.contains(QStringLiteral("route package detail: screen not available yet")));
}

// By the third and fourth arguments: 1 with 210 pushes ExchangeDetail with addFlowId 42; 1 with
// 999 and 7 with 205 push nothing; 3 opens the URL externally without a push; 2 pushes WebPage
// with the URL.
TEST_F(BaseScreen, AdvertisementsOpenByTypeAndRedirectCode) {
  const QString url = QStringLiteral("http://127.0.0.1:8081/pages/act.html");
  root->JumpToPageByAdInfoWithId(1, QStringLiteral("t"), 1, 210, QStringLiteral("i"), url, 42);
  driver.settle();
  ASSERT_TRUE(top());
  EXPECT_EQ(top()->route, Route::ExchangeDetail);
  EXPECT_EQ(top()->given.addFlowId, 42);
  navigation->popViewController(false);
  driver.settle();

  root->JumpToPageByAdInfoWithId(1, QString(), 1, 999, QString(), url, 42);
  root->JumpToPageByAdInfoWithId(1, QString(), 7, 205, QString(), url, 42);
  driver.settle();
  EXPECT_EQ(depth(), 1u);

  root->JumpToPageByAdInfoWithId(1, QString(), 3, 205, QString(), url, 42);
  driver.settle();
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(opened, QStringList{url});

  root->JumpToPageByAdInfoWithId(1, QString(), 2, 0, QString(), url, 42);
  driver.settle();
  ASSERT_TRUE(top());
  EXPECT_EQ(top()->route, Route::WebPage);
  EXPECT_EQ(top()->given.urlString, url);
}

// With no share handler the entry only logs and success never runs; with one, the handler gets the
// screen and every field, and each call of the success function counts, twice here.
TEST_F(BaseScreen, TheShareEntryHandsEverythingToTheCoordinator) {
  root->shareWithSourceId(201, 7, QStringLiteral("obj"), QStringLiteral("title"), QStringLiteral("img"),
                          QStringLiteral("content"), QStringLiteral("url"));
  EXPECT_EQ(root->shareSuccesses, 0);
  EXPECT_TRUE(lines.contains(QStringLiteral("share (source 201): share coordinator not available yet")));

  std::shared_ptr<BaseViewController> from;
  Routing::ShareRequest request;
  std::function<void()> success;
  Routing::sharedInstance().setShareHandler(
      [&](const std::shared_ptr<BaseViewController>& screen, const Routing::ShareRequest& r, std::function<void()> s) {
        from = screen;
        request = r;
        success = std::move(s);
      });
  root->shareWithSourceId(205, 9, QStringLiteral("obj"), QStringLiteral("title"), QStringLiteral("img"),
                          QStringLiteral("content"), QStringLiteral("url"));
  EXPECT_EQ(from, root);
  EXPECT_EQ(request.sourceId, 205);
  EXPECT_EQ(request.objId, 9);
  EXPECT_EQ(QStringList({request.objName, request.title, request.imageUrl, request.content, request.url}),
            QStringList({"obj", "title", "img", "content", "url"}));
  ASSERT_TRUE(success);
  success();
  success();
  EXPECT_EQ(root->shareSuccesses, 2);
}

// Checks isViewLoaded first, so looking for the banner never loads the view; only a direct subview
// counts.
std::shared_ptr<kit::View> bannerIn(const BaseViewController& screen) {
  for (const auto& view : screen.isViewLoaded() ? const_cast<BaseViewController&>(screen).view()->subviews()
                                                : std::vector<std::shared_ptr<kit::View>>{}) {
    if (view == screen.appleStatementView()) return view;
  }
  return nullptr;
}

// The banner is 30 high with its bottom 64 above the screen's bottom. The count starts at 5 and
// drops once a second: after 5.5 seconds it is 0 but the timer still runs; the tick at 6 seconds
// stops it and starts the half-second slide.
TEST_F(BaseScreen, TheBannerShowsForSixTicksThenSlidesAway) {
  const kit::Size screen = kit::Screen::main().size();
  root->showAppleStatement();
  auto banner = root->appleStatementView();
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->frame(), kit::Rect(0, screen.height - 64 - 30, screen.width, 30));
  EXPECT_TRUE(driver.isShowing(QStringLiteral("所有活动与苹果公司无关")));
  EXPECT_EQ(root->appleStatementTimeCount(), 5);

  driver.advance(5.5);
  EXPECT_EQ(root->appleStatementTimeCount(), 0);
  EXPECT_TRUE(root->isAppleStatementTimerRunning());
  EXPECT_EQ(banner->superview(), root->view());
  driver.advance(0.6);  // the sixth tick starts the slide
  EXPECT_FALSE(root->isAppleStatementTimerRunning());
  driver.advance(0.5);
  EXPECT_EQ(banner->superview(), nullptr);
  EXPECT_EQ(root->appleStatementView(), nullptr);
  EXPECT_FALSE(driver.isShowing(QStringLiteral("所有活动与苹果公司无关")));
}

// Closing at 1.2 seconds removes the banner within 0.6 seconds, but the countdown keeps running
// until its last tick: 1.2 + 0.6 + 5 = 6.8 seconds, past the tick at 6.
TEST_F(BaseScreen, TheCloseButtonRemovesTheBannerAndTheCountdownStillEnds) {
  root->showAppleStatement();
  auto banner = root->appleStatementView();
  ASSERT_TRUE(banner);
  driver.advance(1.2);
  auto close = driver.findView<kit::Button>([&](const kit::Button& b) { return b.isDescendantOf(banner.get()); });
  ASSERT_TRUE(close);
  EXPECT_EQ(close->currentImage().name(), QStringLiteral("tipCloseBtn"));
  ASSERT_TRUE(driver.tap(*close));
  driver.advance(0.6);
  EXPECT_EQ(banner->superview(), nullptr);
  EXPECT_EQ(root->appleStatementView(), nullptr);
  EXPECT_TRUE(root->isAppleStatementTimerRunning());
  driver.advance(5);
  EXPECT_FALSE(root->isAppleStatementTimerRunning());
}

// A second show at 3 seconds removes the first banner and restarts the count at 5. At 8.5 seconds
// the second is still shown, which it would not be if the first countdown had gone on; by 9.7 it
// is gone.
TEST_F(BaseScreen, ShowingTheBannerAgainLeavesOneBannerAndOneCountdown) {
  root->showAppleStatement();
  driver.advance(3);
  auto first = root->appleStatementView();
  root->showAppleStatement();
  auto second = root->appleStatementView();
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(root->appleStatementTimeCount(), 5);
  EXPECT_EQ(driver.findViewsWithText(QStringLiteral("所有活动与苹果公司无关")).size(), 1u);
  driver.advance(5.5);
  EXPECT_EQ(second->superview(), root->view());
  driver.advance(1.2);
  EXPECT_EQ(second->superview(), nullptr);
  EXPECT_FALSE(root->isAppleStatementTimerRunning());
}

// The timer keeps the popped screen alive until its last tick at 6 seconds; runUntilIdle lets
// queued work finish before checking the screen is gone.
TEST_F(BaseScreen, TheBannerTimerKeepsTheScreenUntilItsLastTick) {
  auto pushed = std::make_shared<Plain>();
  navigation->pushViewController(pushed, false);
  driver.settle();
  pushed->showAppleStatement();
  std::weak_ptr<Plain> weak = pushed;
  pushed.reset();
  navigation->popViewController(false);
  driver.settle();
  EXPECT_FALSE(weak.expired());
  driver.advance(7);
  kit::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(weak.expired());
}

// A screen that goes takes its banner with it at once, even while the banner slides away (the
// sixth tick starts a half-second slide): the slide does not keep the banner.
TEST_F(BaseScreen, AScreenThatGoesTakesItsSlidingBannerWithIt) {
  struct Case {
    const char* what;
    double beforePop;  // seconds shown before the screen is popped
    double afterPop;   // seconds after, ending within the slide
  };
  // The first pops 0.1 seconds into the slide; the second pops at 2 seconds and runs to 6.1, just
  // past the last tick.
  const Case cases[] = {
      {"popped during the slide", 6.1, 0},
      {"popped before; the last tick lets the screen go as the slide starts", 2, 4.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pushed = std::make_shared<Plain>();
    navigation->pushViewController(pushed, false);
    driver.settle();
    pushed->showAppleStatement();
    std::weak_ptr<kit::View> banner = pushed->appleStatementView();
    std::weak_ptr<Plain> screen = pushed;
    driver.advance(c.beforePop);
    ASSERT_TRUE(banner.lock() && banner.lock()->superview());
    pushed.reset();
    navigation->popViewController(false);
    driver.settle();
    if (c.afterPop > 0) driver.advance(c.afterPop);
    EXPECT_TRUE(screen.expired());
    EXPECT_TRUE(banner.expired());
    // Lets what remains of the slide finish before the next case starts.
    driver.advance(1);
  }
}

// The callback does not run synchronously; once it does, it gives the 600 by 800 size on the main
// thread.
TEST_F(BaseScreen, TheProbeOffTheMainThreadAnswersOnTheMainQueue) {
  probetest::ImageHost host;
  host.set("/pop.gif", {MediaFactory::solidGif(600, 800, 1, 2, 3)});
  std::optional<kit::Size> answer;
  bool onMain = false;
  root->getImageSizeWithURLAsync(host.url(QStringLiteral("/pop.gif")), [&](kit::Size size) {
    answer = size;
    onMain = kit::RunLoop::isMainThread();
  });
  EXPECT_FALSE(answer);
  ASSERT_TRUE(flowtest::waitUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, kit::Size(600, 800));
  EXPECT_TRUE(onMain);
  // The synchronous form gives the same.
  EXPECT_EQ(root->getImageSizeWithURL(host.url(QStringLiteral("/pop.gif"))), kit::Size(600, 800));
}

TEST_F(BaseScreen, TheProbeAnswerIsDroppedWhenTheScreenIsGone) {
  probetest::ImageHost host;
  host.set("/pop.gif", {MediaFactory::solidGif(6, 8, 1, 2, 3)});
  auto screen = std::make_shared<Plain>();
  bool called = false;
  // The callback holds the token: once the token is gone, the probe has run to its end and its
  // answer was delivered or dropped.
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> probeAlive = token;
  screen->getImageSizeWithURLAsync(host.url(QStringLiteral("/pop.gif")),
                                   [&called, token](kit::Size) { called = true; });
  // Dropping the token and the screen right after the call: the host still sees one request, so
  // the probe ran, yet the callback is never called.
  token.reset();
  screen.reset();
  ASSERT_TRUE(flowtest::waitUntil([&] { return probeAlive.expired(); })) << "the probe never ended";
  EXPECT_EQ(host.seen().size(), 1u);
  EXPECT_FALSE(called);
}

}  // namespace
