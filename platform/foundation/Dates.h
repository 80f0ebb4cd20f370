#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <mutex>
#include <optional>

namespace kit {

// Formats and parses dates with Unicode date patterns ("yyyy-MM-dd HH:mm:ss", "yyyyMMddHHmmss",
// "MM-dd HH:mm", "今天 HH:mm", "yyyy/MM/dd HH:mm:ss:SSS", ...) in a fixed locale: Gregorian
// calendar, ASCII digits, English month and day names, "AM"/"PM". Times are shown and read in
// the formatter's time zone (the system's by default).
//
// Pattern letters: G y Y u M L d D E c a h H k K m s S z Z x X; text in single quotes is
// literal ('' is a quote); other characters are literal. Parsing is strict: the whole text must
// follow the pattern and every field must be in range, else there is no date. Fields the
// pattern lacks take their values from 2000-01-01 00:00:00.
//
// Formatting and parsing may run on several threads at once, also while the format changes.
class DateFormatter {
public:
  explicit DateFormatter(const QString& format = QString(), const QTimeZone& zone = QTimeZone::systemTimeZone());
  ~DateFormatter();
  DateFormatter(const DateFormatter&) = delete;
  DateFormatter& operator=(const DateFormatter&) = delete;

  void setDateFormat(const QString& format);
  [[nodiscard]] QString dateFormat() const;
  void setTimeZone(const QTimeZone& zone);
  [[nodiscard]] QTimeZone timeZone() const;

  // An empty text for an invalid date.
  [[nodiscard]] QString stringFromDate(const QDateTime& date) const;
  [[nodiscard]] std::optional<QDateTime> dateFromString(const QString& text) const;

  struct Pattern;

private:
  [[nodiscard]] std::shared_ptr<const Pattern> pattern() const;

  mutable std::mutex mu_;
  std::shared_ptr<const Pattern> pattern_;
};

}  // namespace kit
