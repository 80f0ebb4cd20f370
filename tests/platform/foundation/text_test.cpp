// Text helpers: leading numbers, case-insensitive search, trimming, describing values, formats.
#include "platform/foundation/Text.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "tests/support/Wait.h"

namespace {

namespace text = kit::text;
// kMax and kMin are where integerValue stops: input past the qlonglong range is clamped to them,
// never wrapped.
constexpr qlonglong kMax = std::numeric_limits<qlonglong>::max();
constexpr qlonglong kMin = std::numeric_limits<qlonglong>::min();

TEST(TextTest, LengthCountsUtf16Units) {
  EXPECT_EQ(text::length(QString::fromUtf8("流量券")), 3);
  // The emoji lies outside the Basic Multilingual Plane, so it takes a surrogate pair and "a😀"
  // counts 3, while each CJK character above is one unit.
  EXPECT_EQ(text::length(QString::fromUtf8("a😀")), 3);
  EXPECT_EQ(text::length(QString()), 0);
}

// A cut to a length ends between whole characters: the halves of a pair, a letter and its mark,
// an emoji and its skin tone stay together (the cut falls before them).
TEST(TextTest, ACutEndsBetweenWholeCharacters) {
  struct Case {
    QString text;
    qsizetype maxLength;
    QString kept;
  };
  // maxLength counts UTF-16 units, and zero or a negative value keeps nothing. For "ab😀c" with 3,
  // the limit falls after the pair's high half, so the cut backs off to 2 units; with 4 the whole
  // pair fits. In "C👍🏽D" the thumb and its skin-tone modifier are two pairs filling units 1–4, so
  // both 2 and 4 stop at "C", and only 5 keeps the whole cluster.
  const Case cases[] = {
      {"abcdef", 3, "abc"},
      {"abc", 3, "abc"},
      {"abc", 10, "abc"},
      {"abc", 0, ""},
      {"abc", -1, ""},
      {"", 5, ""},
      {"流量券兑换", 2, "流量"},
      {"ab😀c", 3, "ab"},
      {"ab😀c", 4, "ab😀"},
      {"😀", 1, ""},
      {"C👍🏽D", 2, "C"},
      {"C👍🏽D", 4, "C"},
      {"C👍🏽D", 5, "C👍🏽"},
      {"e\u0301te", 1, ""},
      {"e\u0301te", 2, "e\u0301"},
      {"A😀B مرحبا C👍🏽D", 11, "A😀B مرحبا "},
      {"AB مرحبا C👍🏽D", 11, "AB مرحبا C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.maxLength));
    EXPECT_EQ(text::cutToLength(c.text, c.maxLength).toStdString(), c.kept.toStdString());
  }
  // The format's precision cuts the same way.
  EXPECT_EQ(text::format("%.2@", QStringLiteral("a😀b")).toStdString(), "a");
  EXPECT_EQ(text::format("%.3s", QStringLiteral("a😀b")).toStdString(), "a😀");
}

TEST(TextTest, LoneHalvesOfPairsAreLeftOut) {
  const QChar high(0xD83D);
  const QChar low(0xDE00);
  struct Case {
    QString text;
    QString kept;
  };
  // A high half is kept only when a low half follows it directly. In high, high, low the first
  // high is dropped and the pair survives. In low, high neither can pair up, so nothing is left.
  const Case cases[] = {
      {"a😀b", "a😀b"},
      {QStringLiteral("a") + high, "a"},
      {QString(low) + QStringLiteral("b"), "b"},
      {QString(high) + QString(high) + low, "😀"},
      {QString(high) + low + low, "😀"},
      {QString(low) + high, ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::withoutLoneSurrogates(c.text).toStdString(), c.kept.toStdString());
  }
}

TEST(TextTest, IntegerValueReadsTheLeadingInteger) {
  // The reading skips leading white space, takes at most one sign, then ASCII digits up to the
  // first other character; with no digits it gives 0. The value 9223372036854775808 is one past
  // kMax, so it yields kMax.
  const std::pair<const char*, qlonglong> cases[] = {
      {"42", 42},
      {"  42abc", 42},
      {"\n\t 12", 12},
      {"-17", -17},
      {"+8", 8},
      {"30秒", 30},
      {"1.9", 1},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"--5", 0},
      {"\xEF\xBC\x91", 0},  // a full-width digit is not a digit
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},
      {"99999999999999999999999", kMax},
      {"-9223372036854775808", kMin},
      {"-99999999999999999999999", kMin},
      {"007", 7},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(text::integerValue(QString::fromUtf8(input)), expected) << input;
  }
  // intValue narrows the same reading by clamping: 3000000000 is above 2147483647, so it becomes
  // the int maximum.
  EXPECT_EQ(text::intValue(QStringLiteral("3000000000")), std::numeric_limits<int>::max());
  EXPECT_EQ(text::intValue(QStringLiteral("-3000000000")), std::numeric_limits<int>::min());
  EXPECT_EQ(text::intValue(QStringLiteral(" 123x")), 123);
}

