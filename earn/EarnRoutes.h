#pragma once

// Introduces the earning screens and services to the routing place, which the shell's screens
// and the drawer open them through: the share coordinator behind the base screen's share entry,
// the social-share registration of start-up, the QR scanner, and the screens of the share list,
// the play home and task lists, the play records, the daily sign-in and the bean history. The app
// calls it once at start-up.
namespace EarnRoutes {

void registerWithRouting();

}  // namespace EarnRoutes
