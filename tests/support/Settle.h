#pragma once

#include <gtest/gtest.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"

namespace flowtest {

// Lets the work under way reach the screens: requests run on the global queue (as do picture
// downloads and disk work) and hand their results to the main queue before they end, so once the
// global queue is idle, the main queue has been drained, and that started nothing new on the
// global queue, nothing is left on the way. Call it before a check that something was not sent
// or did not happen, and before work that a late reply would disturb; never while an answer is
// held at the server (its request keeps a worker busy).
inline void settleReplies(double seconds = 20) {
  EXPECT_TRUE(kit::RunLoop::main().runUntil(
      [] {
        if (!kit::globalQueueIsIdleForTesting()) return false;
        kit::RunLoop::main().runUntilIdle();
        return kit::globalQueueIsIdleForTesting();
      },
      seconds))
      << "work still under way";
}

}  // namespace flowtest
