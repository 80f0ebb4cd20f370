#pragma once

// Both sides of a slow exchange. TricklingPeer, for the overall time limit of requests: a loopback
// HTTP server that answers every GET and POST at once with 200 and its headers, then sends its body
// one byte at a time, a byte every `pace`. With a short request time limit set
// (ShortRequestTimeLimit), a request to it ends in the time-out well before the body is complete.
// RawClient, for servers' bounds on connections: a client from an address of the test's choosing
// that sends what the test says when it says so (part of a request, the rest later, or nothing).

#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <source_location>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/foundation/RequestTimeLimit.h"
#include "tests/support/ServerThread.h"
#include "tests/support/Wait.h"

namespace flowtest {

// Sets the request time limit for the life of a test and puts the default back afterwards.
class ShortRequestTimeLimit {
public:
  explicit ShortRequestTimeLimit(std::chrono::milliseconds limit) {
    kit::transport::setRequestTimeLimitForTesting(limit);
  }
  ~ShortRequestTimeLimit() { kit::transport::setRequestTimeLimitForTesting(kit::transport::kRequestTimeLimit); }
  ShortRequestTimeLimit(const ShortRequestTimeLimit&) = delete;
  ShortRequestTimeLimit& operator=(const ShortRequestTimeLimit&) = delete;
};

class TricklingPeer {
public:
  // The whole body takes bodyBytes × pace: far past any short limit, yet it ends, so that a
  // request without an overall limit gets its reply (and a test of the limit fails) instead of
  // hanging.
  explicit TricklingPeer(size_t bodyBytes = 6, std::chrono::milliseconds pace = std::chrono::seconds(1))
      : bodyBytes_(bodyBytes), pace_(pace) {
    auto handler = [this](const httplib::Request&, httplib::Response& response) {
      ++requests_;
      response.status = 200;
      response.set_content_provider(bodyBytes_, "application/octet-stream",
                                    [this](size_t, size_t, httplib::DataSink& sink) {
                                      if (!pause()) return false;
                                      ++bytesSent_;
                                      return sink.write("x", 1);
                                    });
    };
    server_.Get(R"(/.*)", handler);
    server_.Post(R"(/.*)", handler);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    requireServing(server_, "the trickling peer");
  }
  ~TricklingPeer() {
    stopping_ = true;
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  TricklingPeer(const TricklingPeer&) = delete;
  TricklingPeer& operator=(const TricklingPeer&) = delete;

  [[nodiscard]] QString url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
  }
  [[nodiscard]] QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  [[nodiscard]] int requests() const { return requests_; }
  [[nodiscard]] size_t bytesSent() const { return bytesSent_; }

private:
  // Waits one pace, in short steps so that the peer stops at once when the test ends; false then.
  bool pause() const {
    const auto until = std::chrono::steady_clock::now() + pace_;
    while (std::chrono::steady_clock::now() < until) {
      if (stopping_) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !stopping_;
  }

  size_t bodyBytes_;
  std::chrono::milliseconds pace_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  std::atomic<size_t> bytesSent_{0};
};

// A bare TCP client: the test decides every byte and sees whether the server closed. Its reads end
// at their deadline, or at once when a check of the test has failed (tests/support/Wait.h).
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
    address.sin_port = htons(std::uint16_t(port));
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
  bool readUntilClosed(std::chrono::steady_clock::time_point until,
                       std::source_location where = std::source_location::current()) {
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
      if (waitsCutShort()) {
        reportCutShort("the server to close the connection", where);
        return false;
      }
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, kReadSliceMs) <= 0) continue;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
      if (n < 0) return errno == EINTR ? false : true;
      received_.append(buffer, size_t(n));
    }
    return false;
  }
  // Reads the next whole reply with a Content-Length body (or until `seconds` pass).
  bool readReply(int seconds, std::source_location where = std::source_location::current()) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
      const size_t end = received_.find("\r\n\r\n", replied_);
      if (end != std::string::npos) {
        const size_t at = received_.find("Content-Length: ", replied_);
        const size_t length = at == std::string::npos || at > end ? 0 : std::stoul(received_.substr(at + 16));
        if (received_.size() >= end + 4 + length) {
          replied_ = end + 4 + length;
          return true;
        }
      }
      if (waitsCutShort()) {
        reportCutShort("the server's reply", where);
        return false;
      }
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, kReadSliceMs) <= 0) continue;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      received_.append(buffer, size_t(n));
    }
    return false;
  }
  [[nodiscard]] const std::string& received() const { return received_; }

private:
  // How long a read waits before it looks again at its deadline and at the test's checks.
  static constexpr int kReadSliceMs = 100;

  int fd_ = -1;
  bool connected_ = false;
  std::string received_;
  // Where the replies read so far end.
  size_t replied_ = 0;
};

}  // namespace flowtest
