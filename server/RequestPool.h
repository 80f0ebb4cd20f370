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
// task; ordinary requests share a fixed number of workers. A task that becomes a long-lived push
// stream calls releaseCurrentThread(): its thread leaves the workers, a fresh worker takes its
// place, and the thread ends with the stream. So open streams never hold up commands; how many
// streams there may be is bounded by whoever releases (the push service's stream limit).
class RequestPool : public httplib::TaskQueue {
public:
  explicit RequestPool(size_t workers);
  ~RequestPool() override;
  RequestPool(const RequestPool&) = delete;
  RequestPool& operator=(const RequestPool&) = delete;

  // As many workers as the library would start: one fewer than the cores, at least eight.
  static size_t defaultWorkers();

  void enqueue(std::function<void()> task) override;
  // Lets the queued tasks run, then waits for every thread, streams included (the caller ends
  // those first).
  void shutdown() override;

  // From a task of a pool: the thread serves one long-lived connection from now on. Elsewhere,
  // or a second time, nothing happens.
  static void releaseCurrentThread();

private:
  void release();
  void startWorkerLocked();
  void work();
  void reapLocked(std::vector<std::thread>& out);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::map<std::thread::id, std::thread> threads_;
  std::vector<std::thread::id> ended_;
  bool shutdown_ = false;
};
