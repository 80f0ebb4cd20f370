#include "platform/foundation/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/NoDestructor.h"

namespace kit {

namespace {

QString systemErrorText(const QString& what, const QString& path) {
  return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

QString subfolder(const QString& name) {
  QString path = QDir(Paths::home()).filePath(name);
  Paths::ensurePrivateDirectory(path);
  return path;
}

// Retries a system call interrupted by a signal.
template <typename Call>
auto retrying(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

// The home folder's path as worked out from the environment. Every request reads the keychain and
// so asks for the home: the variables are still read on each call, but the path is cleaned only
// when they changed. A relative path depends on the working folder as well and is never kept.
class HomePath {
public:
  QString current() {
    const QByteArray appHome = qgetenv("FLOWAPP_HOME");
    const QByteArray userHome = appHome.isEmpty() ? qgetenv("HOME") : QByteArray();
    {
      std::lock_guard lock(mutex_);
      if (valid_ && appHome == appHome_ && userHome == userHome_) return path_;
    }
    QString path = QString::fromLocal8Bit(appHome);
    if (path.isEmpty()) {
      path = QDir::home().filePath(QStringLiteral(".local/share/flowapp"));
    }
    const bool absolute = QDir::isAbsolutePath(path);
    path = QDir::cleanPath(QDir(path).absolutePath());
    if (absolute) {
      std::lock_guard lock(mutex_);
      appHome_ = appHome;
      userHome_ = userHome;
      path_ = path;
      valid_ = true;
    }
    return path;
  }

private:
  std::mutex mutex_;
  bool valid_ = false;
  QByteArray appHome_;
  QByteArray userHome_;
  QString path_;
};

}  // namespace

QString Paths::homeLocation() {
  static NoDestructor<HomePath> homePath;  // asked for by workers until the process ends
  return homePath->current();
}

QString Paths::home() {
  QString path = homeLocation();
  ensurePrivateDirectory(path);
  return path;
}

QString Paths::documents() { return subfolder(QStringLiteral("Documents")); }

QString Paths::caches() { return subfolder(QStringLiteral("Caches")); }

QString Paths::preferences() { return subfolder(QStringLiteral("Preferences")); }

bool Paths::ensurePrivateDirectory(const QString& path) {
  if (path.isEmpty()) {
    return false;
  }
  // One stat (following links, as the folder is then used) answers both whether it exists and
  // whether it is a folder.
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
    // A folder that already exists keeps its mode: FLOWAPP_HOME may name a shared folder that is
    // not ours to lock down. Folders we make are private from the start.
    return S_ISDIR(st.st_mode);
  }
  // Every folder made here is private, the missing parents too (a file written deep inside the
  // home makes them): whatever the umask, mode 0700 from the start.
  const QString parent = QFileInfo(QDir::cleanPath(QDir(path).absolutePath())).absolutePath();
  if (parent != path && !QFileInfo(parent).isDir() && !ensurePrivateDirectory(parent)) {
    return false;
  }
  const QByteArray name = QFile::encodeName(path);
  if (::mkdir(name.constData(), 0700) != 0) {
    // Made meanwhile by another thread or process: a folder all the same.
    return errno == EEXIST && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  // The umask may have taken bits of the mode away.
  return ::chmod(name.constData(), 0700) == 0;
}

bool Paths::writeAtomically(const QString& path, const QByteArray& data, QString* errorText) {
  auto fail = [&](const QString& text) {
    if (errorText) {
      *errorText = text;
    }
    return false;
  };
  const QFileInfo target(path);
  const QString folder = target.absolutePath();
  if (!ensurePrivateDirectory(folder)) {
    return fail(QStringLiteral("cannot make the folder %1").arg(folder));
  }

  // mkstemp makes the file with mode 0600 and a name no other writer uses, so concurrent writers
  // of the same path never share a temporary file.
  QByteArray templ = QFile::encodeName(target.absoluteFilePath()) + ".tmp-XXXXXX";
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) {
    return fail(systemErrorText(QStringLiteral("cannot create a temporary file for"), path));
  }
  const QString tempName = QFile::decodeName(templ);
  auto discard = [&](const QString& text) {
    ::close(fd);
    ::unlink(templ.constData());
    return fail(text);
  };
  ::fchmod(fd, 0600);

  const char* cursor = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t written = retrying([&] { return ::write(fd, cursor, static_cast<size_t>(left)); });
    if (written < 0) {
      return discard(systemErrorText(QStringLiteral("cannot write"), tempName));
    }
    cursor += written;
    left -= written;
  }
  if (retrying([&] { return ::fsync(fd); }) != 0) {
    return discard(systemErrorText(QStringLiteral("cannot flush"), tempName));
  }
  if (::close(fd) != 0) {
    ::unlink(templ.constData());
    return fail(systemErrorText(QStringLiteral("cannot close"), tempName));
  }
  const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());
  if (::rename(templ.constData(), finalName.constData()) != 0) {
    const QString text = systemErrorText(QStringLiteral("cannot replace"), path);
    ::unlink(templ.constData());
    return fail(text);
  }
  // Make the rename itself durable, so that a crash right after does not bring back the old file.
  const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool Paths::readFile(const QString& path, QByteArray* data, QString* errorText, qsizetype mostBytes,
                     ReadFailure* failure) {
  auto fail = [&](ReadFailure why, const QString& text) {
    if (errorText) *errorText = text;
    if (failure) *failure = why;
    return false;
  };
  if (failure) *failure = ReadFailure::None;
  // Not blocking: opening a pipe would wait for a writer.
  const int fd =
      retrying([&] { return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
  if (fd < 0) {
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    return fail(missing ? ReadFailure::Missing : ReadFailure::CannotOpen,
                systemErrorText(QStringLiteral("cannot read"), path));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(ReadFailure::ReadError, systemErrorText(QStringLiteral("cannot read"), path));
  if (!S_ISREG(st.st_mode)) {
    return fail(ReadFailure::NotAFile, QStringLiteral("cannot read %1: not a regular file").arg(path));
  }
  const auto tooLarge = [&] {
    return fail(ReadFailure::TooLarge, QStringLiteral("cannot read %1: larger than %2 bytes").arg(path).arg(mostBytes));
  };
  if (st.st_size > mostBytes) return tooLarge();
  // Read to its end, not to the size it had: a file still being written may have grown (and one
  // of the system's, under /proc, tells no size at all).
  QByteArray bytes;
  bytes.reserve(qsizetype(st.st_size) + 1);
  constexpr qsizetype kChunk = 64 * 1024;
  for (;;) {
    const qsizetype room = std::min(kChunk, mostBytes + 1 - bytes.size());
    const qsizetype at = bytes.size();
    bytes.resize(at + room);
    const ssize_t got = retrying([&] { return ::read(fd, bytes.data() + at, size_t(room)); });
    if (got < 0) return fail(ReadFailure::ReadError, systemErrorText(QStringLiteral("cannot read"), path));
    bytes.resize(at + got);
    if (got == 0) break;
    if (bytes.size() > mostBytes) return tooLarge();
  }
  *data = std::move(bytes);
  return true;
}

QString Paths::moveAside(const QString& path) {
  const QString aside = path + QStringLiteral(".unreadable-") + QString::number(QDateTime::currentMSecsSinceEpoch());
  return QFile::rename(path, aside) ? aside : QString();
}

QString Paths::forDisplay(const QString& path) {
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  const QString userHome = QDir::cleanPath(qEnvironmentVariable("HOME"));
  if (userHome.isEmpty() || userHome == QStringLiteral("/") || userHome == QStringLiteral(".")) return absolute;
  if (absolute == userHome) return QStringLiteral("~");
  if (absolute.startsWith(userHome + QLatin1Char('/'))) return QStringLiteral("~") + absolute.mid(userHome.size());
  return absolute;
}

QString Paths::requestNamingPath(const QString& request, const QString& path) {
  return request + QStringLiteral("：\n") + forDisplay(path);
}

}  // namespace kit
