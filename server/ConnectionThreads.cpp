/*
 * Runs queued tasks on a pool that grows on demand. kept_ threads start at construction. enqueue()
 * starts another thread when more tasks wait than threads are idle, up to maxConnections_, and
 * surplus threads end after idling for kIdleEnd. All state is guarded by mutex_. A thread that
 * ends records its id in ended_, and a later enqueue() moves that thread out and joins it outside
 * the lock. shutdown() takes every thread, wakes them all and joins them.
 */
#include "server/ConnectionThreads.h"

#include <algorithm>
#include <chrono>

namespace {

// A thread beyond the kept ones that waited this long for a connection ends.
constexpr auto kIdleEnd = std::chrono::seconds(10);

}  // namespace

ConnectionThreads::ConnectionThreads(size_t kept, size_t maxConnections)
    : kept_(std::max<size_t>(1, kept)), maxConnections_(std::max(kept_, maxConnections)) {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < kept_; ++i) startThreadLocked();
}

ConnectionThreads::~ConnectionThreads() { shutdown(); }

void ConnectionThreads::startThreadLocked() {
  std::thread thread([this] { work(); });
  const std::thread::id id = thread.get_id();
  threads_.emplace(id, std::move(thread));
}

std::optional<ConnectionThreads::Ticket> ConnectionThreads::enqueue(std::function<void()> task) {
  std::vector<std::thread> finished;
  Ticket ticket = 0;
  {
    std::lock_guard lock(mutex_);
    if (shutdown_) return std::nullopt;
    ticket = nextTicket_++;
    tasks_.emplace_back(ticket, std::move(task));
    reapLocked(finished);
    // Every thread is busy with a connection of its own: one more, within the bound.
    if (idle_ < tasks_.size() && liveLocked() < maxConnections_) startThreadLocked();
  }
  wake_.notify_one();
  // The reaped threads are joined after the lock is released, so waiting on them holds up no other
  // caller.
  for (std::thread& thread : finished) thread.join();
  return ticket;
}

bool ConnectionThreads::withdraw(Ticket ticket) {
  std::function<void()> task;
  {
    std::lock_guard lock(mutex_);
    const auto found =
        std::find_if(tasks_.begin(), tasks_.end(), [ticket](const auto& queued) { return queued.first == ticket; });
    if (found == tasks_.end()) return false;
    task = std::move(found->second);
    tasks_.erase(found);
  }
  // What the task holds goes here, outside the lock.
  return true;
}

void ConnectionThreads::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    // The predicate filters spurious wakeups. The result is false only when the timeout passed
    // with no task queued and no shutdown.
    const bool woken = wake_.wait_for(lock, kIdleEnd, [this] { return shutdown_ || !tasks_.empty(); });
    --idle_;
    // A thread ends on shutdown once the queue is empty, or on an idle timeout while more than
    // kept_ threads are live. While tasks remain queued it keeps taking them, even during
    // shutdown.
    if (tasks_.empty() && (shutdown_ || (!woken && liveLocked() > kept_))) break;
    if (tasks_.empty()) continue;
    std::function<void()> task = std::move(tasks_.front().second);
    tasks_.pop_front();
    // The task runs unlocked, so other threads can take tasks and enqueue() can proceed meanwhile.
    lock.unlock();
    task();
    lock.lock();
  }
  // shutdown() joins what it took; a thread that ends earlier is joined by a later enqueue.
  if (!shutdown_) ended_.push_back(std::this_thread::get_id());
}

void ConnectionThreads::reapLocked(std::vector<std::thread>& out) {
  for (const std::thread::id id : ended_) {
    auto found = threads_.find(id);
    if (found == threads_.end()) continue;
    out.push_back(std::move(found->second));
    threads_.erase(found);
  }
  ended_.clear();
}

// Threads whose work() has returned but which are not yet reaped are not counted as live.
size_t ConnectionThreads::liveLocked() const { return threads_.size() - ended_.size(); }

void ConnectionThreads::shutdown() {
  std::map<std::thread::id, std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
    threads.swap(threads_);
    // ended_ is cleared because its ids no longer appear in threads_ once that map has been
    // swapped out.
    ended_.clear();
  }
  wake_.notify_all();
  for (auto& [id, thread] : threads) {
    if (thread.joinable() && id != std::this_thread::get_id()) thread.join();
  }
}
