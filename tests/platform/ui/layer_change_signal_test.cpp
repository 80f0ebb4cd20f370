// The signal that tells each window of a layer change after its frame.
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include "platform/ui/Layer.h"
#include "platform/ui/LayerChangeSignal.h"

namespace {

using kit::LayerChangeSignal;

TEST(LayerChangeSignalTest, EachArmedSubscriptionHearsOfTheNextChangeOnce) {
  int first = 0;
  int second = 0;
  auto a = LayerChangeSignal::subscribe([&] { ++first; });
  auto b = LayerChangeSignal::subscribe([&] { ++second; });
  kit::Layer layer;
  layer.setOpacity(0.5);
  EXPECT_EQ(first + second, 0) << "nothing armed";
  a->arm();
  b->arm();
  layer.setOpacity(0.4);
  layer.setOpacity(0.3);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  b->arm();
  b.reset();
  a->arm();
  layer.setOpacity(0.2);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1) << "an ended subscription is never called, armed or not";
}

// A window closes on the main thread while a change on a worker is calling its receiver: the
// close waits for that call, and nothing calls it after.
TEST(LayerChangeSignalTest, EndingASubscriptionWaitsForACallUnderWayAndNoneComesAfter) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> calls{0};
  auto subscription = LayerChangeSignal::subscribe([&] {
    if (calls.fetch_add(1) == 0) {
      entered.set_value();
      released.wait();
    }
  });
  subscription->arm();
  std::thread worker([] { LayerChangeSignal::changed(); });
  entered.get_future().wait();
  std::atomic<bool> ended{false};
  std::thread closer([&] {
    subscription.reset();
    ended = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(ended) << "the receiver is still running";
  release.set_value();
  worker.join();
  closer.join();
  EXPECT_TRUE(ended);
  LayerChangeSignal::changed();
  EXPECT_EQ(calls, 1);
}

}  // namespace
