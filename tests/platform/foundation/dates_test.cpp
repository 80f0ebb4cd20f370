// Date patterns: formatting and strict parsing in the formatter's time zone.
#include "platform/foundation/Dates.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using kit::DateFormatter;

const QTimeZone kBeijing(8 * 3600);  // a fixed offset: the test does not depend on tz data

// Without a time argument, a date is midnight in the fixed +08:00 zone, matching what the
// formatter is built with.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), kBeijing);
}

TEST(DatesTest, FormatsAndParsesThePatternsInUse) {
  struct Case {
    const char* pattern;
    QDateTime date;
    const char* text;
  };
  // Each case round-trips: formatting gives the text, parsing it gives the date back. Hour 0 under
  // "h a" prints as 12 AM. A doubled quote inside quotes yields one apostrophe. Z and XXX show the
  // same offset as +0800 and +08:00. "D" is the day of the year, 31 + 1 = 32 for 1 February.
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm:ss", at(2016, 3, 5, 7, 8, 9), "2016-03-05 07:08:09"},
      {"yyyy-MM-dd", at(2016, 3, 5), "2016-03-05"},
      {"yyyyMMddHHmmss", at(2016, 3, 5, 17, 8, 9), "20160305170809"},
      {"yyyy/MM/dd HH:mm:ss:SSS", at(2016, 12, 31, 23, 59, 59, 123), "2016/12/31 23:59:59:123"},
      {"HH:mm", at(2000, 1, 1, 7, 8), "07:08"},
      {"\xE4\xBB\x8A\xE5\xA4\xA9 HH:mm", at(2000, 1, 1, 21, 5), "\xE4\xBB\x8A\xE5\xA4\xA9 21:05"},
      {"yyyy'\xE5\xB9\xB4'M'\xE6\x9C\x88'd'\xE6\x97\xA5'", at(2016, 3, 5),
       "2016\xE5\xB9\xB4"
       "3\xE6\x9C\x88"
       "5\xE6\x97\xA5"},
      {"EEE, dd MMM yyyy HH:mm:ss Z", at(2016, 3, 5, 7, 8, 9), "Sat, 05 Mar 2016 07:08:09 +0800"},
      {"EEEE d MMMM yy", at(2016, 3, 5), "Saturday 5 March 16"},
      {"h:mm a", at(2000, 1, 1, 19, 8), "7:08 PM"},
      {"h:mm a", at(2000, 1, 1, 0, 30), "12:30 AM"},
      {"hh 'o''clock' a", at(2000, 1, 1, 12), "12 o'clock PM"},
      {"yyyy-MM-dd'T'HH:mm:ssXXX", at(2016, 3, 5, 7, 8, 9), "2016-03-05T07:08:09+08:00"},
      {"D", at(2000, 2, 1), "32"},
  };
  for (const Case& c : cases) {
    const DateFormatter formatter(QString::fromUtf8(c.pattern), kBeijing);
    EXPECT_EQ(formatter.stringFromDate(c.date), QString::fromUtf8(c.text)) << c.pattern;
    const auto parsed = formatter.dateFromString(QString::fromUtf8(c.text));
    // Asserted because the next line dereferences the result.
    ASSERT_TRUE(parsed.has_value()) << c.pattern << " / " << c.text;
    EXPECT_EQ(*parsed, c.date) << c.pattern << " -> " << parsed->toString(Qt::ISODateWithMs).toStdString();
  }
}

