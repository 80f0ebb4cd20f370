// ICU-style regular expressions over QRegularExpression: code-point escapes, whole-text and
// search semantics, Unicode classes, invalid patterns.
#include "platform/foundation/Regex.h"

#include <gtest/gtest.h>

namespace {

using kit::Regex;

// Each case is one pattern and one text. whole is the expected result: here for fullMatch, and in
// the search test for search.
struct MatchCase {
  const char* pattern;
  const char* text;
  bool whole;  // the whole text matches
};

// The patterns are written in ICU syntax and fullMatch needs the entire text to match. For
// example, "{1,10}" refuses eleven ideographs, a trailing "\n" breaks the phone-number pattern,
// and the empty pattern matches only the empty text.
TEST(RegexTest, WholeTextMatchesOfStoredPatterns) {
  const MatchCase cases[] = {
      {"[\\u4e00-\\u9fa5]{1,10}", "流量", true},
      {"[\\u4e00-\\u9fa5]{1,10}", "流量a", false},
      {"[\\u4e00-\\u9fa5]{1,10}", "一二三四五六七八九十一", false},
      {"[^\\x00-\\xff]", "中", true},
      {"[^\\x00-\\xff]", "a", false},
      {"[^\\x00-\\xff]", "中中", false},
      {"^[1]+\\d{10}", "13912345678", true},
      {"^[1]+\\d{10}", "113912345678", true},
      {"^[1]+\\d{10}", "1391234567", false},
      {"^[1]+\\d{10}", "23912345678", false},
      {"^[1]+\\d{10}", "139 1234 5678", false},
      {"^[1]+\\d{10}", "13912345678\n", false},
      {"^\\s*|\\s*$", "   ", true},
      {"^\\s*|\\s*$", " a ", false},
      {"<(\\S*?)[^>]*>.*?</\\1>|<.*? />", "<b class=x>y</b>", true},
      {"<(\\S*?)[^>]*>.*?</\\1>|<.*? />", "<b>y</i>", false},
      {"^[1-9]\\d*|0$", "0", true},
      {"^[1-9]\\d*|0$", "01", false},
      {"^-?([1-9]\\d*\\.\\d*|0\\.\\d*[1-9]\\d*|0?\\.0+|0)$", "-0.5", true},
      {"^-?([1-9]\\d*\\.\\d*|0\\.\\d*[1-9]\\d*|0?\\.0+|0)$", ".0", true},
      {"\\d{15}|\\d{18}", "12345678901234567X", false},
      {"[a-zA-z]+://[^\\s]*", "jscall://setTitle", true},
      {"^\\w+$", "中文_1", true},  // \w covers all letters, as in ICU
      {"", "", true},
      {"", "a", false},
  };
  // ASSERT_TRUE stops at the first pattern that fails to compile, so the cases after it are not
  // checked.
  for (const MatchCase& c : cases) {
    const Regex regex(QString::fromUtf8(c.pattern));
    ASSERT_TRUE(regex.isValid()) << c.pattern << ": " << regex.error().description.toStdString();
    EXPECT_EQ(regex.fullMatch(QString::fromUtf8(c.text)), c.whole) << c.pattern << " / " << c.text;
  }
}

// search finds a match anywhere in the text. "012345" finds none because [1-9] cannot start at the
// 0, and the five digits that remain are too few for \d{5} plus a first digit.
TEST(RegexTest, SearchFindsAMatchAnywhere) {
  const MatchCase cases[] = {
      {"[1-9]\\d{5}(?!\\d)", "code 1234567 here", true},
      {"[1-9]\\d{5}(?!\\d)", "012345", false},
      {"[1-9]\\d{5}(?!\\d)", "12345", false},
      {"\\w+([-+.]\\w+)*@\\w+([-.]\\w+)*\\.\\w+([-.]\\w+)*", "mail me at a.b@c.com please", true},
      {"[\\u4e00-\\u9fa5]{1,14}", "abc中def", true},
      {"^1(3[4-9]|5[012789]|8[78])\\d{8}$", "13312345678", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(Regex(QString::fromUtf8(c.pattern)).search(QString::fromUtf8(c.text)), c.whole) << c.pattern;
  }
}

TEST(RegexTest, TranslatesCodePointEscapesOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"\\u4e00", "\\x{4e00}"},         {"[\\u4E00-\\u9FA5]", "[\\x{4e00}-\\x{9fa5}]"},
      {"\\\\u4e00", "\\\\u4e00"},        // an escaped backslash, then text
      {"\\ud83d\\ude00", "\\x{1f600}"},  // a surrogate pair is one code point
      {"\\U0001F600", "\\x{1f600}"},    {"\\Q\\u4e00\\E\\u4e00", "\\Q\\u4e00\\E\\x{4e00}"},
      {"\\0101", "\\o{101}"},           {"\\u12", "\\u12"},  // not an escape ICU knows: left for the engine to refuse
      {"\\d\\w\\x41", "\\d\\w\\x41"},
  };
  for (const auto& [icu, expected] : cases) {
    EXPECT_EQ(Regex::translate(QString::fromUtf8(icu)), QString::fromUtf8(expected)) << icu;
  }
  // The pattern written as a surrogate pair matches the emoji as one code point.
  EXPECT_TRUE(Regex("^\\ud83d\\ude00$").fullMatch(QString::fromUtf8("😀")));
  // \0101 is octal 101, that is 65, the code of "A".
  EXPECT_TRUE(Regex("\\0101").fullMatch("A"));
}

