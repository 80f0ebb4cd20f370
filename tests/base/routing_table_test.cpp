// The routing tables (page ids, advertisement open types and redirect codes) as tables of cases,
// and the registry of screens: registered routes make their screen with its parameters, routes
// whose screens are not there yet log one clear line and open nothing.
#include <QStringList>

#include <gtest/gtest.h>

#include "base/Routing.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ViewController.h"

namespace {

using Route = Routing::Route;
using Params = Routing::Params;
using Target = Routing::Target;
using Kind = Routing::AdAction::Kind;

// Builds a Params in which only the fields given are set, in the order addFlowId, relationId,
// doType, agioType, urlString. For example, params({}, {}, 2) sets only doType. Leaving a field
// out keeps it std::nullopt, which is what the rows without parameters expect. Missing keys give 0
// instead.
Params params(std::optional<qint64> addFlowId = {}, std::optional<qint64> relationId = {},
              std::optional<qint64> doType = {}, std::optional<qint64> agioType = {},
              std::optional<QString> urlString = {}) {
  Params p;
  p.addFlowId = addFlowId;
  p.relationId = relationId;
  p.doType = doType;
  p.agioType = agioType;
  p.urlString = std::move(urlString);
  return p;
}

// Builds a QVariantMap from brace pairs in the order given. QMap::insert replaces an existing key,
// so with a duplicate key the last pair wins.
QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> entries) {
  QVariantMap m;
  for (const auto& [key, value] : entries) m.insert(key, value);
  return m;
}

// One row of the page table. The parameters are std::nullopt when the page passed none at all. The
// expected target is std::nullopt when the id maps to no route.
struct PageCase {
  qint64 pageId;
  std::optional<QVariantMap> parameters;
  std::optional<Target> expected;
};

// Page 1001 ignores whatever parameters come with it. Page 1002 reads addFlowId and relationId,
// and the ' 77abc' and 2.9 row demands 77 and 2: leading spaces are skipped, digits are read up to
// the first non-digit, and the fraction is dropped. Pages 3002 and 3003 share PlayList. Unknown
// ids, 0, 1000 and -1002 give no target even when parameters come with them.
TEST(RoutingTable, PageIds) {
  const PageCase cases[] = {
      {1001, std::nullopt, Target{Route::TopUpEntry, {}}},
      {1001, map({{"addFlowId", 5}}), Target{Route::TopUpEntry, {}}},
      // Numbers or texts, whatever the page wrote.
      {1002, map({{"addFlowId", QStringLiteral("12")}, {"relationId", 3}}),
       Target{Route::PackageDetail, params(12, 3)}},
      // Parameters without the keys give 0; no parameters leave the screen's defaults.
      {1002, map({}), Target{Route::PackageDetail, params(0, 0)}},
      {1002, std::nullopt, Target{Route::PackageDetail, {}}},
      {1002, map({{"addFlowId", QStringLiteral(" 77abc")}, {"relationId", 2.9}}),
       Target{Route::PackageDetail, params(77, 2)}},
      {2001, std::nullopt, Target{Route::DailySignIn, {}}},
      {3001, std::nullopt, Target{Route::PlayHome, {}}},
      {3002, map({{"doType", 2}}), Target{Route::PlayList, params({}, {}, 2)}},
      {3003, map({{"doType", QStringLiteral("4")}}), Target{Route::PlayList, params({}, {}, 4)}},
      {3003, std::nullopt, Target{Route::PlayList, params({}, {}, 0)}},
      {3002, map({{"other", 1}}), Target{Route::PlayList, params({}, {}, 0)}},
      {4001, std::nullopt, Target{Route::Profile, {}}},
      {9999, std::nullopt, std::nullopt},
      {0, map({{"addFlowId", 1}}), std::nullopt},
      {1000, std::nullopt, std::nullopt},
      {-1002, std::nullopt, std::nullopt},
  };
  // The rows have no names of their own, so the page id is streamed to tell which row failed.
  for (const PageCase& c : cases) {
    EXPECT_EQ(Routing::pageTarget(c.pageId, c.parameters), c.expected) << "page " << c.pageId;
  }
}

// Texts with surrounding spaces and plain numbers both convert. A text that is not a number and an
// invalid QVariant both come out as 0.
TEST(RoutingTable, PageIdIntegerValueOfWhatTheBridgePasses) {
  EXPECT_EQ(Routing::integerValue(QStringLiteral("1002")), 1002);
  EXPECT_EQ(Routing::integerValue(QStringLiteral(" 3003 ")), 3003);
  EXPECT_EQ(Routing::integerValue(2001), 2001);
  EXPECT_EQ(Routing::integerValue(QStringLiteral("page")), 0);
  EXPECT_EQ(Routing::integerValue(QVariant()), 0);
}

