#pragma once

// Shared pieces of the server client's tests: the stand-in server in-process on a free port, a
// private app home, a fake of the shell's session interface, a thread-safe record of callbacks, a
// console-line capture and a bare HTTP server for replies the stand-in does not make.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <source_location>
#include <thread>
#include <vector>

#include "core/crypto/ServerEnvelope.h"
#include "core/log/ConsoleLine.h"
#include "core/model/ReplyModels.h"
#include "core/profile/UserProfile.h"
#include "core/service/HttpTransport.h"
#include "core/service/SessionRenewal.h"
#include "core/service/SessionUI.h"
#include "core/service/WebService.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "server/InterfaceServer.h"
#include "tests/support/AnswerGate.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ServerOverrides.h"
#include "tests/support/ServerThread.h"
#include "tests/support/Settle.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

namespace clienttest {

// However loaded the machine: the test's own time (tests/support/Wait.h).
inline constexpr double kWaitSeconds = flowtest::kTestTimeLimit;

// What the callbacks of requests saw, in arrival order, from any thread.
//
// Its waits end at what they wait for, once nothing is on its way that could bring it any more,
// or once the test has failed. The probe itself goes only after the requests given its failure
// callbacks have let them go (they would report into a probe that is gone); that wait does not end
// at a failure, but a failed test's held answers go (AnswerGate), so it ends then as well.
class Probe {
public:
  Probe() = default;
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  ~Probe() {
    token_.reset();
    std::unique_lock lock(release_->mutex);
    waitOn(
        release_->changed, lock, [&] { return release_->done; }, nullptr, false);
  }

  struct Event {
    QString name;
    QVariant value;
    kit::Error error;
    bool onMainThread = false;
  };

  void add(const QString& name, const QVariant& value = QVariant(), const kit::Error& error = kit::Error()) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(Event{name, value, error, kit::isMainThread()});
    }
    changed_.notify_all();
  }

  // Blocks the calling thread (not the main loop) until `count` events arrived. It ends sooner, and
  // false, once nothing is on its way that could bring them (the worker pool idle, but for an
  // answer the gate holds, if given) or the test has failed.
  bool waitFor(size_t count, const flowtest::AnswerGate* holding = nullptr) {
    std::unique_lock lock(mutex_);
    return waitOn(
        changed_, lock, [&] { return events_.size() >= count; }, holding);
  }

  // Runs the main loop (main-queue blocks) until `count` events arrived; it ends sooner, and false,
  // once the work under way has ended without them (but for an answer the gate holds, if given)
  // or the test has failed.
  bool runMainUntil(size_t count, const flowtest::AnswerGate* holding = nullptr) {
    kit::RunLoop::main().runUntil(
        [&] { return size() >= count || ::testing::Test::HasFailure() || flowtest::workUnderWayEnded(held(holding)); },
        kWaitSeconds);
    return size() >= count;
  }

  // Waits for the one callback a request makes and returns it. When none came, an event without
  // a name: the caller's checks fail on it and the test goes on to its end, where reading an event
  // that is not there would end the whole program.
  Event onlyEvent(std::source_location where = std::source_location::current()) {
    const bool cutShort = !waitFor(1) && flowtest::waitsCutShort();
    const std::vector<Event> all = events();
    if (cutShort && all.empty()) {
      flowtest::reportCutShort("the request's callback", where);
    } else if (all.size() != 1) {
      ADD_FAILURE_AT(where.file_name(), int(where.line())) << all.size() << " callbacks of the request came, not one";
    }
    return all.empty() ? Event{} : all.front();
  }

  [[nodiscard]] std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  [[nodiscard]] size_t size() const {
    std::lock_guard lock(mutex_);
    return events_.size();
  }
  [[nodiscard]] QStringList names() const {
    QStringList list;
    for (const Event& event : events()) list << event.name;
    return list;
  }
  [[nodiscard]] Event at(size_t i) const { return events().at(i); }

  // Callbacks that record the event name and the error or nothing. The failure callbacks hold
  // the probe's token, so that waitUntilReleased can tell when every request given one ended.
  WebService::Failure failure() {
    return [this, token = token_](const kit::Error& error) { add(QStringLiteral("failure"), QVariant(), error); };
  }

  // A barrier after the requests given this probe's failure callbacks: blocks until each of them
  // has let its callbacks go, so that whatever they were going to report has been reported.
  // Once per probe. It ends sooner, and false, once nothing is on its way that could let them go
  // (a request left waiting for good) or the test has failed.
  bool waitUntilReleased() {
    token_.reset();
    std::unique_lock lock(release_->mutex);
    return waitOn(release_->changed, lock, [&] { return release_->done; });
  }
  WebService::Done done() {
    return [this] { add(QStringLiteral("success")); };
  }
  // A callback of a request given no failure callback of the probe's (a sign-out's finish): it
  // records `name` and holds the token as those do.
  std::function<void()> event(const QString& name) {
    return [this, name, token = token_] { add(name); };
  }

