// The push service client against a push endpoint of the test's own (so that every answer can be
// scripted): binding, the stream's credential and resumption, reconnecting with back-off after
// drops and failures, giving up on a refusal, payloads reaching the main queue, and nothing more of
// a binding given up.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <source_location>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/PushService.h"
#include "platform/services/PushStream.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Reported.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

namespace {

const QByteArray kToken = QByteArray(32, '\x5a');

// A push endpoint whose answers the test scripts.
class FakePushEndpoint {
public:
  FakePushEndpoint() {
    http_.Post("/push/bind", [this](const httplib::Request& request, httplib::Response& response) {
      std::unique_lock lock(mutex_);
      bindBodies.push_back(QByteArray::fromStdString(request.body));
      bindTypes.push_back(QString::fromStdString(request.get_header_value("Content-Type")));
      if (bindsInPairs) {
        // The second bind of a pair lets both answers go at the same moment.
        changed_.notify_all();
        changed_.wait_for(lock, flowtest::kThreadWaitLimit, [this] { return bindBodies.size() % 2 == 0 || stopping; });
      }
      changed_.notify_all();
      changed_.wait_for(lock, flowtest::kThreadWaitLimit, [this] { return !holdBinds || stopping; });
      response.status = bindStatus;
      response.set_content(bindReply.toStdString(), "application/json");
    });
    http_.Get("/push/stream", [this](const httplib::Request& request, httplib::Response& response) {
      int status = 200;
      {
        std::lock_guard lock(mutex_);
        streamRequests.push_back({QString::fromStdString(request.get_param_value("channel")),
                                  QString::fromStdString(request.get_header_value("Authorization")),
                                  QString::fromStdString(request.get_header_value("Last-Event-ID"))});
        if (!streamStatuses.empty()) {
          status = streamStatuses.front();
          streamStatuses.pop_front();
        }
      }
      changed_.notify_all();
      if (status < 0) {
        // Scripted short connections: 200 and closed at once (-1), after one event (-2), or after
        // half a second (-3).
        response.set_chunked_content_provider("text/event-stream", [status](size_t, httplib::DataSink& sink) {
          std::string text = ": connected\n\n";
          if (status == -2) text += "id: 9\nevent: push\ndata: {\"n\":9}\n\n";
          sink.write(text.data(), text.size());
          if (status == -3) std::this_thread::sleep_for(std::chrono::milliseconds(500));
          return false;
        });
        return;
      }
      if (status != 200) {
        response.status = status;
        {
          std::lock_guard lock(mutex_);
          if (!retryAfter.empty()) response.set_header("Retry-After", retryAfter);
        }
        response.set_content("{\"error\":\"scripted\"}", "application/json");
        return;
      }
      auto greeted = std::make_shared<bool>(false);
      auto connection = std::make_shared<Connection>();
      {
        std::lock_guard lock(mutex_);
        connections.push_back(connection);
      }
      response.set_chunked_content_provider(
          "text/event-stream",
          [this, greeted, connection](size_t, httplib::DataSink& sink) {
            if (!*greeted) {
              *greeted = true;
              return sink.write(": connected\n\n", 13);
            }
            std::unique_lock lock(mutex_);
            ++connection->passes;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::milliseconds(200), [this] { return !outbox.empty() || dropAll; });
            if (dropAll || stopping) {
              dropAll = false;
              return false;
            }
            // Nothing to send: a comment, as a real service's keep-alive, which finds a connection its
            // client has closed.
            if (outbox.empty()) return !stopping && sink.write(": ping\n\n", 8);
            while (!outbox.empty()) {
              const std::string text = outbox.front();
              outbox.pop_front();
              if (!sink.write(text.data(), text.size())) return false;
            }
            return stopping ? false : true;
          },
          // However it ends: the client went, the stream was dropped, the endpoint stops.
          [this, connection](bool) {
            {
              std::lock_guard lock(mutex_);
              connection->ended = true;
            }
            changed_.notify_all();
          });
    });
    port = http_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    // A port that could not be bound never starts listening: fail clearly instead of spinning.
    const auto deadline = std::chrono::steady_clock::now() + flowtest::kThreadWaitLimit;
    while (!http_.is_running()) {
      if (port <= 0 || std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the fake push endpoint did not start listening (port " << port << ")";
        break;
      }
      std::this_thread::yield();
    }
  }
  ~FakePushEndpoint() {
    {
      std::lock_guard lock(mutex_);
      stopping = true;
    }
    changed_.notify_all();
    http_.stop();
    thread_.join();
  }

  [[nodiscard]] QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

  void send(const std::string& text) {
    {
      std::lock_guard lock(mutex_);
      outbox.push_back(text);
    }
    changed_.notify_all();
  }
  // Lets the binds held by holdBinds answer.
  void answerBinds() {
    {
      std::lock_guard lock(mutex_);
      holdBinds = false;
    }
    changed_.notify_all();
  }
  [[nodiscard]] size_t bindCount() {
    std::lock_guard lock(mutex_);
    return bindBodies.size();
  }
  // Ends the open stream, as a dropped network would.
  void drop() {
    {
      std::lock_guard lock(mutex_);
      dropAll = true;
    }
    changed_.notify_all();
  }
  [[nodiscard]] size_t streamRequestCount() {
    std::lock_guard lock(mutex_);
    return streamRequests.size();
  }

  struct StreamRequest {
    QString channel, authorization, lastEventId;
  };
  // A stream answered 200, as the endpoint sees it: how often its handler has looked for payloads
  // to send (at least five times a second, writing a comment when there is none), and whether its
  // connection has ended.
  struct Connection {
    int passes = 0;
    bool ended = false;
  };
  std::vector<std::shared_ptr<Connection>> connections;
  std::mutex mutex_;
  std::condition_variable changed_;
  int bindStatus = 200;
  bool bindsInPairs = false;
  // Binds wait for answerBinds() before they are answered.
  bool holdBinds = false;
  QByteArray bindReply = R"({"channelId":"3851","userId":"77","appId":"1001","streamToken":"tok-1"})";
  std::vector<QByteArray> bindBodies;
  std::vector<QString> bindTypes;
  std::vector<StreamRequest> streamRequests;
  std::deque<int> streamStatuses;
  std::deque<std::string> outbox;
  // Sent with every scripted answer other than 200, when not empty.
  std::string retryAfter;
  bool dropAll = false;
  bool stopping = false;
  int port = 0;

private:
  httplib::Server http_;
  std::thread thread_;
};

