// A request still out when the process exits: its worker goes on after the exiting thread has run
// the static destructors, and must find the shared client and everything it reaches still whole.
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <mutex>
#include <string>

#include "core/config/Settings.h"
#include "core/crypto/ServerEnvelope.h"
#include "platform/foundation/NoDestructor.h"
#include "tests/client/ClientHarness.h"
#include "tests/support/Wait.h"

using namespace clienttest;

namespace {

// Opens once, for good; every wait is bounded so that a fault shows as a failure, not a hang.
class Gate {
public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  bool wait(std::chrono::seconds bound = flowtest::kThreadWaitLimit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [this] { return open_; });
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// What the exiting child shares with its late worker and its last exit hook: never destroyed, so
// that only the code under test can meet destroyed objects.
struct ExitScene {
  Gate arrived;   // the request reached the server
  Gate release;   // the server may answer
  Gate finished;  // a callback of the request ran
  std::atomic<int> verdict{-1};
  httplib::Server server;
  std::string home;
};

ExitScene& scene() {
  static kit::NoDestructor<ExitScene> shared;
  return *shared;
}

std::atomic<bool> gExitArmed{false};

// What the exiting process runs last of all, after every static made while it ran is gone: this
// hook is registered before main, so exit() calls it after their destructors. It lets the held
// reply go, waits for the request to end and exits with its verdict.
void runLastAtExit() {
  if (!gExitArmed.load()) return;
  ExitScene& s = scene();
  s.release.open();
  const bool ended = s.finished.wait();
  std::error_code ignored;
  std::filesystem::remove_all(s.home, ignored);  // main's private home is not cleaned by exit()
  std::_Exit(ended ? s.verdict.load() : 12);
}

[[maybe_unused]] const bool kLastAtExitRegistered = std::atexit(&runLastAtExit) == 0;

// The exiting child: a server that holds its reply until exit has begun, one request out to it,
// and exit() while the request's worker waits in the transport. Freed memory is overwritten, so a
// destroyed instance shows as garbage or a crash instead of passing by luck. Exits with 0 only
// when the request's success callback ran with the client's state intact (2: state garbled,
// 3: the request failed, 1x: the set-up or the worker never got there).
[[noreturn]] void exitWithARequestInFlight() {
  ExitScene& s = scene();
  const QByteArray reply =
      sealReplyEnvelope(R"({"respCode":0,"respDesc":"signed out"})", std::nullopt, Settings::shared());
  s.server.Post(R"(/.*)", [&s, reply](const httplib::Request&, httplib::Response& response) {
    s.arrived.open();
    s.release.wait();
    response.set_content(reply.toStdString(), "text/plain");
  });
  const int port = s.server.bind_to_any_port("127.0.0.1");
  std::thread([&s] { s.server.listen_after_bind(); }).detach();
  if (!flowtest::waitUntilServing(s.server)) std::_Exit(10);

  const QString address = QStringLiteral("http://127.0.0.1:%1").arg(port);
  WebService& client = WebService::sharedInstance();
  client.setServerAddress(address);
  client.loginoutSuccess(
      [&s, address] {
        const WebService& after = WebService::sharedInstance();
        const bool intact = after.serverAddress() == address && after.respDesc() == QStringLiteral("signed out");
        s.verdict.store(intact ? 0 : 2);
        s.finished.open();
      },
      [&s](const kit::Error&) {
        s.verdict.store(3);
        s.finished.open();
      });
  if (!s.arrived.wait()) std::_Exit(11);

  s.home = qEnvironmentVariable("FLOWAPP_HOME").toStdString();
  gExitArmed.store(true);
  mallopt(M_PERTURB, 0xA5);
  std::exit(0);
}

TEST(ClientExitTest, RequestInFlightAtExitFinishesSound) {
  // A fresh process, so that the shared instances are made after the last hook was registered.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exitWithARequestInFlight(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