// A pattern that fails to compile behaves as a value: every query returns false, nothing or zero,
// and replace returns its input unchanged. The error carries the domain and quotes the pattern.
TEST(RegexTest, InvalidPatternIsAnErrorValueNeverACrash) {
  for (const char* pattern : {"([a-", "*", "\\u12", "(?<", "a{2,1}"}) {
    const Regex regex(QString::fromUtf8(pattern));
    EXPECT_FALSE(regex.isValid()) << pattern;
    EXPECT_EQ(regex.error().domain, QVariant(Regex::kErrorDomain));
    EXPECT_TRUE(regex.error().description.contains(QString::fromUtf8(pattern)));
    EXPECT_FALSE(regex.fullMatch("a"));
    EXPECT_FALSE(regex.search("a"));
    EXPECT_FALSE(regex.firstMatch("a").has_value());
    EXPECT_EQ(regex.numberOfMatches("a"), 0);
    EXPECT_EQ(regex.replace("abc", "x"), "abc");
  }
}

// start and length count UTF-16 units. The emoji takes two of them, so ":smile:" starts at 2 with
// a length of 7, and ":+1:" is skipped because "+" is not in the class.
TEST(RegexTest, MatchesReportUtf16RangesAndGroups) {
  const Regex codes(":[A-Za-z0-9]+:", Regex::CaseInsensitive);
  const QString text = QString::fromUtf8("😀:smile: and :+1: and :OK:");
  const auto all = codes.allMatches(text);
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0].start, 2);  // after the two UTF-16 units of the emoji
  EXPECT_EQ(all[0].length, 7);
  EXPECT_EQ(all[0].group(0), ":smile:");
  EXPECT_EQ(all[1].group(0), ":OK:");

  const Regex groups("(a)(x)?(b)");
  const auto m = groups.firstMatch("zzab");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->start, 2);
  // A group that took no part in the match is reported as start -1 and length 0.
  EXPECT_EQ(m->groups.value(2), std::make_pair(qsizetype(-1), qsizetype(0)));
  EXPECT_EQ(m->group(3), "b");
  // Searching from offset 3 starts after the "ab" at 2, so there is no match; an offset past the
  // end also gives none rather than an error.
  EXPECT_FALSE(groups.firstMatch("zzab", 3).has_value());
  EXPECT_FALSE(groups.firstMatch("zzab", 99).has_value());
}

// Removal works on whole code points: the emoji loses both of its UTF-16 units, é and … go, and 中
// and the newline stay.
TEST(RegexTest, ReplaceRemovesWholeCodePointsAndExpandsGroups) {
  const Regex keep(QStringLiteral("[^\\u0020-\\u007E\\u4e00-\\u9fa5\r\n]"));
  EXPECT_EQ(keep.replace(QString::fromUtf8("a😀b\u00e9中\n…"), QString()), QString::fromUtf8("ab中\n"));
  // $n inserts group n and \$ gives a literal dollar sign.
  EXPECT_EQ(Regex("(\\d+)-(\\d+)").replace("10-20, 3-4", "$2:$1 \\$"), "20:10 $, 4:3 $");
}

// U+2028 is a line terminator, so "." does not match it unless DotMatchesLineSeparators is set.
// Without AnchorsMatchLines, ^ and $ match only at the ends of the whole text.
TEST(RegexTest, LineTerminatorsAndOptionsFollowIcu) {
  const QString separator(QChar(0x2028));
  EXPECT_FALSE(Regex("^.$").fullMatch(separator));
  EXPECT_TRUE(Regex("^.$", Regex::DotMatchesLineSeparators).fullMatch(separator));
  EXPECT_TRUE(Regex("^b$", Regex::AnchorsMatchLines).search("a\nb\nc"));
  EXPECT_FALSE(Regex("^b$").search("a\nb\nc"));
  EXPECT_TRUE(Regex("ABC", Regex::CaseInsensitive).fullMatch("abc"));
  EXPECT_TRUE(Regex("a b # comment", Regex::AllowCommentsAndWhitespace).fullMatch("ab"));
}

}  // namespace