// A push endpoint that answers each connection with the next of its scripted texts, byte for
// byte (interim answers and all), and closes it; a plain busy answer once the script is done.
class ScriptedPushPort {
public:
  explicit ScriptedPushPort(std::deque<std::string> answers) : answers_(std::move(answers)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "the scripted push port could not listen";
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) {
          if (errno == EINTR || errno == ECONNABORTED) continue;
          return;  // the listening socket was shut down
        }
        answer(client);
      }
    });
  }
  ~ScriptedPushPort() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  ScriptedPushPort(const ScriptedPushPort&) = delete;
  ScriptedPushPort& operator=(const ScriptedPushPort&) = delete;

  [[nodiscard]] QString url() const { return QStringLiteral("http://127.0.0.1:%1/push/stream?channel=1").arg(port_); }

private:
  void answer(int client) {
    // The request's head, then the answer.
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, size_t(n));
    }
    std::string text = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n";
    {
      std::lock_guard lock(mutex_);
      if (!answers_.empty()) {
        text = answers_.front();
        answers_.pop_front();
      }
    }
    (void)::send(client, text.data(), text.size(), MSG_NOSIGNAL);
    ::shutdown(client, SHUT_WR);
    while (::recv(client, buffer, sizeof buffer, 0) > 0) {}
    ::close(client);
  }

  std::mutex mutex_;
  std::deque<std::string> answers_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

class PushServiceTest : public ::testing::Test {
protected:
  void SetUp() override {
    service().resetForTesting();
    service().setPayloadHandlerForTesting([this](const QVariantMap& payload) {
      EXPECT_TRUE(kit::RunLoop::isMainThread());
      payloads.push_back(payload);
    });
  }
  void TearDown() override {
    service().resetForTesting();
    kit::RunLoop::main().discardPending();
  }

  static kit::PushService& service() { return kit::PushService::shared(); }

  void start(const QString& address) {
    service().setServiceAddress(address + QStringLiteral("/"));
    service().registerChannel({}, QStringLiteral("key-24-letters-and-digits"), 1, false);
    service().registerDeviceToken(kToken);
  }

  // Binds and then connects, as the app does once its server has accepted the channel; the bind's
  // error, if any.
  std::optional<kit::Error> bindAndConnect() {
    const auto error = bind();
    if (!error) EXPECT_TRUE(service().connect(service().channelId()));
    return error;
  }

  // What the completions of binds report: the error, if any, and whether it came on the main
  // thread. After a failed check the waits end at once, and a completion still to come reports
  // here, not into the test's frame (tests/support/Reported.h).
  struct BindEnd {
    std::optional<kit::Error> error;
    bool onMainThread = false;
  };
  using BindEnds = flowtest::Reported<BindEnd>;
  static kit::PushService::BindCompletion reportTo(const BindEnds& ends) {
    return [ends](const std::optional<kit::Error>& error) { ends.report({error, kit::RunLoop::isMainThread()}); };
  }
  // The error the last completion reported; nothing when it reported none, or none came.
  static std::optional<kit::Error> lastError(const BindEnds& ends) {
    const std::optional<BindEnd> end = ends.value();
    return end ? end->error : std::nullopt;
  }

  // Binds and waits for the completion; its error, if any.
  std::optional<kit::Error> bind() {
    const BindEnds ends;
    service().bindChannel(reportTo(ends));
    if (!waitFor([&] { return ends.came(); })) {
      ADD_FAILURE() << "the bind did not complete";
      return kit::Error(QStringLiteral("test"), 0, QStringLiteral("the bind did not complete"));
    }
    EXPECT_FALSE(ends.value()->onMainThread);
    return ends.value()->error;
  }

  static bool waitFor(const std::function<bool()>& done, std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil(done, where);
  }

  flowtest::TestHome home_;
  std::vector<QVariantMap> payloads;
};

TEST_F(PushServiceTest, BindingGetsTheIdsAndConnectingOpensTheStreamWithItsCredential) {
  FakePushEndpoint endpoint;
  start(endpoint.address());
  EXPECT_EQ(bind(), std::nullopt);
  EXPECT_EQ(service().channelId(), QStringLiteral("3851"));
  EXPECT_EQ(service().userId(), QStringLiteral("77"));
  EXPECT_EQ(service().appId(), QStringLiteral("1001"));

  ASSERT_EQ(endpoint.bindBodies.size(), 1u);
  EXPECT_EQ(endpoint.bindTypes[0], QStringLiteral("application/json"));
  const QVariantMap sent = kit::json::parse(endpoint.bindBodies[0]).toMap();
  EXPECT_EQ(sent.value(QStringLiteral("apiKey")).toString(), QStringLiteral("key-24-letters-and-digits"));
  EXPECT_EQ(sent.value(QStringLiteral("deviceToken")).toString(), QString::fromLatin1(kToken.toHex()));
  EXPECT_EQ(sent.value(QStringLiteral("mode")).toInt(), 1);

  // The binding alone opens nothing: the app connects once its server has taken the channel.
  EXPECT_FALSE(service().isConnected());
  EXPECT_EQ(endpoint.streamRequestCount(), 0u);
  ASSERT_TRUE(service().connect(QStringLiteral("3851")));
  ASSERT_TRUE(waitFor([&] { return service().isConnected(); }));
  ASSERT_EQ(endpoint.streamRequestCount(), 1u);
  EXPECT_EQ(endpoint.streamRequests[0].channel, QStringLiteral("3851"));
  EXPECT_EQ(endpoint.streamRequests[0].authorization, QStringLiteral("Bearer tok-1"));
  EXPECT_TRUE(endpoint.streamRequests[0].lastEventId.isEmpty());

  // Payloads reach the main queue in order; comments and other event types are not payloads.
  endpoint.send(": keep-alive\n\n");
  endpoint.send("id: 1\nevent: push\ndata: {\"aps\":{\"alert\":\"流量到账\",\"badge\":2}}\n\n");
  endpoint.send("id: 2\nevent: notice\ndata: {\"not\":\"a push\"}\n\n");
  endpoint.send("id: 3\nevent: push\ndata: {\"aps\":{\"alert\":\"second\"}}\n\n");
  ASSERT_TRUE(waitFor([&] { return payloads.size() >= 2; }));
  EXPECT_EQ(payloads[0].value(QStringLiteral("aps")).toMap().value(QStringLiteral("alert")).toString(),
            QStringLiteral("流量到账"));
  EXPECT_EQ(payloads[0].value(QStringLiteral("aps")).toMap().value(QStringLiteral("badge")).toInt(), 2);
  EXPECT_EQ(payloads[1].value(QStringLiteral("aps")).toMap().value(QStringLiteral("alert")).toString(),
            QStringLiteral("second"));

  // Binding again to the same channel keeps the one connection.
  EXPECT_EQ(bindAndConnect(), std::nullopt);
  EXPECT_EQ(endpoint.streamRequestCount(), 1u);
  EXPECT_EQ(service().connectionCount(), 1);

  // The app quits: the connection closes; a later connect opens it again.
  service().disconnect();
  EXPECT_FALSE(service().isConnected());
  EXPECT_EQ(service().channelId(), QStringLiteral("3851"));
  ASSERT_TRUE(service().connect(QStringLiteral("3851")));
  ASSERT_TRUE(waitFor([&] { return service().isConnected(); }));
  EXPECT_EQ(endpoint.streamRequestCount(), 2u);
}

