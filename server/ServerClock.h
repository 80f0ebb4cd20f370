#pragma once

#include <QDateTime>

#include <atomic>

// The server's wall clock: real time plus an offset that tests move forward to reach the next day or
// the end of a session without sleeping.
class ServerClock {
public:
  [[nodiscard]] QDateTime now() const { return QDateTime::currentDateTime().addSecs(offsetSeconds_.load()); }
  [[nodiscard]] qint64 epochSeconds() const { return now().toSecsSinceEpoch(); }
  // "yyyy-MM-dd HH:mm:ss", the time text the replies carry.
  [[nodiscard]] QString stamp() const { return now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
  [[nodiscard]] QString today() const { return now().date().toString(Qt::ISODate); }
  void advance(qint64 seconds) { offsetSeconds_ += seconds; }

private:
  std::atomic<qint64> offsetSeconds_{0};
};
