// JSON reading and writing: kinds of numbers, round trips, errors with positions, and inputs
// that must never crash the reader.
#include "platform/foundation/Json.h"

#include <QJsonDocument>
#include <QVariantList>
#include <QVariantMap>

#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace {

namespace json = kit::json;

// Each case wraps the number in a one-element array, so the reader accepts it without fragments,
// and the element's type shows which kind the reader chose. A decimal point or an exponent gives a
// Double even for a whole value such as 1.0 or 1e2. An integer one past the qlonglong maximum
// falls back to a Double. An exponent that underflows, as in 1e-400, reads as 0.0 rather than
// failing.
TEST(JsonTest, NumbersKeepIntegerOrDouble) {
  struct Case {
    const char* text;
    int type;
    QVariant value;
  };
  const Case cases[] = {
      {"[1]", QMetaType::LongLong, qlonglong(1)},
      {"[-0]", QMetaType::LongLong, qlonglong(0)},
      {"[1.0]", QMetaType::Double, 1.0},
      {"[1e2]", QMetaType::Double, 100.0},
      {"[0.1]", QMetaType::Double, 0.1},
      {"[9223372036854775807]", QMetaType::LongLong, qlonglong(9223372036854775807LL)},
      {"[-9223372036854775808]", QMetaType::LongLong, QVariant(std::numeric_limits<qlonglong>::min())},
      {"[9223372036854775808]", QMetaType::Double, 9223372036854775808.0},
      {"[1e-400]", QMetaType::Double, 0.0},
  };
  for (const Case& c : cases) {
    kit::Error error;
    const QVariant v = json::parse(QByteArray(c.text), &error);
    ASSERT_TRUE(v.isValid()) << c.text << ": " << error.description.toStdString();
    // value(0) gives an invalid QVariant when the result is not a list or is empty, so a wrong
    // shape shows up in the type check below rather than as an out-of-range access.
    const QVariant element = v.toList().value(0);
    EXPECT_EQ(element.typeId(), c.type) << c.text;
    EXPECT_EQ(element, c.value) << c.text;
  }
}

TEST(JsonTest, ParsesStructuresTextsAndLiterals) {
  const QByteArray text =
      "\xEF\xBB\xBF { \"data\": {\"elements\": [true, false, null, \"\\u4e2d\\ud83d\\ude00\"],"
      " \"pageNo\": 1}, \"respDesc\": \"\xE6\x88\x90\xE5\x8A\x9F\\n\\\"q\\\"\", \"a\":1, \"a\":2 }";
  kit::Error error;
  const QVariantMap map = json::parse(text, &error).toMap();
  ASSERT_FALSE(map.isEmpty()) << error.description.toStdString();
  const QVariantList elements = map["data"].toMap()["elements"].toList();
  ASSERT_EQ(elements.size(), 4);
  EXPECT_EQ(elements[0], QVariant(true));
  EXPECT_EQ(elements[1], QVariant(false));
  // JSON null reads as a QVariant of type Nullptr, which keeps it apart from the invalid QVariant
  // that signals a failed parse.
  EXPECT_EQ(elements[2].typeId(), QMetaType::Nullptr);
  EXPECT_EQ(elements[3].toString(), QString::fromUtf8("中😀"));
  EXPECT_EQ(map["respDesc"].toString(), QString::fromUtf8("成功\n\"q\""));
  EXPECT_EQ(map["a"], QVariant(qlonglong(2)));  // the last of a repeated name
}

