#pragma once

// Puts the main run loop's clock back as a test found it (virtual or real).

#include "platform/foundation/RunLoop.h"

namespace flowtest {

// Keeps whether the clock was virtual when made and restores that when it goes, so a test that
// switches the clock leaves the next test in the same process the clock it had.
class ClockRestore {
public:
  ClockRestore() : wasVirtual_(kit::RunLoop::main().usesVirtualClock()) {}
  ~ClockRestore() { kit::RunLoop::main().setVirtualClockForTesting(wasVirtual_); }
  ClockRestore(const ClockRestore&) = delete;
  ClockRestore& operator=(const ClockRestore&) = delete;

private:
  bool wasVirtual_;
};

}  // namespace flowtest
