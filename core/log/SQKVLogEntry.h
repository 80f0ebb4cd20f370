#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "core/log/LogMessage.h"

// One record of the log database: the fields of a log message, or of a stored row (where every
// field, numbers and the time included, comes back as the stored text).
struct SQKVLogEntry {
  QString keyId;
  QString message;
  QVariant level;
  QVariant flag;
  QVariant context;
  QString file;
  QString fileName;
  QString function;
  QVariant line;
  QVariant options;
  // A date from a message; the stored text ("yyyy-MM-dd HH:mm:ss") from a row.
  QVariant timestamp;
  QString threadID;
  QString threadName;
  QString queueLabel;

  [[nodiscard]] static SQKVLogEntry initWithLogMessage(const LogMessage& message);
  // From a row's dictionary: "id" and the 13 keys; a missing key leaves its field empty.
  [[nodiscard]] static SQKVLogEntry initWithLogDic(const QVariantMap& dictionary);
};