// One advertisement row: the open type, the redirect code, and the whole action expected from the
// pair.
struct AdCase {
  qint64 openType;
  qint64 redirect;
  Routing::AdAction expected;
};

// Builds a Screen-kind action whose third member is left empty. Rows for in-app routes therefore
// also check that no URL is carried.
Routing::AdAction screen(Route route, Params p = {}) { return {Kind::Screen, Target{route, std::move(p)}, {}}; }

// Open type 3 always goes to the external browser with the URL, and 2 always opens the WebPage
// route with the URL in urlString, whatever the redirect. Only open type 1 picks by redirect. For
// example, 205 with objId 42 gives PackageDetail with params(42, 0), and 3200 gives Discounts with
// agioType 0. An unknown redirect, or an open type outside 1 to 3, gives a value-initialised
// action.
TEST(RoutingTable, AdvertisementOpenTypesAndRedirectCodes) {
  const QString url = QStringLiteral("http://127.0.0.1:8081/pages/act.html?sessionid=1");
  const qint64 objId = 42;
  const AdCase cases[] = {
      {3, 0, {Kind::ExternalBrowser, std::nullopt, url}},
      {3, 205, {Kind::ExternalBrowser, std::nullopt, url}},
      {2, 0, screen(Route::WebPage, params({}, {}, {}, {}, url))},
      {2, 3100, screen(Route::WebPage, params({}, {}, {}, {}, url))},
      {1, 205, screen(Route::PackageDetail, params(objId, 0))},
      {1, 210, screen(Route::ExchangeDetail, params(objId))},
      {1, 3100, screen(Route::TopUpCentre)},
      {1, 3200, screen(Route::Discounts, params({}, {}, {}, 0))},
      {1, 999, {}},
      {1, 0, {}},
      {0, 205, {}},
      {4, 205, {}},
      {-1, 3100, {}},
  };
  // Both keys are streamed because the same redirect code appears under several open types.
  for (const AdCase& c : cases) {
    EXPECT_EQ(Routing::adAction(c.openType, c.redirect, url, objId), c.expected)
        << "open type " << c.openType << " redirect " << c.redirect;
  }
}

// --- The registry ---

class Screen : public kit::ViewController {
public:
  // The Params the factory received, kept so the test can compare what makeScreen handed on.
  Params given;
};

// Routing is one shared instance, so registrations would otherwise leak between tests. It is reset
// before and after each test. TearDown also puts back the log sink that captureLog replaced.
class RoutingRegistry : public ::testing::Test {
protected:
  void SetUp() override { Routing::sharedInstance().resetForTesting(); }
  void TearDown() override {
    Routing::sharedInstance().resetForTesting();
    kit::setLogSinkForTesting(previous_);
  }
  // The new sink captures this fixture, so it must be swapped out before the fixture goes;
  // TearDown does that with previous_.
  void captureLog() {
    previous_ = kit::setLogSinkForTesting([this](const QString& line) { lines_ << line; });
  }

  QStringList lines_;
  kit::LogSink previous_;
};

// The factory gets the Target's Params, and the test casts the result back to Screen to read them.
TEST_F(RoutingRegistry, ARegisteredRouteMakesItsScreenWithTheParameters) {
  Routing& routing = Routing::sharedInstance();
  routing.registerScreen(Route::PackageDetail, [](const Params& p) {
    auto s = std::make_shared<Screen>();
    s->given = p;
    return s;
  });
  EXPECT_TRUE(routing.hasScreen(Route::PackageDetail));
  // dynamic_pointer_cast gives null if the object made is not a Screen, and the ASSERT below then
  // stops the test.
  auto made = std::dynamic_pointer_cast<Screen>(routing.makeScreen(Target{Route::PackageDetail, params(12, 3)}));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->given, params(12, 3));
  // Each call makes a new screen.
  EXPECT_NE(routing.makeScreen(Target{Route::PackageDetail, {}}), routing.makeScreen(Target{Route::PackageDetail, {}}));
}

