#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace flowtest {

// A stored file that cannot be read for now, as after a passing I/O error: the file is hidden
// beside itself and a link to an empty folder takes its path. Opening it opens the folder, which
// gives no bytes (to root as well), and nothing ever waits on it as on a pipe. A write would
// rename over the link as over any file, so a store that writes now replaces the file for good:
// leftAlone() says no, and readableAgain() keeps what was written, as a disk would, instead of
// bringing the old file back.
class UnreadableFile {
public:
  explicit UnreadableFile(QString path)
      : path_(std::move(path)),
        hidden_(path_ + QStringLiteral(".hidden-by-test")),
        folder_(path_ + QStringLiteral(".folder-by-test")) {
    if (QFileInfo::exists(path_)) QFile::rename(path_, hidden_);
    QDir().mkpath(folder_);
    QFile::link(folder_, path_);
  }
  ~UnreadableFile() { readableAgain(); }
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;

  // The file reads again: as it was, when nothing replaced it meanwhile.
  void readableAgain() {
    if (inPlace()) {
      QFile::remove(path_);
      if (QFileInfo::exists(hidden_)) QFile::rename(hidden_, path_);
    } else {
      QFile::remove(hidden_);
    }
    QDir(folder_).removeRecursively();
  }
  // Still in place, neither moved nor replaced.
  [[nodiscard]] bool leftAlone() const { return inPlace() && QFileInfo::exists(hidden_); }
  // What the stores set aside beside the file (nothing, when they left it alone).
  [[nodiscard]] QStringList setAside() const {
    const QFileInfo file(path_);
    return file.absoluteDir().entryList({file.fileName() + QStringLiteral(".unreadable-*")});
  }

private:
  [[nodiscard]] bool inPlace() const {
    const QFileInfo link(path_);
    return link.isSymLink() && link.symLinkTarget() == QFileInfo(folder_).absoluteFilePath();
  }

  QString path_;
  QString hidden_;
  QString folder_;
};

}  // namespace flowtest