TEST_F(PushServiceTest, APayloadThatIsNotAnObjectIsDroppedAndTheStreamGoesOn) {
  FakePushEndpoint endpoint;
  start(endpoint.address());
  ASSERT_EQ(bindAndConnect(), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return service().isConnected(); }));
  flowtest::LogCapture log;
  endpoint.send("event: push\ndata: [1,2]\n\nevent: push\ndata: not json\n\nevent: push\ndata: {\"k\":1}\n\n");
  ASSERT_TRUE(waitFor([&] { return !payloads.empty(); }));
  ASSERT_EQ(payloads.size(), 1u);
  EXPECT_EQ(payloads[0].value(QStringLiteral("k")).toInt(), 1);
  EXPECT_EQ(log.count(QStringLiteral("a payload that is not a JSON object was dropped")), 2);
}

TEST_F(PushServiceTest, BindFailuresReportAndChangeNothing) {
  struct Case {
    const char* name;
    bool registered;
    bool token;
    int status;
    QByteArray reply;
    long code;
    QString description;  // a part of it
  };
  const Case cases[] = {
      {"not started", false, true, 200, "{}", kit::PushService::NotRegistered, "not started"},
      {"refused key", true, true, 401, R"({"error":"unknown API key"})", 401, "unknown API key"},
      {"server error without text", true, true, 500, "oops", 500, "HTTP 500"},
      {"an id that is not plain", true, true, 200, R"({"channelId":"3851<script>","userId":"77","streamToken":"t"})",
       kit::PushService::BadReply, "not plain"},
      {"a last event id that is not a number", true, true, 200,
       R"({"channelId":"3851","userId":"77","streamToken":"t","lastEventId":"7\r\nX-Injected: yes"})",
       kit::PushService::BadReply, "not a number"},
      {"a negative last event id", true, true, 200,
       R"({"channelId":"3851","userId":"77","streamToken":"t","lastEventId":-1})", kit::PushService::BadReply,
       "not a number"},
      // The token goes into the stream request's header: a line break would add lines of its own.
      {"a token with a line break", true, true, 200,
       R"({"channelId":"3851","userId":"77","streamToken":"t\r\nX-Injected: yes"})", kit::PushService::BadReply,
       "line break"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service().resetForTesting();
    FakePushEndpoint endpoint;
    endpoint.bindStatus = c.status;
    endpoint.bindReply = c.reply;
    service().setServiceAddress(endpoint.address());
    if (c.registered) service().registerChannel({}, QStringLiteral("key"), 1, false);
    if (c.token) service().registerDeviceToken(kToken);
    const auto error = bind();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domainText(), kit::PushService::kErrorDomain);
    EXPECT_EQ(error->code, c.code);
    EXPECT_TRUE(error->description.contains(c.description)) << error->description.toStdString();
    EXPECT_TRUE(service().channelId().isEmpty());
    EXPECT_EQ(endpoint.streamRequestCount(), 0u);
  }
  // No service listening at all.
  service().resetForTesting();
  int port = 0;
  {
    FakePushEndpoint gone;
    port = gone.port;
  }
  service().setServiceAddress(QStringLiteral("http://127.0.0.1:%1").arg(port));
  service().registerChannel({}, QStringLiteral("key"), 1, false);
  service().registerDeviceToken(kToken);
  const auto error = bind();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, kit::PushService::Transport);
}

TEST_F(PushServiceTest, ABindBeforeTheDeviceTokenWaitsForIt) {
  FakePushEndpoint endpoint;
  service().setServiceAddress(endpoint.address());
  service().registerChannel({}, QStringLiteral("key"), 1, false);
  const BindEnds ends;
  service().bindChannel(reportTo(ends));
  // Nothing goes out without a token.
  EXPECT_TRUE(endpoint.bindBodies.empty());
  EXPECT_EQ(ends.calls(), 0);
  service().registerDeviceToken(kToken);
  ASSERT_TRUE(waitFor([&] { return ends.calls() == 1; }));
  EXPECT_EQ(lastError(ends), std::nullopt);
  ASSERT_EQ(endpoint.bindBodies.size(), 1u);
  EXPECT_EQ(service().channelId(), QStringLiteral("3851"));

  // A bind still waiting when the service goes is told so.
  service().resetForTesting();
  service().registerChannel({}, QStringLiteral("key"), 1, false);
  service().bindChannel(reportTo(ends));
  service().resetForTesting();
  EXPECT_EQ(ends.calls(), 2);
  const std::optional<kit::Error> failure = lastError(ends);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, kit::PushService::NoDeviceToken);
}

