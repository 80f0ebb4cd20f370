#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// The threads HttpServer serves its connections on: each task (one connection) runs on a thread of
// its own, at most maxConnections at once (further tasks wait their turn), so that a request slow
// to arrive, a connection kept open between requests or an open push stream holds up no other
// connection. How many answer at once is bounded elsewhere (HttpServer's workers); threads beyond
// `kept` end once idle for a while. A task that waits for its turn can be taken back.
class ConnectionThreads {
public:
  using Ticket = std::uint64_t;

  ConnectionThreads(size_t kept, size_t maxConnections);
  ~ConnectionThreads();
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;

  // The task's ticket; none once shut down (the task is dropped unrun).
  std::optional<Ticket> enqueue(std::function<void()> task);
  // Takes back a task no thread has begun, which is then never run; false when one has.
  bool withdraw(Ticket ticket);
  // Lets the queued tasks run, then waits for every thread, streams included (the caller ends
  // those first).
  void shutdown();

private:
  void startThreadLocked();
  [[nodiscard]] size_t liveLocked() const;
  void work();
  void reapLocked(std::vector<std::thread>& out);

  const size_t kept_;
  const size_t maxConnections_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<Ticket, std::function<void()>>> tasks_;
  Ticket nextTicket_ = 1;
  std::map<std::thread::id, std::thread> threads_;
  std::vector<std::thread::id> ended_;
  size_t idle_ = 0;
  bool shutdown_ = false;
};
