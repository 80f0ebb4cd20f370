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
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// HttpServer replaces the library's connection loop: it overrides process_and_close_socket, a private
// virtual, which the library's accepting loop calls through the task queue (ours runs it in place,
// so that a connection is admitted as it is accepted), calls the protected process_request, and
// reads protected members (svr_sock_, the keep-alive count and time, the read and write timeouts).
// None of that is the library's interface:
// another version may rename them, change what they mean, or no longer call the override, and then
// the server would still build and quietly serve connections the library's way, without the
// deadlines and the cap on each source. So the version is checked here; whoever moves to another one
// reads its connection loop (Server::listen_internal, process_and_close_socket) against this file,
// then names the new version.
static_assert(std::string_view(CPPHTTPLIB_VERSION) == "0.11.4",
              "another cpp-httplib: check HttpServer's connection loop against it, then name its version here");

namespace {

using Clock = std::chrono::steady_clock;

// A wait on a connection looks at whether the server is stopping this often.
constexpr auto kStopCheck = std::chrono::milliseconds(100);

// Set by closeAfterReply() in a handler, read by the connection's loop on the same thread.
thread_local bool closeRequested = false;

// At most this much of a refused connection's request is read away before it is closed.
constexpr int kRefusalDrainReads = 16;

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

  // Waits until `until` for the first byte of a request (or the end of the connection); false when
  // none came or the server is stopping.
  bool waitForRequest(Clock::time_point until) { return begin_ < end_ || waitFor(POLLIN, until); }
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

// A connection past its source's cap is told so at once, without its request being read, and
// closed.
void refuse(socket_t sock) {
  static const std::string answer = [] {
    const std::string body = "too many connections from this address\n";
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nRetry-After: 1\r\nConnection: close\r\n\r\n" + body;
  }();
  (void)::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  // The end follows the answer, and what the client has sent already is read away: a close with
  // unread bytes would reset the connection, and the client might lose the answer.
  ::shutdown(sock, SHUT_WR);
  std::array<char, 4096> buffer{};
  for (int read = 0; read < kRefusalDrainReads; ++read) {
    if (::recv(sock, buffer.data(), buffer.size(), MSG_DONTWAIT) <= 0) break;
  }
  ::close(sock);
}

// Whether a whole request, headers and a body of the length they give, waits in the socket already
// (looked at, not taken). A body sent in chunks or larger than the look counts as not there yet.
bool hasWholeRequest(socket_t sock) {
  std::array<char, 8192> buffer{};
  const ssize_t n = ::recv(sock, buffer.data(), buffer.size(), MSG_PEEK | MSG_DONTWAIT);
  if (n <= 0) return false;
  const std::string_view text(buffer.data(), size_t(n));
  const size_t headEnd = text.find("\r\n\r\n");
  if (headEnd == std::string_view::npos) return false;
  std::string head(text.substr(0, headEnd));
  std::transform(head.begin(), head.end(), head.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
  if (head.find("\r\ntransfer-encoding:") != std::string::npos) return false;
  size_t length = 0;
  if (const size_t at = head.find("\r\ncontent-length:"); at != std::string::npos) {
    size_t digit = head.find_first_not_of(" \t", at + 17);
    if (digit == std::string::npos || head[digit] < '0' || head[digit] > '9') return false;
    for (; digit < head.size() && head[digit] >= '0' && head[digit] <= '9'; ++digit) {
      length = length * 10 + size_t(head[digit] - '0');
      if (length > buffer.size()) return false;
    }
  }
  return text.size() >= headEnd + 4 + length;
}

// The library's task queue: the library hands over each accepted connection as a task, which runs
// at once, on the accepting thread (HttpServer::process_and_close_socket admits it and gives it a
// thread of its own).
class InPlace : public httplib::TaskQueue {
public:
  void enqueue(std::function<void()> task) override { task(); }
  void shutdown() override {}
};

}  // namespace

thread_local HttpServer::Connection* HttpServer::serving_ = nullptr;

bool HttpServer::Table::admit(const std::shared_ptr<Connection>& connection, std::function<void()> serve) {
  std::lock_guard lock(mutex_);
  if (const auto found = bySource_.find(connection->source);
      found != bySource_.end() && found->second.open.size() >= perSource_) {
    const std::vector<Connection*>& open = found->second.open;
    const auto longest = std::min_element(open.begin(), open.end(), [](const Connection* a, const Connection* b) {
      // Those being answered last: they are never the ones to make room.
      if (a->waitingSince.has_value() != b->waitingSince.has_value()) return a->waitingSince.has_value();
      return a->waitingSince < b->waitingSince;
    });
    if (!(*longest)->waitingSince) return false;
    dropLocked(**longest);
  }
  // Counted in before its thread can begin: begin() finds it here.
  const auto ticket = threads_.enqueue(std::move(serve));
  if (!ticket) return false;
  connection->queued = ticket;
  Source& source = bySource_[connection->source];
  source.open.push_back(connection.get());
  if (connection->waitingSince) {
    ++source.waiting;
    ++waiting_;
    makeRoomLocked();
  }
  return true;
}

bool HttpServer::Table::begin(Connection& connection) {
  std::lock_guard lock(mutex_);
  connection.queued.reset();
  return !connection.dropped;
}

void HttpServer::Table::setWaiting(Connection& connection, bool waiting) {
  std::lock_guard lock(mutex_);
  const auto found = bySource_.find(connection.source);
  if (connection.dropped || found == bySource_.end()) return;
  const bool was = connection.waitingSince.has_value();
  // A wait begun anew (a reply that no handler gave, then the next request) counts from now.
  if (waiting) {
    connection.waitingSince = Clock::now();
  } else {
    connection.waitingSince.reset();
  }
  if (was == waiting) return;
  if (waiting) {
    ++found->second.waiting;
    ++waiting_;
    makeRoomLocked();
  } else {
    --found->second.waiting;
    --waiting_;
  }
}

void HttpServer::Table::removeLocked(Connection& connection) {
  const auto found = bySource_.find(connection.source);
  if (found == bySource_.end()) return;
  Source& source = found->second;
  if (std::erase(source.open, &connection) > 0 && connection.waitingSince) {
    --source.waiting;
    --waiting_;
  }
  if (source.open.empty()) bySource_.erase(found);
}

void HttpServer::Table::dropLocked(Connection& connection) {
  removeLocked(connection);
  connection.dropped = true;
  const socket_t sock = connection.sock;
  // Not begun: it never will be, and its socket is closed here (the task that goes with it holds
  // the connection: it is not used after this).
  if (connection.queued && threads_.withdraw(*connection.queued)) {
    ::close(sock);
    return;
  }
  // Its thread wakes to the end of the connection and closes it; the socket is still open, as that
  // thread leaves the table (under this lock) before it closes.
  ::shutdown(sock, SHUT_RDWR);
}

void HttpServer::Table::makeRoomLocked() {
  while (waiting_ > waitingCap_) {
    // The source with the most waiting, and of those the one whose connection has waited longest.
    Connection* longest = nullptr;
    size_t most = 0;
    for (auto& [address, source] : bySource_) {
      if (source.waiting == 0 || source.waiting < most) continue;
      Connection* its = nullptr;
      for (Connection* open : source.open) {
        if (open->waitingSince && (!its || open->waitingSince < its->waitingSince)) its = open;
      }
      if (!its) continue;
      if (source.waiting > most || its->waitingSince < longest->waitingSince) longest = its;
      most = source.waiting;
    }
    if (!longest) return;
    dropLocked(*longest);
  }
}

void HttpServer::Table::leave(Connection& connection) {
  std::lock_guard lock(mutex_);
  removeLocked(connection);
}

size_t HttpServer::Table::count(const std::string& source) const {
  std::lock_guard lock(mutex_);
  const auto found = bySource_.find(source);
  return found == bySource_.end() ? 0 : found->second.open.size();
}

size_t HttpServer::Table::waiting(const std::string& source) const {
  std::lock_guard lock(mutex_);
  const auto found = bySource_.find(source);
  return found == bySource_.end() ? 0 : found->second.waiting;
}

size_t HttpServer::Table::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

size_t HttpServer::connectionsFrom(const std::string& source) const { return table_.count(source); }
size_t HttpServer::waitingFrom(const std::string& source) const { return table_.waiting(source); }
size_t HttpServer::waitingConnections() const { return table_.waiting(); }

HttpServer::HttpServer(const Limits& limits)
    : workers_(std::ptrdiff_t(std::max<size_t>(1, limits.workers))),
      arrivalSeconds_(limits.arrivalSeconds > 0 ? limits.arrivalSeconds : 1),
      threads_(std::max<size_t>(1, limits.workers), std::max<size_t>(1, limits.threads)),
      table_(threads_, std::max<size_t>(1, limits.connectionsPerSource),
             std::max<size_t>(1, limits.waitingConnections)) {
  new_task_queue = [] { return new InPlace; };
}

HttpServer::~HttpServer() {
  // The connections' threads use this object: they end before any of it goes.
  threads_.shutdown();
}

bool HttpServer::listenAfterBind() {
  // Listening again on the bound socket only lengthens its queue.
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
  return listen_after_bind();
}

size_t HttpServer::defaultWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::max<size_t>(8, cores > 0 ? cores - 1 : 0);
}

