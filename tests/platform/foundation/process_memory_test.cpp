// Large blocks freed by a worker go back to the system, however large the blocks freed before
// them: download bodies and pictures do not pile up in the workers' own pools.
#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "platform/foundation/ProcessMemory.h"

// The address sanitizer brings an allocator of its own, which keeps what is freed for a while
// to catch late uses: what this measures is not there to measure.
#if defined(__SANITIZE_ADDRESS__)
#define FLOW_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FLOW_OWN_ALLOCATOR 1
#endif
#endif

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
#ifdef FLOW_OWN_ALLOCATOR
  GTEST_SKIP() << "the address sanitizer's allocator stands in for the C library's";
#endif
  kit::returnLargeBlocksWhenFreed();
  bodyOnAWorker();  // the largest block freed so far, whatever came before
  const qint64 before = residentBytes();
  ASSERT_GT(before, 0);
  for (int i = 0; i < 4; ++i) bodyOnAWorker();
  EXPECT_LT(residentBytes() - before, kBodyBytes / 3) << "of four bodies of " << kBodyBytes << " bytes each";
}

}  // namespace
