// The key-value store: REPLACE, reads, text-compared deletion by time, LIKE prefixes, id lists,
// table-name checks and quoting, answers after close, files and threads.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "core/storage/SQKVHelper.h"
#include "core/storage/SQLiteQueue.h"
#include "platform/foundation/Paths.h"
#include "tests/support/TestHome.h"

namespace {

// Every fixture test creates this table in SetUp; the tests that pass other names check that the
// store leaves it alone.
const QString kTable = QStringLiteral("items");
// Times are stored as text; with the fixed "yyyy-MM-dd HH:mm:ss" width, text order matches time
// order, which deletion by time relies on (see the "9" row below).
const QString kTime = QStringLiteral("2016-05-01 12:00:00");

// home_ is declared before store_, so it is built before SetUp opens the store and is destroyed
// only after store_ has been released.
class KVStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    store_ = SQKVHelper::makeWithName(QStringLiteral("kv.sqlite"));
    ASSERT_TRUE(store_->createTableWithName(kTable));
  }

  // Sorted so that comparisons do not depend on the order the table returns rows in; value_or
  // turns a failed read into an empty list.
  QStringList ids() {
    QStringList found;
    for (const SQKVItem& item : store_->getAllItemsFromTable(kTable).value_or(QList<SQKVItem>())) found << item.itemId;
    found.sort();
    return found;
  }

  // The stored value is a map naming its own id. A failing ASSERT here only returns from this
  // helper, so the test goes on and its later checks show the missing row.
  void put(const QString& id, const QString& time = kTime) {
    ASSERT_TRUE(store_->putObject(QVariantMap{{QStringLiteral("id"), id}}, id, time, kTable));
  }

  flowtest::TestHome home_;
  std::shared_ptr<SQKVHelper> store_;
};

// Two puts under id "a" with different value kinds and times: REPLACE leaves one row whose value
// and time both come from the second put.
TEST_F(KVStoreTest, ReplaceKeepsOneRowWithTheSecondValueAndTime) {
  ASSERT_TRUE(store_->putObject(QVariantMap{{QStringLiteral("v"), 1}}, QStringLiteral("a"), kTime, kTable));
  ASSERT_TRUE(store_->putObject(QVariantList{QStringLiteral("x"), 2}, QStringLiteral("a"),
                                QStringLiteral("2016-05-02 00:00:00"), kTable));
  EXPECT_EQ(store_->getCountFromTable(kTable), 1u);
  const auto item = store_->getVeskKeyValueItemById(QStringLiteral("a"), kTable);
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(item->itemObject, QVariant(QVariantList{QStringLiteral("x"), 2}));
  EXPECT_EQ(item->createdTime, QStringLiteral("2016-05-02 00:00:00"));
  // description prints the id, then the value with one line per list element and four-space
  // indentation, then the stored time.
  EXPECT_EQ(item->description(), QStringLiteral("id=a, value=(\n    x,\n    2\n), timeStamp=2016-05-02 00:00:00"));
  EXPECT_FALSE(store_->getVeskKeyValueItemById(QStringLiteral("missing"), kTable).has_value());
}

// putString and putNumber wrap the value in a one-element list: getObjectById on "s" returns
// ["hello"], and getStringById takes element 0, so a map, an empty list or an unwritten row all
// read back as an invalid QVariant.
TEST_F(KVStoreTest, StringsAndNumbersTravelWrappedInAnArray) {
  store_->putString(QStringLiteral("hello"), QStringLiteral("s"), kTime, kTable);
  store_->putNumber(42, QStringLiteral("n"), kTime, kTable);
  store_->putString(std::nullopt, QStringLiteral("none"), kTime, kTable);
  store_->putObject(QVariantMap{{QStringLiteral("k"), 1}}, QStringLiteral("dict"), kTime, kTable);
  store_->putObject(QVariantList{}, QStringLiteral("empty"), kTime, kTable);
  EXPECT_EQ(store_->getStringById(QStringLiteral("s"), kTable), QVariant(QStringLiteral("hello")));
  EXPECT_EQ(store_->getNumberById(QStringLiteral("n"), kTable).toLongLong(), 42);
  EXPECT_EQ(store_->getObjectById(QStringLiteral("s"), kTable), QVariant(QVariantList{QStringLiteral("hello")}));
  EXPECT_FALSE(store_->getStringById(QStringLiteral("none"), kTable).isValid()) << "a missing string stores nothing";
  EXPECT_FALSE(store_->getStringById(QStringLiteral("dict"), kTable).isValid()) << "a dictionary has no element 0";
  EXPECT_FALSE(store_->getStringById(QStringLiteral("empty"), kTable).isValid());
  // "none" is absent because putString with no value writes no row.
  EXPECT_EQ(ids(), QStringList({"dict", "empty", "n", "s"}));
}