private:
  static size_t held(const flowtest::AnswerGate* holding) { return holding ? size_t(holding->held()) : 0; }

  // Waits on a condition variable until done() holds (under the lock), looking every slice whether
  // the worker pool has gone idle but for the answer the gate holds, if given (then whatever done()
  // waits for is not on its way, and the wait ends with what done() says) or, when
  // `endsAtFailure`, whether the test has failed. At most the test's own time.
  template <class Done>
  static bool waitOn(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, Done done,
                     const flowtest::AnswerGate* holding = nullptr, bool endsAtFailure = true) {
    constexpr std::chrono::milliseconds kSlice{50};
    const auto until = std::chrono::steady_clock::now() + flowtest::kThreadWaitLimit;
    for (;;) {
      if (done()) return true;
      if ((endsAtFailure && ::testing::Test::HasFailure()) || std::chrono::steady_clock::now() >= until) return false;
      // Looked at without the lock: a worker may be waiting for it to report.
      lock.unlock();
      const bool idle = kit::globalQueueBusyForTesting() <= held(holding);
      lock.lock();
      // The callbacks report before their worker ends, so what has not come by then will not.
      if (idle) return done();
      changed.wait_for(lock, kSlice);
    }
  }

  struct Release {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
  };

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
  // Told when the last copy of the token goes; outlives the probe if a request does.
  std::shared_ptr<Release> release_ = std::make_shared<Release>();
  std::shared_ptr<void> token_{nullptr, [release = release_](void*) {
                                 {
                                   std::lock_guard lock(release->mutex);
                                   release->done = true;
                                 }
                                 release->changed.notify_all();
                               }};
};

// The shell's session interface as the tests see it: what was shown and presented, in order.
class FakeSessionUI : public SessionUI {
public:
  void showErrorOverWindow(const QString& text) override {
    EXPECT_TRUE(kit::isMainThread());
    overlays.push_back(text);
    order.push_back(QStringLiteral("overlay"));
  }
  bool presentLoginScreen(const std::shared_ptr<kit::ViewController>& presenter, LoginCallbacks callbacks) override {
    EXPECT_TRUE(kit::isMainThread());
    presentations.push_back(Presentation{presenter, std::move(callbacks)});
    order.push_back(QStringLiteral("present"));
    return true;
  }

  struct Presentation {
    std::shared_ptr<kit::ViewController> presenter;
    LoginCallbacks callbacks;
  };
  std::vector<QString> overlays;
  std::vector<Presentation> presentations;
  std::vector<QString> order;
};

// Writes out the console lines queued so far; as the first base of LogCapture it does so before
// the capture begins, so that lines of earlier requests do not land in it.
struct ConsoleLinesWritten {
  ConsoleLinesWritten() { ConsoleLine::flush(); }
};

// Console lines written while it lives; a read first writes out every queued line.
class LogCapture : private ConsoleLinesWritten, public flowtest::LogCapture {
public:
  LogCapture() : flowtest::LogCapture(&ConsoleLine::flush) {}
};

// A bare HTTP server on a free loopback port that answers every POST with the next canned reply
// (the last one repeats) and keeps what it received.
class RawServer {
public:
  struct Canned {
    int status = 200;
    QByteArray body;
    // Sent in chunks, without a length up front.
    bool chunked = false;
  };
  struct Received {
    QString path;
    QByteArray body;
    QString contentType;
    QByteArray formParams;  // the multipart part "params", when there is one
  };

