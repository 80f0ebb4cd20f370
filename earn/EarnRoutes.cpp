/*
 * Gathers the earning area's registrations: one call hands the routing place the QR scanner, both
 * share services and each earning screen, each through that class's own registerWithRouting.
 */
#include "earn/EarnRoutes.h"

#include "earn/DouRecord_ViewController.h"
#include "earn/MyPlayEarnViewController.h"
#include "earn/PlayFollowViewController.h"
#include "earn/Play_Earn_ViewController.h"
#include "earn/QRCodeHelper.h"
#include "earn/QxShare.h"
#include "earn/Rregister_ViewController.h"
#include "earn/ShareViewController.h"
#include "earn/SocialShare.h"

namespace EarnRoutes {

// There are nine calls, one for each class included above; a new earning screen needs its own line
// here before any route can reach it.
void registerWithRouting() {
  QRCodeHelper::registerWithRouting();
  QxShare::registerWithRouting();
  SocialShare::registerWithRouting();
  ShareViewController::registerWithRouting();
  Play_Earn_ViewController::registerWithRouting();
  PlayFollowViewController::registerWithRouting();
  MyPlayEarnViewController::registerWithRouting();
  Rregister_ViewController::registerWithRouting();
  DouRecord_ViewController::registerWithRouting();
}

}  // namespace EarnRoutes
