// The server client's console lines: written by a thread of their own, whole, masked, in the order
// each thread queued them; flush waits for everything queued before it; nothing queued is lost
// when the process ends.
#include <QStringList>

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/log/ConsoleLine.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Wait.h"

namespace {

using flowtest::LogCapture;

// The bound for waits that end as soon as what they wait for happens: the test's own time, so that
// only a broken writer reaches it, however loaded the machine.
constexpr std::chrono::seconds kNeverInPractice = flowtest::kThreadWaitLimit;

TEST(ConsoleLine, LinesOfManyThreadsComeOutOnceEachMaskedAndInEachThreadsOrder) {
  LogCapture log(&ConsoleLine::flush);
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        if (i % 2 == 0) {
          ConsoleLine::write(QStringLiteral("line %1.%2 %@").arg(t).arg(i),
                             QVariantMap{{QStringLiteral("accessToken"), QStringLiteral("tok-%1").arg(t)}});
        } else {
          ConsoleLine::write(QStringLiteral("line %1.%2 验证码:%3").arg(t).arg(i).arg(100000 + i));
        }
      }
    });
  }
  for (std::thread& writer : writers) writer.join();

  const QStringList lines = log.lines().filter(QStringLiteral("line "));
  ASSERT_EQ(lines.size(), kThreads * kLines);
  std::vector<int> next(kThreads, 0);
  for (const QString& line : lines) {
    EXPECT_FALSE(line.contains(QStringLiteral("tok-"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("验证码:1"))) << line.toStdString();
    const QStringList id = line.section(u' ', 1, 1).split(u'.');
    ASSERT_EQ(id.size(), 2) << line.toStdString();
    const int thread = id[0].toInt();
    EXPECT_EQ(id[1].toInt(), next[thread]) << line.toStdString();
    next[thread] = id[1].toInt() + 1;
  }
  EXPECT_TRUE(lines.first().contains(QStringLiteral("accessToken = \"***\"")) ||
              lines.first().contains(QStringLiteral("验证码:***")))
      << lines.first().toStdString();
}

TEST(ConsoleLine, ALineIsWrittenWithoutAnyoneFlushing) {
  std::mutex mutex;
  std::condition_variable arrived;
  bool seen = false;
  const kit::LogSink previous = kit::setLogSinkForTesting([&](const QString& line) {
    if (!line.contains(QStringLiteral("unflushed line"))) return;
    std::lock_guard lock(mutex);
    seen = true;
    arrived.notify_all();
  });
  ConsoleLine::write(QStringLiteral("unflushed line"));
  {
    std::unique_lock lock(mutex);
    EXPECT_TRUE(arrived.wait_for(lock, kNeverInPractice, [&] { return seen; }));
  }
  ConsoleLine::flush();  // nothing of this test reaches the next one's sink
  kit::setLogSinkForTesting(previous);
}

TEST(ConsoleLine, FlushWaitsForLinesQueuedWhileTheWriterWasBusy) {
  std::mutex mutex;
  std::condition_variable changed;
  bool writerBusy = false;
  bool release = false;
  QStringList written;
  const kit::LogSink previous = kit::setLogSinkForTesting([&](const QString& line) {
    std::unique_lock lock(mutex);
    written << line;
    if (line == QStringLiteral("first")) {
      // Holds the writer inside its batch until the second line has been queued.
      writerBusy = true;
      changed.notify_all();
      changed.wait_for(lock, kNeverInPractice, [&] { return release; });
    }
  });
  ConsoleLine::write(QStringLiteral("first"));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, kNeverInPractice, [&] { return writerBusy; }));
  }
  ConsoleLine::write(QStringLiteral("second"));
  std::thread releaser([&] {
    std::lock_guard lock(mutex);
    release = true;
    changed.notify_all();
  });
  ConsoleLine::flush();
  releaser.join();
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(written, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
  }
  kit::setLogSinkForTesting(previous);
}

TEST(ConsoleLineDeathTest, LinesStillGatheringWhenTheProcessEndsAreWritten) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ConsoleLine::write(QStringLiteral("request parameter: %@"), QVariantMap{{QStringLiteral("cmd"), "Home"}});
        ConsoleLine::write(QStringLiteral("last words before exit"));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "cmd = Home;(.|\n)*last words before exit");
}

// A console nobody reads (a full pipe) holds the writer inside a line; the exit waits for it only
// a short while, then goes on without what is left.
TEST(ConsoleLineDeathTest, AnExitWhileNobodyReadsTheConsoleDoesNotHang) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // An exit that hangs is ended by the alarm's signal, not with code 0.
        ::alarm(30);
        int ends[2];
        if (::pipe(ends) != 0) std::_Exit(3);
        if (::dup2(ends[1], STDERR_FILENO) < 0) std::_Exit(4);
        const QString line(200, u'x');
        // Far more than a pipe holds.
        for (int i = 0; i < 4000; ++i) ConsoleLine::write(line);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
