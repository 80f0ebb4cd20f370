// The server under clients that misbehave at the connection: requests that arrive a byte at a time
// hold no worker and are cut off at their deadline, a kept-alive connection has one deadline for its
// idle wait and its next request, one source holds a bounded number of connections and all sources
// together a bounded number waiting for their request (those being answered are never cut off),
// refused push streams close their connection at once, and handlers answer at most as many at once
// as there are worker places.
#include <algorithm>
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

#include "server/HttpServer.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/AnswerGate.h"
#include "tests/support/ServerThread.h"
#include "tests/support/TricklingPeer.h"
#include "tests/support/Wait.h"

using flowtest::RawClient;
using servertest::Reply;
using servertest::ServerFixture;

namespace {

using Clock = std::chrono::steady_clock;

// Waits for a condition the server or another thread makes true (true). Gives up (false) as soon
// as `broken` holds, the server having done what makes the awaited thing impossible, or once the
// test has failed, as a later wait could then only wait out its time; at the latest at the test's
// time limit.
bool waitFor(const std::function<bool()>& done, const std::function<bool()>& broken = nullptr) {
  const auto until = Clock::now() + std::chrono::seconds(flowtest::kTestTimeLimitSeconds);
  for (;;) {
    if (done()) return true;
    if (::testing::Test::HasFailure() || (broken && broken()) || Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Whether the server said anything to, or closed, any of them.
bool anyHeard(const std::vector<std::unique_ptr<RawClient>>& clients, size_t from = 0) {
  return std::any_of(clients.begin() + std::ptrdiff_t(std::min(from, clients.size())), clients.end(),
                     [](const auto& client) { return client->heardFromServer(); });
}

// Reads until the server closes the connection (true); gives up as waitFor() does.
bool closes(RawClient& client, const std::function<bool()>& broken = nullptr) {
  return waitFor([&] { return client.readUntilClosed(Clock::now() + std::chrono::milliseconds(50)); }, broken);
}

// Sends a byte on each of the clients every tenth of a second, on a thread of its own, for as long as
// it lives: however the test ends, the thread ends before the clients go.
class Dribbler {
public:
  explicit Dribbler(const std::vector<std::unique_ptr<RawClient>>& clients)
      : thread_([this, &clients] {
          while (running_) {
            for (const auto& client : clients) client->send("a");
            ++rounds_;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
        }) {}
  ~Dribbler() {
    running_ = false;
    thread_.join();
  }
  Dribbler(const Dribbler&) = delete;
  Dribbler& operator=(const Dribbler&) = delete;

  // Rounds of bytes sent so far.
  [[nodiscard]] int rounds() const { return rounds_; }

private:
  std::atomic<bool> running_{true};
  std::atomic<int> rounds_{0};
  std::thread thread_;
};

int statusLines(const std::string& text) {
  int count = 0;
  for (size_t at = text.find("HTTP/1.1 "); at != std::string::npos; at = text.find("HTTP/1.1 ", at + 1)) ++count;
  return count;
}

class ConnectionsTest : public ServerFixture {};

// The server's own HTTP layer with the test's limits on a free loopback port, serving from start()
// until it goes. Routes and handlers are set before start().
class LocalHttp {
public:
  explicit LocalHttp(const HttpServer::Limits& limits) : http(limits) {
    // Kept-alive connections, and requests that wait for their rest, stay for the whole test.
    http.set_keep_alive_timeout(300);
    http.set_read_timeout(300, 0);
  }
  ~LocalHttp() {
    if (!serving_.joinable()) return;
    http.stop();
    serving_.join();
  }
  LocalHttp(const LocalHttp&) = delete;
  LocalHttp& operator=(const LocalHttp&) = delete;

  int start() {
    bind();
    serve();
    return port;
  }
  // Listening, connections wait in its queue until serve(): a test may connect and send first.
  int bind() {
    port = http.bind_to_any_port("127.0.0.1");
    return port;
  }
  void serve() {
    serving_ = std::thread([this] { http.listenAfterBind(); });
    flowtest::requireServing(http, "the HTTP server");
  }

  HttpServer http;
  int port = 0;

private:
  std::thread serving_;
};

constexpr const char* kLocalPage = "GET /page HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// A connection from the source with a request that has begun and waits for the rest.
std::unique_ptr<RawClient> arriving(int port, const char* source) {
  auto client = std::make_unique<RawClient>(port, source);
  EXPECT_TRUE(client->connected()) << source;
  EXPECT_TRUE(client->send("GET /page HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  return client;
}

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
  const Dribbler dribbler(slow);
  // Every slow request is well under way before the command comes.
  ASSERT_TRUE(waitFor([&] { return dribbler.rounds() >= 3; }));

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
  // A refused stream would have been answered, and not counted.
  ASSERT_TRUE(waitFor([&] { return server->pushStreams() == 1; },
                      [&] { return open.heardFromServer() && server->pushStreams() == 0; }));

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
    // None of them makes room for another: the first stays.
    ASSERT_TRUE(waitFor([&] { return server->openConnections(here) == i + 1; },
                        [&] { return waiting.front()->heardFromServer(); }))
        << server->openConnections(here) << " open of " << i + 1;
  }
  const Dribbler dribbler(waiting);
  // A fifth from the same source, a command whose answer is held so that it stays counted: the
  // connection that waited longest makes room for it, and the command is answered.
  flowtest::AnswerGate gate;
  TestControl::Override hold;
  hold.hold = gate.hold();
  hold.times = 1;
  server->control().setOverride(QStringLiteral("SmsVcode"), hold);
  auto answering = gate.call([&] {
    return call(QStringLiteral("SmsVcode"),
                {{QStringLiteral("mobile"), QStringLiteral("13800001111")}, {QStringLiteral("sendNum"), 1}},
                std::nullopt, QStringLiteral("13800001111"));
  });
  ASSERT_TRUE(waitFor([&] { return gate.waiting() == 1; }, [&] { return answering.ready(); }))
      << "the command was not let in";
  // Counted with the fifth, the source would hold more than its cap.
  ASSERT_TRUE(closes(*waiting[0], [&] { return server->openConnections(here) > 4; }))
      << server->openConnections(here) << " open";
  EXPECT_EQ(statusLines(waiting[0]->received()), 0) << waiting[0]->received();
  EXPECT_EQ(server->openConnections(here), 4);
  gate.open();
  const Reply reply = answering.get();
  EXPECT_EQ(reply.httpStatus, 200);
  EXPECT_EQ(reply.code(), 0) << reply.desc().toStdString();
  for (size_t i = 1; i < waiting.size(); ++i) EXPECT_FALSE(waiting[i]->heardFromServer()) << i;
  EXPECT_LE(server->openConnections(here), 4);
}

TEST_F(ConnectionsTest, ASourceWhoseConnectionsAreAllBeingAnsweredIsRefusedAndOtherSourcesAreNot) {
  server->stop();
  InterfaceServer::Options options;
  options.connectionsPerSource = 2;
  startServer(options);
  // Two requests held in their handlers until the test lets them go (or it ends).
  flowtest::AnswerGate gate;
  TestControl::Override hold;
  hold.hold = gate.hold();
  server->control().setOverride(QStringLiteral("lookup"), hold);
  std::vector<std::unique_ptr<RawClient>> answering;
  for (int i = 0; i < 2; ++i) {
    answering.push_back(std::make_unique<RawClient>(server->port()));
    ASSERT_TRUE(answering.back()->send("GET /lookup?id=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  }
  // One of them refused (or cut off) cannot be held.
  ASSERT_TRUE(waitFor([&] { return gate.waiting() == 2; },
                      [&] {
                        return std::any_of(answering.begin(), answering.end(),
                                           [](const auto& client) { return client->heardFromServer(); });
                      }))
      << gate.waiting() << " held";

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

  gate.open();
  for (auto& client : answering) {
    ASSERT_TRUE(client->readReply(60));
    EXPECT_EQ(client->received().rfind("HTTP/1.1 200", 0), 0u) << client->received();
  }
  server->control().clearOverrides();
}

// Slow connections from many addresses, each address below its own cap, more than there are threads
// for connections beyond the waiting bound: a command is answered at once, as the longest waiting
// make room for the newest and the waiting never take every thread.
TEST_F(ConnectionsTest, SlowConnectionsFromManyAddressesLeaveRoomForACommand) {
  server->stop();
  InterfaceServer::Options options;
  // Few threads beyond the waiting connections' own.
  options.maxPushStreams = 1;
  options.workers = 1;
  // No request's own deadline passes during the test, nor does a pause in one end it.
  options.requestArrivalSeconds = 120;
  options.requestPauseSeconds = 120;
  startServer(options);
  ASSERT_EQ(options.waitingConnections, 256);

  // 16 addresses, 17 connections each: 16 more than may wait.
  std::vector<std::string> sources;
  for (int i = 2; i <= 17; ++i) sources.push_back("127.0.0." + std::to_string(i));
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int round = 0; round < 17; ++round) {
    for (const std::string& source : sources) slow.push_back(arriving(server->port(), source.c_str()));
  }

  const Reply reply = call(QStringLiteral("SmsVcode"),
                           {{QStringLiteral("mobile"), QStringLiteral("13800001111")}, {QStringLiteral("sendNum"), 1}},
                           std::nullopt, QStringLiteral("13800001111"));
  EXPECT_EQ(reply.httpStatus, 200);
  EXPECT_EQ(reply.code(), 0) << reply.desc().toStdString();

  auto waiting = [&] {
    int all = 0;
    for (const std::string& source : sources) all += server->waitingConnections(QString::fromStdString(source));
    return all;
  };
  auto closed = [&] {
    return int(std::count_if(slow.begin(), slow.end(), [](const auto& client) { return client->heardFromServer(); }));
  };
  // More waiting, or more closed, than the bound allows never comes right again.
  EXPECT_TRUE(
      waitFor([&] { return waiting() == 256 && closed() == 16; }, [&] { return waiting() > 256 || closed() > 16; }))
      << waiting() << " waiting, " << closed() << " closed";
  for (const auto& client : slow) {
    if (client->heardFromServer()) {
      EXPECT_TRUE(client->readUntilClosed(Clock::now() + std::chrono::seconds(60)));
      EXPECT_EQ(statusLines(client->received()), 0) << client->received();
    }
  }
}

// With the defaults (only the requests' deadline and pause set far off), one source holds 128
// connections and all sources together 256 waiting: the 129th of a source takes its first one's
// place, and the 257th waiting, from another source, that of the longest waiting of the busiest
// sources.
TEST_F(ConnectionsTest, TheDefaultsHold128ConnectionsOfASourceAnd256WaitingInAll) {
  server->stop();
  InterfaceServer::Options options;
  options.requestArrivalSeconds = 120;
  options.requestPauseSeconds = 120;
  startServer(options);

  auto openFrom = [&](const char* source, int count) {
    std::vector<std::unique_ptr<RawClient>> clients;
    const QString address = QString::fromLatin1(source);
    for (int i = 0; i < count; ++i) {
      clients.push_back(arriving(server->port(), source));
      // Taken in one after another, so that the first has waited longest; none closed meanwhile.
      const bool counted = waitFor([&] { return server->openConnections(address) == i + 1; },
                                   [&] { return anyHeard(clients) || server->openConnections(address) > i + 1; });
      if (!counted) {
        ADD_FAILURE() << source << ": " << server->openConnections(address) << " open of " << i + 1;
        break;
      }
    }
    return clients;
  };
  // A source's 129th takes its first one's place; 129 wait in all, far below their bound.
  auto third = openFrom("127.0.0.3", 128);
  ASSERT_FALSE(HasFailure());
  auto oneMore = arriving(server->port(), "127.0.0.3");
  const auto thirds = [&] { return server->openConnections(QStringLiteral("127.0.0.3")); };
  ASSERT_TRUE(closes(*third[0], [&] { return thirds() > 128 || anyHeard(third, 1); })) << thirds() << " open";
  EXPECT_EQ(statusLines(third[0]->received()), 0) << third[0]->received();
  EXPECT_TRUE(waitFor([&] { return server->waitingConnections(QStringLiteral("127.0.0.3")) == 128; },
                      [&] { return thirds() > 128; }))
      << server->waitingConnections(QStringLiteral("127.0.0.3")) << " waiting";
  for (size_t i = 1; i < third.size(); ++i) EXPECT_FALSE(third[i]->heardFromServer()) << i;

  // 256 waiting in all, then the 257th: the two busiest sources have as many each, and of those
  // the connection that has waited longest makes room.
  auto fourth = openFrom("127.0.0.4", 128);
  ASSERT_FALSE(HasFailure());
  for (size_t i = 1; i < third.size(); ++i) EXPECT_FALSE(third[i]->heardFromServer()) << i;
  auto another = arriving(server->port(), "127.0.0.5");
  const auto waitingInAll = [&] {
    int all = 0;
    for (const char* source : {"127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
      all += server->waitingConnections(QString::fromLatin1(source));
    }
    return all;
  };
  // Another connection than that one closed, or more waiting than the bound, never comes right.
  ASSERT_TRUE(closes(
      *third[1],
      [&] { return waitingInAll() > 256 || anyHeard(third, 2) || anyHeard(fourth) || another->heardFromServer(); }))
      << waitingInAll() << " waiting";
  EXPECT_EQ(statusLines(third[1]->received()), 0) << third[1]->received();
  EXPECT_TRUE(waitFor([&] { return server->openConnections(QStringLiteral("127.0.0.5")) == 1; },
                      [&] { return another->heardFromServer(); }))
      << "the connection of 127.0.0.5 not counted";
  EXPECT_EQ(server->openConnections(QStringLiteral("127.0.0.3")), 127);
  EXPECT_EQ(server->openConnections(QStringLiteral("127.0.0.4")), 128);
  for (size_t i = 2; i < third.size(); ++i) EXPECT_FALSE(third[i]->heardFromServer()) << i;
  for (size_t i = 0; i < fourth.size(); ++i) EXPECT_FALSE(fourth[i]->heardFromServer()) << i;
  EXPECT_FALSE(oneMore->heardFromServer());
}

// An idle kept-alive connection waits for its next request: at its source's cap, a new connection
// takes the place of the one idle longest instead of being refused.
TEST(HttpServerConnections, AtItsCapAnIdleKeptAliveConnectionMakesRoom) {
  LocalHttp local(
      {.workers = 4, .arrivalSeconds = 60, .connectionsPerSource = 2, .waitingConnections = 16, .threads = 16});
  local.http.Get(
      "/page", [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
  const int port = local.start();
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 2; ++i) {
    idle.push_back(std::make_unique<RawClient>(port));
    ASSERT_TRUE(idle.back()->send(kLocalPage));
    ASSERT_TRUE(idle.back()->readReply(60)) << i;
    // Answered, then waiting for its next request; none of them made room for another.
    ASSERT_TRUE(
        waitFor([&] { return local.http.waitingFrom("127.0.0.1") == size_t(i + 1); }, [&] { return anyHeard(idle); }))
        << local.http.waitingFrom("127.0.0.1") << " idle";
  }

  RawClient newest(port);
  ASSERT_TRUE(newest.send(kLocalPage));
  ASSERT_TRUE(newest.readReply(60));
  EXPECT_EQ(newest.received().rfind("HTTP/1.1 200", 0), 0u) << newest.received();
  ASSERT_TRUE(
      closes(*idle[0], [&] { return local.http.connectionsFrom("127.0.0.1") > 2 || idle[1]->heardFromServer(); }))
      << local.http.connectionsFrom("127.0.0.1") << " open";
  EXPECT_EQ(statusLines(idle[0]->received()), 1) << idle[0]->received();
  // The other goes on with its next request.
  ASSERT_TRUE(idle[1]->send(kLocalPage));
  ASSERT_TRUE(idle[1]->readReply(60));
  EXPECT_EQ(statusLines(idle[1]->received()), 2) << idle[1]->received();
}

// A connection whose request is being answered, in its handler or while its reply is written, is
// never the one to make room: at its source's cap a new connection is refused, and a waiting one of
// another source beyond the waiting bound does not cut it off either. Each request comes after its
// connection waited for it (one whole on arrival: HttpServerSources below).
TEST(HttpServerConnections, AConnectionBeingAnsweredIsNeverCutOff) {
  enum class Phase { Handler, KeptAliveHandler, Writing };
  struct Case {
    const char* name;
    Phase phase;
  };
  const Case cases[] = {
      {"in its handler, its request having come in parts", Phase::Handler},
      {"in its handler, the next request of a kept-alive connection", Phase::KeptAliveHandler},
      {"while its reply is written, its request having come in parts", Phase::Writing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flowtest::AnswerGate gate;
    LocalHttp local(
        {.workers = 4, .arrivalSeconds = 60, .connectionsPerSource = 1, .waitingConnections = 1, .threads = 16});
    // Whatever happens, the held answer goes before the server stops.
    struct Opening {
      flowtest::AnswerGate& gate;
      ~Opening() { gate.open(); }
    } opening{gate};
    const auto hold = gate.hold();
    local.http.Get("/page", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("ok", "text/plain");
    });
    local.http.Get("/held", [hold](const httplib::Request&, httplib::Response& response) {
      hold();
      response.set_content("held", "text/plain");
    });
    local.http.Get("/written", [hold](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(8, "text/plain", [hold](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) {
          sink.write("half", 4);
          return true;
        }
        hold();
        sink.write("done", 4);
        return true;
      });
    });
    const int port = local.start();

    RawClient answered(port);
    if (c.phase == Phase::KeptAliveHandler) {
      ASSERT_TRUE(answered.send(kLocalPage));
      ASSERT_TRUE(answered.readReply(60));
      ASSERT_TRUE(
          waitFor([&] { return local.http.waitingFrom("127.0.0.1") == 1; }, [&] { return answered.heardFromServer(); }))
          << "not idle";
    }
    ASSERT_TRUE(answered.send(std::string("GET ") + (c.phase == Phase::Writing ? "/written" : "/held") +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    ASSERT_TRUE(
        waitFor([&] { return local.http.waitingFrom("127.0.0.1") == 1; }, [&] { return answered.heardFromServer(); }))
        << "the request not arriving";
    ASSERT_TRUE(answered.send("\r\n"));
    // Held while written, it has heard the first half.
    ASSERT_TRUE(waitFor([&] { return gate.waiting() == 1; },
                        [&] { return c.phase != Phase::Writing && answered.heardFromServer(); }))
        << "the answer not held";

    RawClient refused(port);
    ASSERT_TRUE(refused.send(kLocalPage));
    ASSERT_TRUE(refused.readReply(60));
    EXPECT_EQ(refused.received().rfind("HTTP/1.1 503", 0), 0u) << refused.received();

    auto elsewhere = arriving(port, "127.0.0.2");
    ASSERT_TRUE(
        waitFor([&] { return local.http.waitingFrom("127.0.0.2") == 1; }, [&] { return elsewhere->heardFromServer(); }))
        << "the other not waiting";
    ASSERT_TRUE(elsewhere->send("\r\n"));
    ASSERT_TRUE(elsewhere->readReply(60));
    EXPECT_EQ(elsewhere->received().rfind("HTTP/1.1 200", 0), 0u) << elsewhere->received();

    gate.open();
    ASSERT_TRUE(answered.readReply(60));
    const std::string& text = answered.received();
    EXPECT_EQ(statusLines(text), c.phase == Phase::KeptAliveHandler ? 2 : 1) << text;
    EXPECT_EQ(text.substr(text.size() - 4), c.phase == Phase::Writing ? "done" : "held") << text;
  }
}

// Beyond the waiting bound the busiest source makes room, with the connection of its own that has
// waited longest, though another source's has waited longer.
TEST(HttpServerConnections, BeyondTheWaitingBoundTheBusiestSourceMakesRoom) {
  LocalHttp local(
      {.workers = 4, .arrivalSeconds = 60, .connectionsPerSource = 16, .waitingConnections = 4, .threads = 32});
  local.http.Get(
      "/page", [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
  const int port = local.start();
  auto lone = arriving(port, "127.0.0.3");
  ASSERT_TRUE(waitFor([&] { return local.http.waitingConnections() == 1; }, [&] { return lone->heardFromServer(); }))
      << "the lone one not waiting";
  std::vector<std::unique_ptr<RawClient>> busy;
  for (int i = 0; i < 3; ++i) {
    busy.push_back(arriving(port, "127.0.0.2"));
    ASSERT_TRUE(waitFor([&] { return local.http.waitingConnections() == size_t(i + 2); },
                        [&] { return lone->heardFromServer() || anyHeard(busy); }))
        << local.http.waitingConnections() << " waiting";
  }

  auto newest = arriving(port, "127.0.0.4");
  ASSERT_TRUE(closes(*busy[0],
                     [&] {
                       return local.http.waitingConnections() > 4 || lone->heardFromServer() || anyHeard(busy, 1) ||
                              newest->heardFromServer();
                     }))
      << local.http.waitingConnections() << " waiting";
  EXPECT_EQ(statusLines(busy[0]->received()), 0) << busy[0]->received();
  ASSERT_TRUE(
      waitFor([&] { return local.http.waitingFrom("127.0.0.4") == 1; }, [&] { return newest->heardFromServer(); }))
      << "the newest not counted";
  EXPECT_EQ(local.http.waitingConnections(), 4u);
  EXPECT_EQ(local.http.waitingFrom("127.0.0.2"), 2u);
  EXPECT_FALSE(lone->heardFromServer());
  for (size_t i = 1; i < busy.size(); ++i) EXPECT_FALSE(busy[i]->heardFromServer()) << i;

  for (RawClient* client : {lone.get(), busy[1].get(), busy[2].get(), newest.get()}) {
    ASSERT_TRUE(client->send("\r\n"));
    ASSERT_TRUE(client->readReply(60));
    EXPECT_EQ(client->received().rfind("HTTP/1.1 200", 0), 0u) << client->received();
  }
}

// A connection that waits for a thread waits for its request too: it counts against the bound, and
// when it is the one to make room it is closed without ever being served. The others are served as
// threads come free.
TEST(HttpServerConnections, AConnectionWaitingForAThreadCountsAndCanMakeRoom) {
  LocalHttp local(
      {.workers = 1, .arrivalSeconds = 60, .connectionsPerSource = 16, .waitingConnections = 5, .threads = 2});
  local.http.Get(
      "/page", [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
  const int port = local.start();
  // Two on the two threads, then three without one.
  std::vector<std::unique_ptr<RawClient>> onThreads;
  for (int i = 0; i < 2; ++i) onThreads.push_back(arriving(port, "127.0.0.2"));
  ASSERT_TRUE(waitFor([&] { return local.http.waitingFrom("127.0.0.2") == 2; }, [&] { return anyHeard(onThreads); }))
      << "not two on threads";
  std::vector<std::unique_ptr<RawClient>> queued;
  for (int i = 0; i < 3; ++i) {
    queued.push_back(arriving(port, "127.0.0.3"));
    ASSERT_TRUE(waitFor([&] { return local.http.waitingFrom("127.0.0.3") == size_t(i + 1); },
                        [&] { return anyHeard(onThreads) || anyHeard(queued); }))
        << local.http.waitingFrom("127.0.0.3") << " queued";
  }

  auto newest = arriving(port, "127.0.0.4");
  ASSERT_TRUE(closes(*queued[0],
                     [&] {
                       return local.http.waitingConnections() > 5 || anyHeard(onThreads) || anyHeard(queued, 1) ||
                              newest->heardFromServer();
                     }))
      << local.http.waitingConnections() << " waiting";
  EXPECT_EQ(statusLines(queued[0]->received()), 0) << queued[0]->received();
  ASSERT_TRUE(
      waitFor([&] { return local.http.waitingFrom("127.0.0.4") == 1; }, [&] { return newest->heardFromServer(); }))
      << "the newest not counted";
  EXPECT_EQ(local.http.waitingConnections(), 5u);

  // Each ends its connection once answered, and its thread takes the next.
  std::vector<RawClient*> rest{onThreads[0].get(), onThreads[1].get(), queued[1].get(), queued[2].get(), newest.get()};
  for (RawClient* client : rest) ASSERT_TRUE(client->send("Connection: close\r\n\r\n"));
  for (RawClient* client : rest) {
    ASSERT_TRUE(client->readUntilClosed(Clock::now() + std::chrono::seconds(60)));
    EXPECT_EQ(client->received().rfind("HTTP/1.1 200", 0), 0u) << client->received();
  }
  EXPECT_EQ(local.http.waitingConnections(), 0u);
}

// A connection whose request was whole when it came is being answered from then on, before its
// handler runs: at its source's cap it is not the one to make room, though it came first.
TEST(HttpServerSources, AConnectionWhoseRequestCameWholeDoesNotMakeRoom) {
  flowtest::AnswerGate gate;
  LocalHttp local(
      {.workers = 4, .arrivalSeconds = 60, .connectionsPerSource = 2, .waitingConnections = 16, .threads = 16});
  // Whatever happens, the held request goes on before the server stops.
  struct Opening {
    flowtest::AnswerGate& gate;
    ~Opening() { gate.open(); }
  } opening{gate};
  // The held request waits after it has been read and before its handler runs.
  local.http.set_pre_routing_handler([hold = gate.hold()](const httplib::Request& request, httplib::Response&) {
    if (request.path == "/held") hold();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto answer = [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); };
  local.http.Get("/held", answer);
  local.http.Get("/page", answer);
  const int port = local.bind();
  ASSERT_GT(port, 0);
  // The request is whole in the listening socket's queue before the server accepts anything: on a
  // busy machine a connection accepted at once could be looked at before its request came.
  RawClient held(port);
  ASSERT_TRUE(held.send("GET /held HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  local.serve();
  ASSERT_TRUE(waitFor([&] { return gate.waiting() == 1; }, [&] { return held.heardFromServer(); }))
      << "the request not held";
  // A later connection whose request is still arriving.
  RawClient arriving(port);
  ASSERT_TRUE(arriving.send("GET /page HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: a"));
  ASSERT_TRUE(waitFor([&] { return local.http.connectionsFrom("127.0.0.1") == 2; },
                      [&] { return held.heardFromServer() || arriving.heardFromServer(); }))
      << local.http.connectionsFrom("127.0.0.1") << " open";
  // The third makes room: the one still arriving goes, the held one stays.
  RawClient third(port);
  ASSERT_TRUE(third.send("GET /page HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  ASSERT_TRUE(third.readReply(60));
  EXPECT_EQ(third.received().rfind("HTTP/1.1 200", 0), 0u) << third.received();
  ASSERT_TRUE(closes(arriving, [&] { return local.http.connectionsFrom("127.0.0.1") > 2 || held.heardFromServer(); }))
      << local.http.connectionsFrom("127.0.0.1") << " open";
  EXPECT_EQ(statusLines(arriving.received()), 0) << arriving.received();
  gate.open();
  ASSERT_TRUE(held.readReply(60));
  EXPECT_EQ(held.received().rfind("HTTP/1.1 200", 0), 0u) << held.received();
}

// The server's own HTTP layer: however many requests have arrived, at most `workers` handlers run at
// once, and each waiting one runs when a place comes free.
TEST(HttpServerWorkers, AtMostTheWorkersPlacesAnswerAtOnce) {
  constexpr int kPlaces = 2;
  constexpr int kRequests = 3;
  HttpServer http(
      {.workers = kPlaces, .arrivalSeconds = 60, .connectionsPerSource = 16, .waitingConnections = 16, .threads = 16});
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;
  int inside = 0;
  int most = 0;
  int released = 0;
  int answered = 0;
  // Waits on `changed` until `done` holds; gives up once the test has failed (tests/support/Wait.h).
  const auto waitLocked = [&](std::unique_lock<std::mutex>& lock, const std::function<bool()>& done) {
    const auto until = Clock::now() + flowtest::kThreadWaitLimit;
    while (!done()) {
      if (flowtest::waitsCutShort() || Clock::now() > until) return false;
      changed.wait_for(lock, std::chrono::milliseconds(50));
    }
    return true;
  };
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
  std::thread serving([&] { http.listenAfterBind(); });
  std::vector<std::thread> clients;
  // However the test ends, every held request goes, then the clients and the server end.
  struct Ending {
    std::function<void()> end;
    ~Ending() { end(); }
  } ending{[&] {
    {
      std::lock_guard lock(mutex);
      released += kRequests;
    }
    changed.notify_all();
    for (auto& client : clients) client.join();
    http.stop();
    serving.join();
  }};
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
    ASSERT_TRUE(waitLocked(lock, [&] { return arrived == kRequests && inside >= kPlaces; }));
  }
  // Time for a request that was let in beyond the places to show itself (a wrong server only).
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::unique_lock lock(mutex);
  EXPECT_EQ(inside, kPlaces);
  // One by one: each place given back lets the one waiting in.
  for (int i = 0; i < kRequests; ++i) {
    ++released;
    changed.notify_all();
    EXPECT_TRUE(waitLocked(lock, [&] { return answered == i + 1; })) << i;
  }
  EXPECT_EQ(most, kPlaces);
}

}  // namespace
