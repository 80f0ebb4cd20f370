#pragma once

// A peer whose replies trickle, for the overall time limit of requests: a loopback HTTP server
// that answers every GET and POST at once with 200 and its headers, then sends its body one byte
// at a time, a byte every `pace`. With a short request time limit set (ShortRequestTimeLimit), a
// request to it ends in the time-out well before the body is complete.

#include <QString>

#include <atomic>
#include <chrono>
#include <httplib.h>
#include <string>
#include <thread>

#include "platform/foundation/RequestTimeLimit.h"
#include "tests/support/ServerThread.h"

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

}  // namespace flowtest