TEST_F(PushServiceTest, ADroppedStreamComesBackAfterFailuresAndResumesAfterTheLastPayload) {
  FakePushEndpoint endpoint;
  start(endpoint.address());
  ASSERT_EQ(bindAndConnect(), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return service().isConnected(); }));
  endpoint.send("id: 5\nevent: push\ndata: {\"n\":5}\n\n");
  ASSERT_TRUE(waitFor([&] { return payloads.size() >= 1; }));
  EXPECT_EQ(payloads.size(), 1u);

  // The network drops; the next two attempts meet a busy service, the third gets through.
  {
    std::lock_guard lock(endpoint.mutex_);
    endpoint.streamStatuses = {503, 502};
  }
  endpoint.drop();
  ASSERT_TRUE(waitFor([&] { return service().connectionCount() == 2 && service().isConnected(); }));
  ASSERT_EQ(endpoint.streamRequestCount(), 4u);
  for (size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(endpoint.streamRequests[i].lastEventId, QStringLiteral("5"));
    EXPECT_EQ(endpoint.streamRequests[i].authorization, QStringLiteral("Bearer tok-1"));
  }
  endpoint.send("id: 6\nevent: push\ndata: {\"n\":6}\n\n");
  ASSERT_TRUE(waitFor([&] { return payloads.size() >= 2; }));
  EXPECT_EQ(payloads.size(), 2u);
  EXPECT_EQ(payloads[1].value(QStringLiteral("n")).toInt(), 6);
}

// Two binds in quick succession, each connecting as soon as it is bound (as two sign-ins' reports
// accepted at once would): one connection.
TEST_F(PushServiceTest, TwoBindsInQuickSuccessionUnderContinuousPushesMakeOneConnection) {
  FakePushEndpoint endpoint;
  endpoint.bindsInPairs = true;
  start(endpoint.address());
  // Payloads keep coming, so the stream's thread is often delivering when a bind sets up its stream.
  // The sender stops and is joined however the test ends.
  const std::jthread sender([&endpoint](const std::stop_token& stop) {
    for (int n = 1; !stop.stop_requested(); ++n) {
      endpoint.send("id: " + std::to_string(n) + "\nevent: push\ndata: {\"n\":" + std::to_string(n) + "}\n\n");
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  // Shared with the completions: one may still come after a failed check ended the wait.
  const auto completions = std::make_shared<std::atomic<int>>(0);
  size_t expected = 0;
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    // Each pair brings a new credential, so the running stream is replaced: while one connect stops
    // it, the other must not set up a second one (nor drop it again under the service's lock).
    {
      std::lock_guard lock(endpoint.mutex_);
      endpoint.bindReply =
          QStringLiteral(R"({"channelId":"3851","userId":"77","appId":"1001","streamToken":"tok-r%1"})")
              .arg(round)
              .toUtf8();
    }
    for (int i = 0; i < 2; ++i) {
      service().bindChannel([completions](const std::optional<kit::Error>& error) {
        EXPECT_EQ(error, std::nullopt);
        EXPECT_TRUE(service().connect(QStringLiteral("3851")));
        ++*completions;
      });
    }
    ++expected;
    ASSERT_TRUE(waitFor([&] { return *completions == 2 * (round + 1) && service().isConnected(); }));
    // Two streams of one service show as two connections, and they stay. A stream that a loaded
    // machine drops in between reconnects on its own (one more request with the same credential),
    // so the count of requests is a floor here, not an exact figure.
    EXPECT_GE(endpoint.streamRequestCount(), expected);
    EXPECT_LE(service().connectionCount(), 1);
    expected = endpoint.streamRequestCount();
    std::lock_guard lock(endpoint.mutex_);
    EXPECT_EQ(endpoint.streamRequests.back().authorization, QStringLiteral("Bearer tok-r%1").arg(round));
  }
}

TEST_F(PushServiceTest, PayloadsWaitingForTheMainQueueAreBounded) {
  FakePushEndpoint endpoint;
  start(endpoint.address());
  ASSERT_EQ(bindAndConnect(), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return service().isConnected(); }));
  flowtest::LogCapture log;
  // Two hundred payloads in one go while the main queue does not run.
  std::string burst;
  for (int n = 1; n <= 200; ++n) burst += "event: push\ndata: {\"n\":" + std::to_string(n) + "}\n\n";
  endpoint.send(burst);
  // (Without serving the main queue: polled from here.)
  const auto deadline = std::chrono::steady_clock::now() + flowtest::kThreadWaitLimit;
  while (!log.contains(QStringLiteral("the excess is dropped")) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(log.contains(QStringLiteral("the excess is dropped")));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(waitFor([&] { return payloads.size() >= size_t(kit::PushService::kMaxPendingDeliveries); }));
  kit::RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(payloads.size(), size_t(kit::PushService::kMaxPendingDeliveries));
  EXPECT_EQ(payloads.front().value(QStringLiteral("n")).toInt(), 1);
  EXPECT_EQ(log.count(QStringLiteral("the excess is dropped")), 1);
  // Once the main queue has taken them, payloads come through again.
  endpoint.send("event: push\ndata: {\"n\":201}\n\n");
  ASSERT_TRUE(waitFor([&] { return payloads.size() >= size_t(kit::PushService::kMaxPendingDeliveries) + 1; }));
  EXPECT_EQ(payloads.size(), size_t(kit::PushService::kMaxPendingDeliveries) + 1);
  EXPECT_EQ(payloads.back().value(QStringLiteral("n")).toInt(), 201);
}

TEST_F(PushServiceTest, AnEventThatNeverEndsFailsTheConnectionInsteadOfFillingMemory) {
  FakePushEndpoint endpoint;
  start(endpoint.address());
  ASSERT_EQ(bindAndConnect(), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return service().isConnected(); }));
  flowtest::LogCapture log;
  // Data lines of a kilobyte each and never the empty line that would end the event.
  const std::string line = "data: " + std::string(1024, 'x') + "\n";
  for (int i = 0; i < 100; ++i) endpoint.send(line);
  ASSERT_TRUE(waitFor([&] { return log.contains(QStringLiteral("too large")); }));
  // The connection comes back; a well-formed payload still arrives.
  ASSERT_TRUE(waitFor([&] { return endpoint.streamRequestCount() >= 2 && service().isConnected(); }));
  // (A blank line first ends whatever part of the endless event reached the new connection. The old
  // connection's handler may still take a payload before it notices that its client has gone, so
  // the payload goes again every tenth of a second until one arrives.)
  auto lastSent = std::chrono::steady_clock::time_point();
  ASSERT_TRUE(waitFor([&] {
    if (!payloads.empty()) return true;
    if (std::chrono::steady_clock::now() - lastSent > std::chrono::milliseconds(100)) {
      endpoint.send("\nevent: push\ndata: {\"n\":1}\n\n");
      lastSent = std::chrono::steady_clock::now();
    }
    return false;
  }));
  EXPECT_EQ(payloads.front().value(QStringLiteral("n")).toInt(), 1);
  EXPECT_EQ(log.count(QStringLiteral("too large")), 1);
}