TEST(DatesTest, StrictParsingRefusesWhatDoesNotFit) {
  struct Case {
    const char* pattern;
    const char* text;
  };
  // 30 February never exists, and 29 February 2015 is not a leap day. Seven digits cannot fill
  // yyyyMMdd, and a letter O stands in for a zero. Hour 13 is out of range for "h", and "Mrz" is
  // no English month name.
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm:ss", "2016-03-05"},            // the date alone
      {"yyyy-MM-dd HH:mm:ss", "2016-03-05 07:08:09 "},  // trailing text
      {"yyyy-MM-dd", "2016-02-30"},
      {"yyyy-MM-dd", "2015-02-29"},
      {"yyyy-MM-dd", "2016-13-01"},
      {"yyyy-MM-dd", "2016-00-10"},
      {"yyyy-MM-dd HH:mm:ss", "2016-01-01 24:00:00"},
      {"yyyy-MM-dd HH:mm:ss", "2016-01-01 23:60:00"},
      {"yyyyMMdd", "2016035"},
      {"yyyyMMdd", "2016O305"},
      {"h:mm a", "13:00 PM"},
      {"yyyy-MM-dd", ""},
      {"yyyy-MM-dd", "2016/03/05"},
      {"MMM", "Mrz"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(DateFormatter(c.pattern, kBeijing).dateFromString(QString::fromUtf8(c.text)).has_value())
        << c.pattern << " / " << c.text;
  }
  // 2016 is a leap year, so the same pattern accepts its 29 February.
  EXPECT_TRUE(DateFormatter("yyyy-MM-dd", kBeijing).dateFromString("2016-02-29").has_value());
}

TEST(DatesTest, SeparatedNumbersMayBeShort) {
  const DateFormatter formatter("yyyy-MM-dd HH:mm", kBeijing);
  // With separators between fields, one-digit month, day and hour still parse.
  EXPECT_EQ(formatter.dateFromString("2016-3-5 7:08"), at(2016, 3, 5, 7, 8));
}

TEST(DatesTest, AnOffsetInTheTextWinsOverTheFormattersZone) {
  const DateFormatter formatter("yyyy-MM-dd HH:mm:ss Z", kBeijing);
  const auto parsed = formatter.dateFromString("2016-03-05 07:08:09 +0000");
  ASSERT_TRUE(parsed.has_value());
  // QDateTime equality compares instants: 07:08:09 UTC equals 15:08:09 in Beijing.
  EXPECT_EQ(*parsed, QDateTime(QDate(2016, 3, 5), QTime(7, 8, 9), QTimeZone::utc()));
  // With no date in the pattern the date is 1 January 2000. "GMT+5:30" is 5 * 3600 + 1800 = 19800
  // seconds east.
  EXPECT_EQ(DateFormatter("HH:mm z", kBeijing).dateFromString("07:00 GMT+5:30"),
            QDateTime(QDate(2000, 1, 1), QTime(7, 0), QTimeZone(5 * 3600 + 1800)));
}

TEST(DatesTest, FormatsInTheFormattersZone) {
  DateFormatter formatter("yyyy-MM-dd HH:mm", QTimeZone::utc());
  const QDateTime beijingMorning = at(2016, 3, 5, 7, 0);
  // 07:00 at +08:00 is 23:00 UTC on the previous day.
  EXPECT_EQ(formatter.stringFromDate(beijingMorning), "2016-03-04 23:00");
  formatter.setTimeZone(kBeijing);
  EXPECT_EQ(formatter.stringFromDate(beijingMorning), "2016-03-05 07:00");
  // An invalid date formats to an empty string.
  EXPECT_EQ(formatter.stringFromDate(QDateTime()), QString());
}

TEST(DatesTest, ChangingTheFormatWhileOthersUseItIsSafe) {
  DateFormatter formatter("yyyy-MM-dd HH:mm:ss", kBeijing);
  const QDateTime date = at(2016, 3, 5, 7, 8, 9);
  std::atomic<bool> stop{false};
  std::atomic<int> odd{0};
  std::vector<std::thread> users;
  for (int i = 0; i < 3; ++i) {
    // Each reader accepts only the full output of one of the two patterns. Any other text from a
    // format swapped mid-call counts as odd.
    users.emplace_back([&] {
      while (!stop.load()) {
        const QString text = formatter.stringFromDate(date);
        if (text != "2016-03-05 07:08:09" && text != "03-05 07:08") ++odd;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    formatter.setDateFormat(i % 2 ? "MM-dd HH:mm" : "yyyy-MM-dd HH:mm:ss");
  }
  stop = true;
  for (auto& t : users) t.join();
  EXPECT_EQ(odd.load(), 0);
  // The last pass is i = 1999, odd, so the short pattern remains.
  EXPECT_EQ(formatter.dateFormat(), "MM-dd HH:mm");
}

}  // namespace
