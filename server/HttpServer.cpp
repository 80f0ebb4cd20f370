#include "server/HttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A wait on a connection looks at whether the server is stopping this often.
constexpr auto kStopCheck = std::chrono::milliseconds(100);

// Set by closeAfterReply() in a handler, read by the connection's loop on the same thread.
thread_local bool closeRequested = false;

Clock::duration secondsOf(time_t seconds, time_t microseconds) {
  return std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds);
}

void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (address.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    inet_ntop(AF_INET, &in->sin_addr, text.data(), text.size());
    port = ntohs(in->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &in6->sin6_addr, text.data(), text.size());
    port = ntohs(in6->sin6_port);
  }
  ip = text.data();
}

// One connection as the library reads requests from it and writes replies to it. Reads wait at
// most the read timeout each and never past the deadline of the request under way; bytes read
// ahead stay for the next request.
class ConnectionStream : public httplib::Stream {
public:
  ConnectionStream(socket_t sock, const std::atomic<socket_t>& serving, Clock::duration readTimeout,
                   Clock::duration writeTimeout)
      : sock_(sock), serving_(serving), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

  // Waits up to `wait` for the first byte of a request (or the end of the connection); false when
  // none came or the server is stopping.
  bool waitForRequest(Clock::duration wait) { return begin_ < end_ || waitFor(POLLIN, Clock::now() + wait); }
  // The request under way must have arrived by then.
  void expectRequestBy(Clock::time_point deadline) {
    deadline_ = deadline;
    late_ = false;
  }
  // A read of the request under way met its deadline.
  [[nodiscard]] bool late() const { return late_; }

  bool is_readable() const override { return begin_ < end_ || waitForBytes(); }

  bool is_writable() const override {
    if (!waitFor(POLLOUT, Clock::now() + writeTimeout_)) return false;
    // A connection the client closed reads as its end (a peek, so that nothing is taken).
    pollfd entry{sock_, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0) return true;
    char byte = 0;
    return ::recv(sock_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  }

  ssize_t read(char* ptr, size_t size) override {
    if (begin_ == end_) {
      if (!waitForBytes()) return -1;
      ssize_t n = 0;
      do {
        n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      begin_ = 0;
      end_ = size_t(n);
    }
    const size_t taken = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_.data() + begin_, taken);
    begin_ += taken;
    return ssize_t(taken);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!waitFor(POLLOUT, Clock::now() + writeTimeout_)) return -1;
    ssize_t n = 0;
    do {
      n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) addressOf(address, ip, port);
  }

  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) addressOf(address, ip, port);
  }

  socket_t socket() const override { return sock_; }

private:
  // Waits for bytes of the request under way: the read timeout at most, and never past its deadline.
  bool waitForBytes() const {
    if (waitFor(POLLIN, std::min(deadline_, Clock::now() + readTimeout_))) return true;
    if (Clock::now() >= deadline_) late_ = true;
    return false;
  }

  // Polls for the events until `until`, in slices, so that a stopping server is not kept waiting.
  bool waitFor(short events, Clock::time_point until) const {
    for (;;) {
      if (serving_ == INVALID_SOCKET) return false;
      const auto left = until - Clock::now();
      if (left <= Clock::duration::zero()) return false;
      const auto slice = std::min<Clock::duration>(left, kStopCheck);
      pollfd entry{sock_, events, 0};
      const int ready = ::poll(&entry, 1, int(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

  const socket_t sock_;
  const std::atomic<socket_t>& serving_;
  const Clock::duration readTimeout_;
  const Clock::duration writeTimeout_;
  Clock::time_point deadline_ = Clock::time_point::max();
  mutable bool late_ = false;
  std::array<char, 4096> buffer_{};
  size_t begin_ = 0;
  size_t end_ = 0;
};

}  // namespace

void HttpServer::Workers::take() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [this] { return free_ > 0; });
  --free_;
}

void HttpServer::Workers::give() {
  {
    std::lock_guard lock(mutex_);
    ++free_;
  }
  freed_.notify_one();
}

HttpServer::HttpServer(size_t workers, double arrivalSeconds)
    : workers_(std::max<size_t>(1, workers)), arrivalSeconds_(arrivalSeconds > 0 ? arrivalSeconds : 1) {}

size_t HttpServer::defaultWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::max<size_t>(8, cores > 0 ? cores - 1 : 0);
}

HttpServer::Handler HttpServer::withWorker(Handler handler) {
  return [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    struct Place {
      Workers& workers;
      explicit Place(Workers& w) : workers(w) { workers.take(); }
      ~Place() { workers.give(); }
    } place(workers_);
    handler(request, response);
  };
}

HttpServer& HttpServer::Get(const std::string& pattern, Handler handler) {
  httplib::Server::Get(pattern, withWorker(std::move(handler)));
  return *this;
}

HttpServer& HttpServer::Post(const std::string& pattern, Handler handler) {
  httplib::Server::Post(pattern, withWorker(std::move(handler)));
  return *this;
}

HttpServer& HttpServer::Delete(const std::string& pattern, Handler handler) {
  httplib::Server::Delete(pattern, withWorker(std::move(handler)));
  return *this;
}

void HttpServer::closeAfterReply(httplib::Response& response) {
  response.set_header("Connection", "close");
  closeRequested = true;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  ConnectionStream stream(sock, svr_sock_, secondsOf(read_timeout_sec_, read_timeout_usec_),
                          secondsOf(write_timeout_sec_, write_timeout_usec_));
  const auto arrival = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(arrivalSeconds_));
  bool ok = false;
  for (size_t left = keep_alive_max_count_; left > 0; --left) {
    if (!stream.waitForRequest(std::chrono::seconds(keep_alive_timeout_sec_))) break;
    stream.expectRequestBy(Clock::now() + arrival);
    closeRequested = false;
    bool closed = false;
    ok = process_request(stream, left == 1, closed, {});
    // A request that did not arrive in time ends its connection, whatever the library answered.
    if (!ok || closed || closeRequested || stream.late()) break;
  }
  closeRequested = false;
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}