// putObject needs a map or list at the top, and every nested value must be expressible in JSON; a
// date or an infinite double fails the whole put, so the count stays 0.
TEST_F(KVStoreTest, ValuesWithoutAJsonContainerFormStoreNothing) {
  struct Case {
    const char* name;
    QVariant value;
  };
  const Case cases[] = {
      {"a bare text", QStringLiteral("x")},
      {"a bare number", 5},
      {"none", QVariant()},
      {"a date inside", QVariantMap{{QStringLiteral("d"), QDateTime::currentDateTime()}}},
      {"not finite", QVariantList{std::numeric_limits<double>::infinity()}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(store_->putObject(c.value, QStringLiteral("bad"), kTime, kTable)) << c.name;
  }
  EXPECT_EQ(store_->getCountFromTable(kTable), 0u);
}

// Rows whose time text sorts before the given text are deleted: "2016-05-01 23:59:59" goes, the
// equal text stays, and "9" stays because its first character sorts after "2".
TEST_F(KVStoreTest, DeleteByTimeComparesTheTimeTexts) {
  put(QStringLiteral("before"), QStringLiteral("2016-05-01 23:59:59"));
  put(QStringLiteral("same"), QStringLiteral("2016-05-02 00:00:00"));
  put(QStringLiteral("after"), QStringLiteral("2016-05-02 00:00:01"));
  put(QStringLiteral("text"), QStringLiteral("9"));  // compared as text: "9" sorts after "2"
  EXPECT_TRUE(store_->deleteObjectByTime(QStringLiteral("2016-05-02 00:00:00"), kTable));
  EXPECT_EQ(ids(), QStringList({"after", "same", "text"}));
}

// The prefix becomes a LIKE pattern: "ab" removes ab, abc and ABC (SQLite's LIKE ignores ASCII
// case) but not xab; then "a_" matches "a" plus any one character, removing aXb and a_c.
TEST_F(KVStoreTest, DeleteByIdPrefixFollowsLike) {
  for (const char* id : {"ab", "abc", "ABC", "xab", "a_c", "aXb", "b"}) put(QString::fromLatin1(id));
  store_->deleteObjectsByIdPrefix(QStringLiteral("ab"), kTable);
  EXPECT_EQ(ids(), QStringList({"aXb", "a_c", "b", "xab"}));
  store_->deleteObjectsByIdPrefix(QStringLiteral("a_"), kTable);  // "_" stands for any one character
  EXPECT_EQ(ids(), QStringList({"b", "xab"}));
}

// The id containing a quote is deleted like any other, and the unknown "nope" is skipped without
// failing the call.
TEST_F(KVStoreTest, DeleteByIdListAndById) {
  for (const char* id : {"1", "2", "o'brien", "3"}) put(QString::fromLatin1(id));
  store_->deleteObjectsByIdArray({}, kTable);
  EXPECT_EQ(store_->getCountFromTable(kTable), 4u) << "an empty list deletes nothing";
  store_->deleteObjectsByIdArray({QStringLiteral("1"), QStringLiteral("o'brien"), QStringLiteral("nope")}, kTable);
  EXPECT_EQ(ids(), QStringList({"2", "3"}));
  EXPECT_TRUE(store_->deleteObjectById(QStringLiteral("2"), kTable));
  EXPECT_TRUE(store_->deleteObjectById(QStringLiteral("2"), kTable)) << "no row is no failure";
  EXPECT_EQ(ids(), QStringList({"3"}));
  EXPECT_TRUE(store_->clearTable(kTable));
  EXPECT_EQ(store_->getCountFromTable(kTable), 0u);
}

// Lists of different lengths need different statements; this checks that those are not kept by the
// database while the fixed statements are.
TEST_F(KVStoreTest, IdListsOfEveryLengthLeaveNoStatementBehind) {
  const auto kept = [&] {
    size_t count = 0;
    store_->dbQueue()->inDatabase([&](SQLiteDatabase& db) { count = db.keptStatementCount(); });
    return count;
  };
  // Every fixed statement the loop uses, once.
  put(QStringLiteral("1"));
  // Runs put, the list delete and the read once before the baseline, so their fixed statements are
  // already kept when before is taken.
  store_->deleteObjectsByIdArray({QStringLiteral("1")}, kTable);
  EXPECT_TRUE(ids().isEmpty());
  const size_t before = kept();
  QStringList idList;
  // Each pass adds one id, so sixty distinct list lengths are used; the new row is deleted in the
  // same pass by a list that also names ids already gone.
  for (int length = 1; length <= 60; ++length) {
    idList << QString::number(length);
    put(idList.back());
    store_->deleteObjectsByIdArray(idList, kTable);
  }
  EXPECT_TRUE(ids().isEmpty()) << "every list still deletes its rows";
  EXPECT_EQ(kept(), before) << "one kept statement per list length would grow without end";
  // The fixed statements are kept and reused.
  EXPECT_GT(before, 0u);
}

// An empty table answers an empty list, not none, and a row holding invalid JSON comes back from
// the full read as its raw text.
TEST_F(KVStoreTest, AllItemsKeepsUnparsableTextAndAnswersEmptyForAnEmptyTable) {
  ASSERT_TRUE(store_->createTableWithName(QStringLiteral("empty")));
  const auto none = store_->getAllItemsFromTable(QStringLiteral("empty"));
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->isEmpty());

  put(QStringLiteral("good"));
  // Writes straight through the database to get past putObject's JSON check; a failing ASSERT only
  // leaves the lambda.
  store_->dbQueue()->inDatabase([](SQLiteDatabase& db) {
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO items (id, json, createdTime) VALUES (?, ?, ?)"),
                           {QStringLiteral("bad"), QStringLiteral("{not json"), kTime}));
  });
  const auto all = store_->getAllItemsFromTable(kTable);
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 2);
  for (const SQKVItem& item : *all) {
    if (item.itemId == QLatin1String("bad")) {
      EXPECT_EQ(item.itemObject, QVariant(QStringLiteral("{not json"))) << "the raw text stays";
    } else {
      EXPECT_EQ(item.itemObject.toMap().value(QStringLiteral("id")), QVariant(QStringLiteral("good")));
    }
  }
  // A single-row read of the same bad row answers none instead of the raw text.
  EXPECT_FALSE(store_->getVeskKeyValueItemById(QStringLiteral("bad"), kTable).has_value()) << "a single read: none";
}

