#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace kit {
class NavigationController;
class WebView;
namespace testing {
class Driver;
}
}  // namespace kit

// What the tour does on the data-plan screens once it has looked at them, as a subscriber would:
// claims the beans of the top-up centre, exchanges beans for a package, likes a discount offer and
// opens it, uses a data coupon; and the sign-out that ends the tour. A picture after each. Against
// a server that kept an earlier tour's state an action may be refused (nothing left to claim, the
// month's exchanges used up): the picture then shows the refusal, and the tour goes on.
namespace TourActions {

using Shot = std::function<bool(const QString& name)>;
using Wait = std::function<bool(const std::function<bool()>& done, double seconds)>;
// Waits until the web view shows its loaded page; false when it never did.
using WebWait = std::function<bool(const std::shared_ptr<kit::WebView>& view)>;

// Empty when every screen came up; else which did not.
QString dataPlan(kit::testing::Driver& driver, const std::shared_ptr<kit::NavigationController>& navigation,
                 const Shot& shot, const Wait& waitFor, const WebWait& waitForWebPage);

// Settings' "退出登录", confirmed: the session ends and the sign-in screen comes. Empty when it
// did; else what did not.
QString signOut(kit::testing::Driver& driver, const std::shared_ptr<kit::NavigationController>& navigation,
                const Shot& shot, const Wait& waitFor);

}  // namespace TourActions
