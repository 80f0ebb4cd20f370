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
#include "tests/support/TestHome.h"

namespace {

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

// Compares kind by kind, so that an integer read back as a real or a text as data is caught.
void expectSameTree(const QVariant& actual, const QVariant& expected, const QString& path = {}) {
  ASSERT_EQ(actual.typeId(), expected.typeId()) << "at " << path.toStdString();
  if (expected.typeId() == QMetaType::QVariantMap) {
    const QVariantMap a = actual.toMap();
    const QVariantMap e = expected.toMap();
    ASSERT_EQ(a.keys(), e.keys()) << "at " << path.toStdString();
    for (auto it = e.cbegin(); it != e.cend(); ++it) {
      expectSameTree(a.value(it.key()), it.value(), path + "." + it.key());
    }
  } else if (expected.typeId() == QMetaType::QVariantList) {
    const QVariantList a = actual.toList();
    const QVariantList e = expected.toList();
    ASSERT_EQ(a.size(), e.size()) << "at " << path.toStdString();
    for (qsizetype i = 0; i < e.size(); ++i) {
      expectSameTree(a[i], e[i], path + QStringLiteral("[%1]").arg(i));
    }
  } else {
    EXPECT_EQ(actual, expected) << "at " << path.toStdString();
  }
}

QByteArray fixture(const QString& name) {
  QFile file(flowtest::fixturePath("storage/" + name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return file.readAll();
}

TEST(StoragePropertyList, ReadsXmlAndBinaryWrittenByAnotherTool) {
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
  EXPECT_TRUE(text.contains("<integer>4</integer>"));
  EXPECT_TRUE(text.contains("<false/>"));
  EXPECT_TRUE(text.contains("<string>a&lt;b</string>"));
}

TEST(StoragePropertyList, AcceptsQtContainerVariantsWhenWriting) {
  QVariantHash hash{{"h", 1}};
  const QJsonDocument json = QJsonDocument::fromJson(R"({"j": [1, "x", true]})");
  const QVariantMap input{{"hash", hash},
                          {"strings", QStringList{"a", "b"}},
                          {"json", json.object()},
                          {"unsigned", QVariant::fromValue<quint32>(7)}};
  const auto bytes = kit::PropertyList::toBinary(input);
  ASSERT_TRUE(bytes.has_value());
  const QVariantMap back = kit::PropertyList::fromData(*bytes)->toMap();
  EXPECT_EQ(back.value("hash").toMap().value("h"), QVariant(1LL));
  EXPECT_EQ(back.value("strings").toList(), (QVariantList{"a", "b"}));
  EXPECT_EQ(back.value("json").toMap().value("j").toList().size(), 3);
  EXPECT_EQ(back.value("unsigned"), QVariant(7LL));
}

TEST(StoragePropertyList, EmptyTextStaysEmptyNotAbsent) {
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
  const Case cases[] = {
      {"none at top", QVariant(), "top level"},
      {"null inside a map", QVariantMap{{"a", QVariantMap{{"b", QVariant()}}}}, "a.b"},
      {"unsupported type in a list", QVariantMap{{"l", QVariantList{1, QVariant::fromValue(QPoint(1, 2))}}}, "l[1]"},
      {"unsigned above int64", QVariantMap{{"u", QVariant::fromValue(std::numeric_limits<quint64>::max())}}, "u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Error error;
    EXPECT_FALSE(kit::PropertyList::toXml(c.value, &error).has_value());
    EXPECT_EQ(error.domainText(), "PropertyList");
    EXPECT_TRUE(error.description.contains(c.pathInMessage)) << error.description.toStdString();
    EXPECT_FALSE(kit::PropertyList::toBinary(c.value).has_value());
  }
}

TEST(StoragePropertyList, BadInputIsAnErrorNeverACrash) {
  const QByteArray xml = fixture("sample.xml.plist");
  const QByteArray bin = fixture("sample.binary.plist");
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

TEST(StoragePropertyList, FilesAreWrittenOwnerOnlyAndReadBack) {
  flowtest::TestHome home;
  const QString path = QDir(home.path()).filePath("Documents/test.plist");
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
