#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace kit {
class NavigationController;
namespace testing {
class Driver;
}
}  // namespace kit

// The tour's pages of the user's own screens: the profile (its province picker, then a new city
// saved with "完成"), the message centre, a message's detail page where its beans are claimed, a
// read message swiped open and deleted, and the feedback timeline with a question sent; each
// pushed on the centre navigation controller, pictured once its data has come and after each
// action, and popped again.
namespace TourAccount {

using Shot = std::function<bool(const QString& name)>;
using Wait = std::function<bool(const std::function<bool()>& done, double seconds)>;

// False (said on the console) at the first screen whose data did not come.
bool run(kit::testing::Driver& driver, const std::shared_ptr<kit::NavigationController>& navigation, const Shot& shot,
         const Wait& waitFor);

}  // namespace TourAccount
