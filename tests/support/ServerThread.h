#pragma once

// Bounded start of the small HTTP servers the test harnesses run on a thread of their own.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/support/Wait.h"

namespace flowtest {

// How long a harness server may take to start its listening loop: the test's own time, however
// loaded the machine.
inline constexpr std::chrono::seconds kServerStartBound = kThreadWaitLimit;

// Waits until the server's listening loop runs (a stop() before that would be lost and its
// thread would never end), at most kServerStartBound; false when it did not get there.
template <typename Server>
[[nodiscard]] bool waitUntilServing(const Server& server) {
  const auto deadline = std::chrono::steady_clock::now() + kServerStartBound;
  while (!server.is_running()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// For a harness's destructor: a server whose loop never ran cannot be stopped, and waiting for
// its thread would hang the whole test binary; end it with a clear message instead.
template <typename Server>
void requireServing(const Server& server, const char* what) {
  if (waitUntilServing(server)) return;
  std::fprintf(stderr, "%s: its listening loop never started, so it cannot be stopped\n", what);
  std::abort();
}

}  // namespace flowtest
