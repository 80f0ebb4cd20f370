// Property lists to and from QVariant: round trips, fixtures written by another tool, errors.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QRandomGenerator>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

#include "platform/foundation/PropertyList.h"
#include "tests/platform/foundation/plist_support.h"
#include "tests/support/TestHome.h"

namespace {

// One value of each kind a property list holds, nested in maps and lists. The fixtures written by
// another tool must read back as exactly this tree, so the two change together. "large" is an
// integer a double cannot hold exactly, so a reader that went through floating point would alter
// it.
QVariantMap expectedSample() {
  return QVariantMap{
      {"text", QStringLiteral("智慧豆 & <tags>")},
      {"empty", QStringLiteral("")},
      {"integer", 42LL},
      {"negative", -7LL},
      {"large", 9007199254740993LL},
      {"real", 2.5},
      {"yes", true},
      {"no", false},
      {"data", QByteArray("\x00\x01\xfe\xff", 4)},
      {"date", QDateTime(QDate(2015, 6, 1), QTime(8, 30, 15), QTimeZone::utc())},
      {"list", QVariantList{1LL, QStringLiteral("two"), QVariantMap{{"three", 3LL}}}},
      {"nested", QVariantMap{{"inner", QVariantMap{{"deeper", QVariantList{QStringLiteral("x")}}}}}},
  };
}

using plisttest::expectSameTree;

// Loads a file from the fixtures' storage folder. A file that will not open fails the current test
// and gives an empty array.
QByteArray fixture(const QString& name) {
  QFile file(flowtest::fixturePath("storage/" + name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return file.readAll();
}

TEST(StoragePropertyList, ReadsXmlAndBinaryWrittenByAnotherTool) {
  // The two fixtures hold the same tree in the two encodings.
  for (const char* name : {"sample.xml.plist", "sample.binary.plist"}) {
    SCOPED_TRACE(name);
    kit::Error error;
    const auto value = kit::PropertyList::fromData(fixture(name), &error);
    ASSERT_TRUE(value.has_value()) << error.description.toStdString();
    expectSameTree(*value, expectedSample());
  }
}

TEST(StoragePropertyList, RoundTripsThroughXmlAndBinary) {
  const QVariantMap sample = expectedSample();
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "xml");
    const auto bytes = binary ? kit::PropertyList::toBinary(sample) : kit::PropertyList::toXml(sample);
    ASSERT_TRUE(bytes.has_value());
    // Only the binary form begins with the "bplist00" header, so this also shows which writer ran.
    EXPECT_EQ(bytes->startsWith("bplist00"), binary);
    const auto back = kit::PropertyList::fromData(*bytes);
    ASSERT_TRUE(back.has_value());
    expectSameTree(*back, sample);
  }
}

TEST(StoragePropertyList, WritesXmlThatAnotherReaderUnderstands) {
  // The profile is specified as an XML property list, so the bytes themselves are checked.
  const auto xml = kit::PropertyList::toXml(QVariantMap{{"version", 4}, {"flag", false}, {"name", "a<b"}});
  ASSERT_TRUE(xml.has_value());
  const QString text = QString::fromUtf8(*xml);
  EXPECT_TRUE(text.startsWith("<?xml")) << text.toStdString();
  EXPECT_TRUE(text.contains("<key>version</key>")) << text.toStdString();
  // The int 4 must be written as an integer element, and "a<b" with its "<" escaped, so a standard
  // XML reader sees the same values.
  EXPECT_TRUE(text.contains("<integer>4</integer>"));
  EXPECT_TRUE(text.contains("<false/>"));
  EXPECT_TRUE(text.contains("<string>a&lt;b</string>"));
}

TEST(StoragePropertyList, AcceptsQtContainerVariantsWhenWriting) {
  QVariantHash hash{{"h", 1}};
  const QJsonDocument json = QJsonDocument::fromJson(R"({"j": [1, "x", true]})");
  // None of these is a QVariantMap, QVariantList or qlonglong. A hash and a JSON object must be
  // written as dictionaries, a string list as an array and an unsigned 32-bit number as an
  // integer.
  const QVariantMap input{{"hash", hash},
                          {"strings", QStringList{"a", "b"}},
                          {"json", json.object()},
                          {"unsigned", QVariant::fromValue<quint32>(7)}};
  const auto bytes = kit::PropertyList::toBinary(input);
  ASSERT_TRUE(bytes.has_value());
  const QVariantMap back = kit::PropertyList::fromData(*bytes)->toMap();
  // Integers come back as qlonglong whatever kind they were written from, which is why 1 is
  // compared with 1LL.
  EXPECT_EQ(back.value("hash").toMap().value("h"), QVariant(1LL));
  EXPECT_EQ(back.value("strings").toList(), (QVariantList{"a", "b"}));
  EXPECT_EQ(back.value("json").toMap().value("j").toList().size(), 3);
  EXPECT_EQ(back.value("unsigned"), QVariant(7LL));
}

TEST(StoragePropertyList, EmptyTextStaysEmptyNotAbsent) {
  // An empty string must come back as a non-null empty QString, not as an absent or null value.
  const auto back = kit::PropertyList::fromData(*kit::PropertyList::toXml(QVariantMap{{"token", QString("")}}));
  const QVariant token = back->toMap().value("token");
  ASSERT_EQ(token.typeId(), QMetaType::QString);
  EXPECT_FALSE(token.toString().isNull());
  EXPECT_TRUE(token.toString().isEmpty());
}

TEST(StoragePropertyList, ValuesWithoutAPlistFormAreRefusedWithTheirPath) {
  struct Case {
    const char* name;
    QVariant value;
    const char* pathInMessage;
  };
  // The message names where the bad value sits: "top level" for the root, map keys joined with
  // ".", and a list element's index in brackets, as in "l[1]". A date in the year 10000 has no
  // plist form.
  const Case cases[] = {
      {"none at top", QVariant(), "top level"},
      {"null inside a map", QVariantMap{{"a", QVariantMap{{"b", QVariant()}}}}, "a.b"},
      {"unsupported type in a list", QVariantMap{{"l", QVariantList{1, QVariant::fromValue(QPoint(1, 2))}}}, "l[1]"},
      {"date past the year 9999", QVariantMap{{"d", QDateTime(QDate(10000, 1, 1), QTime(0, 0), QTimeZone::utc())}},
       "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Error error;
    EXPECT_FALSE(kit::PropertyList::toXml(c.value, &error).has_value());
    EXPECT_EQ(error.domainText(), "PropertyList");
    EXPECT_TRUE(error.description.contains(c.pathInMessage)) << error.description.toStdString();
    // The binary writer must refuse the same values as the XML one.
    EXPECT_FALSE(kit::PropertyList::toBinary(c.value).has_value());
  }
}

TEST(StoragePropertyList, BadInputIsAnErrorNeverACrash) {
  const QByteArray xml = fixture("sample.xml.plist");
  const QByteArray bin = fixture("sample.binary.plist");
  // Empty input, plain text, the binary header with nothing after it, half of a good binary file,
  // a truncated fixture, and a dictionary whose key has no value. Each must fail with a message.
  const QByteArray cases[] = {
      QByteArray(),
      QByteArray("not a plist"),
      QByteArray("bplist00"),
      bin.left(bin.size() / 2),
      fixture("profile-truncated.plist"),
      QByteArray("<plist><dict><key>a</key></dict></plist>"),
  };
  for (const QByteArray& bytes : cases) {
    kit::Error error;
    EXPECT_FALSE(kit::PropertyList::fromData(bytes, &error).has_value()) << bytes.left(40).toStdString();
    EXPECT_FALSE(error.description.isEmpty());
  }
  // Random damage to both forms: any answer is fine as long as the reader returns.
  QRandomGenerator random(20240611);
  for (int round = 0; round < 400; ++round) {
    // Odd rounds damage the XML fixture and even rounds the binary one. Each round changes 1 to 8
    // bytes, and one round in three is also cut short, possibly to nothing.
    QByteArray damaged = round % 2 ? xml : bin;
    const int flips = 1 + random.bounded(8);
    for (int i = 0; i < flips; ++i) {
      damaged[random.bounded(static_cast<int>(damaged.size()))] = static_cast<char>(random.bounded(256));
    }
    if (random.bounded(3) == 0) {
      damaged.truncate(random.bounded(static_cast<int>(damaged.size())));
    }
    (void)kit::PropertyList::fromData(damaged);
  }
}

// The error quotes the start of a bad value cut between whole characters: the log keeps no half
// of an emoji.
TEST(StoragePropertyList, AnErrorQuotesWholeCharacters) {
  // Thirty-nine nines are followed by an emoji, which QString holds as two UTF-16 units. The
  // expected quote ends right after the nines, so a cut that falls inside the emoji drops it whole
  // instead of keeping half of the pair.
  const QString value = QString(39, QLatin1Char('9')) + QStringLiteral("😀 and more");
  for (const char* kind : {"integer", "real", "date"}) {
    SCOPED_TRACE(kind);
    const QByteArray xml = QStringLiteral("<plist><%1>%2</%1></plist>").arg(QLatin1String(kind), value).toUtf8();
    kit::Error error;
    ASSERT_FALSE(kit::PropertyList::fromData(xml, &error).has_value());
    EXPECT_TRUE(error.description.contains(QString(39, QLatin1Char('9')) + QStringLiteral("\" is not")))
        << error.description.toStdString();
    // No surrogate of any kind may appear in the message, paired or lone.
    for (const QChar c : error.description) EXPECT_FALSE(c.isSurrogate()) << error.description.toStdString();
  }
}

TEST(StoragePropertyList, FilesAreWrittenOwnerOnlyAndReadBack) {
  flowtest::TestHome home;
  const QString path = QDir(home.path()).filePath("Documents/test.plist");
  // The Documents folder does not exist yet, so writeFile makes it along with the file.
  ASSERT_TRUE(kit::PropertyList::writeFile(path, expectedSample()));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto back = kit::PropertyList::readFile(path);
  ASSERT_TRUE(back.has_value());
  expectSameTree(*back, expectedSample());

  kit::Error error;
  EXPECT_FALSE(kit::PropertyList::readFile(QDir(home.path()).filePath("missing.plist"), &error));
  EXPECT_FALSE(error.description.isEmpty());
  // A value that cannot be written leaves the good file alone.
  EXPECT_FALSE(kit::PropertyList::writeFile(path, QVariantMap{{"bad", QVariant()}}));
  expectSameTree(*kit::PropertyList::readFile(path), expectedSample());
}

}  // namespace

namespace {

// Writes the value in the given form and reads it back.
std::optional<QVariant> roundTrip(const QVariant& value, bool binary, kit::Error* error = nullptr) {
  // The same error receives the writer's refusal or the reader's failure, whichever comes first.
  const auto bytes = binary ? kit::PropertyList::toBinary(value, error) : kit::PropertyList::toXml(value, error);
  if (!bytes) {
    return std::nullopt;
  }
  return kit::PropertyList::fromData(*bytes, error);
}

TEST(StoragePropertyList, TextsComeBackExactlyOrXmlRefusesThem) {
  struct Case {
    const char* name;
    QString text;
    bool xmlCarries;
  };
  // The binary form carries any of these texts. XML has no way to write NUL, most other control
  // characters or lone surrogates, so there the write must be refused rather than produce a file
  // that reads back different. The 17-character text is too long for its count to fit in the
  // binary marker byte, so its length is written separately.
  const Case cases[] = {
      {"carriage return", QStringLiteral("\r"), true},
      {"line ends of both kinds", QStringLiteral("a\r\nb\rc\n"), true},
      {"tab", QStringLiteral("\t"), true},
      {"byte-order mark first", QStringLiteral("\uFEFFa"), true},
      {"line separator", QStringLiteral("a\u2028b"), true},
      {"a pair beyond the basic plane", QStringLiteral("\U0001F600"), true},
      {"longer than a length nibble", QStringLiteral("0123456789abcdefg"), true},
      {"markup", QStringLiteral("<a>&amp;</a>"), true},
      {"NUL", QString(QChar(u'\0')) + "x", false},
      {"other control character", QStringLiteral("\x01"), false},
      {"lone high surrogate", QString(QChar(0xD800)), false},
      {"lone low surrogate", QString(QChar(0xDC00)) + "x", false},
      {"pair halves in the wrong order", QString(QChar(0xDC00)) + QChar(0xD800), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each text is used both as a key and as a list element, so both the key path and the value
    // path of each writer are tried.
    const QVariantMap value{{c.text, QVariantList{c.text}}};
    const auto binary = roundTrip(value, true);
    ASSERT_TRUE(binary.has_value());
    expectSameTree(*binary, value);
    kit::Error error;
    const auto xml = roundTrip(value, false, &error);
    EXPECT_EQ(xml.has_value(), c.xmlCarries) << error.description.toStdString();
    if (xml) {
      expectSameTree(*xml, value);
    } else {
      EXPECT_EQ(error.code, 2);
      EXPECT_TRUE(error.description.contains("XML cannot carry") || error.description.contains("surrogate"))
          << error.description.toStdString();
    }
  }
}

TEST(StoragePropertyList, IntegersOfTheWholeSixtyFourBitRangeComeBackInBothForms) {
  // The values sit around the points where a binary integer needs a wider field: one, two, four or
  // eight bytes. They also include both signed extremes and unsigned values above the signed
  // maximum, all of which must come back unchanged in both forms.
  const QVariantList values{
      std::numeric_limits<qlonglong>::min(),
      -1LL,
      0LL,
      255LL,
      256LL,
      65536LL,
      4294967296LL,
      std::numeric_limits<qlonglong>::max(),
      QVariant::fromValue(qulonglong(1) << 63),
      QVariant::fromValue(std::numeric_limits<qulonglong>::max()),
  };
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "xml");
    const auto back = roundTrip(values, binary);
    ASSERT_TRUE(back.has_value());
    expectSameTree(*back, values);
  }
  // Smaller unsigned kinds are plain integers once read.
  const auto small = roundTrip(QVariantList{QVariant::fromValue(quint64(7))}, true);
  ASSERT_TRUE(small.has_value());
  expectSameTree(*small, QVariantList{7LL});
}

TEST(StoragePropertyList, RealsKeepTheirBits) {
  // Signed zero, the smallest subnormal, the largest finite value, both infinities and NaN. The
  // XML form writes reals as text, which must still read back to the same double.
  const QVariantList values{0.0,
                            -0.0,
                            1.0,
                            0.1,
                            -2.5e-308,
                            1.7976931348623157e308,
                            4.9e-324,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "xml");
    const auto back = roundTrip(values, binary);
    ASSERT_TRUE(back.has_value());
    expectSameTree(*back, values);
  }
}

