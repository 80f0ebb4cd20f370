// User defaults: the persistent domain on disk, the registration domain in memory only.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHome.h"
#include "tests/support/UnreadableFile.h"

namespace {

// The shared defaults are reset before and after each test so no cached values leak between tests.
// Members are built before SetUp runs, so the reset happens with home_ already in place.
class StorageUserDefaults : public ::testing::Test {
protected:
  void SetUp() override { kit::UserDefaults::resetForTesting(); }
  void TearDown() override { kit::UserDefaults::resetForTesting(); }

  // Reads the defaults file straight from disk, bypassing the in-memory copy. A missing or
  // unreadable file gives an empty map.
  QVariantMap fileContents() {
    const auto value = kit::PropertyList::readFile(kit::UserDefaults::filePath());
    return value ? value->toMap() : QVariantMap();
  }

  flowtest::TestHome home_;
  // A reference to the one shared instance, which the tests keep using across resets.
  kit::UserDefaults& defaults_ = kit::UserDefaults::standard();
};

TEST_F(StorageUserDefaults, ValuesPersistAcrossARestart) {
  ASSERT_TRUE(defaults_.setObject(QVariantList{"1", "2"}, "MsgReadArray"));
  ASSERT_TRUE(defaults_.setBool(true, "isAllowPushNotify"));
  ASSERT_TRUE(defaults_.setObject(QStringLiteral("首页"), "首页滚动"));
  ASSERT_TRUE(defaults_.setInteger(-3, "count"));

  // Drops what is held in memory, so the reads that follow must come from the file.
  kit::UserDefaults::resetForTesting();  // as a new process would start
  EXPECT_EQ(defaults_.arrayForKey("MsgReadArray"), (QVariantList{"1", "2"}));
  EXPECT_TRUE(defaults_.boolForKey("isAllowPushNotify"));
  EXPECT_EQ(defaults_.stringForKey("首页滚动"), QStringLiteral("首页"));
  EXPECT_EQ(defaults_.integerForKey("count"), -3);
}

TEST_F(StorageUserDefaults, RegistrationDomainIsAFallbackThatIsNeverWritten) {
  // Registered values live in memory only and answer when no stored value exists.
  defaults_.registerDefaults({{"isPlaySoundNotify", true}, {"UserAgent", "registered agent"}});
  EXPECT_TRUE(defaults_.boolForKey("isPlaySoundNotify"));
  EXPECT_EQ(defaults_.stringForKey("UserAgent"), "registered agent");

  ASSERT_TRUE(defaults_.setObject("stored agent", "UserAgent"));
  EXPECT_EQ(defaults_.stringForKey("UserAgent"), "stored agent");
  const QVariantMap onDisk = fileContents();
  EXPECT_EQ(onDisk.value("UserAgent"), QVariant("stored agent"));
  EXPECT_FALSE(onDisk.contains("isPlaySoundNotify"));

  // Removing the stored value uncovers the registered one again.
  ASSERT_TRUE(defaults_.removeObjectForKey("UserAgent"));
  // Removing the stored value lets the registered one answer again, and the file no longer holds
  // the key.
  EXPECT_EQ(defaults_.stringForKey("UserAgent"), "registered agent");
  EXPECT_FALSE(fileContents().contains("UserAgent"));
  // Even a full save writes only the persistent domain.
  EXPECT_TRUE(defaults_.synchronize());
  EXPECT_FALSE(fileContents().contains("isPlaySoundNotify"));
}

TEST_F(StorageUserDefaults, ANullValueRemovesTheKeyAndAbsentKeysGiveEmptyAnswers) {
  ASSERT_TRUE(defaults_.setObject("ad", "PopAdAddress"));
  // Setting a null value removes the key rather than storing a null, which has no plist form.
  ASSERT_TRUE(defaults_.setObject(QVariant(), "PopAdAddress"));
  EXPECT_FALSE(defaults_.objectForKey("PopAdAddress").isValid());
  EXPECT_TRUE(defaults_.stringForKey("PopAdAddress").isNull());
  EXPECT_FALSE(defaults_.boolForKey("PopAdAddress"));
  EXPECT_EQ(defaults_.integerForKey("PopAdAddress"), 0);
  EXPECT_TRUE(defaults_.arrayForKey("PopAdAddress").isEmpty());
  // Removing a key that was never set still succeeds.
  EXPECT_TRUE(defaults_.removeObjectForKey("never there"));
}

TEST_F(StorageUserDefaults, TypedReadersConvertLikeThePlatform) {
  struct Case {
    QVariant stored;
    bool asBool;
    qlonglong asInteger;
    QString asString;
  };
  // Each row is stored, then read as a bool, an integer and a string. Strings are parsed for a
  // leading number, so " 12abc" gives 12, while "YES" and "true" read as true. 2.9 truncates to 2.
  // A list gives false, 0 and a null string, and a stored true gives a null string.
  const Case cases[] = {
      {true, true, 1, QString()},     {0, false, 0, "0"},      {7, true, 7, "7"},
      {2.9, true, 2, "2.9"},          {"YES", true, 0, "YES"}, {"true", true, 0, "true"},
      {" 12abc", true, 12, " 12abc"}, {"no", false, 0, "no"},  {QVariantList{1}, false, 0, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toString().toStdString());
    ASSERT_TRUE(defaults_.setObject(c.stored, "k"));
    EXPECT_EQ(defaults_.boolForKey("k"), c.asBool);
    EXPECT_EQ(defaults_.integerForKey("k"), c.asInteger);
    EXPECT_EQ(defaults_.stringForKey("k"), c.asString);
  }
}

TEST_F(StorageUserDefaults, RefusesValuesWithoutAPlistFormAndKeepsTheOldOne) {
  ASSERT_TRUE(defaults_.setObject("good", "k"));
  EXPECT_FALSE(defaults_.setObject(QVariant::fromValue(QPoint(1, 2)), "k"));
  EXPECT_FALSE(defaults_.setObject(QVariantMap{{"inner", QVariant()}}, "k"));
  // Texts the file's XML cannot carry: refused here rather than poisoning every later save.
  EXPECT_FALSE(defaults_.setObject(QStringLiteral("bell\x07"), "k"));
  // A lone surrogate deep inside a list is refused too, and "good" stays both in memory and on
  // disk.
  EXPECT_FALSE(defaults_.setObject(QVariantList{QString(QChar(0xD800))}, "k"));
  EXPECT_EQ(defaults_.stringForKey("k"), "good");
  EXPECT_EQ(fileContents().value("k"), QVariant("good"));
  // A later valid write to another key still saves, so the refused values left nothing behind to
  // block saving.
  EXPECT_TRUE(defaults_.setObject("later", "other"));
  EXPECT_EQ(fileContents().value("other"), QVariant("later"));
}

TEST_F(StorageUserDefaults, FollowsTheHomeWhenATestChangesIt) {
  ASSERT_TRUE(defaults_.setObject("first home", "k"));
  {
    // While the inner home exists, the defaults read and write its file, which starts empty. When
    // it ends, the first home's value answers again.
    flowtest::TestHome other;
    EXPECT_FALSE(defaults_.objectForKey("k").isValid());
    ASSERT_TRUE(defaults_.setObject("second home", "k"));
  }
  EXPECT_EQ(defaults_.stringForKey("k"), "first home");
}

TEST_F(StorageUserDefaults, TheFileIsOwnerOnly) {
  ASSERT_TRUE(defaults_.setObject("x", "k"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(kit::UserDefaults::filePath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StorageUserDefaults, ADamagedFileIsKeptAsideNotOverwritten) {
  const QString path = kit::UserDefaults::filePath();
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage that is no property list");
  }
  kit::UserDefaults::resetForTesting();
  EXPECT_FALSE(defaults_.objectForKey("k").isValid());
  ASSERT_TRUE(defaults_.setObject("v", "k"));
  // By the time the new value is saved, the damaged file has been renamed beside itself with an
  // ".unreadable-" suffix, and exactly one such copy exists.
  const QStringList aside = QDir(QFileInfo(path).absolutePath()).entryList({"UserDefaults.plist.unreadable-*"});
  ASSERT_EQ(aside.size(), 1);
  QFile kept(QFileInfo(path).absoluteDir().filePath(aside.first()));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("garbage that is no property list"));
  EXPECT_EQ(fileContents().value("k"), QVariant("v"));
}

// A file that cannot be read now (a passing I/O error) is no damaged file: it is neither moved aside
// nor written over, what changes meanwhile waits in memory, and the first change after it reads
// again is laid over what it holds.
TEST_F(StorageUserDefaults, AFileThatCannotBeReadNowIsLeftAsItIsAndChangesWaitInMemory) {
  // Three values are stored first, so the file has content that must survive the unreadable
  // stretch.
  ASSERT_TRUE(defaults_.setObject("kept", "a"));
  ASSERT_TRUE(defaults_.setObject("kept too", "b"));
  ASSERT_TRUE(defaults_.setObject("replaced", "c"));
  flowtest::LogCapture log;
  flowtest::UnreadableFile file(kit::UserDefaults::filePath());
  kit::UserDefaults::resetForTesting();  // as a new process would start

  EXPECT_FALSE(defaults_.objectForKey("a").isValid());
  EXPECT_FALSE(defaults_.setObject("new", "c")) << "nothing may be written";
  EXPECT_EQ(defaults_.stringForKey("c"), "new") << "the change stays in memory";
  EXPECT_TRUE(defaults_.removeObjectForKey("b")) << "nothing in memory to remove";
  EXPECT_FALSE(defaults_.synchronize());
  EXPECT_TRUE(file.leftAlone());
  EXPECT_TRUE(file.setAside().isEmpty());
  EXPECT_TRUE(log.contains("cannot be read now"));

  file.readableAgain();
  ASSERT_TRUE(defaults_.setObject("after", "d"));
  // The removal of "b" made while the file could not be read is not kept, so "b" keeps its stored
  // value. Meanwhile the in-memory "c" = "new" is laid over the file and "d" is added.
  const QVariantMap expected{{"a", "kept"}, {"b", "kept too"}, {"c", "new"}, {"d", "after"}};
  EXPECT_EQ(fileContents(), expected);
  kit::UserDefaults::resetForTesting();
  // After a reset, the merged values are read back from the file alone.
  EXPECT_EQ(defaults_.dictionaryRepresentation(), expected);
}

TEST_F(StorageUserDefaults, ConcurrentWritersLoseNoKey) {
  std::vector<std::thread> threads;
  // Eight threads write ten distinct keys each, so the file must end with 80 entries. "t7-9" is
  // the last key of the last thread and holds 9.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 10; ++i) {
        defaults_.setInteger(i, QStringLiteral("t%1-%2").arg(t).arg(i));
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  const QVariantMap onDisk = fileContents();
  EXPECT_EQ(onDisk.size(), 80);
  EXPECT_EQ(onDisk.value("t7-9"), QVariant(9LL));
}

}  // namespace
