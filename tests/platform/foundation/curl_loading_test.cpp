// The network library's loading held while an app draws its first frame: a worker that needs it
// waits for the release or for the bound, the main thread (which releases it) never waits.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "platform/foundation/Curl.h"
#include "tests/support/Wait.h"

namespace {

using namespace std::chrono_literals;

// Releases the hold after a long while (the test's own time, however loaded the machine) if the
// test has not, and says whether it had to: a caller that waits when it should not then ends the
// test instead of stalling it.
class Watchdog {
public:
  explicit Watchdog(std::chrono::seconds after)
      : thread_([this, after] {
          std::unique_lock lock(mutex_);
          if (!stop_.wait_for(lock, after, [this] { return stopping_; })) {
            fired_ = true;
            kit::Curl::releaseLoading();
          }
        }) {}
  ~Watchdog() { finish(); }
  bool finish() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stop_.notify_all();
    if (thread_.joinable()) thread_.join();
    return fired_;
  }

private:
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

class CurlLoadingHold : public ::testing::Test {
protected:
  void TearDown() override { kit::Curl::releaseLoading(); }
};

TEST_F(CurlLoadingHold, WorkerWaitsUntilReleased) {
  kit::Curl::holdLoading(1h);
  std::atomic<bool> returned{false};
  const kit::Curl* library = nullptr;
  std::thread worker([&] {
    library = kit::Curl::get();
    returned = true;
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(returned) << "a worker got the library while its loading was held";
  kit::Curl::releaseLoading();
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_NE(library, nullptr);
}

TEST_F(CurlLoadingHold, MainThreadDoesNotWait) {
  kit::Curl::holdLoading(1h);
  Watchdog watchdog(flowtest::kThreadWaitLimit);
  EXPECT_NE(kit::Curl::get(), nullptr);
  EXPECT_FALSE(watchdog.finish()) << "the main thread waited for a release that only it can give";
}

TEST_F(CurlLoadingHold, BoundEndsTheWaitWithoutARelease) {
  kit::Curl::holdLoading(50ms);
  Watchdog watchdog(flowtest::kThreadWaitLimit);
  const kit::Curl* first = nullptr;
  const kit::Curl* later = nullptr;
  std::thread worker([&] {
    first = kit::Curl::get();
    later = kit::Curl::get();
  });
  worker.join();
  EXPECT_FALSE(watchdog.finish()) << "the wait outlasted its bound";
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(later, first);
}

TEST_F(CurlLoadingHold, ReleaseBeforeAnyCallerLeavesNothingHeld) {
  kit::Curl::holdLoading(1h);
  kit::Curl::releaseLoading();
  Watchdog watchdog(flowtest::kThreadWaitLimit);
  const kit::Curl* library = nullptr;
  std::thread worker([&] { library = kit::Curl::get(); });
  worker.join();
  EXPECT_FALSE(watchdog.finish());
  EXPECT_NE(library, nullptr);
}

}  // namespace
