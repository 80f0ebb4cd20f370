// Text utilities: the emptiness test, the 32 built-in patterns, weighted lengths, digests, the
// carrier patterns, the case-insensitive containment and the count and size texts.
#include <gtest/gtest.h>

#include "core/util/CommonHelper.h"
#include "core/util/CommonUtil.h"
#include "core/util/MyCommon.h"
#include "core/util/RegExHelper.h"
#include "core/util/TKUtilities.h"

namespace {

// Both CommonHelper::stringIsEmpty and CommonUtil::stringIsEmpty must give the same answer on
// every row. Anything that is not text counts as empty, so none, a number and a list all do. A
// text counts as empty when it holds only whitespace, and that includes the carriage return and
// the ideographic space U+3000. "0" is not empty, because only the characters are judged, not the
// value they spell.
TEST(TextEmptiness, NoneNonTextsAndBlankTextsAreEmpty) {
  // Each row carries its own name so that a failure inside the shared loop says which row broke,
  // not just the line of the loop.
  struct Case {
    const char* name;
    QVariant value;
    bool empty;
  };
  const Case cases[] = {
      {"none", QVariant(), true},
      {"null text", QVariant(QString()), true},
      {"empty text", QVariant(QStringLiteral("")), true},
      {"blank, line feed, tab", QVariant(QStringLiteral(" \n\t")), true},
      {"carriage return and ideographic space", QVariant(QStringLiteral("\r\u3000")), true},
      {"a number", QVariant(42), true},
      {"a list", QVariant(QVariantList{QStringLiteral("a")}), true},
      {"a letter between blanks", QVariant(QStringLiteral(" a ")), false},
      {"zero as text", QVariant(QStringLiteral("0")), false},
  };
  // Both helpers are checked against the same expectation, so any case where the two disagree
  // fails and names the row.
  for (const Case& c : cases) {
    EXPECT_EQ(CommonHelper::stringIsEmpty(c.value), c.empty) << c.name;
    EXPECT_EQ(CommonUtil::stringIsEmpty(c.value), c.empty) << c.name;
  }
}

// strMatches matches the whole text against the pattern its type selects. For type 10 that pattern
// is "^[1]+\d{10}". "113800138000" passes, because [1]+ takes "11" and leaves exactly ten digits.
// "1380013800" fails, because after one 1 only nine digits are left. A trailing newline fails too,
// since the whole text must match and not just a prefix.
TEST(TextPatterns, WholeTextMatchesItsType) {
  struct Case {
    long type;
    const char* text;
    bool matches;
  };
  // Some rows show how permissive a pattern is. Type 11 takes both an area-coded landline and a
  // mobile number. Type 23 takes ".0" and "1." because either side of the point may be empty. Type
  // 13 takes "100000" but refuses a leading zero.
  const Case cases[] = {
      // Type 10, the mobile-number test: the leading 1 may repeat.
      {10, "13800138000", true},
      {10, "113800138000", true},
      {10, "1380013800", false},
      {10, "23800138000", false},
      {10, "138 0013 8000", false},
      {10, "13800138000\n", false},
      // Types outside 0..31 select the empty pattern.
      {40, "", true},
      {40, "1", false},
      {-1, "", true},
      {-1, "13800138000", false},
      {0, "中文", true},
      {0, "中文abc", false},
      {1, "中", true},
      {1, "ab", false},
      {2, "   ", true},
      {6, "a.b@c.com", true},
      {7, "http://x.y/z", true},
      {7, "h[tp://x", true},  // "A-z" also admits the characters between Z and a
      {8, "abcd", false},
      {8, "abcde", true},
      {9, "010-12345678", true},
      {9, "0101-1234567", true},
      {11, "02112345678", true},
      {11, "13800138000", true},
      {13, "100000", true},
      {13, "010000", false},
      {14, "11010519491231002X", false},
      {14, "110105194912310021", true},
      {15, "1.22.333.4444", true},
      {16, "10", true},
      {16, "01", false},
      {18, "-5", true},
      {18, "0", false},
      {19, "0", true},
      {19, "10", true},
      {19, "01", false},
      {23, "-0.5", true},
      {23, "0.00", true},
      {23, ".0", true},
      {23, "1.", true},
      {23, "abc", false},
      {27, "ABC", true},
      {27, "AbC", false},
      {31, "ab", false},
      {31, "abcdefg", true},
      {31, "abcdefgh", false},
  };
  for (const Case& c : cases) {
    // QString::fromUtf8 turns the byte literals into characters, so the Chinese rows reach
    // strMatches as two characters and not as six bytes.
    EXPECT_EQ(CommonUtil::strMatches(QString::fromUtf8(c.text), c.type), c.matches)
        << "type " << c.type << " text \"" << c.text << "\"";
  }
  // Only a text is ever matched. None fails even against the empty pattern of type 40, and a
  // number fails even when its digits would satisfy type 10.
  EXPECT_FALSE(CommonUtil::strMatches(QVariant(), 40)) << "none is never a match, not even of the empty pattern";
  EXPECT_FALSE(CommonUtil::strMatches(QVariant(13800138000LL), 10)) << "a number is not a text";
  // patternForType returns the table entry itself. Type 32 is the first type past 0..31 and gives
  // a null QString.
  EXPECT_EQ(CommonUtil::patternForType(10), QStringLiteral("^[1]+\\d{10}"));
  EXPECT_EQ(CommonUtil::patternForType(32), QString());
}

// trimString removes only the leading blank and tab here; the trailing blank stays along with the
// newline.
TEST(TextOperations, TrimmingRemovingAndStarring) {
  EXPECT_EQ(CommonUtil::trimString(QStringLiteral(" \tab c \n")), QStringLiteral("ab c \n")) << "line ends stay";
  // formatString trims the outer whitespace and then deletes every occurrence of each listed
  // separator, so " 12-34-56 " becomes "123456". Several separators may be given at once, and a
  // text of whitespace alone ends up empty.
  EXPECT_EQ(CommonUtil::formatString(QStringLiteral(" 12-34-56 "), {QStringLiteral("-")}), QStringLiteral("123456"));
  EXPECT_EQ(CommonUtil::formatString(QStringLiteral("a-b_c"), {QStringLiteral("-"), QStringLiteral("_")}),
            QStringLiteral("abc"));
  EXPECT_EQ(CommonUtil::formatString(QStringLiteral("  \n"), {QStringLiteral("-")}), QStringLiteral(""));
  // formatPhoneNum is called on an instance, unlike the other helpers here. It strips the
  // surrounding newlines as well as the dashes.
  EXPECT_EQ(CommonUtil().formatPhoneNum(QStringLiteral("\n138-0013-8000\n"), {QStringLiteral("-")}),
            QStringLiteral("13800138000"));
  // isContainsubStr takes the part first and the whole second. The check is case-sensitive, and a
  // null part is never found.
  EXPECT_TRUE(CommonUtil::isContainsubStr(QStringLiteral("ab"), QStringLiteral("xaby")));
  EXPECT_FALSE(CommonUtil::isContainsubStr(QStringLiteral("AB"), QStringLiteral("xaby"))) << "case-sensitive";
  EXPECT_FALSE(CommonUtil::isContainsubStr(QString(), QStringLiteral("xaby")));

  // markPhoneNumWithStar keeps the first three characters, stars up to the next four and keeps the
  // rest: "13800138000" gives "138****8000". "12345" has only two characters after the first
  // three, so both become stars: "123**". A blank or missing input gives no value at all, not an
  // empty text.
  EXPECT_EQ(CommonUtil::markPhoneNumWithStar(QStringLiteral("13800138000")), QStringLiteral("138****8000"));
  EXPECT_EQ(CommonUtil::markPhoneNumWithStar(QStringLiteral("12345")), QStringLiteral("123**"));
  EXPECT_EQ(CommonUtil::markPhoneNumWithStar(QStringLiteral("  ")), std::nullopt);
  EXPECT_EQ(CommonUtil::markPhoneNumWithStar(QVariant()), std::nullopt);
}

// CommonUtil::statWordsCount gives a weighted count and CommonHelper::statWordsCount a plain one.
// A text of whitespace alone counts 0 in both. Otherwise whitespace inside the text is counted
// like any other character.
TEST(TextOperations, WeightedAndPlainLengths) {
  struct Case {
    QString text;
    int weighted;
    int plain;
  };
  // In these rows each ASCII character weighs a half, while each Chinese character and each half
  // of the emoji weighs one, and the sum is rounded up. "abc" gives 1.5, rounded to 2. "\t\t中"
  // gives 0.5 + 0.5 + 1 = 2, and its plain count is 3 UTF-16 units.
  const Case cases[] = {
      {QStringLiteral("   "), 0, 0},    {QStringLiteral(""), 0, 0},     {QStringLiteral("a"), 1, 1},
      {QStringLiteral("abc"), 2, 3},    {QStringLiteral("中文"), 2, 2}, {QStringLiteral("中文 a"), 3, 4},
      {QStringLiteral("\t\t中"), 2, 3}, {QStringLiteral("😀"), 2, 2},  // two UTF-16 units, each wide
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommonUtil::statWordsCount(c.text), c.weighted) << c.text.toStdString();
    EXPECT_EQ(CommonHelper::statWordsCount(c.text), c.plain) << c.text.toStdString();
  }
}

