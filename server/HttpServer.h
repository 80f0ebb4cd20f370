#pragma once

#include <chrono>
#include <cstddef>
#include <httplib.h>
#include <map>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

// The HTTP library's server with connections handled our way. Each connection runs on a thread of
// its own (ConnectionThreads), and a request must arrive whole, headers and body, within
// arrivalSeconds of its first byte, or its connection is closed: a client that sends a byte now
// and then holds nothing for long. A kept-alive connection has one deadline, the keep-alive time,
// for its idle wait and the whole of its next request, so that requests trickled one after another
// cannot keep its thread for a keep-alive count of arrival times. One source (an address) holds at
// most connectionsPerSource connections: at the cap its new connection takes the place of the one of
// its connections that has waited longest for a request (idle, or with a request still arriving),
// or, when all of them are being answered, is refused with 503. A route's handler runs while
// holding one of `workers` places, so that a request that has arrived waits only for others being
// answered, never for ones still arriving. A reply marked with closeAfterReply() ends its connection.
class HttpServer : public httplib::Server {
public:
  HttpServer(size_t workers, double arrivalSeconds, size_t connectionsPerSource);

  // As the library's, the handler taking a worker's place while it runs.
  HttpServer& Get(const std::string& pattern, Handler handler);
  HttpServer& Post(const std::string& pattern, Handler handler);
  HttpServer& Delete(const std::string& pattern, Handler handler);

  // As the library's listen_after_bind(), with a queue of connections not yet taken as long as the
  // system allows: the library's own few would drop connections of a burst, whose clients try again
  // only a second later.
  bool listenAfterBind();

  // The connection closes once this reply is written ("Connection: close"): a refused client
  // must not hold it open. From a handler.
  static void closeAfterReply(httplib::Response& response);

  // As many workers as the library would start: one fewer than the cores, at least eight.
  static size_t defaultWorkers();

  // Connections from the source (its address, "127.0.0.1") open now.
  [[nodiscard]] size_t connectionsFrom(const std::string& source) const;

private:
  using Clock = std::chrono::steady_clock;

  // One open connection as the table of sources sees it; it lives on its thread's stack.
  struct Connection {
    socket_t sock;
    std::string source;
    // Since when it waits for a request (idle, or one arriving); none while one is answered.
    std::optional<Clock::time_point> waitingSince;
  };

  // The connections open now, by source, and the cap on each source.
  class Sources {
  public:
    explicit Sources(size_t cap) : cap_(cap) {}
    // Counts the connection in; at the cap the source's connection that has waited longest is shut
    // down (its thread sees the end and closes it) and leaves the table. False when the source is at
    // its cap with every connection being answered: the new one must be refused.
    bool admit(Connection& connection);
    void leave(Connection& connection);
    void setWaiting(Connection& connection, bool waiting);
    [[nodiscard]] size_t count(const std::string& source) const;

  private:
    const size_t cap_;
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Connection*>> bySource_;
  };

  Handler withWorker(Handler handler);
  // The library's connection loop, replaced (see the check of its version in HttpServer.cpp).
  bool process_and_close_socket(socket_t sock) override;

  // The connection whose request the handler on this thread answers.
  static thread_local Connection* serving_;

  // The workers' places.
  std::counting_semaphore<> workers_;
  const double arrivalSeconds_;
  Sources sources_;
};
