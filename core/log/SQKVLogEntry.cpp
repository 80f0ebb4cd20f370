/*
 * Turns a log message, or a stored row's key-value map, into one database record. Unsigned numbers
 * are wrapped as qulonglong and signed ones as qlonglong, while a row's values are kept as the
 * variants read.
 */
#include "core/log/SQKVLogEntry.h"

SQKVLogEntry SQKVLogEntry::initWithLogMessage(const LogMessage& message) {
  SQKVLogEntry entry;
  entry.message = message.message;
  entry.level = QVariant(qulonglong(message.level));
  entry.flag = QVariant(qulonglong(message.flag));
  entry.context = QVariant(qlonglong(message.context));
  entry.file = message.file;
  entry.fileName = message.fileName;
  entry.function = message.function;
  entry.line = QVariant(qulonglong(message.line));
  entry.options = QVariant(qlonglong(message.options));
  entry.timestamp = message.timestamp;
  entry.threadID = message.threadID;
  entry.threadName = message.threadName;
  entry.queueLabel = message.queueLabel;
  return entry;
}

SQKVLogEntry SQKVLogEntry::initWithLogDic(const QVariantMap& dictionary) {
  // A missing key yields an empty QVariant, which becomes an empty string in text fields and an
  // empty variant in value fields.
  auto text = [&](const char* key) { return dictionary.value(QString::fromLatin1(key)).toString(); };
  auto value = [&](const char* key) { return dictionary.value(QString::fromLatin1(key)); };
  SQKVLogEntry entry;
  entry.keyId = text("id");
  entry.message = text("message");
  entry.level = value("level");
  entry.flag = value("flag");
  entry.context = value("context");
  entry.file = text("file");
  entry.fileName = text("fileName");
  entry.function = text("function");
  entry.line = value("line");
  entry.options = value("options");
  // The time is kept as stored, not parsed into a date.
  entry.timestamp = value("timestamp");
  entry.threadID = text("threadID");
  entry.threadName = text("threadName");
  entry.queueLabel = text("queueLabel");
  return entry;
}