TEST_F(PushServiceTest, ARefusedStreamIsNotRetriedUntilTheNextBind) {
  FakePushEndpoint endpoint;
  {
    std::lock_guard lock(endpoint.mutex_);
    endpoint.streamStatuses = {401};
  }
  flowtest::LogCapture log;
  start(endpoint.address());
  ASSERT_EQ(bindAndConnect(), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return log.count(QStringLiteral("(giving up)")) >= 1; }));
  EXPECT_EQ(log.count(QStringLiteral("(giving up)")), 1);
  EXPECT_EQ(endpoint.streamRequestCount(), 1u);
  EXPECT_FALSE(service().isConnected());
  EXPECT_TRUE(log.contains(QStringLiteral("HTTP 401")));
  // The next sign-in binds again, and the stream starts afresh.
  ASSERT_EQ(bindAndConnect(), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return service().isConnected(); }));
  EXPECT_EQ(endpoint.streamRequestCount(), 2u);
}

// What the stream asks its back-off for after each scripted answer: the pauses start again from the
// shortest only after a connection that stayed open long enough (one that brought an event and
// closed is no better than a refused attempt); a refusal ends the stream without a pause.
TEST(PushStreamBackoff, PausesRestartOnlyAfterAConnectionThatStayedUp) {
  struct Case {
    const char* name;
    std::deque<int> answers;  // then an open stream, unless a refusal ended it
    std::vector<int> failures;
    bool ends;
  };
  const Case cases[] = {
      {"busy, busy, opened and dropped at once, busy", {503, 503, -1, 503}, {1, 2, 3, 4}, false},
      {"busy, an event then dropped, busy", {503, -2, 503}, {1, 2, 3}, false},
      {"an event then dropped, three times", {-2, -2, -2}, {1, 2, 3}, false},
      {"busy, open long enough then dropped, busy", {503, -3, 503}, {1, 1, 2}, false},
      {"refused 401", {401}, {}, true},
      {"refused 403", {403}, {}, true},
      {"refused 404", {404}, {}, true},
      {"refused 410", {410}, {}, true},
      {"busy, then refused", {502, 403}, {1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePushEndpoint endpoint;
    {
      std::lock_guard lock(endpoint.mutex_);
      endpoint.streamStatuses = c.answers;
    }
    std::mutex mutex;
    std::vector<int> asked;
    kit::PushStream stream(
        endpoint.address() + QStringLiteral("/push/stream?channel=1"), "tok", {},
        [&](int failures) {
          std::lock_guard lock(mutex);
          asked.push_back(failures);
          return 0.02;
        },
        0.3);
    stream.start();
    const size_t requests = c.answers.size() + (c.ends ? 0 : 1);
    const bool settled = flowtest::waitUntil([&] {
      return endpoint.streamRequestCount() == requests && (c.ends ? stream.hasEnded() : stream.isConnected());
    });
    stream.stop();
    EXPECT_TRUE(settled);
    EXPECT_EQ(endpoint.streamRequestCount(), requests);
    std::lock_guard lock(mutex);
    EXPECT_EQ(asked, c.failures);
  }
}

// A stream started after a bind's number asks from there only the first time: once it has read an
// event, a reconnect asks from the last one read, else what came between would come again.
TEST(PushStreamResume, AReconnectAsksFromTheLastEventRead) {
  FakePushEndpoint endpoint;
  std::mutex mutex;
  std::vector<QString> ids;
  kit::PushStream::Callbacks callbacks;
  callbacks.event = [&](const kit::ServerSentEvents::Event& event) {
    std::lock_guard lock(mutex);
    ids.push_back(event.id);
  };
  kit::PushStream stream(endpoint.address() + QStringLiteral("/push/stream?channel=1"), "tok", callbacks,
                         [](int) { return 0.02; });
  stream.resumeAfter(QStringLiteral("3"));
  stream.start();
  ASSERT_TRUE(flowtest::waitUntil([&] { return stream.isConnected(); }, "the first connection"));
  endpoint.send("id: 7\nevent: push\ndata: {\"n\":7}\n\n");
  ASSERT_TRUE(flowtest::waitUntil(
      [&] {
        std::lock_guard lock(mutex);
        return !ids.empty();
      },
      "event 7"));
  endpoint.drop();
  ASSERT_TRUE(flowtest::waitUntil([&] { return endpoint.streamRequestCount() >= 2; }, "the reconnect"));
  stream.stop();
  std::lock_guard lock(endpoint.mutex_);
  EXPECT_EQ(endpoint.streamRequests[0].lastEventId.toStdString(), "3");
  EXPECT_EQ(endpoint.streamRequests[1].lastEventId.toStdString(), "7");
}

// The pause a stream to `url` announces after its first failed attempt, its back-off giving
// `backoff`; none when no failure came. (A failure that ends the stream fails the test.)
std::optional<double> firstPause(const QString& url, double backoff) {
  std::mutex mutex;
  std::vector<double> pauses;
  kit::PushStream::Callbacks callbacks;
  callbacks.failed = [&](const kit::Error&, bool fatal, double retryInSeconds) {
    EXPECT_FALSE(fatal);
    std::lock_guard lock(mutex);
    pauses.push_back(retryInSeconds);
  };
  kit::PushStream stream(url, "tok", callbacks, [backoff](int) { return backoff; });
  stream.start();
  const bool failed = flowtest::waitUntil(
      [&] {
        std::lock_guard lock(mutex);
        return !pauses.empty();
      },
      "the stream's first failure and its pause");
  // Stopping wakes the pause at once, however long it is.
  stream.stop();
  std::lock_guard lock(mutex);
  if (!failed || pauses.empty()) return std::nullopt;
  EXPECT_EQ(pauses.size(), 1u);
  return pauses[0];
}

// The pause the stream announces after a busy answer: the server's Retry-After (in seconds) when it
// names a longer one than the back-off, within a bound; anything else it says is ignored.
TEST(PushStreamBackoff, RetryAfterLengthensThePauseWithinABound) {
  struct Case {
    const char* name;
    std::string retryAfter;
    double backoff;
    double least, most;
  };
  const double longest = kit::PushStream::kLongestRetryAfterSeconds;
  const Case cases[] = {
      {"none", "", 0.02, 0.01, 0.02},
      {"two seconds", "2", 0.02, 2, 2},
      {"with spaces", " 3 ", 0.02, 3, 3},
      {"shorter than the back-off", "1", 8, 4, 8},
      {"a day", "86400", 0.02, longest, longest},
      {"past any number", "99999999999999999999999", 0.02, longest, longest},
      {"negative", "-5", 0.02, 0.01, 0.02},
      {"a date", "Wed, 21 Oct 2026 07:28:00 GMT", 0.02, 0.01, 0.02},
      {"a fraction", "1.5", 0.02, 0.01, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePushEndpoint endpoint;
    {
      std::lock_guard lock(endpoint.mutex_);
      endpoint.streamStatuses = {503};
      endpoint.retryAfter = c.retryAfter;
    }
    const auto pause = firstPause(endpoint.address() + QStringLiteral("/push/stream?channel=1"), c.backoff);
    ASSERT_TRUE(pause.has_value());
    EXPECT_GE(*pause, c.least);
    EXPECT_LE(*pause, c.most);
  }
}

// A server that sends its one event again on every connection and closes (one that ignores the
// resume point): the user hears it once, and the connections come back ever more slowly.
TEST_F(PushServiceTest, AStreamThatClosesAfterItsEventIsHeardOnceAndBacksOff) {
  FakePushEndpoint endpoint;
  {
    std::lock_guard lock(endpoint.mutex_);
    endpoint.streamStatuses = {-2, -2, -2, -2, -2, -2};
  }
  flowtest::LogCapture log;
  start(endpoint.address());
  ASSERT_EQ(bindAndConnect(), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return service().connectionCount() >= 4; }));
  service().disconnect();
  kit::RunLoop::main().runUntilIdle();
  ASSERT_EQ(payloads.size(), 1u);
  EXPECT_EQ(payloads[0].value(QStringLiteral("n")).toInt(), 9);

  // Each pause is announced; they grow with every connection that closed at once.
  std::vector<double> pauses;
  for (const QString& line : log.lines()) {
    const qsizetype at = line.indexOf(QStringLiteral("again in "));
    if (at >= 0) pauses.push_back(line.mid(at + 9).section(u' ', 0, 0).toDouble());
  }
  ASSERT_GE(pauses.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The back-off's value less a random part of up to half.
    EXPECT_GE(pauses[i], kit::PushService::backoffSeconds(int(i) + 1) / 2);
    EXPECT_LE(pauses[i], kit::PushService::backoffSeconds(int(i) + 1));
  }

  // A new connection after the next bind is told the same event again: still not heard twice;
  // a new one is.
  {
    std::lock_guard lock(endpoint.mutex_);
    endpoint.streamStatuses = {-2};
  }
  const size_t before = endpoint.streamRequestCount();
  ASSERT_EQ(bindAndConnect(), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return endpoint.streamRequestCount() >= before + 2 && service().isConnected(); }));
  endpoint.send("id: 10\nevent: push\ndata: {\"n\":10}\n\n");
  // Without an id line of its own an event carries the one before: it is not a repeat.
  endpoint.send("event: push\ndata: {\"n\":11}\n\n");
  ASSERT_TRUE(waitFor([&] { return payloads.size() >= 3; }));
  kit::RunLoop::main().runUntilIdle();
  ASSERT_EQ(payloads.size(), 3u);
  EXPECT_EQ(payloads[1].value(QStringLiteral("n")).toInt(), 10);
  EXPECT_EQ(payloads[2].value(QStringLiteral("n")).toInt(), 11);
}

