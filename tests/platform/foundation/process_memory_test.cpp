// Large blocks freed by a worker go back to the system, however large the blocks freed before
// them: download bodies and pictures do not pile up in the workers' own pools.
#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "platform/foundation/ProcessMemory.h"

namespace {

constexpr qsizetype kBodyBytes = 24 * 1024 * 1024;

qint64 residentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

// A worker builds a body as a download does, 16 KB at a time, then lets it go.
void bodyOnAWorker() {
  std::thread([] {
    QByteArray body;
    const QByteArray chunk(16 * 1024, 'x');
    while (body.size() < kBodyBytes) body.append(chunk);
  }).join();
}

TEST(ProcessMemory, LargeBlocksFreedByAWorkerGoBackToTheSystem) {
  kit::returnLargeBlocksWhenFreed();
  bodyOnAWorker();  // the largest block freed so far, whatever came before
  const qint64 before = residentBytes();
  ASSERT_GT(before, 0);
  for (int i = 0; i < 4; ++i) bodyOnAWorker();
  EXPECT_LT(residentBytes() - before, kBodyBytes / 3) << "of four bodies of " << kBodyBytes << " bytes each";
}

}  // namespace
