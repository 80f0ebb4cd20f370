/*
 * Counts attempts in sliding windows: each key keeps the times of its attempts in a deque, oldest
 * at the front, and a rule refuses once `limit` of them fall within its window. take() checks and
 * counts under one lock hold, so two threads cannot both pass a check that leaves room for only
 * one. Calling allows() and then count() separately leaves that gap.
 */
#include "server/AttemptLimits.h"

#include <algorithm>
#include <iterator>

namespace {

// Drops times at or before now - windowSeconds: with a window of 60 and now 1000, 940 goes and 941
// stays. This relies on the times being ascending, which holds while now never decreases.
void trim(std::deque<qint64>& times, qint64 windowSeconds, qint64 now) {
  while (!times.empty() && times.front() <= now - windowSeconds) times.pop_front();
}

}  // namespace

bool AttemptLimits::allows(std::initializer_list<Rule> rules, qint64 now) {
  std::lock_guard lock(mutex_);
  return allowsLocked(rules, now);
}

void AttemptLimits::count(std::initializer_list<Rule> rules, qint64 now) {
  std::lock_guard lock(mutex_);
  countLocked(rules, now);
}

bool AttemptLimits::take(std::initializer_list<Rule> rules, qint64 now) {
  std::lock_guard lock(mutex_);
  if (!allowsLocked(rules, now)) return false;
  countLocked(rules, now);
  return true;
}

bool AttemptLimits::allowsLocked(std::initializer_list<Rule> rules, qint64 now) {
  for (const Rule& rule : rules) {
    auto found = windows_.find(rule.key);
    // A key never counted has no attempts, so it allows.
    if (found == windows_.end()) continue;
    trim(found->second.times, rule.windowSeconds, now);
    if (qsizetype(found->second.times.size()) >= rule.limit) return false;
  }
  return true;
}

void AttemptLimits::countLocked(std::initializer_list<Rule> rules, qint64 now) {
  for (const Rule& rule : rules) {
    // A key that is new while the map is full first makes room.
    if (windows_.size() >= kMaxKeys && !windows_.count(rule.key)) forgetOldLocked(now);
    Window& window = windows_[rule.key];
    // A key used by rules with different windows keeps the longest one, so the trim here never
    // drops times that a longer rule still counts.
    window.windowSeconds = std::max(window.windowSeconds, rule.windowSeconds);
    trim(window.times, window.windowSeconds, now);
    window.times.push_back(now);
  }
}

void AttemptLimits::forgetOldLocked(qint64 now) {
  for (auto it = windows_.begin(); it != windows_.end();) {
    trim(it->second.times, it->second.windowSeconds, now);
    it = it->second.times.empty() ? windows_.erase(it) : std::next(it);
  }
  // Still full: the keys tried least recently go.
  while (windows_.size() >= kMaxKeys) {
    // After the loop above every window left is non-empty, so back(), the latest attempt, always
    // exists.
    auto oldest = std::min_element(windows_.begin(), windows_.end(), [](const auto& a, const auto& b) {
      return a.second.times.back() < b.second.times.back();
    });
    windows_.erase(oldest);
  }
}