// Both digests hash the UTF-8 bytes of the text and print them as lowercase hex. The text is cut
// at its first NUL, so "abc", NUL, "def" digests exactly like "abc". A null QString digests as
// empty input.
TEST(TextDigests, HexOfUtf8UpToTheFirstNul) {
  EXPECT_EQ(CommonUtil::md5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
  EXPECT_EQ(CommonUtil::sha1(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
  EXPECT_EQ(CommonUtil::md5(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
  const QString withNul = QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
  EXPECT_EQ(CommonUtil::md5(withNul), CommonUtil::md5(QStringLiteral("abc")));
  EXPECT_EQ(CommonUtil::sha1(withNul), CommonUtil::sha1(QStringLiteral("abc")));
  // This row ties the digest to UTF-8, since the two characters in any other encoding would give
  // other bytes and another digest.
  EXPECT_EQ(CommonUtil::md5(QStringLiteral("流量")), QStringLiteral("c6e3373ab9b40a6132521dc512b0c9e5"));
}

// Every helper takes a QVariant, and they differ in how much of the text must match. The email and
// zip tests find their pattern anywhere in a sentence, while the digit and letter tests reject a
// single stray character. The phone test accepts "1abcdefghij", so it does not insist on digits.
TEST(CarrierPatterns, EachTestAcceptsItsOwnTexts) {
  using Test = bool (*)(const QVariant&);
  // Each row pairs a display name with a function pointer, so the rows for many helpers share one
  // loop.
  struct Case {
    const char* name;
    Test test;
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {"mobile", RegExHelper::isMatchMobile, "13912345678", true},
      {"mobile", RegExHelper::isMatchMobile, "13312345678", false},
      {"mobile", RegExHelper::isMatchMobile, "1391234567", false},
      {"mobile", RegExHelper::isMatchMobile, "139123456789", false},
      {"mobile", RegExHelper::isMatchMobile, "18812345678", true},
      {"unicom", RegExHelper::isMatchUnicome, "18612345678", true},
      {"unicom", RegExHelper::isMatchUnicome, "13312345678", false},
      {"telecom", RegExHelper::isMatchChengchuan, "18012345678", true},
      {"telecom", RegExHelper::isMatchChengchuan, "18912345678", true},
      {"cdma", RegExHelper::isMatchCDMA, "13312345678", true},
      {"cdma", RegExHelper::isMatchCDMA, "15312345678", true},
      {"phone", RegExHelper::isMatchPhone, "1abcdefghij", true},
      {"phone", RegExHelper::isMatchPhone, "01234567890", false},
      {"phone", RegExHelper::isMatchPhone, "1234567890", false},
      {"digits", RegExHelper::isMatchNumString, "13800138000", true},
      {"digits", RegExHelper::isMatchNumString, "1380013800a", false},
      {"email", RegExHelper::isMatchEmail, "mail me at a.b@c.com please", true},
      {"email", RegExHelper::isMatchEmail, "no address here", false},
      {"qq", RegExHelper::isMatchQQ, "10001", true},
      {"qq", RegExHelper::isMatchQQ, "01234", false},
      {"chinese", RegExHelper::isMatchChinese, "abc中def", true},
      {"chinese", RegExHelper::isMatchChinese, "abc", false},
      {"letters", RegExHelper::isMatchCharacter, "abC", true},
      {"letters", RegExHelper::isMatchCharacter, "ab1", false},
      {"letters and digits", RegExHelper::isMatchNormalCharacter, "ab1", true},
      {"letters and digits", RegExHelper::isMatchNormalCharacter, "ab_1", false},
      {"chinese, letters, digits, _", RegExHelper::isMatchChi_cha_num_line, "流量_a1", true},
      {"chinese, letters, _", RegExHelper::isMatchChi_cha, "流量_a1", false},
      {"zip", RegExHelper::isMatchZipCode, "510000", true},
      {"zip", RegExHelper::isMatchZipCode, "code 510000 here", true},
      {"zip", RegExHelper::isMatchZipCode, "0510000", true},  // the last six digits are found
      {"zip", RegExHelper::isMatchZipCode, "51000", false},
      {"zip", RegExHelper::isMatchZipCode, "010000", false},
      {"six characters", RegExHelper::isMatchCharacterAndNumer, "      a", true},
      {"six characters", RegExHelper::isMatchCharacterAndNumer, "abcde", false},
      {"positive", RegExHelper::isMatchAct_num_Code, "10", true},
      {"positive", RegExHelper::isMatchAct_num_Code, "010", false},
      {"digits only", RegExHelper::isMatch_num_Code, "010", true},
      {"digits only", RegExHelper::isMatch_num_Code, "   ", false},
  };
  for (const Case& c : cases) {
    // The text becomes a QString before the implicit conversion to the QVariant the helpers take.
    EXPECT_EQ(c.test(QString::fromUtf8(c.text)), c.accepted) << c.name << ": \"" << c.text << "\"";
  }
  // A missing value is rejected, not treated as an empty text.
  EXPECT_FALSE(RegExHelper::isMatchMobile(QVariant()));
}

// containsString ignores case, so "SessionID" contains "sessionid", and a Chinese colon-prefixed
// text still contains the ASCII ":". An empty part is reported as not contained.
TEST(ContainsIgnoringCase, EveryContainmentTestOfTheAppIgnoresCase) {
  EXPECT_TRUE(TKUtilities::containsString(QStringLiteral("http://h/a?SessionID=1"), QStringLiteral("sessionid")));
  EXPECT_TRUE(TKUtilities::containsString(QStringLiteral("验证码:123"), QStringLiteral(":")));
  EXPECT_FALSE(TKUtilities::containsString(QStringLiteral("abc"), QString()));
  // telephoneWithReformat drops the brackets, the blank and the dash, so "(020) 8765-4321" becomes
  // "02087654321". A bare number comes back unchanged.
  EXPECT_EQ(TKUtilities::telephoneWithReformat(QStringLiteral("(020) 8765-4321")), QStringLiteral("02087654321"));
  EXPECT_EQ(TKUtilities::telephoneWithReformat(QStringLiteral("13800138000")), QStringLiteral("13800138000"));
}

// Each unit boundary belongs to the lower unit. Exactly 1024 bytes stays "1024B", while 1025
// becomes 1025/1024 with two decimals, "1.00K". 1048576 likewise stays "1024.00K". CommonHelper
// and MyCommon must agree on every size.
TEST(CountTexts, BoundariesBelongToTheLowerUnit) {
  struct SizeCase {
    int bytes;
    const char* text;
  };
  const SizeCase sizes[] = {
      {0, "0B"},          {1024, "1024B"},          {1025, "1.00K"},       {1048576, "1024.00K"},
      {1048577, "1.00M"}, {1073741824, "1024.00M"}, {1073741825, "1.00G"},
  };
  for (const SizeCase& c : sizes) {
    EXPECT_EQ(CommonHelper::getPrettySize(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
    EXPECT_EQ(MyCommon::getPrettySize(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
  }

  // The five columns per count work as follows. The pretty text switches to 万 with one decimal
  // above 10000, so 25000 gives "2.5万" and 999999 gives 99.9999, shown as "100.0万"; above
  // 100000000 it switches to 亿. The K/W text truncates and adds "+" when something was cut off:
  // 1001 gives "1K+" and 10000 gives "1W". The 9999 text adds "+" to every W value from 10000 on.
  // The last column shows the bare number below 1000000 and "99W+" from there on.
  struct CountCase {
    long count;
    const char* pretty;
    const char* kw;
    const char* upTo9999;
    const char* upTo99w;
  };
  const CountCase counts[] = {
      {999, "999", "999", "999", "999"},
      {1000, "1000", "1K", "1000", "1000"},
      {1001, "1001", "1K+", "1001", "1001"},
      {9999, "9999", "9K+", "9999", "9999"},
      {10000, "10000", "1W", "1W+", "10000"},
      {10001, "1.0万", "1W+", "1W+", "10001"},
      {25000, "2.5万", "2W+", "2W+", "25000"},
      {999999, "100.0万", "99W+", "99W+", "999999"},
      {1000000, "100.0万", "100W", "100W+", "99W+"},
      {100000000, "10000.0万", "10000W", "10000W+", "99W+"},
      {100000001, "1.0亿", "10000W+", "10000W+", "99W+"},
  };
  for (const CountCase& c : counts) {
    EXPECT_EQ(CommonHelper::getPrettyCount(c.count), QString::fromUtf8(c.pretty)) << c.count;
    // MyCommon takes an int; every count in the table, up to 100000001, fits in 32 bits.
    EXPECT_EQ(MyCommon::getPrettyCount(int(c.count)), QString::fromUtf8(c.pretty)) << c.count;
    EXPECT_EQ(CommonHelper::getPrettyCountWith_K_W(c.count), QString::fromUtf8(c.kw)) << c.count;
    EXPECT_EQ(CommonHelper::getCountStringWith9999_K_W(c.count), QString::fromUtf8(c.upTo9999)) << c.count;
    EXPECT_EQ(CommonHelper::getPrettyCountUti99(c.count), QString::fromUtf8(c.upTo99w)) << c.count;
  }
}

// formatNumWithComma groups the characters of the text as given, without parsing a number. A
// leading minus stays in front, a 14-digit text well beyond 32 bits is grouped without loss, and
// the decimal point gets no special treatment, as "1234.56" giving "1234,.56" shows.
TEST(CountTexts, ThousandsSeparatorsGroupTheTextsOwnCharacters) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"0", "0"},          {"999", "999"},          {"1000", "1,000"}, {"1234567", "1,234,567"},
      {"-1234", "-1,234"}, {"1234.56", "1234,.56"}, {"abc", "abc"},    {"12345678901234", "12,345,678,901,234"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommonHelper::formatNumWithComma(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  }
}

// The length check counts the text as given, blanks included. So "1 380013800" passes at 11
// characters and is then grouped from its ten digits as 3, 4 and 3. An already grouped
// 13-character text, a 12-digit text, one starting with 0 and none all give no value.
TEST(PhoneGrouping, ElevenCharacterNumbersComeBackInGroups) {
  EXPECT_EQ(CommonHelper::phoneNumFormater(QStringLiteral("13800138000")), QStringLiteral("138 0013 8000"));
  EXPECT_EQ(CommonHelper::phoneNumFormater(QStringLiteral("1 380013800")), QStringLiteral("138 0013 800"));
  EXPECT_EQ(CommonHelper::phoneNumFormater(QStringLiteral("138 0013 8000")), std::nullopt) << "13 characters";
  EXPECT_EQ(CommonHelper::phoneNumFormater(QStringLiteral("138001380001")), std::nullopt);
  EXPECT_EQ(CommonHelper::phoneNumFormater(QStringLiteral("03800138000")), std::nullopt);
  EXPECT_EQ(CommonHelper::phoneNumFormater(QVariant()), std::nullopt);
}

// A size that already fits comes back untouched, fractions included. Otherwise both sides are
// scaled by the smaller of the two max/size ratios, and the result is cut to whole points. 100x300
// into 200x100 scales by 1/3, giving 33.33 wide, shown as 33. A zero side stays zero.
TEST(SizeFitting, ScaledDownOrToTheWidth) {
  struct Case {
    kit::Size size;
    kit::Size max;
    kit::Size fit;
  };
  const Case fits[] = {
      {{200, 100}, {100, 100}, {100, 50}},      {{50, 50}, {100, 100}, {50, 50}},
      {{50.4, 50.6}, {100, 100}, {50.4, 50.6}},  // fits: not rounded
      {{0, 300}, {100, 100}, {0, 100}},         {{300, 0}, {100, 100}, {100, 0}},
      {{100, 300}, {200, 100}, {33, 100}},      {{1000, 1000}, {100, 50}, {50, 50}},
  };
  for (const Case& c : fits) {
    EXPECT_EQ(CommonUtil::fitSize(c.size, c.max), c.fit) << c.size.width << "x" << c.size.height;
    EXPECT_EQ(CommonHelper::fitSize(c.size, c.max), c.fit);
  }
  // fitMinSize scales to the given width while keeping the aspect. 200x100 to width 300 gives
  // 300x150, and 3x1 to width 100 gives 100x33.33, shown as 33. The given height of 10 does not
  // bound the result.
  EXPECT_EQ(CommonHelper::fitMinSize({200, 100}, {300, 300}), kit::Size(300, 150));
  EXPECT_EQ(CommonHelper::fitMinSize({300, 300}, {300, 300}), kit::Size(300, 300));
  EXPECT_EQ(CommonHelper::fitMinSize({3, 1}, {100, 10}), kit::Size(100, 33));
  EXPECT_EQ(CommonHelper::fitMinSize({0, 0}, {100, 10}), kit::Size(100, 0)) << "no aspect: no height, never NaN";
}

}  // namespace