// Member names repeat from record to record and are shared between them; each record must still
// get its own names, whatever their order, length, escapes or characters.
TEST(JsonTest, MemberNamesAreReadRightWhereverTheyRepeat) {
  // The two long names differ only in a trailing "x", and the second record reuses the first name.
  // The reader must therefore tell them apart and match each record to its exact name.
  const QString longName = QString(70, u'n');
  struct Case {
    const char* name;
    QByteArray text;
    QVariant expected;
  };
  const Case cases[] = {
      {"names shared by list elements", "[{\"id\":1,\"idx\":2,\"i\":3},{\"i\":4,\"id\":5,\"idx\":6}]",
       QVariantList{QVariantMap{{"id", 1LL}, {"idx", 2LL}, {"i", 3LL}},
                    QVariantMap{{"i", 4LL}, {"id", 5LL}, {"idx", 6LL}}}},
      {"a repeated name out of order keeps the last value", "{\"b\":1,\"a\":2,\"b\":3,\"a\":4,\"c\":5}",
       QVariantMap{{"a", 4LL}, {"b", 3LL}, {"c", 5LL}}},
      {"escaped and non-ASCII names beside plain ones",
       "[{\"q\\\"\":1,\"\\u0041\":2,\"\xE5\x90\x8D\":3,\"A\":4},{\"A\":5,\"q\\\"\":6}]",
       QVariantList{QVariantMap{{"q\"", 1LL}, {QString::fromUtf8("名"), 3LL}, {"A", 4LL}},
                    QVariantMap{{"A", 5LL}, {"q\"", 6LL}}}},
      {"names longer than the shared ones",
       "[{\"" + longName.toUtf8() + "\":1,\"" + longName.toUtf8() + "x\":2},{\"" + longName.toUtf8() + "\":3}]",
       QVariantList{QVariantMap{{longName, 1LL}, {longName + "x", 2LL}}, QVariantMap{{longName, 3LL}}}},
  };
  for (const Case& c : cases) {
    kit::Error error;
    EXPECT_EQ(json::parse(c.text, &error), c.expected) << c.name << ": " << error.description.toStdString();
  }

  // Many records of many names (more than are shared), against Qt's own reader.
  std::mt19937 random(7);
  // Forty records each take twelve draws from a hundred picks. A pick repeated within one record
  // goes to the same key, so QVariantMap::insert keeps a single member and the record may hold
  // fewer than twelve.
  QVariantList records;
  for (int r = 0; r < 40; ++r) {
    QVariantMap record;
    for (int m = 0; m < 12; ++m) {
      const int pick = int(random() % 100);
      // The form of each name follows its pick, checked in order. For example, 35 is divisible by
      // 7 and gets the non-ASCII form even though it is also divisible by 5, while 10 gets the
      // escaped-quote form.
      const QString name = pick % 7 == 0   ? QStringLiteral("名字%1").arg(pick)
                           : pick % 5 == 0 ? QStringLiteral("k\"%1").arg(pick)
                                           : QStringLiteral("key%1").arg(pick);
      record.insert(name, QStringLiteral("v%1").arg(random() % 1000));
    }
    records.append(record);
  }
  // Every value in the records is a string, which the writer accepts, so its optional result holds
  // the text.
  const QByteArray text = *json::write(records);
  // Qt's own reader serves as an independent reference. The second check also confirms that
  // writing lost nothing from the records built above.
  EXPECT_EQ(json::parse(text), QJsonDocument::fromJson(text).toVariant());
  EXPECT_EQ(json::parse(text), QVariant(records));
}

// Every failure must report the read-error code in the JSON domain. Each case matches only part of
// the description, so the surrounding wording, such as the position, may vary.
TEST(JsonTest, BadInputGivesAnErrorWithItsPlace) {
  struct Case {
    QByteArray text;
    const char* expected;  // part of the description
  };
  // Some errors are reported past the first odd character. In [01] the number ends at the leading
  // 0, so the 1 is reported as a missing separator. [1e400] is well formed but overflows a double,
  // unlike 1e-400 above, which underflows to zero.
  const Case cases[] = {
      {"", "no JSON value"},
      {"   ", "no JSON value"},
      {"{", "expected a member name"},
      {"[1,]", "unexpected character ']'"},
      {"{\"a\" 1}", "expected ':'"},
      {"{\"a\":1 \"b\":2}", "expected ',' or '}'"},
      {"\"text\"", "not an object or an array"},
      {"12", "not an object or an array"},
      {"[nul]", "invalid literal"},
      {"[1] x", "after the JSON value"},
      {"[\"\\ud800\"]", "unpaired surrogate"},
      {"[\"\\udc00\"]", "unpaired surrogate"},
      {"[\"\\x\"]", "invalid escape"},
      {"[\"\\u12g4\"]", "invalid \\u escape"},
      {QByteArray("[\"a\x01\"]"), "control character"},
      {QByteArray("[\"\xff\"]"), "invalid UTF-8"},
      {QByteArray("[\"\xc0\xaf\"]"), "invalid UTF-8"},
      {QByteArray("[\"\xed\xa0\x80\"]"), "invalid UTF-8"},  // an encoded surrogate
      {QByteArray("[\"\xe4\xb8\"]"), "invalid UTF-8"},
      {"[01]", "expected ',' or ']'"},
      {"[1.]", "digits must follow '.'"},
      {"[1e+]", "digits must follow the exponent"},
      {"[-]", "invalid number"},
      {"[1e400]", "number out of range"},
      {"[\"abc", "unterminated string"},
  };
  for (const Case& c : cases) {
    kit::Error error;
    const QVariant v = json::parse(c.text, &error);
    EXPECT_FALSE(v.isValid()) << c.text.toStdString();
    EXPECT_EQ(error.domain, QVariant(json::kErrorDomain));
    EXPECT_EQ(error.code, json::kReadError);
    EXPECT_TRUE(error.description.contains(QString::fromUtf8(c.expected)))
        << c.text.toStdString() << " -> " << error.description.toStdString();
  }
}