HttpServer::Handler HttpServer::answering(Handler handler, bool inPlace) {
  return [this, handler = std::move(handler), inPlace](const httplib::Request& request, httplib::Response& response) {
    // The request has arrived whole: its connection is being answered, not one to make room.
    if (serving_) table_.setWaiting(*serving_, false);
    if (!inPlace) {
      handler(request, response);
      return;
    }
    ++waitingForWorkers_;
    workers_.acquire();
    --waitingForWorkers_;
    struct Place {
      std::counting_semaphore<>& places;
      ~Place() { places.release(); }
    } place{workers_};
    handler(request, response);
  };
}

HttpServer& HttpServer::Get(const std::string& pattern, Handler handler) {
  httplib::Server::Get(pattern, answering(std::move(handler)));
  return *this;
}

HttpServer& HttpServer::Post(const std::string& pattern, Handler handler) {
  httplib::Server::Post(pattern, answering(std::move(handler)));
  return *this;
}

HttpServer& HttpServer::Delete(const std::string& pattern, Handler handler) {
  httplib::Server::Delete(pattern, answering(std::move(handler)));
  return *this;
}

HttpServer& HttpServer::GetOutsideWorkers(const std::string& pattern, Handler handler) {
  httplib::Server::Get(pattern, answering(std::move(handler), false));
  return *this;
}

