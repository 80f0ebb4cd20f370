// The server under clients that misbehave at the connection: requests that arrive a byte at a time
// hold no worker and are cut off at their deadline, and refused push streams close their
// connection at once.
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tests/server/ServerHarness.h"

using servertest::Reply;
using servertest::ServerFixture;

namespace {

using Clock = std::chrono::steady_clock;

// A bare TCP client: the test decides every byte and sees whether the server closed.
class RawClient {
public:
  explicit RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
  // Reads one whole reply with a Content-Length body (or until `seconds` pass).
  bool readReply(int seconds) {
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    char buffer[4096];
    while (Clock::now() < until) {
      const size_t end = received_.find("\r\n\r\n");
      if (end != std::string::npos) {
        const size_t at = received_.find("Content-Length: ");
        const size_t length = at == std::string::npos || at > end ? 0 : std::stoul(received_.substr(at + 16));
        if (received_.size() >= end + 4 + length) return true;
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

}  // namespace
