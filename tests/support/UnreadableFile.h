#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace flowtest {

// A stored file that cannot be read for now, as after a passing I/O error: the file is hidden
// beside itself and a folder takes its path (opening that reads nothing, and no write can rename
// over it). readableAgain() brings the file back as it was.
class UnreadableFile {
public:
  explicit UnreadableFile(QString path) : path_(std::move(path)), hidden_(path_ + QStringLiteral(".hidden-by-test")) {
    if (QFileInfo::exists(path_)) QFile::rename(path_, hidden_);
    QDir().mkpath(path_);
  }
  ~UnreadableFile() {
    if (QFileInfo(path_).isDir()) readableAgain();
  }
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;

  void readableAgain() {
    QDir(path_).removeRecursively();
    if (QFileInfo::exists(hidden_)) QFile::rename(hidden_, path_);
  }
  // Still in place, neither moved nor replaced.
  [[nodiscard]] bool leftAlone() const { return QFileInfo(path_).isDir() && QFileInfo::exists(hidden_); }
  // What the stores set aside beside the file (nothing, when they left it alone).
  [[nodiscard]] QStringList setAside() const {
    const QFileInfo file(path_);
    return file.absoluteDir().entryList({file.fileName() + QStringLiteral(".unreadable-*")});
  }

private:
  QString path_;
  QString hidden_;
};

}  // namespace flowtest
