// The device identifier in the keychain: made once, the same on every read, replaced when blank
// or unreadable, safe under concurrent first reads.
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "core/util/CommonUtil.h"
#include "core/util/KestrunKeyChainUtil.h"
#include "core/util/KeyChainUtil.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHome.h"
#include "tests/support/UnreadableFile.h"

namespace {

// The pattern is anchored at both ends: exactly 32 uppercase hex digits. Values stored directly,
// such as " kept-as-is ", are not held to this form.
const QRegularExpression kGuidForm(QStringLiteral("^[0-9A-F]{32}$"));

// Every call builds the same query from one key.
// FirstReadMakesTheItemAndEveryLaterReadGivesTheSame expects that key as both service and account.
kit::Keychain::Query item() { return KeyChainUtil::getKeychainQuery("com.pirun.app.guidinfo"); }

// Replaces the stored item's bytes, as a damaged keychain would hold them.
void storeRaw(const QByteArray& data) {
  // The item is removed first so the add finds nothing in its way. remove's result is ignored
  // because there may be no item yet.
  kit::Keychain::remove(item());
  // An ASSERT inside a void helper returns only from the helper, and the calling test goes on.
  ASSERT_EQ(kit::Keychain::add(item(), data), kit::Keychain::Status::Success);
}

// 100 draws go into a set, so any repeat would leave the set with fewer than 100 entries.
TEST(DeviceId, GenUuidMakesDistinct32DigitUppercaseHex) {
  QSet<QString> seen;
  for (int i = 0; i < 100; ++i) {
    const QString guid = CommonUtil::gen_uuid();
    EXPECT_TRUE(kGuidForm.match(guid).hasMatch()) << guid.toStdString();
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 100);
}

// The item is absent at the start, the first read creates it, and five more reads must return the
// same value.
TEST(DeviceId, FirstReadMakesTheItemAndEveryLaterReadGivesTheSame) {
  flowtest::TestHome home;
  EXPECT_FALSE(kit::Keychain::find(item()).has_value());
  const QString first = CommonUtil::getGUIDFromKeychain();
  EXPECT_TRUE(kGuidForm.match(first).hasMatch()) << first.toStdString();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(CommonUtil::getGUIDFromKeychain(), first);
  }
  // The item holds our archive: a binary property list of the one-entry dictionary.
  const auto data = kit::Keychain::find(item());
  ASSERT_TRUE(data.has_value());
  // "bplist00" is the header that starts a binary property list.
  EXPECT_TRUE(data->startsWith("bplist00"));
  // The archive is expected to decode to a map with a single entry under the guid key.
  EXPECT_EQ(kit::PropertyList::fromData(*data)->toMap(), (QVariantMap{{"com.pirun.app.guiddic", first}}));
  EXPECT_EQ(item().service, "com.pirun.app.guidinfo");
  EXPECT_EQ(item().account, "com.pirun.app.guidinfo");
}

// Reads trim nothing: the surrounding spaces survive. BlankOrWrongStoredValuesAreReplaced shows
// that only a value made entirely of blanks is replaced.
TEST(DeviceId, AStoredValueIsReturnedAsItWasStored) {
  flowtest::TestHome home;
  KestrunKeyChainUtil::saveguid(QStringLiteral(" kept-as-is "));
  EXPECT_EQ(CommonUtil::getGUIDFromKeychain(), QStringLiteral(" kept-as-is "));
}

