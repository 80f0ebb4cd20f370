// Utilities over user defaults, the bundle and files: strings, search history, image-seen marks,
// archives, bundle property lists and JSON, payment texts, file sizes and folder listings.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "core/util/CommonHelper.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestHome.h"

namespace {

// Clears user defaults before and after each test so no stored key leaks between tests. home_
// gives each test a directory for its files.
class UtilStorageTest : public ::testing::Test {
protected:
  void SetUp() override { kit::UserDefaults::resetForTesting(); }
  void TearDown() override { kit::UserDefaults::resetForTesting(); }

  // A fresh process over the same home: only what reached the file survives.
  static void relaunch() { kit::UserDefaults::resetForTesting(); }

  // The tests write their files under home_'s path.
  flowtest::TestHome home_;
};

// A stored value reads back only as text with something besides whitespace: "  \n", a number and
// nothing all give nullopt. relaunch() sits between write and read, so the read comes from what
// persisted, and both helpers agree.
TEST_F(UtilStorageTest, UserDefaultsStringsReadBackOnlyWhenNotEmpty) {
  struct Case {
    const char* name;
    QVariant stored;
    std::optional<QString> read;
  };
  const Case cases[] = {
      {"a text", QStringLiteral("abc"), QStringLiteral("abc")},
      {"blanks", QStringLiteral("  \n"), std::nullopt},
      {"a number", QVariant(7), std::nullopt},
      {"nothing", QVariant(), std::nullopt},
  };
  for (const Case& c : cases) {
    // setString takes the value first and the key second.
    CommonUtil::setString(c.stored, QStringLiteral("key"));
    relaunch();
    EXPECT_EQ(CommonUtil::stringFromUserDefaultsWithKey(QStringLiteral("key")), c.read) << c.name;
    EXPECT_EQ(CommonHelper::stringFromUserDefaultsWithKey(QStringLiteral("key")), c.read) << c.name;
  }
  // removeStringWithKey deletes the entry itself, so after a relaunch the key holds no value at
  // all.
  CommonHelper::setString(QStringLiteral("x"), QStringLiteral("gone"));
  CommonHelper::removeStringWithKey(QStringLiteral("gone"));
  relaunch();
  EXPECT_FALSE(kit::UserDefaults::standard().objectForKey(QStringLiteral("gone")).isValid());
}

// Saving twelve entries keeps indices 0 to 9 and drops the last two. Saving an empty list removes
// the entry, so it reads as invalid rather than as an empty list.
TEST_F(UtilStorageTest, SearchHistoryKeepsTheFirstTenAndEmptyClearsIt) {
  QVariantList twelve;
  for (int i = 0; i < 12; ++i) twelve << QStringLiteral("search %1").arg(i);
  CommonHelper::saveSearchHistoryArray(twelve);
  relaunch();
  const QVariantList stored = CommonHelper::getSearchHistoryArrayFromLoacal().toList();
  ASSERT_EQ(stored.size(), 10);
  EXPECT_EQ(stored.first(), twelve.first());
  EXPECT_EQ(stored.last(), twelve.at(9));

  CommonHelper::saveSearchHistoryArray({QStringLiteral("only")});
  // Read back without a relaunch, so a save is visible in the same process too.
  EXPECT_EQ(CommonHelper::getSearchHistoryArrayFromLoacal().toList(), QVariantList{QStringLiteral("only")});
  CommonHelper::saveSearchHistoryArray({});
  relaunch();
  EXPECT_FALSE(CommonHelper::getSearchHistoryArrayFromLoacal().isValid());
}

// The first call returns true and leaves a mark, and later calls, even after a relaunch, return
// false. The mark is the URL's MD5 text, used as both key and value, so an address that differs
// only in its query string gets its own mark.
TEST_F(UtilStorageTest, AnImageAddressIsFirstOnceAlsoAcrossLaunches) {
  const QString url = QStringLiteral("http://127.0.0.1/images/banner.png");
  EXPECT_TRUE(CommonHelper::isFirstLoadImgWithURL(url));
  EXPECT_FALSE(CommonHelper::isFirstLoadImgWithURL(url));
  relaunch();
  EXPECT_FALSE(CommonHelper::isFirstLoadImgWithURL(url));
  EXPECT_TRUE(CommonHelper::isFirstLoadImgWithURL(url + QStringLiteral("?v=2")));
  const QString mark = CommonUtil::md5(url);
  EXPECT_EQ(kit::UserDefaults::standard().objectForKey(mark), QVariant(mark)) << "key and value are the MD5 text";
}

// Written by CommonUtil and read by CommonHelper, so both use one archive format. A nested map
// with a list survives the round trip, and bytes that are no archive give an invalid value.
TEST_F(UtilStorageTest, ArchivesRoundTripAndBadDataGivesNothing) {
  const QVariantMap value{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QVariantList{QStringLiteral("x"), true}}};
  const QByteArray data = CommonUtil::archiverDataFromObject(value);
  EXPECT_FALSE(data.isEmpty());
  EXPECT_EQ(CommonHelper::objectFromArchiverData(data).toMap(), value);
  EXPECT_FALSE(CommonUtil::objectFromArchiverData(QByteArray("not an archive")).isValid());
}