// Lines and columns count from one. The ? is the eighth character of the third line, after two
// spaces, the quoted b, the colon and a space.
TEST(JsonTest, ErrorNamesLineAndColumn) {
  kit::Error error;
  EXPECT_FALSE(json::parse(QByteArray("{\n  \"a\": 1,\n  \"b\": ?\n}"), &error).isValid());
  EXPECT_TRUE(error.description.contains("line 3, column 8")) << error.description.toStdString();
}

// With allowFragments, a bare string, number or null is a whole text, but anything after that
// first value still fails, as "1 2" shows.
TEST(JsonTest, FragmentsOnlyWhenAllowed) {
  json::ReadOptions options;
  options.allowFragments = true;
  EXPECT_EQ(json::parse(QByteArray(" \"x\" "), nullptr, options), QVariant("x"));
  EXPECT_EQ(json::parse(QByteArray("12"), nullptr, options), QVariant(qlonglong(12)));
  EXPECT_EQ(json::parse(QByteArray("null"), nullptr, options).typeId(), QMetaType::Nullptr);
  EXPECT_FALSE(json::parse(QByteArray("1 2"), nullptr, options).isValid());
}

// Six hundred nested arrays are refused with a nesting error while five hundred are read, so the
// permitted depth is at least 500 and below 600.
TEST(JsonTest, NestingIsLimited) {
  const QByteArray deep = QByteArray(600, '[') + QByteArray(600, ']');
  kit::Error error;
  EXPECT_FALSE(json::parse(deep, &error).isValid());
  EXPECT_TRUE(error.description.contains("nesting")) << error.description.toStdString();
  const QByteArray fine = QByteArray(500, '[') + QByteArray(500, ']');
  EXPECT_TRUE(json::parse(fine).isValid());
}

// The compact form orders members by name, as QVariantMap keeps its keys. It writes a null
// QVariant and an invalid one alike as null. It escapes the quote, the backslash and control
// characters, and leaves '/' and non-ASCII text as they are. The pretty form indents by two spaces
// and puts " : " between a name and its value.
TEST(JsonTest, WritesCompactAndPrettyForms) {
  const QVariantMap value{
      {"cmd", "Home"},
      {"pageNo", 1},
      {"score", 2.5},
      {"list", QVariantList{true, QVariant::fromValue(nullptr), QVariant(), "a\"b\\c\n\x01/中"}},
      {"empty", QVariantMap{}},
      {"none", QVariantList{}},
  };
  EXPECT_EQ(*json::write(value), QByteArray("{\"cmd\":\"Home\",\"empty\":{},\"list\":[true,null,null,"
                                            "\"a\\\"b\\\\c\\n\\u0001/\xE4\xB8\xAD\"],\"none\":[],\"pageNo\":1,"
                                            "\"score\":2.5}"));
  EXPECT_EQ(*json::write(QVariantMap{{"a", 1}, {"b", QVariantList{1, 2}}, {"c", QVariantMap{{"d", "e"}}}},
                         json::Style::Pretty),
            QByteArray("{\n"
                       "  \"a\" : 1,\n"
                       "  \"b\" : [\n"
                       "    1,\n"
                       "    2\n"
                       "  ],\n"
                       "  \"c\" : {\n"
                       "    \"d\" : \"e\"\n"
                       "  }\n"
                       "}"));
}