// The null, empty, inner-blank and one-blank names all fail checkTableName; every call refuses
// them, reads answer none or 0, and the final ids check shows that no call reached the real table.
TEST_F(KVStoreTest, InvalidTableNamesAreRefusedEverywhere) {
  put(QStringLiteral("kept"));
  for (const QString& name : {QString(), QStringLiteral(""), QStringLiteral("two words"), QStringLiteral(" ")}) {
    const std::string label = "\"" + name.toStdString() + "\"";
    EXPECT_FALSE(SQKVHelper::checkTableName(name)) << label;
    EXPECT_FALSE(store_->createTableWithName(name)) << label;
    EXPECT_FALSE(store_->clearTable(name)) << label;
    EXPECT_FALSE(store_->putObject(QVariantMap{}, QStringLiteral("x"), kTime, name)) << label;
    EXPECT_FALSE(store_->getVeskKeyValueItemById(QStringLiteral("x"), name).has_value()) << label;
    EXPECT_FALSE(store_->getAllItemsFromTable(name).has_value()) << label;
    EXPECT_FALSE(store_->deleteObjectById(QStringLiteral("kept"), name)) << label;
    EXPECT_FALSE(store_->deleteObjectByTime(QStringLiteral("9"), name)) << label;
    store_->deleteObjectsByIdArray({QStringLiteral("kept")}, name);
    store_->deleteObjectsByIdPrefix(QString(), name);
    EXPECT_EQ(store_->getCountFromTable(name), 0u) << label;
  }
  EXPECT_EQ(ids(), QStringList({"kept"}));
}

