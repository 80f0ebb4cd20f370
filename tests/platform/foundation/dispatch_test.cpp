// Queues: the main queue fed from workers, the global worker pool, serial queues, sync.
#include "platform/foundation/Dispatch.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "tests/support/ClockRestore.h"
#include "tests/support/Wait.h"

namespace {

using kit::RunLoop;

class DispatchTest : public ::testing::Test {
protected:
  void SetUp() override {
    RunLoop::main().discardPending();
    RunLoop::main().setVirtualClockForTesting(true);
  }
  void TearDown() override { RunLoop::main().discardPending(); }

private:
  const flowtest::ClockRestore restore_;
};

TEST_F(DispatchTest, MainQueueRunsBlocksFromWorkersOnTheMainThreadInPostingOrder) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 250;
  std::vector<std::pair<int, int>> seen;  // touched on the main thread only
  int offMain = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        kit::mainQueue().async([&, t, i] {
          if (!kit::isMainThread()) ++offMain;
          seen.emplace_back(t, i);
        });
      }
    });
  }
  for (auto& w : workers) w.join();
  RunLoop::main().runUntilIdle();

  ASSERT_EQ(seen.size(), size_t(kThreads * kPerThread));
  EXPECT_EQ(offMain, 0);
  std::map<int, int> last;
  for (const auto& [t, i] : seen) {
    auto it = last.find(t);
    EXPECT_TRUE(it == last.end() ? i == 0 : i == it->second + 1) << "thread " << t << " block " << i;
    last[t] = i;
  }
}

TEST_F(DispatchTest, GlobalQueueRunsBlocksConcurrentlyAndNeverOnTheMainThread) {
  // Each block waits until all have started: a pool running them one by one would time out.
  constexpr int kBlocks = 6;
  std::mutex mu;
  std::condition_variable cv;
  int started = 0;
  int allMet = 0;
  int onMain = 0;
  int finished = 0;
  for (int i = 0; i < kBlocks; ++i) {
    kit::globalQueue().async([&] {
      std::unique_lock lock(mu);
      if (kit::isMainThread()) ++onMain;
      if (kit::globalQueue().isCurrent() && !kit::mainQueue().isCurrent()) {
        ++started;
      }
      cv.notify_all();
      if (cv.wait_for(lock, flowtest::kThreadWaitLimit, [&] { return started == kBlocks; })) ++allMet;
      ++finished;
      cv.notify_all();
    });
  }
  std::unique_lock lock(mu);
  ASSERT_TRUE(cv.wait_for(lock, flowtest::kThreadWaitLimit, [&] { return finished == kBlocks; }));
  EXPECT_EQ(allMet, kBlocks);
  EXPECT_EQ(onMain, 0);
  EXPECT_FALSE(kit::globalQueue().isCurrent());
}

TEST_F(DispatchTest, SyncToTheMainQueueWaitsForTheMainThread) {
  std::atomic<bool> workerDone{false};
  int value = 0;
  bool ranOnMain = false;
  kit::globalQueue().async([&] {
    kit::mainQueue().sync([&] {
      ranOnMain = kit::isMainThread();
      value = 42;
    });
    // The write above is visible here: sync returned after the block.
    workerDone = value == 42;
  });
  ASSERT_TRUE(flowtest::waitUntil([&] { return workerDone.load(); }));
  EXPECT_TRUE(ranOnMain);

  // From the main thread it runs in place instead of waiting for itself.
  bool inline_ = false;
  kit::mainQueue().sync([&] { inline_ = true; });
  EXPECT_TRUE(inline_);
}

TEST_F(DispatchTest, SyncPassesExceptionsBackToTheCaller) {
  EXPECT_THROW(kit::globalQueue().sync([] { throw std::runtime_error("worker"); }), std::runtime_error);
  // Shared with the block: a failed check above ends the wait at once, before the block ran.
  const auto caught = std::make_shared<std::atomic<bool>>(false);
  kit::globalQueue().async([caught] {
    try {
      kit::mainQueue().sync([] { throw std::logic_error("main"); });
    } catch (const std::logic_error&) {
      *caught = true;
    }
  });
  EXPECT_TRUE(flowtest::waitUntil([&] { return caught->load(); }));
}

