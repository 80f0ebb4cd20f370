#include "platform/foundation/Dispatch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace kit {
namespace {

void runReporting(const std::function<void()>& block, const char* where) {
  try {
    block();
  } catch (const std::exception& e) {
    log(QStringLiteral("uncaught exception in a %1 block: %2").arg(QLatin1String(where), QString::fromUtf8(e.what())));
  } catch (...) {
    log(QStringLiteral("uncaught exception in a %1 block").arg(QLatin1String(where)));
  }
}

// Runs the block elsewhere through post() and waits; exceptions come back to the caller.
void syncThrough(const std::function<void(std::function<void()>)>& post, std::function<void()> block) {
  std::promise<void> finished;
  std::future<void> done = finished.get_future();
  post([&finished, &block] {
    try {
      block();
      finished.set_value();
    } catch (...) {
      finished.set_exception(std::current_exception());
    }
  });
  done.get();
}

class MainQueue final : public Queue {
public:
  void async(std::function<void()> block) override { RunLoop::main().post(std::move(block)); }
  void sync(std::function<void()> block) override {
    if (RunLoop::isMainThread()) {
      block();
      return;
    }
    syncThrough([](std::function<void()> b) { RunLoop::main().post(std::move(b)); }, std::move(block));
  }
  [[nodiscard]] bool isCurrent() const override { return RunLoop::isMainThread(); }
};

thread_local bool tInWorkerPool = false;

// Workers are made on demand (up to kMaxWorkers) so that blocks waiting on the network do not
// hold up others, and leave after a while without work. A worker that left is joined by the next
// block's post, or by dismissIdleWorkers(), so that none ends unseen.
class WorkerPool final : public Queue {
public:
  void async(std::function<void()> block) override {
    std::vector<std::thread> ended;
    std::unique_lock lock(mu_);
    ended.swap(ended_);
    tasks_.push_back(std::move(block));
    if (idle_ >= tasks_.size() || workers_ >= kMaxWorkers) {
      lock.unlock();
      cv_.notify_one();
      joinAll(ended);
      return;
    }
    ++workers_;
    // Under the lock: the worker takes it first thing, so it is listed before it can leave.
    std::thread worker([this] { work(); });
    const std::thread::id id = worker.get_id();
    threads_.emplace(id, std::move(worker));
    lock.unlock();
    joinAll(ended);
  }

  void sync(std::function<void()> block) override {
    if (tInWorkerPool) {
      block();
      return;
    }
    syncThrough([this](std::function<void()> b) { async(std::move(b)); }, std::move(block));
  }

  [[nodiscard]] bool isCurrent() const override { return tInWorkerPool; }

  [[nodiscard]] bool isIdle() {
    std::lock_guard lock(mu_);
    return tasks_.empty() && running_ == 0;
  }

  [[nodiscard]] size_t busy() {
    std::lock_guard lock(mu_);
    return tasks_.size() + running_;
  }

  // Lets the workers without work leave at once and waits until every worker thread has ended
  // (joined), at most until the deadline; false when some are still there. Workers made later
  // linger as usual again.
  bool dismissIdleWorkers(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mu_);
    dismissing_ = true;
    cv_.notify_all();
    const bool gone = left_.wait_until(lock, deadline, [this] { return workers_ == 0; });
    dismissing_ = false;
    std::vector<std::thread> ended;
    ended.swap(ended_);
    lock.unlock();
    joinAll(ended);
    return gone;
  }

private:
  static constexpr size_t kMaxWorkers = 64;
  static constexpr std::chrono::seconds kIdleExit{10};

  static void joinAll(std::vector<std::thread>& threads) {
    for (std::thread& thread : threads) {
      // (A worker posting while it leaves, from a thread-local's destructor, cannot join itself.)
      if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
      } else {
        thread.join();
      }
    }
  }

  void work() {
    tInWorkerPool = true;
    std::unique_lock lock(mu_);
    for (;;) {
      if (tasks_.empty()) {
        ++idle_;
        const bool woke = !dismissing_ &&
                          cv_.wait_for(lock, kIdleExit, [this] { return !tasks_.empty() || dismissing_; }) &&
                          !tasks_.empty();
        --idle_;
        if (!woke) {
          --workers_;
          // Handed over to be joined: whoever joins it waits only for its last steps.
          const auto self = threads_.find(std::this_thread::get_id());
          if (self != threads_.end()) {
            ended_.push_back(std::move(self->second));
            threads_.erase(self);
          }
          left_.notify_all();
          return;
        }
      }
      std::function<void()> block = std::move(tasks_.front());
      tasks_.pop_front();
      ++running_;
      lock.unlock();
      if (block) {
        runReporting(block, "global queue");
      }
      block = nullptr;  // captures go before the lock is taken again
      lock.lock();
      --running_;
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::condition_variable left_;
  std::deque<std::function<void()>> tasks_;
  std::map<std::thread::id, std::thread> threads_;
  std::vector<std::thread> ended_;
  size_t workers_ = 0;
  size_t idle_ = 0;
  size_t running_ = 0;
  bool dismissing_ = false;
};

WorkerPool& workerPool() {
  static auto* pool = new WorkerPool;  // detached workers may outlive static destruction
  return *pool;
}

// The queue whose block the current thread is running (serial queues only).
thread_local const Queue* tCurrentSerial = nullptr;

class SerialQueue final : public Queue, public std::enable_shared_from_this<SerialQueue> {
public:
  void async(std::function<void()> block) override {
    bool start = false;
    {
      std::lock_guard lock(mu_);
      tasks_.push_back(std::move(block));
      start = !draining_;
      draining_ = true;
    }
    if (start) {
      auto self = shared_from_this();
      globalQueue().async([self] { self->drain(); });
    }
  }

  void sync(std::function<void()> block) override {
    if (tCurrentSerial == this) {
      block();
      return;
    }
    syncThrough([this](std::function<void()> b) { async(std::move(b)); }, std::move(block));
  }

  [[nodiscard]] bool isCurrent() const override { return tCurrentSerial == this; }

private:
  void drain() {
    const Queue* outer = tCurrentSerial;
    tCurrentSerial = this;
    for (;;) {
      std::function<void()> block;
      {
        std::lock_guard lock(mu_);
        if (tasks_.empty()) {
          draining_ = false;
          break;
        }
        block = std::move(tasks_.front());
        tasks_.pop_front();
      }
      if (block) {
        runReporting(block, "serial queue");
      }
    }
    tCurrentSerial = outer;
  }

  std::mutex mu_;
  std::deque<std::function<void()>> tasks_;
  bool draining_ = false;
};

}  // namespace

Queue& mainQueue() {
  static auto* queue = new MainQueue;  // never released, like the loop it feeds
  return *queue;
}

bool globalQueueIsIdleForTesting() { return workerPool().isIdle(); }

size_t globalQueueBusyForTesting() { return workerPool().busy(); }

bool finishGlobalQueue(double realSeconds) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(std::clamp(realSeconds, 0.0, 1e7)));
  if (!RunLoop::main().runUntil([] { return workerPool().isIdle(); }, realSeconds)) return false;
  // The workers end too: a thread that ends on its own while the process goes down meets whatever
  // looks at the threads then (a leak checker stopping them all, say).
  return workerPool().dismissIdleWorkers(deadline);
}

Queue& globalQueue() { return workerPool(); }

std::shared_ptr<Queue> makeSerialQueue() { return std::make_shared<SerialQueue>(); }

void after(double seconds, std::function<void()> block) { RunLoop::main().schedule(seconds, std::move(block)); }

bool isMainThread() { return RunLoop::isMainThread(); }

}  // namespace kit
