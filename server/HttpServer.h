#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

#include "server/ConnectionThreads.h"

// The HTTP library's server with connections handled our way. Each connection runs on a thread of
// its own (ConnectionThreads), and a request must arrive whole, headers and body, within
// arrivalSeconds of its first byte, or its connection is closed: a client that sends a byte now
// and then holds nothing for long. A kept-alive connection has one deadline, the keep-alive time,
// for its idle wait and the whole of its next request, so that requests trickled one after another
// cannot keep its thread for a keep-alive count of arrival times.
//
// A connection waits (for the whole of a request: just accepted, idle between requests, or with
// one still arriving) or is being answered (its request is whole, until its reply is written);
// one being answered is never cut off. Room is made when a connection is accepted, before it
// waits for a thread: one source (an address) holds at most connectionsPerSource connections, and
// at its cap the new one takes the place of the source's connection that has waited longest, or,
// when all of them are being answered, is refused with 503. At most waitingConnections wait in all
// (those without a thread yet included); beyond, the connection that has waited longest of the
// source with the most waiting is closed, so that a source that floods the server with slow
// connections pushes out its own, not others'. A route's handler (but for GetOutsideWorkers) runs
// while holding one of `workers` places, so that a request that has arrived waits only for others
// being answered, never for ones still arriving. A reply marked with closeAfterReply() ends its
// connection.
class HttpServer : public httplib::Server {
public:
  struct Limits {
    // Handlers that run at once.
    size_t workers;
    double arrivalSeconds;
    size_t connectionsPerSource;
    // Connections waiting for a whole request, all sources together.
    size_t waitingConnections;
    // Connections served at once, each on its thread; more wait for a thread.
    size_t threads;
  };

  explicit HttpServer(const Limits& limits);
  ~HttpServer() override;
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // As the library's, the handler taking a worker's place while it runs.
  HttpServer& Get(const std::string& pattern, Handler handler);
  HttpServer& Post(const std::string& pattern, Handler handler);
  HttpServer& Delete(const std::string& pattern, Handler handler);
  // As Get(), for a handler that bounds its own work, its requests waiting for that bound: it takes
  // no worker's place, so that however many of them wait, other requests find a worker.
  HttpServer& GetOutsideWorkers(const std::string& pattern, Handler handler);

  // As the library's listen_after_bind(), with a queue of connections not yet accepted as long as
  // the system allows: the library's own few would drop connections of a burst, whose clients try
  // again only a second later. The server's own new_task_queue must stay: it hands each accepted
  // connection to this class on the accepting thread.
  bool listenAfterBind();

  // The connection closes once this reply is written ("Connection: close"): a refused client
  // must not hold it open. From a handler.
  static void closeAfterReply(httplib::Response& response);

  // As many workers as the library would start: one fewer than the cores, at least eight.
  static size_t defaultWorkers();

  // Connections from the source (its address, "127.0.0.1") open now, and those of them waiting
  // for a request.
  [[nodiscard]] size_t connectionsFrom(const std::string& source) const;
  [[nodiscard]] size_t waitingFrom(const std::string& source) const;
  // Connections waiting for a request, all sources together.
  [[nodiscard]] size_t waitingConnections() const;
  // Requests whose handler waits for a worker's place now.
  [[nodiscard]] int waitingForWorkers() const { return waitingForWorkers_; }

private:
  using Clock = std::chrono::steady_clock;

  // One open connection as the table sees it, from its accepting until its thread closes it.
  struct Connection {
    socket_t sock;
    std::string source;
    // Since when it waits for a request (just accepted, idle, or with one arriving); none while
    // one is answered.
    std::optional<Clock::time_point> waitingSince;
    // While it waits for a thread: its task's ticket.
    std::optional<ConnectionThreads::Ticket> queued;
    // Closed to make room; its thread, if it has one, sees the end.
    bool dropped = false;
  };

  // The connections open now, by source, and the bounds on them.
  class Table {
  public:
    Table(ConnectionThreads& threads, size_t perSource, size_t waiting)
        : threads_(threads), perSource_(perSource), waitingCap_(waiting) {}
    // Counts the connection in and hands `serve` to a thread, making room as the class comment
    // says. False when its source is at the cap with every connection being answered (or the
    // threads have shut down): the caller refuses it.
    bool admit(const std::shared_ptr<Connection>& connection, std::function<void()> serve);
    // On the connection's thread as it begins; false when it was dropped meanwhile.
    bool begin(Connection& connection);
    void leave(Connection& connection);
    void setWaiting(Connection& connection, bool waiting);
    [[nodiscard]] size_t count(const std::string& source) const;
    [[nodiscard]] size_t waiting(const std::string& source) const;
    [[nodiscard]] size_t waiting() const;

  private:
    struct Source {
      std::vector<Connection*> open;
      size_t waiting = 0;
    };
    void removeLocked(Connection& connection);
    // Closes the connection to make room: a thread serving it sees the end; one still waiting for
    // a thread is taken back and closed here.
    void dropLocked(Connection& connection);
    // While more wait than the bound: drops the longest waiting of the source with the most.
    void makeRoomLocked();

    ConnectionThreads& threads_;
    const size_t perSource_;
    const size_t waitingCap_;
    mutable std::mutex mutex_;
    std::map<std::string, Source> bySource_;
    size_t waiting_ = 0;
  };

  // On the connection's own thread: its requests, one after another, until it ends.
  void serve(Connection& connection);
  // The handler as the table sees a request answered, in a worker's place while it runs unless
  // `inPlace` is false.
  Handler answering(Handler handler, bool inPlace = true);
  // The library's connection loop, replaced (see the check of its version in HttpServer.cpp): on
  // the accepting thread, the new connection is admitted and handed to its thread.
  bool process_and_close_socket(socket_t sock) override;

  // The connection whose request the handler on this thread answers.
  static thread_local Connection* serving_;

  // The workers' places.
  std::counting_semaphore<> workers_;
  std::atomic<int> waitingForWorkers_{0};
  const double arrivalSeconds_;
  // Shut down first of all (the destructor): its threads use the members.
  ConnectionThreads threads_;
  Table table_;
};