TEST(TextTest, DoubleValueReadsTheLeadingNumber) {
  // A dangling exponent ("1e", "1e+") is dropped and the mantissa kept. Underflow such as 1e-400
  // reads as 0. Hex is not read, so "0x10" stops after its 0.
  const std::pair<const char*, double> cases[] = {
      {"3.14xyz", 3.14}, {" -2.5e3", -2500.0}, {"1e", 1.0},       {"1e+", 1.0},   {".5", 0.5},
      {"5.", 5.0},       {"abc", 0.0},         {"", 0.0},         {"+.25", 0.25}, {"1e-400", 0.0},
      {"12.5M", 12.5},   {"0x10", 0.0},        {"\t7E2 ", 700.0},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_DOUBLE_EQ(text::doubleValue(QString::fromUtf8(input)), expected) << input;
  }
  // Overflow gives infinity rather than the largest double; for the negative case the test only
  // checks that the result stays below zero.
  EXPECT_TRUE(std::isinf(text::doubleValue(QStringLiteral("1e400"))));
  EXPECT_LT(text::doubleValue(QStringLiteral("-1e400")), 0);
  EXPECT_FLOAT_EQ(text::floatValue(QStringLiteral("2.5")), 2.5f);
}

TEST(TextTest, NumbersFromValuesOfAnyKind) {
  // Doubles truncate toward zero (3.99 gives 3, -3.99 gives -3) and clamp beyond the range. NaN,
  // null, nullptr, lists and maps give 0. Strings go through the leading-integer reading. The
  // largest unsigned 64-bit value clamps to kMax.
  const std::pair<QVariant, qlonglong> cases[] = {
      {QVariant(qlonglong(5)), 5},
      {QVariant(3.99), 3},
      {QVariant(-3.99), -3},
      {QVariant(1e30), kMax},
      {QVariant(-1e30), kMin},
      {QVariant(std::numeric_limits<double>::quiet_NaN()), 0},
      {QVariant(true), 1},
      {QVariant("12x"), 12},
      {QVariant(qulonglong(18446744073709551615ULL)), kMax},
      {QVariant(), 0},
      {QVariant::fromValue(nullptr), 0},
      {QVariant(QVariantList{1}), 0},
      {QVariant(QVariantMap{{"a", 1}}), 0},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(text::integerValue(value), expected) << text::describe(value).toStdString();
  }
  EXPECT_DOUBLE_EQ(text::doubleValue(QVariant("2.5x")), 2.5);
  EXPECT_DOUBLE_EQ(text::doubleValue(QVariant(qlonglong(7))), 7.0);
  // 1 << 40 is 1099511627776, far above the int maximum, so it clamps.
  EXPECT_EQ(text::intValue(QVariant(qlonglong(1) << 40)), std::numeric_limits<int>::max());
}

TEST(TextTest, ContainsIgnoresCaseAndNeverFindsTheEmptyText) {
  EXPECT_TRUE(text::containsIgnoringCase("http://h/a?SessionID=1", "sessionid"));
  EXPECT_TRUE(text::containsIgnoringCase("ABC", "b"));
  EXPECT_TRUE(text::containsIgnoringCase(QString::fromUtf8("验证码:123"), ":"));
  // An empty needle never matches, not even inside an empty haystack.
  EXPECT_FALSE(text::containsIgnoringCase("abc", ""));
  EXPECT_FALSE(text::containsIgnoringCase("", ""));
  EXPECT_FALSE(text::containsIgnoringCase("abc", "abcd"));
}

