#pragma once

#include <QDateTime>
#include <QString>

// Size, count and date texts; the web view's date picker formats its date here.
class MyCommon {
public:
  // The date in the format, by a formatter made for this call (the system's time zone).
  [[nodiscard]] static QString stringOfDate(const QDateTime& date, const QString& format);
  // The same texts and boundaries as CommonHelper's.
  [[nodiscard]] static QString getPrettySize(int bytes);
  [[nodiscard]] static QString getPrettyCount(int count);
};
