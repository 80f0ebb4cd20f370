#pragma once

#include <QString>

#include <memory>
#include <spdlog/sinks/sink.h>

class CustomDDLogFormatter;

// A logger skeleton: it formats each message with its formatter, when one is set, and writes the
// line nowhere (the last line stays readable, for whoever builds on it).
class CustomDDLogger final : public spdlog::sinks::sink {
public:
  void log(const spdlog::details::log_msg& msg) override;
  void flush() override {}
  void set_pattern(const std::string&) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override { formatter_ = std::move(formatter); }

  [[nodiscard]] const QString& lastLine() const { return lastLine_; }

private:
  std::unique_ptr<spdlog::formatter> formatter_;
  QString lastLine_;
};
