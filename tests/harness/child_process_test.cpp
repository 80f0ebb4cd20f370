// The programs the tests start hold none of the test process's files: a socket the test opened
// without close-on-exec (as the stand-in server's and the client's libraries open theirs) is not
// open in the program.
#include <QProcess>
#include <QString>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/Wait.h"

namespace {

// A socket opened as those libraries open theirs (F_DUPFD keeps it inheritable), at a number past
// the files the process opened so far.
class InheritableSocket {
public:
  InheritableSocket() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return;
    fd_ = ::fcntl(fd, F_DUPFD, 200);
    ::close(fd);
  }
  ~InheritableSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  InheritableSocket(const InheritableSocket&) = delete;
  InheritableSocket& operator=(const InheritableSocket&) = delete;
  [[nodiscard]] int number() const { return fd_; }

private:
  int fd_ = -1;
};

// What the program started says the file of that number is, empty when it has none.
std::string heldByAProgram(int number, bool withoutOurFiles) {
  QProcess program;
  if (withoutOurFiles) flowtest::startWithoutOurFiles(program);
  program.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("readlink /proc/$$/fd/%1").arg(number)});
  if (!program.waitForFinished(flowtest::kProcessWaitMs)) {
    program.kill();
    program.waitForFinished();
    ADD_FAILURE() << "the program did not end";
  }
  return QString::fromUtf8(program.readAllStandardOutput()).trimmed().toStdString();
}

TEST(ChildProcessTest, AProgramStartedWithoutOurFilesHoldsNoneOfOurSockets) {
  const InheritableSocket socket;
  ASSERT_GE(socket.number(), 200);
  // Started as QProcess starts a program by itself, the program holds the socket: what the test
  // below would see if the harness did not close them.
  EXPECT_EQ(heldByAProgram(socket.number(), false).rfind("socket:", 0), 0u);
  EXPECT_EQ(heldByAProgram(socket.number(), true), "");
  // The test's own socket stays open.
  EXPECT_GE(::fcntl(socket.number(), F_GETFD), 0);
}

}  // namespace
