#pragma once

// Shared pieces of the sign-in screen's tests: a private app home, the stand-in server in-process
// on a free port with the shared client pointed at it, and a sign-in screen presented over a
// plain root screen in a test driver's window, as the session manager presents it.

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "base/Routing.h"
#include "core/profile/UserProfile.h"
#include "core/service/HttpTransport.h"
#include "core/service/SessionUI.h"
#include "core/service/WebService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "server/InterfaceServer.h"
#include "shell/LoginViewController.h"
#include "tests/support/AnswerGate.h"
#include "tests/support/ServerOverrides.h"
#include "tests/support/Settle.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tip.h"

namespace logintest {

inline const QString kMobile = QStringLiteral("13800138000");

// What the overlay on a view shows now: its label and details texts, and its kind.
struct Toast {
  bool showing = false;
  ProgressOverlay::Mode mode = ProgressOverlay::Mode::Indeterminate;
  QString label;
  QString details;
  // The text a person reads, wherever the overlay put it.
  [[nodiscard]] QString text() const { return label.isEmpty() ? details : label; }
};

inline Toast toastOn(const kit::View& view) {
  Toast toast;
  if (auto overlay = ProgressOverlay::overlayForView(view); overlay && overlay->isShowing()) {
    toast.showing = true;
    toast.mode = overlay->mode();
    toast.label = overlay->labelText();
    toast.details = overlay->detailsText();
  }
  return toast;
}

class LoginTest : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = std::make_unique<flowtest::TestHome>();
    kit::UserDefaults::resetForTesting();
    UserProfile::resetForTesting();
    Routing::sharedInstance().resetForTesting();
    startServer(revealCodes());
    WebService::sharedInstance().setRespDesc(std::nullopt);
  }

  void TearDown() override {
    for (const auto& gate : gates_) gate->open();
    kit::RunLoop::main().runUntilIdle();
    login.reset();
    root.reset();
    driver.reset();
    // The agreement page's web view hands its engine widget back through the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SessionUI::registerShared(nullptr);
    Routing::sharedInstance().resetForTesting();
    kit::RunLoop::main().discardPending();
    HttpTransport::closeIdleConnections();
    if (server) server->stop();
    UserProfile::resetForTesting();
  }

  // The stand-in server reveals each code in the "SmsVcode" description, as in local runs.
  virtual bool revealCodes() const { return true; }

  void startServer(bool reveal) {
    HttpTransport::closeIdleConnections();
    if (server) server->stop();
    InterfaceServer::Options options;
    options.revealCodes = reveal;
    // The tests read what the server received.
    options.testControl = true;
    server = std::make_unique<InterfaceServer>(options);
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    WebService::sharedInstance().setServerAddress(server->baseUrl());
  }

  // A window of the given size with a plain root screen, and a new sign-in screen presented over
  // it, animated, once it has come to rest.
  void present(kit::Size screen = kit::Size(375, 667)) {
    driver = std::make_unique<kit::testing::Driver>(screen, 2);
    root = std::make_shared<kit::ViewController>();
    driver->setRootViewController(root);
    login = std::make_shared<LoginViewController>();
    root->presentViewController(login, true);
    driver->settle();
    ASSERT_EQ(driver->presentedViewController(), login);
  }

  // Answers the command with this code, description and payload instead of running it.
  void answer(const QString& cmd, int code, const QVariant& data, const QString& desc, int times = -1) {
    server->control().setOverride(cmd, flowtest::answering(code, desc, data, times));
  }
  // Keeps the command's next answer back at the server until the gate returned opens (then the
  // command runs as usual); gates still shut open when the test ends.
  flowtest::AnswerGate& holdAnswer(const QString& cmd) {
    gates_.push_back(std::make_unique<flowtest::AnswerGate>());
    server->control().setOverride(cmd, flowtest::heldBy(*gates_.back(), 1));
    return *gates_.back();
  }

  // However long it takes (tests/support/Wait.h).
  static bool waitUntil(const std::function<bool()>& done,
                        std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil(done, where);
  }
  // Until the outstanding code request has been answered on the main queue; false as soon as the
  // work under way has ended (but for the answers holdAnswer's gates hold) with the screen still
  // waiting (its answer was dropped), instead of waiting out the test's time.
  bool waitForCode(std::source_location where = std::source_location::current()) {
    return waitForAnswer([&] { return !login->isLoadingCode(); }, "the answer to the code request", where);
  }
  bool waitForSignIn(std::source_location where = std::source_location::current()) {
    return waitForAnswer([&] { return !login->isLoading(); }, "the answer to the sign-in", where);
  }
  bool waitForAnswer(const std::function<bool()>& answered, const std::string& what,
                     const std::source_location& where) {
    // The answers held by holdAnswer's gates are no work under way.
    const auto held = [this] {
      size_t count = 0;
      for (const auto& gate : gates_) count += size_t(gate->held());
      return count;
    };
    flowtest::waitUntil([&] { return answered() || flowtest::workUnderWayEnded(held()); }, what, where);
    if (!answered()) return false;
    driver->idle();
    return true;
  }

  // Taps a field and types into it, as a person would.
  void typeInto(const std::shared_ptr<kit::TextField>& field, const QString& text) {
    ASSERT_TRUE(driver->tap(*field));
    ASSERT_TRUE(field->isFirstResponder());
    ASSERT_TRUE(driver->type(text));
  }

  // The number typed, a code asked for and filled in from the revealed description.
  void fillFormWithRevealedCode(const QString& mobile = kMobile) {
    typeInto(login->numFie(), mobile);
    ASSERT_TRUE(driver->tap(*login->sendButton()));
    ASSERT_TRUE(waitForCode());
  }

  [[nodiscard]] Toast toast() const { return toastOn(*login->view()); }
  [[nodiscard]] std::vector<TestControl::RecordedRequest> requests(const QString& cmd) const {
    return server->control().requests(cmd);
  }

  std::unique_ptr<flowtest::TestHome> home_;
  std::unique_ptr<InterfaceServer> server;
  std::unique_ptr<kit::testing::Driver> driver;
  std::shared_ptr<kit::ViewController> root;
  std::shared_ptr<LoginViewController> login;

private:
  std::vector<std::unique_ptr<flowtest::AnswerGate>> gates_;
};

}  // namespace logintest