// The blank-free name passes checkTableName; the store quotes it as one identifier, so the
// semicolons and comment markers stay part of the name and each statement acts only on that table.
TEST_F(KVStoreTest, ATableNameNeverChangesWhatAStatementDoes) {
  put(QStringLiteral("kept"));
  // Valid by the rule (no blank), and still only a name: quoted, it cannot end the statement.
  const QString hostile = QStringLiteral("x\";DROP/**/TABLE/**/items;--");
  ASSERT_TRUE(SQKVHelper::checkTableName(hostile));
  EXPECT_TRUE(store_->createTableWithName(hostile));
  EXPECT_TRUE(store_->putObject(QVariantMap{{QStringLiteral("a"), 1}}, QStringLiteral("h"), kTime, hostile));
  EXPECT_TRUE(store_->clearTable(hostile));
  EXPECT_EQ(store_->getCountFromTable(hostile), 0u);
  EXPECT_EQ(ids(), QStringList({"kept"})) << "the other table is untouched";
}

// After close dbQueue is null and calls fail without running; getAllItemsFromTable answers an
// empty list here, unlike the none it gives for an invalid name.
TEST_F(KVStoreTest, AfterCloseNothingRuns) {
  put(QStringLiteral("a"));
  store_->close();
  EXPECT_EQ(store_->dbQueue(), nullptr);
  EXPECT_FALSE(store_->createTableWithName(kTable));
  EXPECT_FALSE(store_->putObject(QVariantMap{}, QStringLiteral("b"), kTime, kTable));
  EXPECT_FALSE(store_->getVeskKeyValueItemById(QStringLiteral("a"), kTable).has_value());
  EXPECT_FALSE(store_->getObjectById(QStringLiteral("a"), kTable).isValid());
  const auto all = store_->getAllItemsFromTable(kTable);
  ASSERT_TRUE(all.has_value()) << "an empty array, not none";
  EXPECT_TRUE(all->isEmpty());
  EXPECT_EQ(store_->getCountFromTable(kTable), 0u);
  EXPECT_FALSE(store_->deleteObjectById(QStringLiteral("a"), kTable));

  // Opened again, the file still holds the row.
  store_->initDBWithName(QStringLiteral("kv.sqlite"));
  // initDBWithName opens the same file again, so the row written before close is counted once
  // more.
  EXPECT_EQ(store_->getCountFromTable(kTable), 1u);
}

// make() uses database.sqlite in the documents folder; the -wal file exists because the database
// runs in SQLite's write-ahead log mode, and neither file may carry group or other permission
// bits.
TEST_F(KVStoreTest, TheDefaultFileLivesInDocumentsOwnerOnly) {
  auto store = SQKVHelper::make();
  ASSERT_TRUE(store->createTableWithName(kTable));
  ASSERT_TRUE(store->putObject(QVariantMap{{QStringLiteral("k"), 1}}, QStringLiteral("a"), kTime, kTable));
  const QString path = kit::Paths::documents() + QStringLiteral("/database.sqlite");
  ASSERT_EQ(store->dbQueue()->path(), path);
  for (const QString& file : {path, path + QStringLiteral("-wal")}) {
    const QFileInfo info(file);
    ASSERT_TRUE(info.exists()) << file.toStdString();
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions())
        << file.toStdString();
  }
  // A second store opened on the same path reads the row the first one wrote.
  EXPECT_EQ(SQKVHelper::makeWithPath(path)->getCountFromTable(kTable), 1u) << "another store on the same file";
}