// An interim answer (1xx) may come before the final one on the same request: what it asks of a
// Retry-After is not the final answer's, and only the final answer's counts. A redirect is not
// followed: it is the final answer, its own Retry-After counting.
TEST(PushStreamBackoff, OnlyTheFinalAnswersRetryAfterCounts) {
  struct Case {
    const char* name;
    std::string answer;
    double least, most;
  };
  const std::string busy = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n";
  const Case cases[] = {
      {"continue asking 300 s, then busy", "HTTP/1.1 100 Continue\r\nRetry-After: 300\r\n\r\n" + busy + "\r\n", 0.01,
       0.02},
      {"early hints asking 300 s, then busy",
       "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\nRetry-After: 300\r\n\r\n" + busy + "\r\n", 0.01,
       0.02},
      {"early hints, then busy asking 2 s", "HTTP/1.1 103 Early Hints\r\n\r\n" + busy + "Retry-After: 2\r\n\r\n", 2, 2},
      {"a redirect asking 2 s",
       "HTTP/1.1 307 Temporary Redirect\r\nLocation: /push/elsewhere\r\nRetry-After: 2\r\nContent-Length: 0\r\n\r\n", 2,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPushPort port({c.answer});
    const auto pause = firstPause(port.url(), 0.02);
    ASSERT_TRUE(pause.has_value());
    EXPECT_GE(*pause, c.least);
    EXPECT_LE(*pause, c.most);
  }
}

// Ids are numbered by each channel: once a bind has moved the app to another channel, that
// channel's id 1 is a push of its own, though the first channel's id 1 was shown.
TEST_F(PushServiceTest, AnotherChannelsIdsAreItsOwn) {
  FakePushEndpoint endpoint;
  start(endpoint.address());
  ASSERT_EQ(bindAndConnect(), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return service().isConnected(); }));
  endpoint.send("id: 1\nevent: push\ndata: {\"n\":1}\n\n");
  ASSERT_TRUE(waitFor([&] { return payloads.size() >= 1; }));
  EXPECT_EQ(payloads.size(), 1u);

  {
    std::lock_guard lock(endpoint.mutex_);
    endpoint.bindReply = R"({"channelId":"3852","userId":"78","appId":"1001","streamToken":"tok-2"})";
  }
  ASSERT_EQ(bindAndConnect(), std::nullopt);
  ASSERT_EQ(service().channelId(), QStringLiteral("3852"));
  // The first channel's connection may take what is sent before it notices its client has gone, so
  // ids 1 and 2 go together, again and again, until id 2 arrives: the id 1 sent with it came first
  // on the same connection.
  auto lastSent = std::chrono::steady_clock::time_point();
  ASSERT_TRUE(waitFor([&] {
    for (const QVariantMap& payload : payloads) {
      if (payload.value(QStringLiteral("n")).toInt() == 102) return true;
    }
    if (std::chrono::steady_clock::now() - lastSent > std::chrono::milliseconds(100)) {
      endpoint.send("id: 1\nevent: push\ndata: {\"n\":101}\n\nid: 2\nevent: push\ndata: {\"n\":102}\n\n");
      lastSent = std::chrono::steady_clock::now();
    }
    return false;
  }));
  kit::RunLoop::main().runUntilIdle();
  ASSERT_EQ(payloads.size(), 3u);
  EXPECT_EQ(payloads[1].value(QStringLiteral("n")).toInt(), 101);
  EXPECT_EQ(payloads[2].value(QStringLiteral("n")).toInt(), 102);
}

