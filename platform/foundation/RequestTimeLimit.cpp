/*
 * Holds the request time limit in a single process-wide atomic, which starts at kRequestTimeLimit
 * and can be replaced by tests.
 */
#include "platform/foundation/RequestTimeLimit.h"

#include <atomic>

namespace kit::transport {

namespace {

std::atomic<std::chrono::milliseconds::rep>& limitInForce() {
  // Initialised on first use as a function-local static, so 60 s becomes 60000 ms before any
  // caller reads it.
  static std::atomic<std::chrono::milliseconds::rep> limit{
      std::chrono::duration_cast<std::chrono::milliseconds>(kRequestTimeLimit).count()};
  return limit;
}

}  // namespace

std::chrono::milliseconds requestTimeLimit() {
  return std::chrono::milliseconds(limitInForce().load(std::memory_order_relaxed));
}

void setRequestTimeLimitForTesting(std::chrono::milliseconds limit) {
  if (limit <= std::chrono::milliseconds::zero()) limit = kRequestTimeLimit;
  // Relaxed ordering is enough because the value is the only thing shared; a request reads it once
  // when it starts.
  limitInForce().store(limit.count(), std::memory_order_relaxed);
}

}  // namespace kit::transport
