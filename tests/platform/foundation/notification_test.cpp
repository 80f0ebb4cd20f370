// The notification centre: delivery by name on the poster's thread, removal (also during
// delivery and across threads).
#include <QStringList>

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "tests/support/Wait.h"

namespace {

using kit::Notification;
using kit::NotificationCenter;

// Observers registered for one name get only posts of that name, while the one registered with a
// null QString gets every post. The expected list also fixes the order for a single post: a's
// entry comes before the catch-all's.
TEST(NotificationCenterTest, DeliversToObserversOfTheNameWithObjectAndPayload) {
  NotificationCenter center;
  QStringList calls;
  // The object travels as a std::any holding an int, so any_cast<int> gives back the 7 passed to
  // post; a different stored type would make any_cast throw.
  const auto a = center.addObserver("RemoteNofify", [&](const Notification& n) {
    calls << "a:" + n.name + ":" + n.userInfo.value("alert").toString() + ":" +
                 QString::number(std::any_cast<int>(n.object));
  });
  const auto b = center.addObserver("LoginNotification", [&](const Notification&) { calls << "b"; });
  const auto all = center.addObserver(QString(), [&](const Notification& n) { calls << "all:" + n.name; });

  center.post("RemoteNofify", 7, QVariantMap{{"alert", "hi"}});
  // No observer is registered for "Other", so only the catch-all records this post.
  center.post("Other");
  EXPECT_EQ(calls, QStringList({"a:RemoteNofify:hi:7", "all:RemoteNofify", "all:Other"}));
  center.removeObserver(a);
  center.removeObserver(b);
  center.removeObserver(all);
  // Removing each token once brings the count back to zero, so no registration outlives its token.
  EXPECT_EQ(center.observerCount(), 0u);
}

// Delivery is synchronous on the posting thread and is not handed over to the thread that
// registered the observer.
TEST(NotificationCenterTest, ObserverRunsOnThePostersThread) {
  NotificationCenter center;
  std::thread::id seen;
  const auto token = center.addObserver("x", [&](const Notification&) { seen = std::this_thread::get_id(); });
  std::thread::id poster;
  std::thread worker([&] {
    poster = std::this_thread::get_id();
    center.post("x");
  });
  // The join orders the worker's writes to poster and seen before the comparison reads them.
  worker.join();
  EXPECT_EQ(seen, poster);
  center.removeObserver(token);
}

// Trace of the two posts: the first post calls first, which removes second, so second is skipped;
// then self runs and removes itself. The second post reaches only first, which gives first, self,
// first.
TEST(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalledAfterwards) {
  NotificationCenter center;
  QStringList calls;
  kit::ObserverToken second;
  kit::ObserverToken self;
  const auto first = center.addObserver("n", [&](const Notification&) {
    calls << "first";
    center.removeObserver(second);  // later in this very delivery
  });
  // second and self are assigned before any post, so the lambdas, which capture them by reference,
  // see real tokens when they run.
  second = center.addObserver("n", [&](const Notification&) { calls << "second"; });
  self = center.addObserver("n", [&](const Notification&) {
    calls << "self";
    center.removeObserver(self);  // itself, while running
  });
  center.post("n");
  center.post("n");
  EXPECT_EQ(calls, QStringList({"first", "self", "first"}));
  // Removing a token that was already removed, or one that was never issued, is ignored and leaves
  // the count alone.
  center.removeObserver(self);  // already gone: ignored
  center.removeObserver(kit::ObserverToken{12345});
  center.removeObserver(first);
  EXPECT_EQ(center.observerCount(), 0u);
}

TEST(NotificationCenterTest, HandleRemovesItsObserverWhenItGoes) {
  NotificationCenter center;
  int calls = 0;
  {
    kit::ObserverHandle handle = center.observe("n", [&](const Notification&) { ++calls; });
    // After the move exactly one registration remains: the post is delivered once and the count
    // stays at 1. Leaving the scope removes it, so the post after the scope reaches nobody.
    kit::ObserverHandle moved = std::move(handle);
    center.post("n");
    EXPECT_EQ(center.observerCount(), 1u);
  }
  center.post("n");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(center.observerCount(), 0u);
}

// removeObserver must block until a delivery already running on another thread has finished, and
// no delivery may start once it returns.
TEST(NotificationCenterTest, RemovalWaitsForADeliveryRunningOnAnotherThread) {
  NotificationCenter center;
  std::promise<void> entered;
  std::future<void> inside = entered.get_future();
  std::atomic<bool> first{true};
  std::atomic<bool> removing{false};
  std::atomic<bool> removed{false};
  std::atomic<int> running{0};
  std::atomic<int> callsAfterRemoval{0};
  const auto token = center.addObserver("tick", [&](const Notification&) {
    running.fetch_add(1);
    // exchange lets only the first delivery park here; every later delivery passes straight
    // through.
    if (first.exchange(false)) {
      entered.set_value();
      // Held until the main thread starts removing: the delivery and the removal overlap.
      while (!removing.load()) std::this_thread::yield();
      // The extra yields keep the parked delivery running after removing is set, so removeObserver
      // really overlaps it.
      for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    }
    if (removed.load()) callsAfterRemoval.fetch_add(1);
    running.fetch_sub(1);
  });
  std::atomic<bool> stop{false};
  std::atomic<int> postsAfterRemoval{0};
  std::vector<std::thread> posters;
  // However the test ends, no delivery waits for a removal any more and the posters are joined.
  const std::shared_ptr<void> joinAtTheEnd(nullptr, [&](void*) {
    removing = true;
    stop = true;
    for (auto& t : posters) {
      if (t.joinable()) t.join();
    }
  });
  for (int i = 0; i < 3; ++i) {
    posters.emplace_back([&] {
      while (!stop.load()) {
        // removed is read before posting, so a post counted as "after" started only once
        // removeObserver had returned.
        const bool after = removed.load();
        center.post("tick");
        if (after) postsAfterRemoval.fetch_add(1);
      }
    });
  }
  ASSERT_EQ(inside.wait_for(flowtest::kThreadWaitLimit), std::future_status::ready);
  removing = true;
  center.removeObserver(token);
  // running is zero at the moment removeObserver returns, which shows that the removal waited for
  // the parked delivery.
  EXPECT_EQ(running.load(), 0) << "the removal returned while a delivery was still running";
  removed = true;
  // Posts keep coming after the removal, and none reaches the observer.
  while (postsAfterRemoval.load() < 300) std::this_thread::yield();
  stop = true;
  for (auto& t : posters) t.join();
  EXPECT_EQ(callsAfterRemoval.load(), 0);
}

// Each of the four threads registers its observer before it posts and removes it after, so each
// post reaches at least that observer. Observers of other threads may be registered at the same
// time, which is why the total is only a lower bound.
TEST(NotificationCenterTest, ConcurrentAddPostRemoveStaysConsistent) {
  NotificationCenter center;
  std::atomic<int> delivered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        const auto token = center.addObserver("n", [&](const Notification&) { delivered.fetch_add(1); });
        center.post("n");
        center.removeObserver(token);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(center.observerCount(), 0u);
  EXPECT_GE(delivered.load(), 4 * 300);  // each post reaches at least its own observer
}

TEST(NotificationCenterTest, DefaultCenterIsOneInstance) {
  EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

}  // namespace