// Five cases are covered: blanks only, empty, not a string, the key missing, and not a dictionary.
// Each must yield a well-formed identifier that is saved and then read back unchanged.
TEST(DeviceId, BlankOrWrongStoredValuesAreReplaced) {
  struct Case {
    const char* name;
    QVariant stored;
  };
  const Case cases[] = {
      {"only blanks", QVariantMap{{"com.pirun.app.guiddic", " \t\n "}}},
      {"empty", QVariantMap{{"com.pirun.app.guiddic", ""}}},
      {"a number", QVariantMap{{"com.pirun.app.guiddic", 42}}},
      {"no entry", QVariantMap{{"other", "ABC"}}},
      {"a list, not a dictionary", QVariantList{"ABC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh TestHome, so it starts from its own empty keychain.
    flowtest::TestHome home;
    KeyChainUtil::save("com.pirun.app.guidinfo", c.stored);
    const QString guid = CommonUtil::getGUIDFromKeychain();
    EXPECT_TRUE(kGuidForm.match(guid).hasMatch()) << guid.toStdString();
    EXPECT_EQ(KestrunKeyChainUtil::getGUIDFromKeyChain(), QVariant(guid)) << "the new one is saved";
    EXPECT_EQ(CommonUtil::getGUIDFromKeychain(), guid);
  }
}

// Reads unpack the stored archive only when its bytes differ from the last ones unpacked: an item
// replaced behind the app's back (here straight through the keychain), even by bytes it held
// before, is what the next read gives.
TEST(DeviceId, EveryReadGivesTheItemAsItIsStoredNow) {
  flowtest::TestHome home;
  auto archiveOf = [](const QString& guid) {
    return *kit::PropertyList::toBinary(QVariantMap{{"com.pirun.app.guiddic", guid}});
  };
  // Each value is read twice. None of these short values is in the 32-digit form, yet a read must
  // return them as they are and not replace them.
  for (const char* guid : {"AAAA", "BBBB", "AAAA", "CCCC"}) {
    SCOPED_TRACE(guid);
    storeRaw(archiveOf(QString::fromLatin1(guid)));
    EXPECT_EQ(CommonUtil::getGUIDFromKeychain(), QString::fromLatin1(guid));
    EXPECT_EQ(CommonUtil::getGUIDFromKeychain(), QString::fromLatin1(guid));
  }
  // Another app home holds another item.
  flowtest::TestHome other;
  storeRaw(archiveOf(QStringLiteral("DDDD")));
  EXPECT_EQ(CommonUtil::getGUIDFromKeychain(), QStringLiteral("DDDD"));
}

TEST(DeviceId, DataThatIsNoArchiveIsLoggedOnEveryRead) {
  flowtest::TestHome home;
  // These bytes are no property list at all.
  storeRaw(QByteArray("\x01\x02 not an archive", 18));
  flowtest::LogCapture log;
  // The raw read returns an invalid QVariant and logs each time, so two reads give two log lines.
  EXPECT_FALSE(KestrunKeyChainUtil::getGUIDFromKeyChain().isValid());
  EXPECT_FALSE(KestrunKeyChainUtil::getGUIDFromKeyChain().isValid());
  EXPECT_EQ(log.count("Unarchive of com.pirun.app.guidinfo failed: "), 2) << log.all().toStdString();
}

// Unlike the raw read, a read through CommonUtil replaces the bad data. The unarchive failure is
// the first line logged, and the next read returns the new identifier.
TEST(DeviceId, DataThatIsNoArchiveIsLoggedAndReplaced) {
  flowtest::TestHome home;
  storeRaw(QByteArray("\x01\x02 not an archive", 18));
  flowtest::LogCapture log;
  const QString guid = CommonUtil::getGUIDFromKeychain();
  EXPECT_TRUE(kGuidForm.match(guid).hasMatch());
  const QStringList lines = log.lines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.first().contains("Unarchive of com.pirun.app.guidinfo failed: ")) << lines.first().toStdString();
  EXPECT_EQ(CommonUtil::getGUIDFromKeychain(), guid);
}

// A keychain that cannot be read now still holds the identifier: the run goes on with one of its
// own, and nothing is saved over the store.
TEST(DeviceId, AKeychainThatCannotBeReadNowKeepsTheStoredIdentifier) {
  flowtest::TestHome home;
  const QString stored = CommonUtil::getGUIDFromKeychain();
  {
    // The keychain file is unreadable for this scope. The identifier read meanwhile differs from
    // the stored one, stays the same for the run, and the file is neither written nor set aside.
    flowtest::UnreadableFile file(kit::Keychain::filePath());
    const QString meanwhile = CommonUtil::getGUIDFromKeychain();
    EXPECT_TRUE(kGuidForm.match(meanwhile).hasMatch()) << meanwhile.toStdString();
    EXPECT_NE(meanwhile, stored);
    EXPECT_EQ(CommonUtil::getGUIDFromKeychain(), meanwhile) << "one identifier for the run";
    EXPECT_TRUE(file.leftAlone());
    EXPECT_TRUE(file.setAside().isEmpty());
    file.readableAgain();
  }
  EXPECT_EQ(CommonUtil::getGUIDFromKeychain(), stored);
}

// Sixteen threads make the first read together while no item exists yet. All of them must get one
// identifier, and a later read must agree.
TEST(DeviceId, ConcurrentFirstReadersAllGetOneIdentifier) {
  flowtest::TestHome home;
  constexpr int kReaders = 16;
  std::vector<QString> seen(kReaders);
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.emplace_back([&seen, i] { seen[i] = CommonUtil::getGUIDFromKeychain(); });
  }
  for (auto& reader : readers) {
    reader.join();
  }
  for (const QString& guid : seen) {
    EXPECT_EQ(guid, seen.front());
  }
  EXPECT_EQ(CommonUtil::getGUIDFromKeychain(), seen.front());
}

TEST(DeviceId, TheStoreIsOwnerOnly) {
  flowtest::TestHome home;
  (void)CommonUtil::getGUIDFromKeychain();
  // Masking with 0777 keeps only the permission bits. 0600 means read and write for the owner
  // only.
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(kit::Keychain::filePath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(DeviceId, DeletingTheItemMakesANewIdentifierOnTheNextRead) {
  flowtest::TestHome home;
  const QString first = CommonUtil::getGUIDFromKeychain();
  // After deleteGUID the raw read is invalid, and the next CommonUtil read makes a different
  // identifier.
  KestrunKeyChainUtil::deleteGUID();
  EXPECT_FALSE(KestrunKeyChainUtil::getGUIDFromKeyChain().isValid());
  const QString second = CommonUtil::getGUIDFromKeychain();
  EXPECT_NE(second, first);
  EXPECT_TRUE(kGuidForm.match(second).hasMatch());
}

TEST(DeviceId, AValueThatCannotBeArchivedLeavesTheOldItem) {
  flowtest::TestHome home;
  KestrunKeyChainUtil::saveguid("OLD");
  flowtest::LogCapture log;
  // A map holding a null QVariant cannot be archived. save logs the failure and leaves the "OLD"
  // item in place.
  KeyChainUtil::save("com.pirun.app.guidinfo", QVariantMap{{"bad", QVariant()}});
  EXPECT_EQ(KestrunKeyChainUtil::getGUIDFromKeyChain(), QVariant("OLD"));
  EXPECT_FALSE(log.lines().isEmpty());
}

}  // namespace
