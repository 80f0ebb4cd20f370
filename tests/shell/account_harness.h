#pragma once

// What the tests of the signed-in user's own screens share (profile, messages, feedback): a user
// signed in against the in-process stand-in server, a navigation controller to push the screen
// on, the overlay's text, and waits for the server's replies.

#include <QString>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>

#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "platform/host/Driver.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/SignInExchange.h"
#include "ui/ProgressOverlay.h"

namespace accounttest {

class AccountScreenTest : public flowtest::ScreenTest {
protected:
  static inline const QString kMobile = QStringLiteral("13800001111");

  void SetUp() override {
    flowtest::ScreenTest::SetUp();
    signIn();
    showNavigation();
  }

  // The real "SmsVcode" and "Authc" exchange for the number; the server's record of requests
  // starts afresh.
  void signIn(const QString& mobile = kMobile) {
    ASSERT_TRUE(flowtest::signInThroughExchange(*server, mobile));
    server->control().clearRequests();
  }

  // Pushes the screen without animation and lets it settle.
  template <class Screen>
  std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
    navigation->pushViewController(screen, false);
    driver->settle();
    return screen;
  }

  // The text of the overlay showing on the view: its label, else its details.
  static QString overlayText(const std::shared_ptr<kit::View>& view) {
    auto overlay = view ? ProgressOverlay::overlayForView(*view) : nullptr;
    if (!overlay || !overlay->isShowing()) return {};
    return overlay->labelText().isEmpty() ? overlay->detailsText() : overlay->labelText();
  }
  static bool overlayShowing(const std::shared_ptr<kit::View>& view) {
    auto overlay = view ? ProgressOverlay::overlayForView(*view) : nullptr;
    return overlay && overlay->isShowing();
  }

  // Until the server has received this many requests of the command word.
  bool waitForRequests(const QString& cmd, size_t count, std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil([&] { return requests(cmd).size() >= count; }, flowtest::WaitState([&] {
                                 return std::to_string(count) + " requests of " + cmd.toStdString() +
                                        " at the server (so far " + std::to_string(requests(cmd).size()) + ")";
                               }),
                               where);
  }
};

}  // namespace accounttest
