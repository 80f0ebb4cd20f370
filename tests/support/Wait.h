#pragma once

// Waiting in a test for what worker threads, the stand-in server or another process do. What takes
// a blink on a quiet machine can take a minute on a loaded one, and waiting longer costs nothing
// when it comes sooner, so a wait has no bound of its own short of the time CTest gives a whole
// test (kTestTimeLimitSeconds: cmake/Flow.cmake gives every test this TIMEOUT). While a wait goes on it says on
// stderr every half minute what it waits for, so a test that CTest stops names what never came;
// one that outlasts the limit (a program run by hand) fails the test with that name.
//
// Once a check of the test has failed, fatal or not, every wait of the test ends at once (one
// that is under way ends as the failure is recorded): what it waits for is mostly what the
// failure says did not happen, and waiting it out would only bury the failure under a time-out.
// The waits that clean up (in TearDown or a destructor: a worker must end before what it uses
// goes) run in a CleanupWaits scope, where they go on to their end.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <source_location>
#include <string>

#include "platform/foundation/RunLoop.h"

namespace flowtest {

// CTest's TIMEOUT of a test is read from the next line: keep its form.
inline constexpr int kTestTimeLimitSeconds = 300;
inline constexpr double kTestTimeLimit = kTestTimeLimitSeconds;
// For waits on a condition variable or a future: the same limit.
inline constexpr std::chrono::seconds kThreadWaitLimit{kTestTimeLimitSeconds};
// For a child process's waits (milliseconds): the same limit.
inline constexpr int kProcessWaitMs = kTestTimeLimitSeconds * 1000;

// What a wait is for, as its report names it: the state of the awaited things when asked.
using WaitState = std::function<std::string()>;

namespace detail {

inline std::string placeOf(const std::source_location& where) {
  std::string file = where.file_name();
  const auto slash = file.find("/tests/");
  if (slash != std::string::npos) file = file.substr(slash + 1);
  return file + ":" + std::to_string(where.line());
}

inline int& cleanupDepth() {
  static thread_local int depth = 0;
  return depth;
}

}  // namespace detail

// While one lives, the waits of this thread run to their end whatever the test's checks said: for
// the waits of a TearDown or a destructor, which end what would otherwise outlive the test.
class CleanupWaits {
public:
  CleanupWaits() { ++detail::cleanupDepth(); }
  ~CleanupWaits() { --detail::cleanupDepth(); }
  CleanupWaits(const CleanupWaits&) = delete;
  CleanupWaits& operator=(const CleanupWaits&) = delete;
};

// Whether a wait begun now (or under way) ends at once: a check of the running test has failed,
// and no cleanup is under way. The one rule of every wait of the tests.
inline bool waitsCutShort() { return detail::cleanupDepth() == 0 && ::testing::Test::HasFailure(); }

// Says on stderr that a wait ended because of an earlier failure, so that the log does not read
// as if what it waited for had been looked for and found missing.
inline void reportCutShort(const std::string& awaited, const std::source_location& where) {
  std::fprintf(stderr, "[ cut short] a check failed before; not waiting for %s (%s)\n", awaited.c_str(),
               detail::placeOf(where).c_str());
  std::fflush(stderr);
}

// Runs `step` until done() holds or the test's time is up; reports as said above. `step` serves
// the main queue for at most the seconds it is given, returning as soon as its stop condition
// (done, or a failure of the test) holds.
inline bool waitWhile(const std::function<bool()>& done,
                      const std::function<void(double, const std::function<bool()>&)>& step, const WaitState& what,
                      const std::source_location& where) {
  constexpr double kReportEvery = 30;
  const auto started = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  const auto stop = [&] { return done() || waitsCutShort(); };
  double nextReport = kReportEvery;
  const auto cutShort = [&] {
    reportCutShort(what ? what() : std::string("the condition"), where);
    return false;
  };
  if (waitsCutShort()) return done() || cutShort();
  for (;;) {
    const double left = kTestTimeLimit - elapsed();
    step(std::max(0.0, std::min(left, nextReport - elapsed())), stop);
    if (done()) return true;
    if (waitsCutShort()) return cutShort();
    const double now = elapsed();
    const std::string awaited = what ? what() : std::string("the condition");
    if (now >= kTestTimeLimit) {
      ADD_FAILURE_AT(where.file_name(), int(where.line()))
          << "gave up after " << int(now) << " s waiting for " << awaited;
      return false;
    }
    if (now >= nextReport) {
      std::fprintf(stderr, "[ waiting  ] %d s for %s (%s)\n", int(now), awaited.c_str(),
                   detail::placeOf(where).c_str());
      std::fflush(stderr);
      nextReport += kReportEvery;
    }
  }
}

// Runs the main queue (worker threads report through it) until done() holds.
inline bool waitUntil(const std::function<bool()>& done, const WaitState& what,
                      std::source_location where = std::source_location::current()) {
  return waitWhile(
      done, [](double seconds, const std::function<bool()>& stop) { kit::RunLoop::main().runUntil(stop, seconds); },
      what, where);
}
inline bool waitUntil(const std::function<bool()>& done, const std::string& what,
                      std::source_location where = std::source_location::current()) {
  return waitUntil(done, WaitState([what] { return what; }), where);
}
inline bool waitUntil(const std::function<bool()>& done, std::source_location where = std::source_location::current()) {
  return waitUntil(done, WaitState(), where);
}

// For a test on the virtual clock whose awaited thing needs the clock to move as well as worker
// threads to finish (frames come on the clock, a worker reads them): moves the clock a step at a
// time with `advance`, `clockSeconds` in all at most, serving the main queue for up to
// `realSlice` seconds between steps; then serves the queue alone until done() holds.
inline bool stepClockUntil(const std::function<bool()>& done, const std::function<void(double)>& advance, double step,
                           double clockSeconds, double realSlice, const std::string& what,
                           std::source_location where = std::source_location::current()) {
  double moved = 0;
  return waitWhile(
      done,
      [&](double seconds, const std::function<bool()>& stop) {
        if (stop()) return;
        if (moved + step <= clockSeconds + 1e-9) {
          advance(step);
          moved += step;
          kit::RunLoop::main().runUntil(stop, std::min(seconds, realSlice));
          return;
        }
        kit::RunLoop::main().runUntil(stop, seconds);
      },
      WaitState([&] { return what + " (the clock moved " + std::to_string(moved) + " s)"; }), where);
}

}  // namespace flowtest
