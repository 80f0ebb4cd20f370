#include "platform/foundation/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

QString Paths::home() {
  QString path = qEnvironmentVariable("FLOWAPP_HOME");
  if (path.isEmpty()) {
    path = QDir::home().filePath(QStringLiteral(".local/share/flowapp"));
  }
  path = QDir::cleanPath(QDir(path).absolutePath());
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
  QFileInfo info(path);
  if (info.exists()) {
    // A folder that already exists keeps its mode: FLOWAPP_HOME may name a shared folder that is
    // not ours to lock down. Folders we make are private from the start.
    return info.isDir();
  }
  // Parents are made with the usual mode; only the folder itself must be private.
  if (!QDir().mkpath(path)) {
    return false;
  }
  return ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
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

bool Paths::readFile(const QString& path, QByteArray* data, QString* errorText) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (errorText) {
      *errorText = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    }
    return false;
  }
  *data = file.readAll();
  return true;
}

}  // namespace kit