void HttpServer::closeAfterReply(httplib::Response& response) {
  response.set_header("Connection", "close");
  closeRequested = true;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  // A connection whose request is there whole already is one being answered from the start: at its
  // source's cap it is not the one to make room, however soon a burst of others follows.
  auto connection = std::make_shared<Connection>(Connection{sock, {}, std::nullopt, std::nullopt, false});
  if (!hasWholeRequest(sock)) connection->waitingSince = Clock::now();
  {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int port = 0;
    if (::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      addressOf(address, connection->source, port);
    }
  }
  if (!table_.admit(connection, [this, connection] { serve(*connection); })) {
    refuse(sock);
    return false;
  }
  return true;
}

void HttpServer::serve(Connection& connection) {
  const socket_t sock = connection.sock;
  if (!table_.begin(connection)) {
    // Dropped as its thread took it: shut down already, not yet closed.
    ::close(sock);
    return;
  }
  ConnectionStream stream(sock, svr_sock_, secondsOf(read_timeout_sec_, read_timeout_usec_),
                          secondsOf(write_timeout_sec_, write_timeout_usec_));
  const auto arrival = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(arrivalSeconds_));
  const auto keepAlive = std::chrono::seconds(keep_alive_timeout_sec_);
  serving_ = &connection;
  for (size_t served = 0; served < keep_alive_max_count_; ++served) {
    if (served > 0) table_.setWaiting(connection, true);
    const auto idleUntil = Clock::now() + keepAlive;
    if (!stream.waitForRequest(idleUntil)) break;
    // A first request has the arrival time from its first byte; a kept-alive connection's next one
    // must be whole by the end of the same keep-alive time as its idle wait.
    const auto arrivalUntil = Clock::now() + arrival;
    stream.expectRequestBy(served == 0 ? arrivalUntil : std::min(idleUntil, arrivalUntil));
    closeRequested = false;
    bool closed = false;
    const bool ok = process_request(stream, served + 1 == keep_alive_max_count_, closed, {});
    // A request that did not arrive in time ends its connection, whatever the library answered.
    if (!ok || closed || closeRequested || stream.late()) break;
  }
  serving_ = nullptr;
  closeRequested = false;
  // Out of the table before the socket closes: a new connection may make room only on an open one.
  table_.leave(connection);
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}
