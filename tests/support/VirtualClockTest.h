#pragma once

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"

namespace flowtest {

// A fixture on the run loop's virtual clock: time moves only when the test moves it, and nothing
// scheduled by one test reaches the next.
class VirtualClockTest : public ::testing::Test {
protected:
  void SetUp() override {
    kit::RunLoop::main().setVirtualClockForTesting(true);
    kit::RunLoop::main().discardPending();
  }
  void TearDown() override { kit::RunLoop::main().discardPending(); }

  static void advance(double seconds) { kit::RunLoop::main().advance(seconds); }
  static void idle() { kit::RunLoop::main().runUntilIdle(); }
  [[nodiscard]] static double now() { return kit::RunLoop::main().now(); }
};

}  // namespace flowtest
