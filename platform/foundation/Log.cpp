#include "platform/foundation/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace kit {
namespace {

std::mutex& logMutex() {
  static auto* mutex = new std::mutex;  // lives past static destruction: workers may log at exit
  return *mutex;
}

LogSink& currentSink() {
  static auto* sink = new LogSink;
  return *sink;
}

QString stamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

QString processName() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("flowapp") : name;
}

}  // namespace

void log(const QString& line) {
  std::lock_guard lock(logMutex());
  if (LogSink& sink = currentSink()) {
    sink(line);
    return;
  }
  const QString stamped =
      QStringLiteral("%1 %2[%3:%4] %5\n")
          .arg(stamp(), processName(), QString::number(::getpid()),
               QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()) % 100000), line);
  const QByteArray bytes = stamped.toUtf8();
  // One write per line, so that lines of other processes sharing stderr stay whole too. Straight
  // to the descriptor, not through stdio: a console nobody reads (a full pipe) blocks the write,
  // and a stdio write blocked there holds the stream's lock, which the process's exit takes to
  // flush it: the exit would hang behind a line no one reads.
  const char* data = bytes.constData();
  auto left = static_cast<size_t>(bytes.size());
  while (left > 0) {
    const ssize_t wrote = ::write(STDERR_FILENO, data, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;  // no console to write to: the line is dropped
    data += wrote;
    left -= static_cast<size_t>(wrote);
  }
}

void prepareLogging() {
  std::lock_guard lock(logMutex());
  (void)currentSink();
  (void)stamp();
  (void)processName();
}

LogSink setLogSinkForTesting(LogSink sink) {
  std::lock_guard lock(logMutex());
  LogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

}  // namespace kit
