/*
 * Writes formatted spdlog lines to a file that rolls by size or age. base_sink takes its mutex
 * around sink_it_ and flush_, so the size and time state here never sees two writers. The file is
 * opened on the first message; roll shifts numbered files up and reopens the base path empty.
 */
#include "core/log/RollingFileSink.h"

#include <cstdio>
#include <sys/stat.h>

#include "platform/foundation/Paths.h"

namespace {

spdlog::file_event_handlers ownerOnly() {
  spdlog::file_event_handlers handlers;
  // Runs after every open, including the reopen after each roll.
  handlers.after_open = [](const spdlog::filename_t&, std::FILE* file) { ::fchmod(fileno(file), 0600); };
  return handlers;
}

}  // namespace

RollingFileSink::RollingFileSink(QString path, Options options)
    : path_(std::move(path)), options_(options), file_(ownerOnly()) {
  // Kept at 1 or more so keep - 1 in roll cannot wrap below zero.
  if (options_.maximumNumberOfLogFiles == 0) options_.maximumNumberOfLogFiles = 1;
  kit::Paths::ensurePrivateDirectory(path_.section(QLatin1Char('/'), 0, -2));
}

QString RollingFileSink::fileAt(size_t index) const {
  if (index == 0) return path_;
  QString base = path_;
  QString extension;
  const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
  // "/x/app.log" at index 2 gives "/x/app.2.log"; in "/a.b/log" the dot belongs to a folder,
  // giving "/a.b/log.2".
  if (dot > base.lastIndexOf(QLatin1Char('/'))) {
    extension = base.mid(dot);
    base.truncate(dot);
  }
  // One pass: a folder or file name holding "%1" stays as it is.
  return QStringLiteral("%1.%2%3").arg(base, QString::number(index), extension);
}

void RollingFileSink::sink_it_(const spdlog::details::log_msg& msg) {
  spdlog::memory_buf_t line;
  formatter_->format(msg, line);
  if (!opened_) {
    // false appends, so lines from an earlier run are kept and counted in size_.
    file_.open(path_.toStdString(), false);
    size_ = file_.size();
    openedAt_ = msg.time;
    opened_ = true;
  }
  const auto age = std::chrono::duration<double>(msg.time - openedAt_).count();
  // size_ > 0 lets one oversized line go into an empty file instead of rolling forever. With
  // 1,048,000 bytes written, a 1,000-byte line rolls first.
  if ((size_ > 0 && size_ + line.size() > options_.maximumFileSize) || age >= options_.rollingFrequencySeconds) {
    roll();
    openedAt_ = msg.time;
  }
  file_.write(line);
  size_ += line.size();
}

void RollingFileSink::flush_() {
  if (opened_) file_.flush();
}

void RollingFileSink::roll() {
  file_.close();
  // The oldest goes; every other moves one place up.
  const size_t keep = options_.maximumNumberOfLogFiles;
  // With keep 4, ".3" is removed and ".2", ".1" and the base move up one. With keep 1, the base
  // file itself is removed.
  std::remove(fileAt(keep - 1).toStdString().c_str());
  for (size_t i = keep - 1; i > 0; --i) {
    std::rename(fileAt(i - 1).toStdString().c_str(), fileAt(i).toStdString().c_str());
  }
  file_.reopen(true);
  size_ = 0;
}
