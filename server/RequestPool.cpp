/*
 * Runs the HTTP library's connection tasks on worker threads that take them, in arrival order,
 * from one queue under one mutex. A task that calls releaseCurrentThread() gets a replacement
 * worker started by release(); when that task returns, its thread records its id in ended_ and
 * exits. A later release() joins those ended threads through reapLocked, and shutdown() joins the
 * threads still listed in threads_.
 */
#include "server/RequestPool.h"

#include <algorithm>

namespace {

// The pool and the state of the task the current thread runs.
thread_local RequestPool* currentPool = nullptr;
// Reset before each task and set by release(); work() reads it after the task returns to decide
// whether this thread goes on serving or leaves.
thread_local bool currentReleased = false;

}  // namespace

RequestPool::RequestPool(size_t workers) {
  std::lock_guard lock(mutex_);
  // RequestPool(0) still starts one worker; new workers wait on mutex_ in work() until the
  // constructor lets go of it.
  for (size_t i = 0; i < std::max<size_t>(1, workers); ++i) startWorkerLocked();
}

RequestPool::~RequestPool() { shutdown(); }

size_t RequestPool::defaultWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  // With 4 cores this gives max(8, 3) = 8, with 16 cores 15; a reported 0 also gives 8.
  return std::max<size_t>(8, cores > 0 ? cores - 1 : 0);
}

void RequestPool::startWorkerLocked() {
  std::thread thread([this] { work(); });
  // The id is read before the thread moves into the map, since a moved-from std::thread has no id;
  // an ended thread finds its entry by that id.
  const std::thread::id id = thread.get_id();
  threads_.emplace(id, std::move(thread));
}

void RequestPool::enqueue(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    // After shutdown a task is dropped without running.
    if (shutdown_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void RequestPool::work() {
  currentPool = this;
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return shutdown_ || !tasks_.empty(); });
      // Once shutdown_ is set, workers still drain the queue and leave only when it is empty.
      if (tasks_.empty()) break;  // shutting down with nothing left
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    currentReleased = false;
    task();
    if (currentReleased) {
      // Its place among the workers went to another thread: this one ends with its stream.
      std::lock_guard lock(mutex_);
      // A thread cannot join itself, so its id waits here for the next release() or for
      // shutdown().
      ended_.push_back(std::this_thread::get_id());
      return;
    }
  }
}

void RequestPool::releaseCurrentThread() {
  // Only threads running work() have currentPool set, and a second call sees currentReleased and
  // does nothing.
  if (currentPool && !currentReleased) currentPool->release();
}

void RequestPool::release() {
  currentReleased = true;
  std::vector<std::thread> finished;
  {
    std::lock_guard lock(mutex_);
    reapLocked(finished);
    if (!shutdown_) startWorkerLocked();
  }
  for (std::thread& thread : finished) thread.join();
}

void RequestPool::reapLocked(std::vector<std::thread>& out) {
  for (const std::thread::id id : ended_) {
    auto found = threads_.find(id);
    // Skipped when shutdown() has already taken the threads out of threads_.
    if (found == threads_.end()) continue;
    out.push_back(std::move(found->second));
    threads_.erase(found);
  }
  ended_.clear();
}

void RequestPool::shutdown() {
  std::map<std::thread::id, std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
    // The threads move out under the lock and are joined without it, since workers need mutex_ to
    // see shutdown_ and leave.
    threads.swap(threads_);
    ended_.clear();
  }
  wake_.notify_all();
  for (auto& [id, thread] : threads) {
    if (thread.joinable() && id != std::this_thread::get_id()) thread.join();
  }
}
