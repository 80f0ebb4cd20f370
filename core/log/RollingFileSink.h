#pragma once

#include <QString>

#include <chrono>
#include <mutex>
#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>

// A log file that rolls over when it would grow past its size or has been open longer than the
// rolling frequency (by the messages' own times), keeping at most a number of files: "name.log"
// and the older "name.1.log", "name.2.log", ... Files are readable by their owner only.
class RollingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
  struct Options {
    size_t maximumFileSize = 1024 * 1024;
    double rollingFrequencySeconds = 86400;
    // Files kept, the one being written included.
    size_t maximumNumberOfLogFiles = 4;
  };

  RollingFileSink(QString path, Options options);

  [[nodiscard]] const QString& path() const { return path_; }
  [[nodiscard]] const Options& options() const { return options_; }
  // "name.N.log" for N >= 1, the path itself for 0.
  [[nodiscard]] QString fileAt(size_t index) const;

protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override;

private:
  void roll();

  QString path_;
  Options options_;
  spdlog::details::file_helper file_;
  size_t size_ = 0;
  spdlog::log_clock::time_point openedAt_;
  bool opened_ = false;
};