TEST(TextTest, TrimmingWhiteSpaceKeepsLineEndsUnlessAsked) {
  // The padding mixes an ideographic space, a space, a tab, newlines and a no-break space.
  // trimWhitespace stops at the newlines on each side; the other variant strips them too,
  // including U+2028.
  const QString padded = QString::fromUtf8("\u3000 \t\nabc d\n\t \u00a0");
  EXPECT_EQ(text::trimWhitespace(padded), QString::fromUtf8("\nabc d\n"));
  EXPECT_EQ(text::trimWhitespaceAndNewlines(padded), QStringLiteral("abc d"));
  EXPECT_EQ(text::trimWhitespaceAndNewlines(QString::fromUtf8(" \r\n\u2028 ")), QString());
  EXPECT_TRUE(text::isWhitespace(QChar(0x3000)));
  EXPECT_FALSE(text::isWhitespace(QChar(u'\n')));
  EXPECT_TRUE(text::isNewline(QChar(0x2029)));
}

TEST(TextTest, DescribeGivesTheFormTextOfEachKind) {
  // A null QVariant reads "(null)", but one holding nullptr reads "<null>". Below, a whole double
  // drops its ".0", a boolean prints as 1, and bytes print as hex grouped by four inside angle
  // brackets.
  EXPECT_EQ(text::describe(QVariant()), "(null)");
  EXPECT_EQ(text::describe(QVariant::fromValue(nullptr)), "<null>");
  EXPECT_EQ(text::describe(QVariant("abc")), "abc");
  EXPECT_EQ(text::describe(QVariant(42)), "42");
  EXPECT_EQ(text::describe(QVariant(qulonglong(18446744073709551615ULL))), "18446744073709551615");
  EXPECT_EQ(text::describe(QVariant(0.1)), "0.1");
  EXPECT_EQ(text::describe(QVariant(2.0)), "2");
  EXPECT_EQ(text::describe(QVariant(true)), "1");
  EXPECT_EQ(text::describe(QVariant(QByteArray("\x01\x02\x03\x04\x05"))), "<01020304 05>");
  // Keys come out sorted (cmd, empty, list, text) with four spaces per level. Strings that hold a
  // space or are empty get quotes; a plain word like Home does not.
  const QVariantMap nested{
      {"cmd", "Home"}, {"text", "a b"}, {"list", QVariantList{1, "x y", QVariant()}}, {"empty", ""}};
  EXPECT_EQ(text::describe(nested), QStringLiteral("{\n"
                                                   "    cmd = Home;\n"
                                                   "    empty = \"\";\n"
                                                   "    list = (\n"
                                                   "        1,\n"
                                                   "        \"x y\",\n"
                                                   "        (null)\n"
                                                   "    );\n"
                                                   "    text = \"a b\";\n"
                                                   "}"));
}

TEST(TextTest, FormatsLikePrintfWithObjects) {
  struct Case {
    const char* format;
    QVariantList args;
    const char* expected;
  };
  // With %d a 64-bit argument is cut to 32 bits: 3000000000 minus 4294967296 gives -1294967296. A
  // missing argument prints (null), %y and a trailing % stay as written, and %* takes its width
  // (4) from the argument before the value (7).
  const Case cases[] = {
      {"%ld.png", {7}, "7.png"},
      {"%03d", {7}, "007"},
      {"%.2fG", {1.5}, "1.50G"},
      {"%.1f\xE4\xB8\x87", {1.00001}, "1.0\xE4\xB8\x87"},
      {"%@/share-interface/interface/spi.action",
       {"http://10.0.0.1:8081"},
       "http://10.0.0.1:8081/share-interface/interface/spi.action"},
      {"%@", {QVariant()}, "(null)"},
      {"%d%%", {50}, "50%"},
      {"%d", {"12abc"}, "12"},
      {"%d", {qlonglong(3000000000LL)}, "-1294967296"},  // 32 bits, as the C type holds it
      {"%ld", {qlonglong(3000000000LL)}, "3000000000"},
      {"%lld|%lu", {qlonglong(-5), qlonglong(5)}, "-5|5"},
      {"%5s|", {"ab"}, "   ab|"},
      {"%-5@|", {"ab"}, "ab   |"},
      {"%.2@", {"abc"}, "ab"},
      {"%x %X %o", {255, 255, 8}, "ff FF 10"},
      {"%c", {0x4E2D}, "\xE4\xB8\xAD"},
      {"%d and %@", {1}, "1 and (null)"},
      {"%*d|", {4, 7}, "   7|"},
      {"%y stays", {1}, "%y stays"},
      {"ends with %", {}, "ends with %"},
      {"%dW+", {qlonglong(25000 / 10000)}, "2W+"},
      {"%+d % d", {3, 3}, "+3  3"},
      {"%e", {12345.678}, "1.234568e+04"},
      {"sessionid=%@&mobile=%@", {"AB", QVariant()}, "sessionid=AB&mobile=(null)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::format(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected)) << c.format;
  }
  // The variadic overload accepts a QString, an int, a C string and a float together; 0.25 at one
  // decimal comes out as 0.2.
  EXPECT_EQ(text::format("%@-%d-%s-%.1f", QString("a"), 2, "c", 0.25f), "a-2-c-0.2");
}

// A locale whose decimal mark is a comma, built into a temporary folder for the test, so that
// it runs on any machine: localedef (libc-bin) compiles it from the locale sources of the Debian
// package "locales", which scripts/install-deps.sh installs.
class CommaLocale {
public:
  // kName is both the file the compiled locale gets in the folder and the name passed to
  // setlocale, so the two have to match.
  static constexpr const char* kName = "de_DE.UTF-8";

  // localedef runs synchronously, bounded by kProcessWaitMs for starting and again for finishing.
  // A failure is not thrown: it is stored in error_, and made() reports it.
  CommaLocale() {
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                     folder_.filePath(QString::fromLatin1(kName))});
    if (!localedef.waitForStarted(flowtest::kProcessWaitMs)) {
      error_ = QStringLiteral("localedef could not start (install libc-bin): ") + localedef.errorString();
      return;
    }
    // A timeout, a crash or a non-zero exit code all count as failure; the process's stderr
    // becomes the message.
    if (!localedef.waitForFinished(flowtest::kProcessWaitMs) || localedef.exitStatus() != QProcess::NormalExit ||
        localedef.exitCode() != 0) {
      error_ = QStringLiteral("localedef failed (install the locales package): ") +
               QString::fromLocal8Bit(localedef.readAllStandardError());
    }
  }
  [[nodiscard]] bool made() const { return error_.isEmpty(); }
  [[nodiscard]] const QString& error() const { return error_; }
  [[nodiscard]] QString folder() const { return folder_.path(); }

