#include "platform/foundation/Dispatch.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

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
// hold up others, and leave after a while without work.
class WorkerPool final : public Queue {
public:
  void async(std::function<void()> block) override {
    std::unique_lock lock(mu_);
    tasks_.push_back(std::move(block));
    if (idle_ >= tasks_.size() || workers_ >= kMaxWorkers) {
      lock.unlock();
      cv_.notify_one();
      return;
    }
    ++workers_;
    lock.unlock();
    std::thread([this] { work(); }).detach();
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

private:
  static constexpr size_t kMaxWorkers = 64;
  static constexpr std::chrono::seconds kIdleExit{10};

  void work() {
    tInWorkerPool = true;
    std::unique_lock lock(mu_);
    for (;;) {
      if (tasks_.empty()) {
        ++idle_;
        const bool woke = cv_.wait_for(lock, kIdleExit, [this] { return !tasks_.empty(); });
        --idle_;
        if (!woke) {
          --workers_;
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
  std::deque<std::function<void()>> tasks_;
  size_t workers_ = 0;
  size_t idle_ = 0;
  size_t running_ = 0;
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

bool finishGlobalQueue(double realSeconds) {
  return RunLoop::main().runUntil([] { return workerPool().isIdle(); }, realSeconds);
}

Queue& globalQueue() { return workerPool(); }

std::shared_ptr<Queue> makeSerialQueue() { return std::make_shared<SerialQueue>(); }

void after(double seconds, std::function<void()> block) { RunLoop::main().schedule(seconds, std::move(block)); }

bool isMainThread() { return RunLoop::isMainThread(); }

}  // namespace kit
