/*
 * A sink that formats each spdlog message with its formatter, if one is set, else keeps the raw
 * payload, and stores only the latest line.
 */
#include "core/log/CustomDDLogger.h"

#include <spdlog/formatter.h>

void CustomDDLogger::log(const spdlog::details::log_msg& msg) {
  if (!formatter_) {
    lastLine_ = QString::fromUtf8(msg.payload.data(), qsizetype(msg.payload.size()));
    return;
  }
  spdlog::memory_buf_t line;
  formatter_->format(msg, line);
  lastLine_ = QString::fromUtf8(line.data(), qsizetype(line.size()));
}
