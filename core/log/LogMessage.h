#pragma once

#include <QDateTime>
#include <QString>

// One message as the logging front hands it to every logger: text, flag and level (flag masks: 1
// error, 2 warning, 4 info, 8 debug, 16 verbose), where it was logged from and by which thread.
struct LogMessage {
  QString message;
  unsigned level = 0;
  unsigned flag = 0;
  long context = 0;
  QString file;
  QString fileName;
  QString function;
  unsigned line = 0;
  long options = 0;
  QDateTime timestamp;
  QString threadID;
  QString threadName;
  QString queueLabel;
};