// The ids remembered are the channel's latest only: an id older than those is shown again (memory
// stays bounded however long the stream runs), the oldest one remembered is not.
TEST_F(PushServiceTest, OnlyTheChannelsLatestIdsAreRemembered) {
  FakePushEndpoint endpoint;
  start(endpoint.address());
  ASSERT_EQ(bindAndConnect(), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return service().isConnected(); }));
  const int remembered = int(kit::PushService::kRememberedPushIds);
  const int count = remembered + 44;
  // In batches the main queue takes before the next comes (it holds a bounded number).
  constexpr int kBatch = kit::PushService::kMaxPendingDeliveries / 2;
  for (int first = 1; first <= count; first += kBatch) {
    std::string batch;
    const int last = std::min(count, first + kBatch - 1);
    for (int id = first; id <= last; ++id) {
      batch += "id: " + std::to_string(id) + "\nevent: push\ndata: {\"n\":" + std::to_string(id) + "}\n\n";
    }
    endpoint.send(batch);
    ASSERT_TRUE(waitFor([&] { return payloads.size() == size_t(last); })) << last;
  }
  // The oldest id still remembered, the newest one no longer remembered, then a new one. (Each one
  // shown is remembered in turn and pushes the oldest out: the remembered one goes first.)
  const int forgotten = count - remembered;
  endpoint.send("id: " + std::to_string(forgotten + 1) + "\nevent: push\ndata: {\"n\":-2}\n\n" +
                "id: " + std::to_string(forgotten) + "\nevent: push\ndata: {\"n\":-1}\n\n" +
                "id: " + std::to_string(count + 1) + "\nevent: push\ndata: {\"n\":-3}\n\n");
  ASSERT_TRUE(waitFor([&] { return !payloads.empty() && payloads.back().value(QStringLiteral("n")).toInt() == -3; }));
  kit::RunLoop::main().runUntilIdle();
  std::vector<int> after;
  for (size_t i = size_t(count); i < payloads.size(); ++i)
    after.push_back(payloads[i].value(QStringLiteral("n")).toInt());
  EXPECT_EQ(after, (std::vector<int>{-1, -3}));
}

// The user signs out: the connection closes, and a payload read before, still waiting for the main
// queue, is not handed over. The next bind's connection starts after what the service had sent to
// the channel when it answered (which waited there for the user before); a bind that did not
// follow a sign-out takes what waited.
TEST_F(PushServiceTest, UnbindingClosesTheConnectionAndHandsOverNothingThatCameOnIt) {
  FakePushEndpoint endpoint;
  endpoint.bindReply = R"({"channelId":"3851","userId":"77","appId":"1001","streamToken":"tok-1","lastEventId":4})";
  start(endpoint.address());
  // Debug: each payload is logged as it goes to the main queue.
  service().registerChannel({}, QStringLiteral("key-24-letters-and-digits"), 1, true);
  ASSERT_EQ(bindAndConnect(), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return service().isConnected(); }));
  ASSERT_EQ(endpoint.streamRequestCount(), 1u);
  EXPECT_TRUE(endpoint.streamRequests[0].lastEventId.isEmpty());

  flowtest::LogCapture log;
  endpoint.send("id: 5\nevent: push\ndata: {\"n\":5}\n\n");
  // (Without serving the main queue: polled from here.)
  const auto deadline = std::chrono::steady_clock::now() + flowtest::kThreadWaitLimit;
  while (!log.contains(QStringLiteral("push service: payload")) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(log.contains(QStringLiteral("push service: payload")));
  service().unbindChannel();
  EXPECT_FALSE(service().isConnected());
  EXPECT_EQ(service().connectionCount(), 0);
  EXPECT_TRUE(service().channelId().isEmpty());
  EXPECT_TRUE(service().userId().isEmpty());
  kit::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(payloads.empty()) << "a payload of the binding given up was handed over";

  // Bound again (the next sign-in): the connection resumes after the answer's last event id.
  {
    std::lock_guard lock(endpoint.mutex_);
    endpoint.bindReply = R"({"channelId":"3851","userId":"77","appId":"1001","streamToken":"tok-1","lastEventId":7})";
  }
  ASSERT_EQ(bindAndConnect(), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return service().isConnected(); }));
  EXPECT_EQ(service().channelId(), QStringLiteral("3851"));
  {
    std::lock_guard lock(endpoint.mutex_);
    ASSERT_EQ(endpoint.streamRequests.size(), 2u);
    EXPECT_EQ(endpoint.streamRequests[1].lastEventId, QStringLiteral("7"));
  }
  // (The first connection's handler may take what is sent before it notices its client has gone,
  // so the payload goes again every tenth of a second until it arrives.)
  auto lastSent = std::chrono::steady_clock::time_point();
  ASSERT_TRUE(waitFor([&] {
    if (!payloads.empty()) return true;
    if (std::chrono::steady_clock::now() - lastSent > std::chrono::milliseconds(100)) {
      endpoint.send("id: 8\nevent: push\ndata: {\"n\":8}\n\n");
      lastSent = std::chrono::steady_clock::now();
    }
    return false;
  }));
  EXPECT_EQ(payloads.front().value(QStringLiteral("n")).toInt(), 8);
}

// Given up, the binding's connection closes as its endpoint sees it, not only in the service's own
// state: a socket left open would go on taking what is sent for the user who signed out.
TEST_F(PushServiceTest, UnbindingClosesTheConnectionAtTheEndpoint) {
  FakePushEndpoint endpoint;
  start(endpoint.address());
  ASSERT_EQ(bindAndConnect(), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return service().isConnected(); }));
  std::shared_ptr<FakePushEndpoint::Connection> connection;
  int passes = 0;
  {
    std::lock_guard lock(endpoint.mutex_);
    ASSERT_EQ(endpoint.connections.size(), 1u);
    connection = endpoint.connections[0];
    passes = connection->passes;
  }
  service().unbindChannel();
  EXPECT_FALSE(service().isConnected());
  // The endpoint's handler looks at its connection several times a second: it finds it closed, or
  // goes on serving it.
  ASSERT_TRUE(waitFor([&] {
    std::lock_guard lock(endpoint.mutex_);
    return connection->ended || connection->passes >= passes + 5;
  }));
  std::lock_guard lock(endpoint.mutex_);
  EXPECT_TRUE(connection->ended) << "the stream's connection stayed open at the endpoint";
}