TEST(JsonTest, TextsAreEscapedWhereverTheCharacterSits) {
  struct Case {
    QString text;
    QByteArray written;
  };
  const Case cases[] = {
      {QString(), "\"\""},
      {QStringLiteral("\""), "\"\\\"\""},
      {QStringLiteral("\nab"), "\"\\nab\""},
      {QStringLiteral("ab\t"), "\"ab\\t\""},
      {QString::fromUtf8("\x1f😀\\中\r"), "\"\\u001f\xF0\x9F\x98\x80\\\\\xE4\xB8\xAD\\r\""},
      {QString::fromUtf8("plain 中文 text"), "\"plain \xE4\xB8\xAD\xE6\x96\x87 text\""},
      // Both sides of the ASCII edge, on either side of an escape.
      {QString::fromUtf8("\x7f\"\u0080"), "\"\x7f\\\"\xC2\x80\""},
      {QString::fromUtf8("\u00e9\nz~"), "\"\xC3\xA9\\nz~\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(*json::write(QVariantList{c.text}), "[" + c.written + "]") << c.text.toStdString();
    EXPECT_EQ(*json::write(QVariantMap{{c.text, 1}}), "{" + c.written + ":1}") << c.text.toStdString();
  }
}

// Each text is read, written in both styles and read again. The second read must equal the first,
// and writing it again must give the same bytes, so a second pass changes neither values nor text.
TEST(JsonTest, RoundTripsKeepValuesAndKinds) {
  const QByteArray texts[] = {
      "{\"respCode\":0,\"respDesc\":\"\",\"data\":{\"elements\":[{\"id\":\"12\",\"n\":3.25}],\"totalPages\":2}}",
      "[1,-2,0.5,1e+21,\"\\u0000\",\"\xF0\x9F\x98\x80\",[],{}]",
      "[9223372036854775807,-9223372036854775808,1.0]",
  };
  for (const QByteArray& text : texts) {
    const QVariant first = json::parse(text);
    ASSERT_TRUE(first.isValid()) << text.toStdString();
    for (const json::Style style : {json::Style::Compact, json::Style::Pretty}) {
      const auto written = json::write(first, style);
      ASSERT_TRUE(written.has_value());
      const QVariant second = json::parse(*written);
      EXPECT_EQ(second, first) << written->toStdString();
      EXPECT_EQ(json::write(second, style), written);
    }
  }
}

// A whole double gains ".0", so 100.0 is written as "100.0" and reads back as a Double, not as the
// LongLong that "[100]" would give. Large and tiny values take an exponent with enough digits to
// restore the same bits.
TEST(JsonTest, RealsAreWrittenSoThatTheyReadBackAsRealsWithTheSameBits) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {1.0, "[1.0]"},
      {-0.0, "[-0.0]"},
      {0.0, "[0.0]"},
      {100.0, "[100.0]"},
      {4503599627370496.0, "[4503599627370496.0]"},
      {1e21, "[1e+21]"},
      {0.1, "[0.1]"},
      {-2.5, "[-2.5]"},
      {5e-324, "[5e-324]"},
      {1.7976931348623157e308, "[1.7976931348623157e+308]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto written = json::write(QVariantList{c.value});
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, QByteArray(c.text));
    const QVariant back = json::parse(*written).toList().value(0);
    ASSERT_EQ(back.typeId(), QMetaType::Double);
    const double read = back.toDouble();
    // memcmp compares bits, so -0.0 is told apart from 0.0, which == would treat as equal.
    EXPECT_EQ(std::memcmp(&read, &c.value, sizeof read), 0) << read;
  }
  // Integers stay integers.
  EXPECT_EQ(*json::write(QVariantList{qlonglong(1), 0, -7}), QByteArray("[1,0,-7]"));
}