  RawServer() {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
      Received received{QString::fromStdString(request.path), QByteArray::fromStdString(request.body),
                        QString::fromStdString(request.get_header_value("Content-Type")), QByteArray()};
      if (request.has_file("params"))
        received.formParams = QByteArray::fromStdString(request.get_file_value("params").content);
      Canned canned;
      {
        std::lock_guard lock(mutex_);
        received_.push_back(received);
        if (!replies_.empty()) {
          last_ = replies_.front();
          replies_.pop_front();
        }
        canned = last_;
      }
      response.status = canned.status;
      if (canned.chunked) {
        auto body = std::make_shared<std::string>(canned.body.toStdString());
        response.set_chunked_content_provider("text/plain", [body](size_t offset, httplib::DataSink& sink) {
          if (offset >= body->size()) {
            sink.done();
          } else {
            sink.write(body->data() + offset, std::min<size_t>(64 * 1024, body->size() - offset));
          }
          return true;
        });
      } else {
        response.set_content(canned.body.toStdString(), "text/plain");
      }
    };
    server_.Post(R"(/.*)", handler);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the loop runs would be lost and the thread would never end.
    if (!flowtest::waitUntilServing(server_)) {
      ADD_FAILURE() << "the raw test server did not start serving within " << flowtest::kServerStartBound.count()
                    << " s";
    }
  }
  ~RawServer() {
    flowtest::requireServing(server_, "the raw test server");
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  void reply(int status, const QByteArray& body, bool chunked = false) {
    std::lock_guard lock(mutex_);
    replies_.push_back(Canned{status, body, chunked});
  }
  [[nodiscard]] std::vector<Received> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  [[nodiscard]] QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  [[nodiscard]] int port() const { return port_; }

private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::deque<Canned> replies_;
  Canned last_;
  std::vector<Received> received_;
};

inline QByteArray jsonText(const QVariant& value) {
  return QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
}

// Any JSON text as a value (scalars too); a bad text fails the test.
inline QVariant json(const QString& text) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(("[" + text + "]").toUtf8(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
  return doc.array().toVariantList().value(0);
}

// The "valid" payload of a reply-model fixture.
inline QVariantMap modelFixture(const QString& model) {
  QFile file(flowtest::fixturePath(QStringLiteral("models/%1.json").arg(model)));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << model.toStdString();
  return QJsonDocument::fromJson(file.readAll()).object().toVariantMap().value(QStringLiteral("valid")).toMap();
}

// A private home, the stand-in server, the shared client pointed at it and a fake session UI.
class ClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = std::make_unique<flowtest::TestHome>();
    kit::UserDefaults::resetForTesting();
    UserProfile::resetForTesting();
    SessionRenewal::sharedInstance().resetForTesting();
    startServer(InterfaceServer::Options{});
    WebService::sharedInstance().setRespDesc(std::nullopt);
    ui = std::make_shared<FakeSessionUI>();
    SessionUI::registerShared(ui);
  }

  void TearDown() override {
    // Expiry handlers and callbacks of this test must not reach the next one.
    kit::RunLoop::main().runUntilIdle();
    SessionUI::registerShared(nullptr);
    kit::RunLoop::main().discardPending();
    // The server waits for open connections to idle out before it stops.
    HttpTransport::closeIdleConnections();
    if (server) server->stop();
    UserProfile::resetForTesting();
  }

  void startServer(InterfaceServer::Options options) {
    HttpTransport::closeIdleConnections();
    if (server) server->stop();
    // The tests read what the server received.
    options.testControl = true;
    server = std::make_unique<InterfaceServer>(std::move(options));
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    WebService::sharedInstance().setServerAddress(server->baseUrl());
  }

  // Answers the command with this code, description and payload instead of running it.
  void answer(const QString& cmd, int code, const QVariant& data, const QString& desc = QStringLiteral("ok"),
              int times = -1) {
    server->control().setOverride(cmd, flowtest::answering(code, desc, data, times));
  }

  // Signs in through the real "SmsVcode" and "Authc" exchange, as the sign-in screen does.
  // Nothing comes of a step that failed: the response is then empty.
  LoginResponse signIn(const QString& mobile = QStringLiteral("13800138000")) {
    // Before the probe: the probe waits for the callbacks that fill it before it goes.
    LoginResponse response;
    Probe probe;
    WebService& ws = WebService::sharedInstance();
    ws.asyncGetVcode(
        mobile, 1, [&](const QVariant&) { probe.add(QStringLiteral("code")); }, probe.failure());
    if (!probe.waitFor(1) || probe.at(0).name != QStringLiteral("code")) {
      ADD_FAILURE() << "no code for " << mobile.toStdString() << ": " << probe.names().join('|').toStdString();
      return response;
    }
    const std::optional<QString> code = server->lastSmsCode(mobile);
    EXPECT_TRUE(code.has_value());
    UserProfile::sharedInstance().setMobile(mobile);
    ws.asyncLoginWithvcode(
        code.value_or(QString()), QStringLiteral(""),
        [&](const LoginResponse& r) {
          response = r;
          probe.add(QStringLiteral("signedIn"));
        },
        probe.failure());
    EXPECT_TRUE(probe.waitFor(2));
    EXPECT_EQ(probe.names().value(1), QStringLiteral("signedIn"));
    server->control().clearRequests();
    return response;
  }

  std::unique_ptr<flowtest::TestHome> home_;
  std::unique_ptr<InterfaceServer> server;
  std::shared_ptr<FakeSessionUI> ui;
};

}  // namespace clienttest
