#pragma once

#include <source_location>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/Wait.h"

namespace flowtest {

// Lets the work under way reach the screens: requests run on the global queue (as do picture
// downloads and disk work) and hand their results to the main queue before they end, so once the
// global queue is idle, the main queue has been drained, and that started nothing new on the
// global queue, nothing is left on the way. Call it before a check that something was not sent
// or did not happen, and before work that a late reply would disturb; never while an answer is
// held at the server (its request keeps a worker busy).
inline void settleReplies(std::source_location where = std::source_location::current()) {
  waitUntil(
      [] {
        if (!kit::globalQueueIsIdleForTesting()) return false;
        kit::RunLoop::main().runUntilIdle();
        return kit::globalQueueIsIdleForTesting();
      },
      "the work under way to end (the worker pool idle after the main queue ran)", where);
}

}  // namespace flowtest
