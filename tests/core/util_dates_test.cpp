// Date texts: relative descriptions and their thresholds, month names, the reply models' date
// conversion, the web view's date text; and the guarded dictionary setter.
#include <gtest/gtest.h>

#include "core/util/CommonHelper.h"
#include "core/util/CommonUtil.h"
#include "core/util/CustomTransformer.h"
#include "core/util/MyCommon.h"
#include "core/util/SafeCheck.h"
#include "platform/foundation/Dates.h"

namespace {

// Every relative case below is measured from this fixed noon on 31 May 2016, so each expected text
// is fixed; for example, 86400 seconds back is 30 May 12:00.
const QDateTime kNow(QDate(2016, 5, 31), QTime(12, 0, 0));

// The table shows the cut-offs. Under 60 seconds, including a date in the future, gives "刚刚".
// Under an hour gives whole minutes rounded down (3599 → 59). Under a day gives whole hours (86399
// → 23). From one full day on, it gives month-day and time. For the last row, 40 days before noon
// is 21 April 12:00, and 754 more seconds (12 min 34 s) gives 11:47:26, shown as 11:47.
TEST(RelativeDates, DescriptionFromDateThresholds) {
  struct Case {
    qint64 secondsAgo;
    QString text;
  };
  const Case cases[] = {
      {-3600, QStringLiteral("刚刚")},  // a future date
      {0, QStringLiteral("刚刚")},
      {59, QStringLiteral("刚刚")},
      {60, QStringLiteral("1分钟前")},
      {3599, QStringLiteral("59分钟前")},
      {3600, QStringLiteral("1小时前")},
      {86399, QStringLiteral("23小时前")},
      {86400, QStringLiteral("05-30 12:00")},
      {40 * 86400 + 754, QStringLiteral("04-21 11:47")},
  };
  for (const Case& c : cases) {
    // Streaming secondsAgo names the failing case in the message.
    EXPECT_EQ(CommonUtil::descriptionFromDate(kNow.addSecs(-c.secondsAgo), kNow), c.text) << c.secondsAgo;
  }
  // An absent date gives an absent description, not an empty text.
  EXPECT_EQ(CommonUtil::descriptionFromDate(std::nullopt, kNow), std::nullopt);
  // With no reference, the current clock is used, so a date 120 seconds ago reads as 2 minutes.
  EXPECT_EQ(CommonUtil::descriptionFromDate(QDateTime::currentDateTime().addSecs(-120), std::nullopt),
            QStringLiteral("2分钟前"))
      << "no reference time means now";
}

// Minutes are shown only below 1800 seconds. After that, a day word is chosen from whole elapsed
// days rather than calendar days: 86399 seconds back is 30 May 12:00:01 but still "今天", with
// seconds dropped. 98700 seconds is one day plus 3 h 25 min, giving 昨天 08:35. From three days on,
// month-day and time are shown. 365 days before 31 May 2016 is 1 June 2015, and the year is left
// out.
TEST(RelativeDates, DescriptionFromTimeCountsWholeDaysFromTheReference) {
  struct Case {
    qint64 secondsAgo;
    QString text;
  };
  const Case cases[] = {
      {59, QStringLiteral("刚刚")},
      {60, QStringLiteral("1分钟前")},
      {1799, QStringLiteral("29分钟前")},
      {1800, QStringLiteral("今天 11:30")},
      {86399, QStringLiteral("今天 12:00")},
      {86400, QStringLiteral("昨天 12:00")},
      {86400 + 3 * 3600 + 25 * 60, QStringLiteral("昨天 08:35")},
      {2 * 86400, QStringLiteral("前天 12:00")},
      {3 * 86400, QStringLiteral("05-28 12:00")},
      {365 * 86400, QStringLiteral("06-01 12:00")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommonUtil::descriptionFromTime(kNow.addSecs(-c.secondsAgo), kNow), c.text) << c.secondsAgo;
  }
  // 23 hours before 08:00 lies on the calendar day before, and still counts as "today".
  const QDateTime morning(QDate(2016, 5, 31), QTime(8, 0));
  // 08:00 minus 23 hours is 30 May 09:00. That is less than one whole day back, so it still reads
  // "今天".
  EXPECT_EQ(CommonUtil::descriptionFromTime(morning.addSecs(-23 * 3600), morning), QStringLiteral("今天 09:00"));
}

// Only two-digit texts "01" to "12" name a month, in both helpers. A single digit, 13, 00, an
// empty text or an already-named month gives nullopt.
TEST(RelativeDates, MonthNames) {
  EXPECT_EQ(CommonUtil::descriptionMonth(QStringLiteral("01")), QStringLiteral("一月"));
  EXPECT_EQ(CommonUtil::descriptionMonth(QStringLiteral("11")), QStringLiteral("十一月"));
  EXPECT_EQ(CommonHelper::descriptionMonth(QStringLiteral("12")), QStringLiteral("十二月"));
  for (const char* other : {"1", "13", "00", "", "一月"}) {
    EXPECT_EQ(CommonUtil::descriptionMonth(QString::fromUtf8(other)), std::nullopt) << other;
  }
}

// After a one-day-ago description, CommonUtil's shared formatter still holds the "昨天 HH:mm"
// pattern it was given. The shared object therefore keeps the last format set, and CommonHelper's
// separate instance keeps the full timestamp pattern.
TEST(RelativeDates, TheFormattersAreSeparateObjects) {
  (void)CommonUtil::descriptionFromTime(kNow.addSecs(-86400), kNow);
  EXPECT_EQ(CommonUtil::sharedDateFormmater().dateFormat(), QStringLiteral("昨天 HH:mm"));
  EXPECT_EQ(CommonHelper::sharedDateFormmater().dateFormat(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  EXPECT_NE(&CommonUtil::sharedDateFormmater(), &CommonHelper::sharedDateFormmater());
}

// Only the exact "yyyy-MM-dd HH:mm:ss" form is read. A date alone, the ISO "T" separator, month 13
// and an empty text all give nullopt. stringFromDate writes the same form back.
TEST(DateConversion, FullDateTimeTextRoundTripsAndADateAloneIsNone) {
  const auto date = CustomTransformer::dateFromString(QStringLiteral("2016-05-31 23:59:58"));
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(date->date(), QDate(2016, 5, 31));
  EXPECT_EQ(date->time(), QTime(23, 59, 58));
  EXPECT_EQ(CustomTransformer::stringFromDate(*date), QStringLiteral("2016-05-31 23:59:58"));
  for (const char* text : {"2016-05-31", "2016-05-31T23:59:58", "2016-13-01 00:00:00", ""}) {
    EXPECT_EQ(CustomTransformer::dateFromString(QString::fromUtf8(text)), std::nullopt) << text;
  }

  // The mapper's date kind goes through the same conversions.
  QDateTime read;
  // read returns an optional error, where empty means success, and fills `read`. write turns the
  // date back into the same text.
  EXPECT_FALSE(ModelCodec<QDateTime>::read(QStringLiteral("2016-05-02 00:00:00"), read).has_value());
  EXPECT_EQ(ModelCodec<QDateTime>::write(read), QVariant(QStringLiteral("2016-05-02 00:00:00")));
  // A value that is not text yields an error instead of a date.
  EXPECT_TRUE(ModelCodec<QDateTime>::read(QVariantList{1}, read).has_value()) << "a list is no date text";
}

// stringOfDate applies the given pattern as is, padding one-digit fields with zeros.
TEST(DateConversion, WebViewDateText) {
  EXPECT_EQ(MyCommon::stringOfDate(kNow, QStringLiteral("yyyy-MM-dd")), QStringLiteral("2016-05-31"));
  EXPECT_EQ(MyCommon::stringOfDate(QDateTime(QDate(2016, 1, 2), QTime(3, 4)), QStringLiteral("yyyy-MM-dd")),
            QStringLiteral("2016-01-02"))
      << "months and days of one digit get their zero";
  EXPECT_EQ(MyCommon::stringOfDate(QDateTime(QDate(2016, 1, 2), QTime(3, 4)), QStringLiteral("yyyy-MM-dd HH:mm")),
            QStringLiteral("2016-01-02 03:04"));
}

// safelySetValue replaces the entry only when the value is a non-empty QString. Empty text,
// numbers, null and lists leave the old value, and no other key is touched or added.
TEST(SafeSetter, OnlyNonEmptyTextsAreStored) {
  struct Case {
    const char* name;
    QVariant value;
    QVariant stored;
  };
  const QVariant before = QStringLiteral("old");
  const Case cases[] = {
      {"a text", QStringLiteral("new"), QStringLiteral("new")},
      {"a blank is a text of length 1", QStringLiteral(" "), QStringLiteral(" ")},
      {"empty text", QStringLiteral(""), before},
      {"a number", QVariant(5), before},
      {"none", QVariant(), before},
      {"a list", QVariant(QVariantList{QStringLiteral("x")}), before},
  };
  for (const Case& c : cases) {
    // The map is rebuilt for each case, so every case starts from "old" and two keys.
    QVariantMap dictionary{{QStringLiteral("k"), before}, {QStringLiteral("other"), 1}};
    SafeCheck::safelySetValue(dictionary, c.value, QStringLiteral("k"));
    EXPECT_EQ(dictionary.value(QStringLiteral("k")), c.stored) << c.name;
    EXPECT_EQ(dictionary.size(), 2) << c.name;
  }
  QVariantMap empty;
  // A rejected value on an empty map creates no key at all.
  SafeCheck::safelySetValue(empty, QVariant(), QStringLiteral("k"));
  EXPECT_TRUE(empty.isEmpty());
}

}  // namespace