// A batch (the log database saves its records this way) whose commit fails is written not at all,
// and says so; the store goes on with no transaction left open.
TEST_F(KVStoreTest, ABatchWhoseCommitFailsIsReportedUnwrittenAndTheStoreGoesOn) {
  // Every row put into the table adds one that names a parent nobody wrote; that is checked at the
  // commit, and only there.
  ASSERT_TRUE(store_->dbQueue()->inDatabase([](SQLiteDatabase& db) {
    ASSERT_TRUE(db.execute(QStringLiteral("PRAGMA foreign_keys = ON")));
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE parents (id TEXT PRIMARY KEY)")));
    // DEFERRABLE INITIALLY DEFERRED postpones the reference check to COMMIT, so every insert
    // succeeds and only the commit fails.
    ASSERT_TRUE(db.execute(
        QStringLiteral("CREATE TABLE children (parent TEXT REFERENCES parents(id) DEFERRABLE INITIALLY DEFERRED)")));
    // The trigger makes each insert into items add an orphan child, so any transaction that writes
    // items cannot commit.
    ASSERT_TRUE(db.execute(QStringLiteral(
        "CREATE TRIGGER orphan AFTER INSERT ON items BEGIN INSERT INTO children VALUES ('nobody'); END")));
  }));
  std::vector<SQKVHelper::Put> batch;
  for (int i = 0; i < 3; ++i) {
    batch.push_back(
        {QVariantMap{{QStringLiteral("message"), QStringLiteral("line %1").arg(i)}}, QString::number(i), kTime});
  }
  // A separate connection on the same file; it only sees rows that were committed.
  const auto other = SQKVHelper::makeWithPath(store_->dbQueue()->path());

  // putObjects answers how many rows it wrote: 0 when the commit fails, and neither connection
  // sees a row.
  EXPECT_EQ(store_->putObjects(batch, kTable), 0);
  EXPECT_EQ(store_->getCountFromTable(kTable), 0u);
  EXPECT_EQ(other->getCountFromTable(kTable), 0u) << "another connection on the file";

  // Once the check is gone, the same batch is written, for every connection to see.
  ASSERT_TRUE(store_->dbQueue()->inDatabase(
      [](SQLiteDatabase& db) { ASSERT_TRUE(db.execute(QStringLiteral("DROP TRIGGER orphan"))); }));
  // With the trigger dropped, the same three puts commit, and the other connection then counts 3
  // and reads the map stored under "2".
  EXPECT_EQ(store_->putObjects(batch, kTable), 3);
  EXPECT_EQ(other->getCountFromTable(kTable), 3u);
  EXPECT_EQ(other->getObjectById(QStringLiteral("2"), kTable),
            QVariant(QVariantMap{{QStringLiteral("message"), QStringLiteral("line 2")}}));
}

// Four threads each write 100 distinct ids "t-i" and read the count between writes; 400 rows at
// the end means no write was lost while the calls interleaved.
TEST_F(KVStoreTest, WritersOnSeveralThreadsAreSerialised) {
  constexpr int kThreads = 4;
  constexpr int kEach = 100;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < kEach; ++i) {
        // Results are not checked on the threads; the final count shows any write that failed.
        store_->putObject(QVariantMap{{QStringLiteral("i"), i}}, QStringLiteral("%1-%2").arg(t).arg(i), kTime, kTable);
        (void)store_->getCountFromTable(kTable);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(store_->getCountFromTable(kTable), quint64(kThreads * kEach));
}

}  // namespace
