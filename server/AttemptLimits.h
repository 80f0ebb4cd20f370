#pragma once

#include <QString>

#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>

// How often something may be tried: at most `limit` attempts under one key (a mobile number, a
// source address) within a sliding window of the server's clock. Keys whose windows have emptied
// are forgotten, and at most kMaxKeys are kept, so that ever new keys cannot grow the server.
// Thread-safe.
class AttemptLimits {
public:
  struct Rule {
    QString key;
    int limit;
    qint64 windowSeconds;
  };

  static constexpr size_t kMaxKeys = 10000;

  // True when every rule still has room at `now` (epoch seconds); nothing is counted.
  [[nodiscard]] bool allows(std::initializer_list<Rule> rules, qint64 now);
  // Counts one attempt under each rule's key.
  void count(std::initializer_list<Rule> rules, qint64 now);
  // allows() and then, when it does, count(): false for a refused attempt, which is not counted.
  bool take(std::initializer_list<Rule> rules, qint64 now);

private:
  struct Window {
    std::deque<qint64> times;
    qint64 windowSeconds = 0;
  };
  bool allowsLocked(std::initializer_list<Rule> rules, qint64 now);
  void countLocked(std::initializer_list<Rule> rules, qint64 now);
  void forgetOldLocked(qint64 now);

  std::mutex mutex_;
  std::map<QString, Window> windows_;
};