private:
  // QTemporaryDir deletes the folder when the object goes away, so the compiled locale lasts only
  // as long as this object.
  QTemporaryDir folder_;
  QString error_;
};

// Points the C library at the folder for LC_NUMERIC, and puts both back.
class NumericLocaleOverride {
public:
  // LOCPATH is saved before anything changes, and hadPath_ tells an unset variable apart from an
  // empty one, so the destructor can restore it exactly.
  NumericLocaleOverride(const QString& folder, const char* name)
      : hadPath_(qEnvironmentVariableIsSet("LOCPATH")), savedPath_(qgetenv("LOCPATH")) {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    // A null locale argument only queries setlocale; if the query returns null, "C" is what gets
    // restored.
    savedLocale_ = current ? current : "C";
    // LOCPATH has to be set before setlocale so that the C library looks for the name in the
    // temporary folder.
    qputenv("LOCPATH", folder.toLocal8Bit());
    set_ = std::setlocale(LC_NUMERIC, name) != nullptr;
  }
  ~NumericLocaleOverride() {
    // The locale is put back first, then LOCPATH, which is removed again if it was not set before.
    std::setlocale(LC_NUMERIC, savedLocale_.c_str());
    if (hadPath_) {
      qputenv("LOCPATH", savedPath_);
    } else {
      qunsetenv("LOCPATH");
    }
  }
  [[nodiscard]] bool isSet() const { return set_; }

private:
  bool hadPath_;
  QByteArray savedPath_;
  std::string savedLocale_;
  bool set_ = false;
};

// The override lives only in the inner block, so formatting and parsing run while the decimal mark
// is a comma, and the last check sees the restored locale.
TEST(TextTest, FormatUsesThePointWhateverTheProcessLocale) {
  const CommaLocale comma;
  ASSERT_TRUE(comma.made()) << comma.error().toStdString();
  QString formatted;
  double parsed = 0;
  {
    const NumericLocaleOverride numeric(comma.folder(), CommaLocale::kName);
    ASSERT_TRUE(numeric.isSet());
    // The process now writes numbers with a comma: the fault would show.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    formatted = text::format("%.2f", QVariantList{1.5});
    parsed = text::doubleValue(QStringLiteral("2.75"));
  }
  EXPECT_EQ(formatted, "1.50");
  EXPECT_DOUBLE_EQ(parsed, 2.75);
  EXPECT_STREQ(std::localeconv()->decimal_point, ".") << "the process's locale is back";
}

}  // namespace
