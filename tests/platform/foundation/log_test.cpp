// Console lines: formatted, stamped, whole lines on stderr even from many threads.
#include "platform/foundation/Log.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/TestHome.h"

namespace {

// %@ formats an object: a map becomes a braced, indented "name = value;" block, and a string
// becomes its text. %ld takes a long. With no arguments, the text goes out unchanged, %@ included.
// The testing sink receives the bare line, and the previous sink is restored afterwards.
TEST(LogTest, FormatsWithObjectsAndNumbers) {
  QStringList lines;
  auto previous = kit::setLogSinkForTesting([&](const QString& line) { lines << line; });
  kit::log("request parameter: %@", QVariantMap{{"cmd", "Home"}});
  kit::log("failed with error: %@ (%ld)", QString("timeout"), 28L);
  kit::log("plain %@ stays when no arguments follow");
  kit::setLogSinkForTesting(previous);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "request parameter: {\n    cmd = Home;\n}");
  EXPECT_EQ(lines[1], "failed with error: timeout (28)");
  EXPECT_EQ(lines[2], "plain %@ stays when no arguments follow");
}

// Descriptor 2 is pointed at a file, and the old one is saved and restored afterwards. stderr is
// flushed on both sides so that buffered bytes land before or after the switch. Each of the 900
// lines must match the full stamped shape with all 200 x's, which fails if two lines' bytes
// interleave.
TEST(LogTest, LinesFromManyThreadsNeverInterleaveOnStderr) {
  flowtest::TestHome home;
  const QString path = home.path() + "/stderr.txt";
  std::fflush(stderr);
  const int saved = ::dup(2);
  FILE* file = std::fopen(path.toLocal8Bit().constData(), "w");
  ASSERT_NE(file, nullptr);
  ::dup2(::fileno(file), 2);

  constexpr int kThreads = 6;
  constexpr int kLines = 150;
  const QString payload(200, u'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) kit::log("T%d L%d %@ end", t, i, payload);
    });
  }
  for (auto& th : threads) th.join();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(file);

  QFile read(path);
  ASSERT_TRUE(read.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(read.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), kThreads * kLines);
  const QRegularExpression shape(
      QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\S+\\[\\d+:\\d+\\] T\\d L\\d+ x{200} end$"));
  for (const QString& line : lines) {
    EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
  }
}

}  // namespace
