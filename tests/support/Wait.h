#pragma once

// Waiting in a test for what worker threads, the stand-in server or another process do. What takes
// a blink on a quiet machine can take a minute on a loaded one, and waiting longer costs nothing
// when it comes sooner, so a wait has no bound of its own short of the time CTest gives a whole
// test (kTestTimeLimitSeconds: cmake/Flow.cmake gives every test this TIMEOUT). While a wait goes on it says on
// stderr every half minute what it waits for, so a test that CTest stops names what never came;
// one that outlasts the limit (a program run by hand) fails the test with that name.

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

}  // namespace detail

// Runs `step` (it serves the main queue for at most the seconds it is given, and answers whether
// the awaited thing is there) until it is there or the test's time is up; reports as said above.
inline bool waitWhile(const std::function<bool(double)>& step, const WaitState& what,
                      const std::source_location& where) {
  constexpr double kReportEvery = 30;
  const auto started = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  double nextReport = kReportEvery;
  for (;;) {
    const double left = kTestTimeLimit - elapsed();
    if (step(std::max(0.0, std::min(left, nextReport - elapsed())))) return true;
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
  return waitWhile([&](double seconds) { return kit::RunLoop::main().runUntil(done, seconds); }, what, where);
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
      [&](double seconds) {
        if (done()) return true;
        if (moved + step <= clockSeconds + 1e-9) {
          advance(step);
          moved += step;
          return kit::RunLoop::main().runUntil(done, std::min(seconds, realSlice));
        }
        return kit::RunLoop::main().runUntil(done, seconds);
      },
      WaitState([&] { return what + " (the clock moved " + std::to_string(moved) + " s)"; }), where);
}

}  // namespace flowtest
