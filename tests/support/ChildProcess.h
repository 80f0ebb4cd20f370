#pragma once

// The programs a test starts (the app, a virtual display, the display's tools) get none of the
// test process's own open files. The stand-in server's and the client's sockets are opened without
// close-on-exec by their libraries; a program that held one would keep that connection open after
// the test closed its end (a server stopping waits for its connections to end), and some outlive
// the step that started them (xclip serves a selection until the display ends).

#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

namespace flowtest {

// Sets `process` to start with only its standard input, output and error of this process's files.
inline void startWithoutOurFiles(QProcess& process) {
  process.setChildProcessModifier([] {
    // In the child, between its fork and its exec: every file above the standard three closes as
    // the program starts (QProcess's own report pipe is close-on-exec already).
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    // A kernel without close_range's flag: one file at a time.
    const long highest = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < highest; ++fd) {
      const int flags = ::fcntl(fd, F_GETFD);
      if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
  });
}

}  // namespace flowtest