// The reader skips one mark only when it is the first thing in the text. A mark anywhere else,
// including at the start of a string or a key, stays in the value as the character U+FEFF.
TEST(JsonTest, OnlyAMarkAtTheVeryStartOfTheTextIsSkipped) {
  const QString mark(QChar(0xFEFF));
  struct Case {
    const char* name;
    QByteArray text;
    QVariant value;
  };
  const Case cases[] = {
      {"escaped at the start of a string", R"(["\ufeffa"])", QVariantList{mark + "a"}},
      {"raw at the start of a string",
       "[\"\xEF\xBB\xBF"
       "a\"]",
       QVariantList{mark + "a"}},
      {"twice at the start of a string", "[\"\xEF\xBB\xBF\xEF\xBB\xBF\"]", QVariantList{mark + mark}},
      {"a string of the mark alone", "[\"\xEF\xBB\xBF\"]", QVariantList{mark}},
      {"at the start of a key", "{\"\xEF\xBB\xBFk\":1}", QVariantMap{{mark + "k", 1LL}}},
      {"inside a string", "[\"a\xEF\xBB\xBF\"]", QVariantList{"a" + mark}},
      {"at the start of the text and of a string", "\xEF\xBB\xBF[\"\xEF\xBB\xBF\"]", QVariantList{mark}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Error error;
    const QVariant value = json::parse(c.text, &error);
    ASSERT_TRUE(value.isValid()) << error.description.toStdString();
    EXPECT_EQ(value, c.value);
    // And the writer keeps it for the next reader.
    EXPECT_EQ(json::parse(*json::write(value)), c.value);
  }
  // A second mark before the value is not white space.
  EXPECT_FALSE(json::parse(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[]")).isValid());
}

// NaN and infinity have no JSON form, and the writer does not accept date-time or byte-array
// values. Each of these gives no text, the write-error code and a non-empty description.
TEST(JsonTest, ValuesThatAreNotJsonGiveAWriteError) {
  const QVariant bad[] = {
      QVariantMap{{"x", std::numeric_limits<double>::quiet_NaN()}},
      QVariantList{std::numeric_limits<double>::infinity()},
      QVariantMap{{"when", QDateTime::currentDateTime()}},
      QVariantList{QByteArray("raw")},
  };
  for (const QVariant& value : bad) {
    kit::Error error;
    EXPECT_FALSE(json::write(value, json::Style::Pretty, &error).has_value());
    EXPECT_EQ(error.code, json::kWriteError);
    EXPECT_FALSE(error.description.isEmpty());
  }
}

// The first loop tries every prefix of the sample, from empty to whole. The second loop runs 4000
// rounds across three ways of building input. Any input that parses must survive a write and read
// back equal.
TEST(JsonTest, RandomAndTruncatedInputNeverCrash) {
  const QByteArray sample =
      "{\"a\":[1,2.5e-3,\"x\\u00e9\\ud83d\\ude00\",true,false,null,{\"b\":{}}],\"c\":\"\xE4\xB8\xAD\",\"d\":-0.0}";
  std::mt19937 random(20240229);
  const QByteArray alphabet = "{}[]\":,.-+eE0123456789tfnrslu\\ \n\xE4\xB8\xAD\xff";
  for (int i = 0; i <= sample.size(); ++i) {
    const QByteArray prefix = sample.left(i);
    kit::Error error;
    const QVariant v = json::parse(prefix, &error);
    // The sample's outer object closes only at its last byte, so every shorter prefix is
    // incomplete and must fail with the read-error code.
    EXPECT_EQ(v.isValid(), i == sample.size()) << prefix.toStdString();
    if (!v.isValid()) {
      EXPECT_EQ(error.code, json::kReadError);
    }
  }
  int parsed = 0;
  for (int round = 0; round < 4000; ++round) {
    QByteArray input = sample;
    // Mutate a few bytes, or build from the alphabet, or take random bytes.
    const int mode = round % 3;
    if (mode == 0) {
      for (int k = 0; k < 3; ++k) {
        input[static_cast<qsizetype>(random() % input.size())] =
            alphabet[static_cast<qsizetype>(random() % alphabet.size())];
      }
    } else if (mode == 1) {
      input = "[";
      for (int k = 0, n = static_cast<int>(random() % 40); k < n; ++k)
        input += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
    } else {
      // Every byte is overwritten next, so what the sample held does not matter here.
      input.resize(static_cast<qsizetype>(random() % 64));
      for (char& c : input) c = static_cast<char>(random() & 0xFF);
    }
    json::ReadOptions options;
    // Odd rounds allow fragments. Since the mode cycles by three and this option by two, every
    // mode runs both with and without fragments.
    options.allowFragments = (round & 1) != 0;
    kit::Error error;
    const QVariant v = json::parse(input, &error, options);
    if (v.isValid()) {
      ++parsed;
      const auto again = json::write(v);
      ASSERT_TRUE(again.has_value());
      // The reread uses the same options, because a fragment that is written back is still a
      // fragment and would fail under the default options.
      EXPECT_EQ(json::parse(*again, nullptr, options), v);
    } else {
      EXPECT_FALSE(error.description.isEmpty());
    }
  }
  // At least one input must parse, so that the round-trip branch is really exercised.
  EXPECT_GT(parsed, 0);
}

}  // namespace
