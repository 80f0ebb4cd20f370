// The keychain stand-in: items by service and account in an owner-only file.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/foundation/Keychain.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestHome.h"
#include "tests/support/UnreadableFile.h"

namespace {

// Builds the key every test passes to Keychain. Only service and account vary per call, while
// accessible is held at one value, so items differ by those two fields alone.
kit::Keychain::Query query(const QString& service, const QString& account) {
  kit::Keychain::Query q;
  q.service = service;
  q.account = account;
  q.accessible = QStringLiteral("afterFirstUnlock");
  return q;
}

using Status = kit::Keychain::Status;

// Takes one item through its whole life. A find before any add reports ItemNotFound through the
// status out-parameter. A second add with the same service and account gets DuplicateItem instead
// of overwriting. A second remove reports ItemNotFound.
TEST(StorageKeychain, AddFindRemove) {
  flowtest::TestHome home;
  const auto item = query("svc", "acct");
  // Status starts as Success, so the check below proves that find wrote ItemNotFound into it
  // rather than leaving it untouched.
  Status status = Status::Success;
  EXPECT_FALSE(kit::Keychain::find(item, &status).has_value());
  EXPECT_EQ(status, Status::ItemNotFound);

  // The value is built with an explicit length of 7 so its leading NUL byte is kept. A plain C
  // string would stop at the NUL, so this checks that data goes in and comes back as raw bytes.
  EXPECT_EQ(kit::Keychain::add(item, QByteArray("\x00secret", 7)), Status::Success);
  EXPECT_EQ(kit::Keychain::add(item, "other"), Status::DuplicateItem);
  const auto found = kit::Keychain::find(item, &status);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(status, Status::Success);
  EXPECT_EQ(*found, QByteArray("\x00secret", 7));

  EXPECT_EQ(kit::Keychain::remove(item), Status::Success);
  EXPECT_EQ(kit::Keychain::remove(item), Status::ItemNotFound);
  // Called without the status pointer, so the out-parameter is optional.
  EXPECT_FALSE(kit::Keychain::find(item).has_value());
}

// Reading makes no folder: a home that is not there holds no item, and the first save makes it.
TEST(StorageKeychain, AFindInAMissingHomeFindsNothingAndMakesNoFolder) {
  flowtest::TestHome home;
  const QString absent = QDir(home.path()).filePath("absent");
  // Points FLOWAPP_HOME at a folder that does not exist yet. The check on filePath() below shows
  // that Keychain follows this variable even when it changes after the test home was set up.
  qputenv("FLOWAPP_HOME", absent.toUtf8());
  const auto item = query("svc", "acct");
  Status status = Status::Success;
  EXPECT_FALSE(kit::Keychain::find(item, &status).has_value());
  EXPECT_EQ(status, Status::ItemNotFound);
  EXPECT_FALSE(QFileInfo::exists(absent));

  EXPECT_EQ(kit::Keychain::add(item, "saved"), Status::Success);
  // The first add creates the missing folder; the find before it left nothing on disk.
  EXPECT_TRUE(QFileInfo(absent).isDir());
  EXPECT_EQ(kit::Keychain::find(item).value_or(QByteArray()), QByteArray("saved"));
  EXPECT_EQ(kit::Keychain::filePath(), QDir(absent).filePath("keychain.plist"));
  // Points the variable back at the test home before it goes out of scope, so nothing after this
  // test writes into the subfolder.
  qputenv("FLOWAPP_HOME", home.path().toUtf8());
}

// Checks that find keeps no copy between calls. Three outside changes each show on the very next
// find: replacing the file through PropertyList::writeFile, rewriting it in place, and deleting
// it.
TEST(StorageKeychain, EveryFindSeesTheFileAsItIsNow) {
  flowtest::TestHome home;
  const auto item = query("svc", "acct");
  ASSERT_EQ(kit::Keychain::add(item, "first"), Status::Success);
  EXPECT_EQ(kit::Keychain::find(item).value_or(""), "first");
  // Two identical finds come first, so a value kept from an earlier read is exactly what a stale
  // find would return below.
  EXPECT_EQ(kit::Keychain::find(item).value_or(""), "first");
  // Another writer replaces the store (as this process writes it: a new file renamed into place).
  const QVariantMap replaced{{"items", QVariantList{QVariantMap{{"class", "genp"},
                                                                {"service", "svc"},
                                                                {"account", "acct"},
                                                                {"accessible", "afterFirstUnlock"},
                                                                {"data", QByteArray("second")}}}},
                             {"version", 1}};
  // The map copies the on-disk item layout (class, service, account, accessible, data, plus
  // version 1), so find reads it as the same item with new data.
  ASSERT_TRUE(kit::PropertyList::writeFile(kit::Keychain::filePath(), replaced));
  EXPECT_EQ(kit::Keychain::find(item).value_or(""), "second");
  // Or changes it in place.
  {
    // An empty items list still forms a readable store, so find should see no item rather than a
    // damaged file.
    const std::optional<QByteArray> xml = kit::PropertyList::toXml(QVariantMap{{"items", QVariantList{}}});
    ASSERT_TRUE(xml.has_value());
    QFile file(kit::Keychain::filePath());
    // Truncate makes the shorter XML replace the old content. Without it, leftover bytes of the
    // larger store would trail the new document.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(*xml);
  }
  EXPECT_FALSE(kit::Keychain::find(item).has_value());
  // Or removes it.
  ASSERT_EQ(kit::Keychain::add(item, "third"), Status::Success);
  EXPECT_EQ(kit::Keychain::find(item).value_or(""), "third");
  // Deleting the store must make the item vanish, so find cannot fall back on anything held in
  // memory.
  ASSERT_TRUE(QFile::remove(kit::Keychain::filePath()));
  EXPECT_FALSE(kit::Keychain::find(item).has_value());
}

// Three items share either the service or the account, to show the pair together is the key.
// Removing a/x leaves b/x intact, though b/x has the same account.
TEST(StorageKeychain, ItemsAreKeptApartByServiceAndAccount) {
  flowtest::TestHome home;
  ASSERT_EQ(kit::Keychain::add(query("a", "x"), "ax"), Status::Success);
  ASSERT_EQ(kit::Keychain::add(query("a", "y"), "ay"), Status::Success);
  ASSERT_EQ(kit::Keychain::add(query("b", "x"), "bx"), Status::Success);
  EXPECT_EQ(kit::Keychain::find(query("a", "y")).value_or(""), "ay");
  ASSERT_EQ(kit::Keychain::remove(query("a", "x")), Status::Success);
  EXPECT_FALSE(kit::Keychain::find(query("a", "x")).has_value());
  EXPECT_EQ(kit::Keychain::find(query("b", "x")).value_or(""), "bx");
}

// Reads POSIX permission bits with stat. Masking with 0777 drops the file-type bits, so the file
// must be exactly 0600 (owner read and write) and its folder exactly 0700.
TEST(StorageKeychain, TheStoreIsOwnerOnlyAndOutlivesTheProcessState) {
  flowtest::TestHome home;
  ASSERT_EQ(kit::Keychain::add(query("s", "a"), "kept"), Status::Success);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(kit::Keychain::filePath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(kit::Keychain::filePath()).absolutePath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The store path lies under the test home, so the permissions checked above belong to the folder
  // this test set up.
  EXPECT_TRUE(kit::Keychain::filePath().startsWith(home.path()));
}

// Writes an XML plist that is cut off and whose items entry is a string. find must treat it as
// empty and add must start a new store. Exactly one keychain.plist.unreadable-* copy must remain
// beside it.
TEST(StorageKeychain, ADamagedStoreIsMovedAsideAndAFreshOneBegins) {
  flowtest::TestHome home;
  {
    QFile file(kit::Keychain::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<plist><dict><key>items</key><string>not a list");
  }
  Status status = Status::Success;
  EXPECT_FALSE(kit::Keychain::find(query("s", "a"), &status).has_value());
  EXPECT_EQ(status, Status::ItemNotFound);
  EXPECT_EQ(kit::Keychain::add(query("s", "a"), "fresh"), Status::Success);
  EXPECT_EQ(kit::Keychain::find(query("s", "a")).value_or(""), "fresh");
  // The glob counts moved-aside copies by prefix, since this test does not fix the suffix after
  // unreadable-.
  EXPECT_EQ(QDir(home.path()).entryList({"keychain.plist.unreadable-*"}).size(), 1);
}

// Feeds binary plists with different faults. Each must end with ItemNotFound on find and a working
// add afterwards. movedAside records which inputs count as damage: the empty dictionary is
// readable and just holds no items, so nothing is moved aside for it.
TEST(StorageKeychain, StoresOfEveryKindOfDamageLeaveTheProcessRunning) {
  // The first once aborted the whole process inside the former binary reader, at every start.
  struct Case {
    const char* name;
    QByteArray bytes;
    bool movedAside;
  };
  const Case cases[] = {
      {"binary, a key holding NUL",
       QByteArray::fromHex(
           "62706c6973743030d1010262006100001001080b1000000000000001010000000000000003000000000000000000"
           "00000000000012"),
       true},
      {"binary, an empty dictionary",
       QByteArray::fromHex("62706c6973743030d0080000000000000101000000000000000100000000000000000000000000000009"),
       false},
      {"binary, cut short", QByteArray::fromHex("62706c6973743030d1010262006100001001080b10"), true},
      {"binary, items not a list",
       QByteArray::fromHex("62706c6973743030d10102556974656d731001080b110000000000000101000000000000000300000000000000"
                           "000000000000000013"),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own home inside the loop, so the moved-aside count below sees only this
    // case's files.
    flowtest::TestHome home;
    {
      QFile file(kit::Keychain::filePath());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.bytes);
    }
    Status status = Status::Success;
    EXPECT_FALSE(kit::Keychain::find(query("s", "a"), &status).has_value());
    EXPECT_EQ(status, Status::ItemNotFound);
    EXPECT_EQ(kit::Keychain::add(query("s", "a"), "fresh"), Status::Success);
    EXPECT_EQ(kit::Keychain::find(query("s", "a")).value_or(""), "fresh");
    EXPECT_EQ(QDir(home.path()).entryList({"keychain.plist.unreadable-*"}).size(), c.movedAside ? 1 : 0);
  }
}

// A store that cannot be read now is neither moved aside nor written over: every call says so
// (IOError) until it reads again, and then every item is still there.
TEST(StorageKeychain, AStoreThatCannotBeReadNowIsLeftAsItIs) {
  flowtest::TestHome home;
  ASSERT_EQ(kit::Keychain::add(query("s", "a"), "stored"), Status::Success);
  // The store is read once before it becomes unreadable, so the calls below must fail even after a
  // successful earlier read.
  ASSERT_TRUE(kit::Keychain::find(query("s", "a")).has_value());  // read once, as a running app has
  flowtest::UnreadableFile file(kit::Keychain::filePath());

  Status status = Status::Success;
  EXPECT_FALSE(kit::Keychain::find(query("s", "a"), &status).has_value());
  EXPECT_EQ(status, Status::IOError);
  // add and remove also return IOError rather than treating the unreadable file as empty and
  // starting a fresh store over the stored item.
  EXPECT_EQ(kit::Keychain::add(query("s", "other"), "new"), Status::IOError);
  EXPECT_EQ(kit::Keychain::remove(query("s", "a")), Status::IOError);
  // These check that the file was neither rewritten nor renamed into an unreadable-* copy, unlike
  // the damaged stores above.
  EXPECT_TRUE(file.leftAlone());
  EXPECT_TRUE(file.setAside().isEmpty());

  file.readableAgain();
  // Once the file is readable again, the old item is back and the delayed add succeeds, so the
  // failed calls changed nothing.
  EXPECT_EQ(kit::Keychain::find(query("s", "a"), &status).value_or(""), "stored");
  EXPECT_EQ(status, Status::Success);
  EXPECT_EQ(kit::Keychain::add(query("s", "other"), "new"), Status::Success);
  EXPECT_EQ(kit::Keychain::find(query("s", "a")).value_or(""), "stored");
}

// Eight threads add the same race/one item at once, and exactly one may get Success. That holds
// only if the check for an existing item and the write happen as one step. Each thread also adds
// its own race/own-N item, and all eight must survive, so concurrent writes must not drop each
// other's items.
TEST(StorageKeychain, ConcurrentAddsOfOneItemLeaveExactlyOne) {
  flowtest::TestHome home;
  std::atomic<int> added{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      if (kit::Keychain::add(query("race", "one"), QByteArray::number(t)) == Status::Success) {
        ++added;
      }
      kit::Keychain::add(query("race", QStringLiteral("own-%1").arg(t)), "x");
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  // Counted in an atomic because the threads increment it concurrently.
  EXPECT_EQ(added.load(), 1);
  for (int t = 0; t < 8; ++t) {
    EXPECT_TRUE(kit::Keychain::find(query("race", QStringLiteral("own-%1").arg(t))).has_value());
  }
}

}  // namespace
