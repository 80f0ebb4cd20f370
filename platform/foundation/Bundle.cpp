/*
 * Finds the resources folder once per process and resolves resource names inside it. resourcesPath
 * stores the result of searchResourcesFrom under one mutex. The search starts from the
 * executable's folder and falls back to the FLOW_SOURCE_DIR environment variable, and
 * setResourcesPathForTesting replaces or clears that stored path under the same lock.
 * pathForResource accepts only single-component names, tries the folder itself, then walks every
 * subfolder and keeps the smallest matching path. dataForResource reads that file's bytes.
 */
#include "platform/foundation/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <mutex>

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Paths.h"

namespace kit {

namespace {

std::mutex& bundleMutex() {
  static std::mutex mutex;
  return mutex;
}

// Empty means "search again", so a search that finds nothing is repeated on every later call to
// resourcesPath.
QString& cachedPath() {
  static NoDestructor<QString> path;  // read and written by any thread until the process ends
  return *path;
}

// Without an application object this resolves the /proc/self/exe link. It gives an empty text when
// that link is absent, and the upward walk in searchResourcesFrom is then skipped.
QString executableFolder() {
  if (QCoreApplication::instance()) {
    return QCoreApplication::applicationDirPath();
  }
  // Without an application object, ask the system where the running binary lives.
  const QFileInfo self(QStringLiteral("/proc/self/exe"));
  return self.exists() ? QFileInfo(self.canonicalFilePath()).absolutePath() : QString();
}

// Only one path component passes: "a/b", "..\\x", ".", ".." and any absolute path fail, so
// QDir::filePath on the result stays inside the resources folder.
bool isPlainName(const QString& fileName) {
  return !fileName.isEmpty() && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
         fileName != QLatin1String(".") && fileName != QLatin1String("..");
}

}  // namespace

QString Bundle::searchResourcesFrom(const QString& startFolder, const QString& sourceFolder) {
  // Cleaned and absolute so the parent computed below can be compared with it as text to detect
  // the root.
  QString folder = startFolder.isEmpty() ? QString() : QDir::cleanPath(QDir(startFolder).absolutePath());
  while (!folder.isEmpty()) {
    const QString candidate = QDir(folder).filePath(QStringLiteral("resources"));
    if (QFileInfo(candidate).isDir()) {
      return QDir::cleanPath(candidate);
    }
    QDir dir(folder);
    // The walk ends at the file-system root, where cdUp fails or hands back the same folder.
    if (!dir.cdUp()) {
      break;
    }
    const QString parent = dir.absolutePath();
    if (parent == folder) {
      break;
    }
    folder = parent;
  }
  // The source folder is tried only after the executable's folder and all its parents had no
  // resources/.
  if (!sourceFolder.isEmpty()) {
    const QString candidate = QDir(sourceFolder).filePath(QStringLiteral("resources"));
    if (QFileInfo(candidate).isDir()) {
      return QDir::cleanPath(QDir(candidate).absolutePath());
    }
  }
  return QString();
}

QString Bundle::resourcesPath() {
  // The lock is held through the search, so concurrent first callers run one search and all see
  // its result.
  std::lock_guard lock(bundleMutex());
  if (cachedPath().isEmpty()) {
    cachedPath() = searchResourcesFrom(executableFolder(), qEnvironmentVariable("FLOW_SOURCE_DIR"));
  }
  return cachedPath();
}

void Bundle::setResourcesPathForTesting(const QString& path) {
  std::lock_guard lock(bundleMutex());
  cachedPath() = path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
}

QString Bundle::pathForResource(const QString& name, const QString& type) {
  // ("xieyi", "txt") gives "xieyi.txt"; an empty type uses `name` unchanged.
  const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
  if (!isPlainName(fileName)) {
    return QString();
  }
  const QString root = resourcesPath();
  if (root.isEmpty()) {
    return QString();
  }
  // A file directly in the root wins over any same-named file in a subfolder.
  const QString direct = QDir(root).filePath(fileName);
  if (QFileInfo(direct).isFile()) {
    return direct;
  }
  QString found;
  // Exact, case-sensitive names: name filters would treat "*" and "?" as wildcards.
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  // Every file under the root is visited; when several match, the smallest path by QString
  // comparison wins. For example, root/a/x.txt beats root/b/x.txt.
  while (it.hasNext()) {
    const QString candidate = it.next();
    if (it.fileName() != fileName) {
      continue;
    }
    // The iterator's order is the file system's; take the first by path so the answer is stable.
    if (found.isNull() || candidate < found) {
      found = candidate;
    }
  }
  return found;
}

std::optional<QByteArray> Bundle::dataForResource(const QString& name, const QString& type) {
  const QString path = pathForResource(name, type);
  // A miss yields a null QString from pathForResource, which ends here as none.
  if (path.isNull()) {
    return std::nullopt;
  }
  QByteArray data;
  if (!Paths::readFile(path, &data)) {
    return std::nullopt;
  }
  return data;
}

}  // namespace kit