TEST(StoragePropertyList, DatesAreWholeSecondsInUtcWithinTheYearsOneTo9999) {
  const QTimeZone utc = QTimeZone::utc();
  struct Case {
    const char* name;
    QDateTime written;
    QDateTime read;
  };
  // Sub-second parts are dropped toward the past, so 23:59:59.500 on the last day of 1969 becomes
  // 23:59:59, not the next second. A time of 08:00 at UTC+8 is stored as 00:00 UTC.
  const Case cases[] = {
      {"milliseconds dropped", QDateTime(QDate(2015, 6, 1), QTime(8, 30, 15, 999), utc),
       QDateTime(QDate(2015, 6, 1), QTime(8, 30, 15), utc)},
      {"before 1970 still towards the past", QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), utc),
       QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59), utc)},
      {"another zone", QDateTime(QDate(2020, 1, 1), QTime(8, 0), QTimeZone(8 * 3600)),
       QDateTime(QDate(2020, 1, 1), QTime(0, 0), utc)},
      {"first writable second", QDateTime(QDate(1, 1, 1), QTime(0, 0), utc),
       QDateTime(QDate(1, 1, 1), QTime(0, 0), utc)},
      {"last writable second", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), utc),
       QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), utc)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool binary : {false, true}) {
      SCOPED_TRACE(binary ? "binary" : "xml");
      const auto back = roundTrip(QVariantList{c.written}, binary);
      ASSERT_TRUE(back.has_value());
      const QDateTime date = back->toList().value(0).toDateTime();
      EXPECT_EQ(date, c.read);
      // Every date read back is in UTC, whatever zone it was written in.
      EXPECT_EQ(date.timeSpec(), Qt::UTC);
    }
  }
  // A date written without a zone is UTC whatever the machine's zone; one that lands outside the
  // years 1 to 9999 once in UTC is refused.
  const auto plain = kit::PropertyList::fromData("<plist><date>2015-06-01T08:30:15</date></plist>");
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->toDateTime(), QDateTime(QDate(2015, 6, 1), QTime(8, 30, 15), utc));
  kit::Error error;
  // Midnight of year 1 at +01:00 is 23:00 UTC on the day before, in year 0, so it is refused.
  EXPECT_FALSE(kit::PropertyList::fromData("<plist><date>0001-01-01T00:00:00+01:00</date></plist>", &error));
  EXPECT_TRUE(error.description.contains("outside the years")) << error.description.toStdString();
}

}  // namespace
