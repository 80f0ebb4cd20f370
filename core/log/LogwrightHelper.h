#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "core/storage/SQKVItem.h"

class RollingFileSink;

// The logger arrangements the app can install: system log and console, rolling files, the
// database logger. Files go to "Logs" in the app home's caches folder.
class LogwrightHelper {
public:
  // A new rolling file logger (1 MiB, one day, at most 4 files), not installed.
  [[nodiscard]] static std::shared_ptr<RollingFileSink> fileLogger();
  // System log and console, every level.
  static void configureLoggingForSuite1();
  // A rolling file, every level.
  static void configureLoggingForSuite2();
  // System log, console and a rolling file, every level.
  static void configureLoggingForSuite3();
  // The console and the shared database logger, errors only.
  static void configCustomSQKVLoogger();
  // Every row of the log database (makes the shared database logger without installing it).
  [[nodiscard]] static QList<SQKVItem> getItemsFromSQKVLogger();
  // The console with the app's line format, errors only, plus addFileLoggerWithLevel(1); console
  // colours on, verbose lines in blue. Removes nothing.
  static void addLogger();
  // A rolling file (one day, at most 7 files) with the app's line format, for the level.
  static void addFileLoggerWithLevel(unsigned level);

  // Where the rolling files go.
  [[nodiscard]] static QString logsDirectory();
};
