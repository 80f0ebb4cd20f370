#pragma once

// What a screen's tests share: a private app home, fresh defaults, profile and routing, the
// stand-in server in the same process with the shared client pointed at it, a test driver's
// window (with a navigation controller when the test asks for one), screens that stand in for
// the ones a route opens, and the error toasts of the console. Header only: the screen test
// programs that include it link the screens and the server.

#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "base/BaseViewController.h"
#include "base/Routing.h"
#include "core/profile/UserProfile.h"
#include "core/service/HttpTransport.h"
#include "core/service/SessionRenewal.h"
#include "core/service/WebService.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Driver.h"
#include "platform/services/PushService.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "server/InterfaceServer.h"
#include "tests/support/AnswerGate.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ServerOverrides.h"
#include "tests/support/Settle.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"
#include "ui/Tip.h"

namespace flowtest {

// A screen that stands in for one a route opens (its real screen lives in another folder or comes
// later): it shows the route's name as its title and remembers what it was given.
class RoutedScreen : public BaseViewController {
public:
  RoutedScreen(Routing::Route route, Routing::Params params) : route(route), params(std::move(params)) {}
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setTitle(Routing::routeName(route));
  }
  Routing::Route route;
  Routing::Params params;
};

// Console lines, with the error toasts they show.
class ToastLog : public LogCapture {
public:
  // Error toasts with the text: a short one as the label, a long one as the details (a null text
  // logs as "(null)").
  [[nodiscard]] int errorToasts(const QString& text) const {
    const QString shown = text.isNull() ? QStringLiteral("(null)") : text;
    int n = 0;
    for (const QString& line : lines()) {
      n += line.endsWith(QStringLiteral("tip error :") + shown) || (line.contains(QStringLiteral("tip error title:")) &&
                                                                    line.endsWith(QStringLiteral(", detail:") + shown))
               ? 1
               : 0;
    }
    return n;
  }
  [[nodiscard]] int allErrorToasts() const { return count(QStringLiteral("tip error")); }
};

class ScreenTest : public ::testing::Test {
protected:
  // A subclass that overrides these calls them first (SetUp) and last (TearDown).
  void SetUp() override {
    kit::UserDefaults::resetForTesting();
    UserProfile::resetForTesting();
    SessionRenewal::sharedInstance().resetForTesting();
    Routing::sharedInstance().resetForTesting();
    InterfaceServer::Options options;
    // The tests read what the server received.
    options.testControl = true;
    server = std::make_unique<InterfaceServer>(options);
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    WebService::sharedInstance().setServerAddress(server->baseUrl());
    WebService::sharedInstance().setRespDesc(std::nullopt);
  }

  // After the subclass has let go of its screens: the window, then what the screens used, then the
  // server once no request of the client is left on it.
  void TearDown() override {
    for (const auto& gate : gates_) gate->open();
    kit::RunLoop::main().runUntilIdle();
    navigation.reset();
    root.reset();
    driver.reset();
    Tip::setApplicationWindowProvider({});
    Routing::sharedInstance().resetForTesting();
    // The push connection goes before the server it is open to.
    kit::PushService::shared().resetForTesting();
    kit::RunLoop::main().discardPending();
    HttpTransport::closeIdleConnections();
    if (server) server->stop();
    UserProfile::resetForTesting();
  }

  // A test driver's window whose root is a navigation controller over a plain base screen; toasts
  // without a view go to this window.
  void showNavigation(kit::Size screen = kit::Size(375, 667)) {
    driver = std::make_unique<kit::testing::Driver>(screen, 2);
    root = std::make_shared<BaseViewController>();
    navigation = kit::NavigationController::make(root);
    driver->setRootViewController(navigation);
    std::weak_ptr<kit::Window> window = driver->windowPointer();
    Tip::setApplicationWindowProvider([window]() -> std::shared_ptr<kit::View> { return window.lock(); });
  }

  // A stand-in screen for each route; `routed` lists those made, in order.
  void registerRoutedScreens(std::initializer_list<Routing::Route> routes) {
    for (Routing::Route route : routes) {
      Routing::sharedInstance().registerScreen(route, [this, route](const Routing::Params& params) {
        auto screen = std::make_shared<RoutedScreen>(route, params);
        routed.push_back(screen);
        return screen;
      });
    }
  }

  // Answers the command with this code, description and payload instead of running it.
  void answer(const QString& cmd, int code, const QVariant& data, const QString& desc = QStringLiteral("ok"),
              int times = -1) {
    server->control().setOverride(cmd, flowtest::answering(code, desc, data, times));
  }
  // Keeps the next `times` answers of the command (all of them with -1) back at the server until
  // the gate returned opens: a reply that is still on the way for as long as the test needs it,
  // however slow the machine. `reply` says how it then answers (by default the command runs).
  // Gates still shut when the test ends open before the server stops.
  AnswerGate& holdAnswers(const QString& cmd, int times = 1, TestControl::Override reply = {}) {
    gates_.push_back(std::make_unique<AnswerGate>());
    reply.hold = gates_.back()->hold();
    reply.times = times;
    server->control().setOverride(cmd, reply);
    return *gates_.back();
  }
  [[nodiscard]] std::vector<TestControl::RecordedRequest> requests(const QString& cmd) const {
    return server->control().requests(cmd);
  }

  // The server as the app meets it when it is not running (every request is refused at its
  // port), and back again: the client is pointed at a closed port and then at the server.
  void serverDown() {
    if (!closedPort_) closedPort_ = std::make_unique<ClosedPort>();
    ASSERT_NE(closedPort_->port(), 0);
    WebService::sharedInstance().setServerAddress(closedPort_->baseUrl());
  }
  void serverUp() { WebService::sharedInstance().setServerAddress(server->baseUrl()); }

  // Runs the main queue (worker threads report through it) until the condition holds, however
  // long that takes (tests/support/Wait.h); `what` names it in the reports of a long wait.
  static bool waitFor(const std::function<bool()>& done, std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil(done, where);
  }
  static bool waitFor(const std::function<bool()>& done, const std::string& what,
                      std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil(done, what, where);
  }

  // Lets the work under way reach the screens (tests/support/Settle.h).
  static void settleReplies(std::source_location where = std::source_location::current()) {
    flowtest::settleReplies(where);
  }

  TestHome home_;
  std::unique_ptr<ClosedPort> closedPort_;
  std::unique_ptr<InterfaceServer> server;
  std::unique_ptr<kit::testing::Driver> driver;
  std::shared_ptr<BaseViewController> root;
  std::shared_ptr<kit::NavigationController> navigation;
  std::vector<std::shared_ptr<RoutedScreen>> routed;

private:
  std::vector<std::unique_ptr<AnswerGate>> gates_;
};

}  // namespace flowtest
