// The web page route: the address and the swipe back through the page history that the opener
// asks for.
#include <gtest/gtest.h>

#include "base/Routing.h"
#include "shell/WebViewController.h"

namespace {

TEST(WebPageRoute, TheScreenTakesTheAddressAndTheSwipeBack) {
  Routing::sharedInstance().resetForTesting();
  WebViewController::registerWithRouting();
  const struct {
    std::optional<bool> pan;
    bool expected;
  } cases[] = {{std::nullopt, false}, {true, true}, {false, false}};
  for (const auto& c : cases) {
    Routing::Params params;
    params.urlString = QStringLiteral("http://127.0.0.1:9/rule.html");
    params.enablePanGesture = c.pan;
    auto screen = std::dynamic_pointer_cast<WebViewController>(
        Routing::sharedInstance().makeScreen(Routing::Target{Routing::Route::WebPage, params}));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->urlString(), QStringLiteral("http://127.0.0.1:9/rule.html"));
    EXPECT_EQ(screen->enablePanGesture(), c.expected);
  }
  Routing::sharedInstance().resetForTesting();
}

}  // namespace