// What a program does before the toolkit goes: its workers' blocks end first, including one that
// needs the main thread and one on a serial queue.
TEST_F(DispatchTest, FinishingTheGlobalQueueWaitsForItsBlocksWhileServingTheMainQueue) {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  const auto waitForGate = [&] {
    std::unique_lock lock(mutex);
    opened.wait(lock, [&] { return open; });
  };
  std::atomic<bool> heldDone{false};
  std::atomic<bool> mainServed{false};
  std::atomic<bool> serialDone{false};
  kit::globalQueue().async([&] {
    waitForGate();
    heldDone = true;
  });
  kit::globalQueue().async([&] {
    waitForGate();
    kit::mainQueue().sync([&] { mainServed = true; });
  });
  auto serial = kit::makeSerialQueue();
  serial->async([&] {
    waitForGate();
    serialDone = true;
  });

  EXPECT_FALSE(kit::finishGlobalQueue(0)) << "blocks are held";
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  opened.notify_all();
  EXPECT_TRUE(kit::finishGlobalQueue(20));
  EXPECT_TRUE(heldDone.load());
  EXPECT_TRUE(mainServed.load()) << "the main queue ran while it waited";
  EXPECT_TRUE(serialDone.load());
  EXPECT_TRUE(kit::globalQueueIsIdleForTesting());
}

// At the end of a program no worker may be left to end on its own while the process goes (a
// thread ending then meets whatever inspects the threads at exit): once the queue is finished,
// every worker thread has ended, and the queue still takes work afterwards.
TEST_F(DispatchTest, FinishingTheGlobalQueueEndsItsWorkerThreads) {
  constexpr int kBlocks = 4;
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  std::vector<pid_t> workers;
  for (int i = 0; i < kBlocks; ++i) {
    kit::globalQueue().async([&] {
      std::unique_lock lock(mutex);
      workers.push_back(pid_t(::syscall(SYS_gettid)));
      ++started;
      changed.notify_all();
      // All at once, so that each runs on a thread of its own.
      changed.wait_for(lock, flowtest::kThreadWaitLimit, [&] { return started == kBlocks; });
    });
  }
  ASSERT_TRUE(kit::finishGlobalQueue(flowtest::kTestTimeLimit));
  ASSERT_EQ(workers.size(), size_t(kBlocks));
  for (const pid_t worker : workers) {
    EXPECT_FALSE(std::filesystem::exists("/proc/self/task/" + std::to_string(worker))) << "worker " << worker;
  }

  // Shared with the block: a failed check above ends the wait at once, before the block ran.
  const auto ran = std::make_shared<std::atomic<bool>>(false);
  kit::globalQueue().async([ran] { *ran = true; });
  EXPECT_TRUE(flowtest::waitUntil([&] { return ran->load(); }, "a block after the finish"));
}

TEST_F(DispatchTest, SerialQueueRunsOneBlockAtATimeInOrder) {
  auto queue = kit::makeSerialQueue();
  std::atomic<int> inFlight{0};
  std::atomic<int> overlaps{0};
  std::vector<int> order;  // guarded by the queue itself
  for (int i = 0; i < 200; ++i) {
    queue->async([&, i] {
      if (inFlight.fetch_add(1) != 0) ++overlaps;
      order.push_back(i);
      std::this_thread::yield();
      inFlight.fetch_sub(1);
    });
  }
  std::vector<int> copy;
  queue->sync([&] { copy = order; });
  EXPECT_EQ(overlaps.load(), 0);
  ASSERT_EQ(copy.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(copy[static_cast<size_t>(i)], i);
}

TEST_F(DispatchTest, SyncOntoTheSerialQueueFromItsOwnBlockRunsInPlace) {
  auto queue = kit::makeSerialQueue();
  std::atomic<int> steps{0};
  queue->sync([&] {
    EXPECT_TRUE(queue->isCurrent());
    queue->sync([&] { ++steps; });
    ++steps;
  });
  EXPECT_EQ(steps.load(), 2);
  EXPECT_FALSE(queue->isCurrent());
}

TEST_F(DispatchTest, AfterRunsOnTheMainQueueOnTheLoopsClock) {
  bool fired = false;
  bool onMain = false;
  kit::globalQueue().sync([&] {
    kit::after(3.0, [&] {
      fired = true;
      onMain = kit::isMainThread();
    });
  });
  RunLoop::main().advance(2.9);
  EXPECT_FALSE(fired);
  RunLoop::main().advance(0.1);
  EXPECT_TRUE(fired);
  EXPECT_TRUE(onMain);
}

}  // namespace
