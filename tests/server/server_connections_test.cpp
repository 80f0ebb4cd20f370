// The server under clients that misbehave at the connection: requests that arrive a byte at a time
// hold no worker and are cut off at their deadline, a kept-alive connection has one deadline for its
// idle wait and its next request, one source holds a bounded number of connections, refused push
// streams close their connection at once, and handlers answer at most as many at once as there are
// worker places.
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "server/ConnectionThreads.h"
#include "server/HttpServer.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/Wait.h"

using servertest::Reply;
using servertest::ServerFixture;

namespace {

using Clock = std::chrono::steady_clock;

// A bare TCP client: the test decides every byte and sees whether the server closed.
class RawClient {
public:
  // From `source`, an address of the loopback network ("127.0.0.2" is a source of its own).
  explicit RawClient(int port, const char* source = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (fd_ < 0 || ::inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  [[nodiscard]] bool connected() const { return connected_; }
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  }
  // Whether the server has said anything or closed (without waiting).
  [[nodiscard]] bool heardFromServer() const {
    pollfd entry{fd_, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
  }
  // Reads until the server closes the connection (true) or `until`; what came is in received().
  bool readUntilClosed(Clock::time_point until) {
    char buffer[4096];
    while (Clock::now() < until) {
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, 200) <= 0) continue;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
      if (n < 0) return errno == EINTR ? false : true;
      received_.append(buffer, size_t(n));
    }
    return false;
  }
  // Reads the next whole reply with a Content-Length body (or until `seconds` pass).
  bool readReply(int seconds) {
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    char buffer[4096];
    while (Clock::now() < until) {
      const size_t end = received_.find("\r\n\r\n", replied_);
      if (end != std::string::npos) {
        const size_t at = received_.find("Content-Length: ", replied_);
        const size_t length = at == std::string::npos || at > end ? 0 : std::stoul(received_.substr(at + 16));
        if (received_.size() >= end + 4 + length) {
          replied_ = end + 4 + length;
          return true;
        }
      }
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, 200) <= 0) continue;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      received_.append(buffer, size_t(n));
    }
    return false;
  }
  [[nodiscard]] const std::string& received() const { return received_; }

private:
  int fd_ = -1;
  bool connected_ = false;
  std::string received_;
  // Where the replies read so far end.
  size_t replied_ = 0;
};

