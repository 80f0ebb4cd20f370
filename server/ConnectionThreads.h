#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <httplib.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// The HTTP library's task queue for this server. The library hands over each connection as one
// task; each runs on a thread of its own, at most maxConnections at once (further connections wait
// their turn), so that a request slow to arrive, a connection kept open between requests or an open
// push stream holds up no other connection. How many answer at once is bounded elsewhere
// (HttpServer's workers); threads beyond `kept` end once idle for a while.
class ConnectionThreads : public httplib::TaskQueue {
public:
  ConnectionThreads(size_t kept, size_t maxConnections);
  ~ConnectionThreads() override;
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;

  void enqueue(std::function<void()> task) override;
  // Lets the queued tasks run, then waits for every thread, streams included (the caller ends
  // those first).
  void shutdown() override;

private:
  void startThreadLocked();
  [[nodiscard]] size_t liveLocked() const;
  void work();
  void reapLocked(std::vector<std::thread>& out);

  const size_t kept_;
  const size_t maxConnections_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::map<std::thread::id, std::thread> threads_;
  std::vector<std::thread::id> ended_;
  size_t idle_ = 0;
  bool shutdown_ = false;
};