// Builds a resource folder holding an array plist, a dict plist, valid and broken JSON, and a
// strings table with comments and escaped quotes. Each lookup is then checked for the right kind.
TEST_F(UtilStorageTest, BundleResourcesOfTheRightKindOnly) {
  QDir bundle(home_.path());
  ASSERT_TRUE(bundle.mkpath(QStringLiteral("res")));
  auto write = [&](const char* name, const QByteArray& bytes) {
    QFile file(bundle.filePath(QStringLiteral("res/") + QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  write("list.plist",
        R"(<?xml version="1.0"?><plist version="1.0"><array><string>a</string><integer>2</integer></array></plist>)");
  write("dict.plist",
        R"(<?xml version="1.0"?><plist version="1.0"><dict><key>k</key><string>v</string></dict></plist>)");
  write("data.js", R"({"provinces":[{"name":"广东"}]})");
  write("broken.js", "var x = {");
  write("Localizable.strings", "/* c */ \"payment_success\" = \"done \\\"ok\\\"\";\n// none\n");
  const QString previous = kit::Bundle::resourcesPath();
  // Points the bundle at the new folder and clears the string table cache, so lookups read these
  // files and not earlier ones.
  kit::Bundle::setResourcesPathForTesting(bundle.filePath(QStringLiteral("res")));
  kit::StringTable::clearCache();

  EXPECT_EQ(CommonUtil::getArrayInfoFromByLocalPlistName(QStringLiteral("list")),
            QVariantList({QStringLiteral("a"), 2}));
  // The array reader rejects a plist whose root is a dict instead of converting it.
  EXPECT_EQ(CommonUtil::getArrayInfoFromByLocalPlistName(QStringLiteral("dict")), std::nullopt);
  EXPECT_EQ(CommonHelper::getDicInfoFromByLocalPlistName(QStringLiteral("dict")),
            QVariantMap({{QStringLiteral("k"), QStringLiteral("v")}}));
  EXPECT_EQ(CommonHelper::getDicInfoFromByLocalPlistName(QStringLiteral("missing")), std::nullopt);
  EXPECT_EQ(CommonUtil::getObjFromBundleWithName(QStringLiteral("data"), QStringLiteral("js"))
                .toMap()
                .value(QStringLiteral("provinces"))
                .toList()
                .size(),
            1);
  // A .js file that is not valid JSON gives an invalid value, the same as a missing file.
  EXPECT_FALSE(CommonUtil::getObjFromBundleWithName(QStringLiteral("broken"), QStringLiteral("js")).isValid());
  EXPECT_FALSE(CommonUtil::getObjFromBundleWithName(QStringLiteral("missing"), QStringLiteral("js")).isValid());

  // Payment texts: the table's text, or the key itself when the table lacks it.
  EXPECT_EQ(CommonUtil::ResultPayDescript(9000), QStringLiteral("done \"ok\""));
  // This table has no entry for 4002's key, so the key itself is returned.
  EXPECT_EQ(CommonUtil::ResultPayDescript(4002), QStringLiteral("payment_net_error"));

  // Restores the real resources and clears the cache again, so later tests read the app's own
  // table.
  kit::Bundle::setResourcesPathForTesting(previous);
  kit::StringTable::clearCache();
}

// Runs against the app's own table. Each of the ten codes must have a real text, not a bare
// "payment_" key, and no two codes may share one.
TEST(PaymentTexts, EveryCodeHasItsTextInTheAppsTable) {
  kit::StringTable::clearCache();
  const int codes[] = {4000, 4001, 4003, 4004, 4005, 4006, 4010, 6000, 6001, 9000};
  QStringList seen;
  for (int code : codes) {
    const QString text = CommonUtil::ResultPayDescript(code);
    EXPECT_FALSE(text.startsWith(QStringLiteral("payment_"))) << code << " has no text";
    EXPECT_FALSE(seen.contains(text)) << code << " repeats another code's text";
    seen << text;
  }
  // An unlisted code such as -1 falls back to the same text as 4002.
  EXPECT_EQ(CommonUtil::ResultPayDescript(4002), CommonUtil::ResultPayDescript(-1)) << "unknown codes: the net error";
  EXPECT_FALSE(CommonUtil::ResultPayDescript(4002).startsWith(QStringLiteral("payment_")));
}

// Each file is written with an exact byte count: 0 shows "Zero KB", 1 shows "1 byte", 532 shows
// whole bytes, 12400 shows "12 KB" and 1234567 shows "1.2 MB".
TEST_F(UtilStorageTest, FileSizesAndFolderListings) {
  QDir dir(home_.path());
  ASSERT_TRUE(dir.mkpath(QStringLiteral("files")));
  struct Case {
    const char* name;
    qint64 bytes;
    const char* text;
  };
  const Case cases[] = {
      {"empty", 0, "Zero KB"}, {"one", 1, "1 byte"},      {"small", 532, "532 bytes"},
      {"kb", 12400, "12 KB"},  {"mb", 1234567, "1.2 MB"},
  };
  for (const Case& c : cases) {
    QFile file(dir.filePath(QStringLiteral("files/") + QString::fromUtf8(c.name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(c.bytes, 'x'));
    // Closed first so all bytes are on disk before the size is read.
    file.close();
    EXPECT_EQ(CommonHelper::fileSize(file.fileName()), QString::fromUtf8(c.text)) << c.name;
  }
  // A missing file gives "0", which differs from the empty file's "Zero KB".
  EXPECT_EQ(CommonHelper::fileSize(dir.filePath(QStringLiteral("nothing"))), QStringLiteral("0"));

  // Lists the folder's entry names, sorted by name. A blank path or a missing folder gives
  // nullopt.
  EXPECT_EQ(CommonHelper::getContentFromFile(dir.filePath(QStringLiteral("files"))),
            QStringList({"empty", "kb", "mb", "one", "small"}));
  EXPECT_EQ(CommonHelper::getContentFromFile(QStringLiteral(" ")), std::nullopt);
  EXPECT_EQ(CommonHelper::getContentFromFile(dir.filePath(QStringLiteral("nothing"))), std::nullopt);
}

}  // namespace