// Waits for a condition another thread makes true; false when it did not within the (generous) time.
bool waitUntil(const std::function<bool()>& done, int seconds = 60) {
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int statusLines(const std::string& text) {
  int count = 0;
  for (size_t at = text.find("HTTP/1.1 "); at != std::string::npos; at = text.find("HTTP/1.1 ", at + 1)) ++count;
  return count;
}

class ConnectionsTest : public ServerFixture {};

TEST_F(ConnectionsTest, RequestsArrivingAByteAtATimeHoldNoWorkerAndAreCutOffAtTheirDeadline) {
  server->stop();
  InterfaceServer::Options options;
  options.workers = 2;
  // Short, so that the test sees the slow clients cut off; far longer than a command takes.
  options.requestArrivalSeconds = 10;
  startServer(options);

  // More slow clients than workers (and than the HTTP library would start: one fewer than the
  // cores, at least eight): half dribble their headers, half their body.
  const int count = int(std::max(8u, std::thread::hardware_concurrency())) + 2;
  const std::string command = "POST /share-interface/interface/spi.action HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < count; ++i) {
    slow.push_back(std::make_unique<RawClient>(server->port()));
    ASSERT_TRUE(slow.back()->connected());
    ASSERT_TRUE(slow.back()->send(command + (i % 2 == 0 ? "X-Slow: " : "Content-Length: 1000\r\n\r\n")));
  }
  std::atomic<bool> dribbling{true};
  std::atomic<int> rounds{0};
  std::thread dribbler([&] {
    while (dribbling) {
      for (auto& client : slow) client->send("a");
      ++rounds;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // Every slow request is well under way before the command comes.
  ASSERT_TRUE(waitUntil([&] { return rounds >= 3; }));

  const Reply reply = call(QStringLiteral("SmsVcode"),
                           {{QStringLiteral("mobile"), QStringLiteral("13800001111")}, {QStringLiteral("sendNum"), 1}},
                           std::nullopt, QStringLiteral("13800001111"));
  // The command was answered while every slow request was still arriving.
  std::vector<bool> openAtAnswer;
  for (auto& client : slow) openAtAnswer.push_back(!client->heardFromServer());
  EXPECT_EQ(reply.httpStatus, 200);
  EXPECT_EQ(reply.code(), 0) << reply.desc().toStdString();
  for (size_t i = 0; i < slow.size(); ++i) EXPECT_TRUE(openAtAnswer[i]) << i;

  // However long they keep dribbling, each is closed once its deadline passed.
  const auto until = Clock::now() + std::chrono::seconds(120);
  for (size_t i = 0; i < slow.size(); ++i) EXPECT_TRUE(slow[i]->readUntilClosed(until)) << i;
  dribbling = false;
  dribbler.join();
}

TEST_F(ConnectionsTest, ARefusedPushStreamClosesItsConnectionAtOnce) {
  server->stop();
  InterfaceServer::Options options;
  options.maxPushStreams = 1;
  startServer(options);
  // Two devices bound; one stream open, which fills the server's streams.
  auto bind = [&](char digit) {
    const QVariantMap body{
        {QStringLiteral("apiKey"), servertest::testSettings().platformKey(QStringLiteral("pushApiKey"))},
        {QStringLiteral("deviceToken"), QString(64, QLatin1Char(digit))},
        {QStringLiteral("mode"), 1}};
    const auto result = client().Post(
        "/push/bind", QJsonDocument(QJsonObject::fromVariantMap(body)).toJson().toStdString(), "application/json");
    EXPECT_TRUE(result && result->status == 200);
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object().toVariantMap()
                  : QVariantMap();
  };
  const QVariantMap first = bind('a');
  const QVariantMap second = bind('b');
  const std::string firstChannel = first.value(QStringLiteral("channelId")).toString().toStdString();
  RawClient open(server->port());
  ASSERT_TRUE(open.send("GET /push/stream?channel=" + firstChannel + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                        "Authorization: Bearer " + first.value(QStringLiteral("streamToken")).toString().toStdString() +
                        "\r\n\r\n"));
  ASSERT_TRUE(waitUntil([&] { return server->pushStreams() == 1; }));

  struct Case {
    const char* name;
    std::string channel;
    std::string token;
    const char* status;
  };
  const Case cases[] = {
      {"no such channel", "12345", "x", "HTTP/1.1 404"},
      {"a wrong credential", second.value(QStringLiteral("channelId")).toString().toStdString(), "wrong",
       "HTTP/1.1 401"},
      {"too many streams", second.value(QStringLiteral("channelId")).toString().toStdString(),
       second.value(QStringLiteral("streamToken")).toString().toStdString(), "HTTP/1.1 503"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient refused(server->port());
    ASSERT_TRUE(refused.send("GET /push/stream?channel=" + c.channel + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                             "Authorization: Bearer " + c.token + "\r\n\r\n"));
    ASSERT_TRUE(refused.readReply(60));
    EXPECT_EQ(refused.received().rfind(c.status, 0), 0u) << refused.received();
    EXPECT_NE(refused.received().find("Connection: close"), std::string::npos);
    // A further request on the same connection is not read: the client sees the end instead.
    refused.send("GET /pages/none HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(refused.readUntilClosed(Clock::now() + std::chrono::seconds(60)));
    EXPECT_EQ(statusLines(refused.received()), 1) << refused.received();
  }
  server->dropPushStreams(QString::fromStdString(firstChannel));
}

constexpr const char* kPage = "GET /pages/download.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

TEST_F(ConnectionsTest, AKeptAliveConnectionHasOneDeadlineForItsIdleWaitAndItsNextRequest) {
  server->stop();
  InterfaceServer::Options options;
  // A first request may take long to arrive; a kept-alive connection's next one may not.
  options.requestArrivalSeconds = 120;
  startServer(options);

  RawClient kept(server->port());
  ASSERT_TRUE(kept.connected());
  // Requests that come at once are answered on the one connection.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(kept.send(kPage));
    ASSERT_TRUE(kept.readReply(60)) << i;
  }
  // The next request trickles in, a byte every tenth of a second: the connection is closed once its
  // keep-alive second has passed, long before the request is whole.
  const std::string next = kPage;
  size_t sent = 0;
  while (sent < next.size() && !kept.heardFromServer()) {
    if (!kept.send(next.substr(sent, 1))) break;
    ++sent;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(kept.readUntilClosed(Clock::now() + std::chrono::seconds(60)));
  EXPECT_LT(sent, next.size()) << "the whole request arrived: its connection was not cut";
  EXPECT_EQ(statusLines(kept.received()), 2) << kept.received();
}

TEST_F(ConnectionsTest, AtItsCapASourcesNewConnectionDisplacesTheOneThatWaitedLongest) {
  server->stop();
  InterfaceServer::Options options;
  options.connectionsPerSource = 4;
  // No request's own deadline passes during the test.
  options.requestArrivalSeconds = 120;
  startServer(options);
  const QString here = QStringLiteral("127.0.0.1");

  // Four connections with a request under way, taken one after the other; their requests go on
  // arriving a byte at a time.
  std::vector<std::unique_ptr<RawClient>> waiting;
  for (int i = 0; i < 4; ++i) {
    waiting.push_back(std::make_unique<RawClient>(server->port()));
    ASSERT_TRUE(
        waiting.back()->send("POST /share-interface/interface/spi.action HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
    ASSERT_TRUE(waitUntil([&] { return server->openConnections(here) == i + 1; })) << i;
  }
  std::atomic<bool> dribbling{true};
  std::thread dribbler([&] {
    while (dribbling) {
      for (auto& client : waiting) client->send("a");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // A fifth from the same source is answered; the connection that waited longest makes room for it.
  const Reply reply = call(QStringLiteral("SmsVcode"),
                           {{QStringLiteral("mobile"), QStringLiteral("13800001111")}, {QStringLiteral("sendNum"), 1}},
                           std::nullopt, QStringLiteral("13800001111"));
  EXPECT_EQ(reply.httpStatus, 200);
  EXPECT_EQ(reply.code(), 0) << reply.desc().toStdString();
  EXPECT_TRUE(waiting[0]->readUntilClosed(Clock::now() + std::chrono::seconds(60)));
  EXPECT_EQ(statusLines(waiting[0]->received()), 0) << waiting[0]->received();
  for (size_t i = 1; i < waiting.size(); ++i) EXPECT_FALSE(waiting[i]->heardFromServer()) << i;
  EXPECT_LE(server->openConnections(here), 4);
  dribbling = false;
  dribbler.join();
}

TEST_F(ConnectionsTest, ASourceWhoseConnectionsAreAllBeingAnsweredIsRefusedAndOtherSourcesAreNot) {
  server->stop();
  InterfaceServer::Options options;
  options.connectionsPerSource = 2;
  startServer(options);
  // Two requests held in their handlers until the test lets them go.
  std::mutex mutex;
  std::condition_variable changed;
  int held = 0;
  bool released = false;
  TestControl::Override hold;
  hold.hold = [&] {
    std::unique_lock lock(mutex);
    ++held;
    changed.notify_all();
    changed.wait_for(lock, flowtest::kThreadWaitLimit, [&] { return released; });
  };
  server->control().setOverride(QStringLiteral("lookup"), hold);
  std::vector<std::unique_ptr<RawClient>> answering;
  for (int i = 0; i < 2; ++i) {
    answering.push_back(std::make_unique<RawClient>(server->port()));
    ASSERT_TRUE(answering.back()->send("GET /lookup?id=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  }
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, flowtest::kThreadWaitLimit, [&] { return held == 2; }));
  }

  // None of them waits, so none makes room: a third is told so and closed.
  RawClient refused(server->port());
  ASSERT_TRUE(refused.send(kPage));
  ASSERT_TRUE(refused.readReply(60));
  EXPECT_EQ(refused.received().rfind("HTTP/1.1 503", 0), 0u) << refused.received();
  EXPECT_NE(refused.received().find("Connection: close"), std::string::npos);
  EXPECT_TRUE(refused.readUntilClosed(Clock::now() + std::chrono::seconds(60)));
  // Another source has connections of its own.
  RawClient elsewhere(server->port(), "127.0.0.2");
  ASSERT_TRUE(elsewhere.connected());
  ASSERT_TRUE(elsewhere.send(kPage));
  ASSERT_TRUE(elsewhere.readReply(60));
  EXPECT_EQ(elsewhere.received().rfind("HTTP/1.1 200", 0), 0u) << elsewhere.received();

  {
    std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();
  for (auto& client : answering) {
    ASSERT_TRUE(client->readReply(60));
    EXPECT_EQ(client->received().rfind("HTTP/1.1 200", 0), 0u) << client->received();
  }
  server->control().clearOverrides();
}

// A connection whose request was whole when it came is being answered from then on, before its
// handler runs: at its source's cap it is not the one to make room, though it came first.
TEST(HttpServerSources, AConnectionWhoseRequestCameWholeDoesNotMakeRoom) {
  HttpServer http(4, 60, 2);
  http.new_task_queue = [] { return new ConnectionThreads(4, 16); };
  std::mutex mutex;
  std::condition_variable changed;
  bool early = false;
  bool released = false;
  // The held request waits after it has been read and before its handler runs.
  http.set_pre_routing_handler([&](const httplib::Request& request, httplib::Response&) {
    if (request.path == "/held") {
      std::unique_lock lock(mutex);
      early = true;
      changed.notify_all();
      changed.wait_for(lock, flowtest::kThreadWaitLimit, [&] { return released; });
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto answer = [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); };
  http.Get("/held", answer);
  http.Get("/page", answer);
  const int port = http.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { http.listenAfterBind(); });

  RawClient held(port);
  ASSERT_TRUE(held.send("GET /held HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, flowtest::kThreadWaitLimit, [&] { return early; }));
  }
  // A later connection whose request is still arriving.
  RawClient arriving(port);
  ASSERT_TRUE(arriving.send("GET /page HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: a"));
  ASSERT_TRUE(waitUntil([&] { return http.connectionsFrom("127.0.0.1") == 2; }));
  // The third makes room: the one still arriving goes, the held one stays.
  RawClient third(port);
  ASSERT_TRUE(third.send("GET /page HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  ASSERT_TRUE(third.readReply(60));
  EXPECT_EQ(third.received().rfind("HTTP/1.1 200", 0), 0u) << third.received();
  EXPECT_TRUE(arriving.readUntilClosed(Clock::now() + std::chrono::seconds(60)));
  EXPECT_EQ(statusLines(arriving.received()), 0) << arriving.received();
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();
  ASSERT_TRUE(held.readReply(60));
  EXPECT_EQ(held.received().rfind("HTTP/1.1 200", 0), 0u) << held.received();
  http.stop();
  serving.join();
}

// The server's own HTTP layer: however many requests have arrived, at most `workers` handlers run at
// once, and each waiting one runs when a place comes free.
TEST(HttpServerWorkers, AtMostTheWorkersPlacesAnswerAtOnce) {
  constexpr int kPlaces = 2;
  constexpr int kRequests = 3;
  HttpServer http(kPlaces, 60, 16);
  http.new_task_queue = [] { return new ConnectionThreads(kPlaces, 16); };
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;
  int inside = 0;
  int most = 0;
  int released = 0;
  int answered = 0;
  // Counted before the handler asks for its place.
  http.set_pre_routing_handler([&](const httplib::Request&, httplib::Response&) {
    std::lock_guard lock(mutex);
    ++arrived;
    changed.notify_all();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http.Get("/held", [&](const httplib::Request&, httplib::Response& response) {
    std::unique_lock lock(mutex);
    most = std::max(most, ++inside);
    changed.notify_all();
    changed.wait_for(lock, flowtest::kThreadWaitLimit, [&] { return released > 0; });
    --released;
    --inside;
    response.set_content("ok", "text/plain");
  });
  const int port = http.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { http.listen_after_bind(); });
  std::vector<std::thread> clients;
  for (int i = 0; i < kRequests; ++i) {
    clients.emplace_back([&] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(60, 0);
      const auto result = client.Get("/held");
      std::lock_guard lock(mutex);
      if (result && result->status == 200) ++answered;
      changed.notify_all();
    });
  }
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(
        changed.wait_for(lock, flowtest::kThreadWaitLimit, [&] { return arrived == kRequests && inside >= kPlaces; }));
  }
  // Time for a request that was let in beyond the places to show itself (a wrong server only).
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  {
    std::unique_lock lock(mutex);
    EXPECT_EQ(inside, kPlaces);
    // One by one: each place given back lets the one waiting in.
    for (int i = 0; i < kRequests; ++i) {
      ++released;
      changed.notify_all();
      EXPECT_TRUE(changed.wait_for(lock, flowtest::kThreadWaitLimit, [&] { return answered == i + 1; })) << i;
    }
    EXPECT_EQ(most, kPlaces);
  }
  for (auto& client : clients) client.join();
  http.stop();
  serving.join();
}

}  // namespace
