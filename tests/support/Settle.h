#pragma once

#include <source_location>
#include <string>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/AnswerGate.h"
#include "tests/support/Wait.h"

namespace flowtest {

// Whether the work under way has ended, as settleReplies waits for it (main thread; it runs the
// main queue). A wait for what a request brings may end here as well: once it holds, what has
// not come will not, and the test fails at once instead of waiting out its time. `held`: the
// answers the test keeps back at the server (AnswerGate::held), each of which keeps one worker
// waiting for it and is no work under way of its own.
inline bool workUnderWayEnded(size_t held = 0) {
  if (kit::globalQueueBusyForTesting() > held) return false;
  kit::RunLoop::main().runUntilIdle();
  return kit::globalQueueBusyForTesting() <= held;
}

// Until the gate holds this many answers (then true), or the work under way has ended with fewer
// held (a request it waits for never went): false at once then, instead of waiting out the
// test's time.
inline bool answersHeld(const AnswerGate& gate, int count = 1,
                        std::source_location where = std::source_location::current()) {
  waitUntil([&] { return gate.waiting() >= count || workUnderWayEnded(size_t(gate.held())); },
            WaitState([&] { return std::to_string(count) + " answers held at the gate"; }), where);
  return gate.waiting() == count;
}

// Lets the work under way reach the screens: requests run on the global queue (as do picture
// downloads and disk work) and hand their results to the main queue before they end, so once the
// global queue is idle, the main queue has been drained, and that started nothing new on the
// global queue, nothing is left on the way. Call it before a check that something was not sent
// or did not happen, and before work that a late reply would disturb; never while an answer is
// held at the server (its request keeps a worker busy).
inline void settleReplies(std::source_location where = std::source_location::current()) {
  waitUntil([] { return workUnderWayEnded(); },
            "the work under way to end (the worker pool idle after the main queue ran)", where);
}

}  // namespace flowtest