// The listener of a connection hears it open, and a refusal for good (the service does not know
// the channel, or not with this credential), which only a new bind can mend; an answer that asks
// to come back later is no refusal. A connect that keeps the open stream gives it its listener.
TEST_F(PushServiceTest, TheListenerHearsTheStreamOpenOrRefused) {
  using Event = kit::PushService::ChannelEvent;
  struct Case {
    const char* name;
    std::deque<int> statuses;  // then an open stream
    std::vector<Event> heard;
  };
  const Case cases[] = {
      {"open", {}, {Event::Opened}},
      {"busy, then open", {503}, {Event::Opened}},
      {"no such channel", {404}, {Event::Refused}},
      {"a wrong credential", {401}, {Event::Refused}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service().resetForTesting();
    flowtest::LogCapture log;
    FakePushEndpoint endpoint;
    {
      std::lock_guard lock(endpoint.mutex_);
      endpoint.streamStatuses = c.statuses;
    }
    start(endpoint.address());
    ASSERT_EQ(bind(), std::nullopt);
    std::vector<Event> heard;
    ASSERT_TRUE(service().connect(service().channelId(), [&](Event event) {
      EXPECT_TRUE(kit::RunLoop::isMainThread());
      heard.push_back(event);
    }));
    // What the stream does, whatever the listener hears: it opens, or gives up.
    ASSERT_TRUE(waitFor([&] { return service().isConnected() || log.contains(QStringLiteral("(giving up)")); }));
    kit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(heard, c.heard);
  }

  // Connected again to the open stream, with another listener: it alone hears the stream come back.
  service().resetForTesting();
  FakePushEndpoint endpoint;
  start(endpoint.address());
  ASSERT_EQ(bind(), std::nullopt);
  std::vector<Event> first, second;
  ASSERT_TRUE(service().connect(service().channelId(), [&](Event event) { first.push_back(event); }));
  ASSERT_TRUE(waitFor([&] { return service().isConnected(); }));
  ASSERT_TRUE(service().connect(service().channelId(), [&](Event event) { second.push_back(event); }));
  endpoint.drop();
  ASSERT_TRUE(waitFor([&] { return service().connectionCount() == 2 && service().isConnected(); }));
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(first, std::vector<Event>{Event::Opened});
  EXPECT_EQ(second, std::vector<Event>{Event::Opened});
  EXPECT_EQ(endpoint.streamRequestCount(), 2u);
}

// The connection is the binding's that the app names, bound last and not given up since, of a
// service that runs: anything else opens nothing.
TEST_F(PushServiceTest, ConnectOpensOnlyTheChannelBoundLast) {
  struct Case {
    const char* name;
    void (*before)(kit::PushService& service);
    QString channel;
  };
  const Case cases[] = {
      {"another channel", [](kit::PushService&) {}, QStringLiteral("3852")},
      {"no channel", [](kit::PushService&) {}, QString()},
      {"the binding given up", [](kit::PushService& service) { service.unbindChannel(); }, QStringLiteral("3851")},
      {"the service stopped", [](kit::PushService& service) { service.unregisterChannel(); }, QStringLiteral("3851")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service().resetForTesting();
    FakePushEndpoint endpoint;
    start(endpoint.address());
    ASSERT_EQ(bind(), std::nullopt);
    c.before(service());
    EXPECT_FALSE(service().connect(c.channel));
    EXPECT_FALSE(service().isConnected());
    // Bound again (and registered again where it was stopped), the channel connects.
    start(endpoint.address());
    ASSERT_EQ(bind(), std::nullopt);
    EXPECT_TRUE(service().connect(QStringLiteral("3851")));
    ASSERT_TRUE(waitFor([&] { return service().isConnected(); }));
    EXPECT_EQ(endpoint.streamRequestCount(), 1u);
  }
}

// A bind on its way when the user signs out opens no connection and keeps no ids; nor does one
// that waited for the device token.
TEST_F(PushServiceTest, ABindUnderWayWhenTheBindingIsGivenUpOpensNoConnection) {
  FakePushEndpoint endpoint;
  endpoint.holdBinds = true;
  start(endpoint.address());
  const BindEnds given;
  service().bindChannel(reportTo(given));
  ASSERT_TRUE(waitFor([&] { return endpoint.bindCount() == 1; }));
  service().unbindChannel();
  endpoint.answerBinds();
  ASSERT_TRUE(waitFor([&] { return given.came(); }));
  const std::optional<kit::Error> error = lastError(given);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, kit::PushService::Unbound);
  // The completion runs once the bind has decided: no connection is made after it.
  EXPECT_EQ(endpoint.streamRequestCount(), 0u);
  EXPECT_FALSE(service().isConnected());
  EXPECT_TRUE(service().channelId().isEmpty());

  // Waiting for the device token.
  service().resetForTesting();
  service().setServiceAddress(endpoint.address());
  service().registerChannel({}, QStringLiteral("key"), 1, false);
  const BindEnds waiting;
  service().bindChannel(reportTo(waiting));
  service().unbindChannel();
  ASSERT_EQ(waiting.calls(), 1);
  const std::optional<kit::Error> failure = lastError(waiting);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, kit::PushService::Unbound);
  service().registerDeviceToken(kToken);
  EXPECT_EQ(endpoint.bindCount(), 1u) << "the bind that was given up went out after all";
}

TEST(PushServiceBackoff, PausesDoubleFromAQuarterSecondUpToHalfAMinute) {
  const std::pair<int, double> cases[] = {{0, 0.25}, {1, 0.25}, {2, 0.5}, {3, 1},    {4, 2},
                                          {7, 16},   {8, 30},   {9, 30},  {1000, 30}};
  for (const auto& [failures, seconds] : cases) {
    EXPECT_DOUBLE_EQ(kit::PushService::backoffSeconds(failures), seconds) << failures;
  }
}

}  // namespace