// An unregistered route and a push with no navigation controller both return null. Each logs one
// line naming the route in words.
TEST_F(RoutingRegistry, ARouteWithoutItsScreenLogsAndOpensNothing) {
  captureLog();
  Routing& routing = Routing::sharedInstance();
  EXPECT_FALSE(routing.hasScreen(Route::ExchangeDetail));
  EXPECT_EQ(routing.makeScreen(Target{Route::ExchangeDetail, params(1)}), nullptr);
  EXPECT_EQ(routing.push(nullptr, Target{Route::TopUpCentre, {}}), nullptr);
  EXPECT_TRUE(lines_.contains(QStringLiteral("route exchange detail: screen not available yet")))
      << lines_.join('\n').toStdString();
  EXPECT_TRUE(lines_.contains(QStringLiteral("route top-up centre: no navigation controller to push on")));
  // A factory removed again, or one that makes nothing, counts as no screen.
  routing.registerScreen(Route::Coupons, [](const Params&) { return std::make_shared<Screen>(); });
  // Registering a null factory removes the earlier one for that route.
  routing.registerScreen(Route::Coupons, nullptr);
  EXPECT_FALSE(routing.hasScreen(Route::Coupons));
  // A factory that returns null is logged exactly like a missing factory.
  routing.registerScreen(Route::Settings, [](const Params&) { return nullptr; });
  EXPECT_EQ(routing.makeScreen(Target{Route::Settings, {}}), nullptr);
  EXPECT_TRUE(lines_.contains(QStringLiteral("route settings: screen not available yet")));
}

// Without a handler, share returns false and never calls its success callback, and
// registerSocialShare returns false. Once the handlers are set, both return true. The share
// handler receives the request unchanged and decides itself whether to call success.
TEST_F(RoutingRegistry, ServicesOfLaterPartsAnswerNotAvailableUntilRegistered) {
  captureLog();
  Routing& routing = Routing::sharedInstance();
  bool shared = false;
  EXPECT_FALSE(routing.share(nullptr, Routing::ShareRequest{201, 7}, [&] { shared = true; }));
  EXPECT_FALSE(routing.registerSocialShare());
  EXPECT_FALSE(routing.openScanner(nullptr, 0, {}));
  EXPECT_FALSE(shared);
  EXPECT_TRUE(lines_.contains(QStringLiteral("share (source 201): share coordinator not available yet")));
  EXPECT_TRUE(lines_.contains(QStringLiteral("social share: registration not available yet")));
  EXPECT_TRUE(lines_.contains(QStringLiteral("QR scanner: not available yet")));

  // Default-constructed; the handler overwrites it with the request it received.
  Routing::ShareRequest seen;
  routing.setShareHandler([&](const std::shared_ptr<BaseViewController>&, const Routing::ShareRequest& request,
                              std::function<void()> success) {
    seen = request;
    success();
  });
  // Counts the calls, to show that registerSocialShare calls the registration exactly once.
  int registrations = 0;
  routing.setShareRegistration([&] { ++registrations; });
  EXPECT_TRUE(routing.share(nullptr, Routing::ShareRequest{205, 9, "n", "t"}, [&] { shared = true; }));
  EXPECT_TRUE(shared);
  EXPECT_EQ(seen.sourceId, 205);
  EXPECT_EQ(seen.objId, 9);
  EXPECT_EQ(seen.title, QStringLiteral("t"));
  EXPECT_TRUE(routing.registerSocialShare());
  EXPECT_EQ(registrations, 1);
}

// The opener is called only for a web address. Text that is no address and the empty string return
// false without reaching it, which is why exactly one URL is expected.
TEST_F(RoutingRegistry, ExternalAddressesGoToTheOpenerAndBadOnesNowhere) {
  captureLog();
  Routing& routing = Routing::sharedInstance();
  QList<QUrl> opened;
  routing.setExternalOpenerForTesting([&](const QUrl& url) {
    opened << url;
    return true;
  });
  EXPECT_TRUE(routing.openExternalURL(QStringLiteral("https://example.org/a?b=1")));
  EXPECT_FALSE(routing.openExternalURL(QStringLiteral("no address")));
  EXPECT_FALSE(routing.openExternalURL(QString()));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened.front(), QUrl(QStringLiteral("https://example.org/a?b=1")));
  // Without an opener a headless run opens nothing and says so.
  routing.setExternalOpenerForTesting({});
  EXPECT_FALSE(routing.openExternalURL(QStringLiteral("https://example.org/")));
  EXPECT_TRUE(lines_.join('\n').contains(QStringLiteral("headless, not opened")));
  // Server data never makes the desktop open a local file or another program.
  for (const QString& address : {QStringLiteral("file:///etc/passwd"), QStringLiteral("smb://host/share"),
                                 QStringLiteral("javascript:alert(1)")}) {
    // Cleared for each address, so the refusal line checked belongs to that address alone.
    lines_.clear();
    EXPECT_FALSE(routing.openExternalURL(address)) << address.toStdString();
    EXPECT_TRUE(lines_.join('\n').contains(QStringLiteral("not a web address, refused"))) << address.toStdString();
  }
}

}  // namespace
