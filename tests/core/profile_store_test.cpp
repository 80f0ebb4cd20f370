// The user profile store: defaults, the file round trip, other versions, corrupt files, the
// change rules of the write-through setters and what stays in memory.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "core/profile/UserProfile.h"
#include "core/service/UseLoginManagerd.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHome.h"
#include "tests/support/UnreadableFile.h"

namespace {

// Gives each store test the shared profile reset before and after it, so no test starts from
// another's in-memory state, plus helpers that read the file directly rather than through the
// store.
class ProfileStore : public ::testing::Test {
protected:
  void SetUp() override { UserProfile::resetForTesting(); }
  void TearDown() override { UserProfile::resetForTesting(); }

  UserProfile& profile() { return UserProfile::sharedInstance(); }
  // Builds the expected location without asking the store, so FirstStartHasTheDefaultsAndNoFile
  // can check that filePath() agrees with it.
  QString path() { return QDir(kit::Paths::documents()).filePath("userProfile.plist"); }

  // A failed read is recorded as a test failure with the error text but still returns an empty
  // map, so the caller's later checks fail on missing values instead of dereferencing an empty
  // optional.
  QVariantMap onDisk() {
    kit::Error error;
    const auto value = kit::PropertyList::readFile(path(), &error);
    EXPECT_TRUE(value.has_value()) << error.description.toStdString();
    return value ? value->toMap() : QVariantMap();
  }

  // Puts a fixture in place of the profile file and loads it as a new process would.
  void startWith(const QString& fixture) {
    // QFile::copy refuses to overwrite an existing file, so the fixture can only be placed while
    // no profile file exists yet, as at the start of a test.
    ASSERT_TRUE(QFile::copy(flowtest::fixturePath("storage/" + fixture), path()));
    UserProfile::resetForTesting();
  }

  // Restarts the store from the file.
  void restart() { UserProfile::resetForTesting(); }

  // True when the step rewrote the file (the file is removed first, so only a write brings it back).
  bool writes(const std::function<void()>& step) {
    QFile::remove(path());
    step();
    return QFileInfo::exists(path());
  }

  // Sets every text field except headImage, so round-trip and equality checks cover them. Only
  // mobile and score vary between callers, and the unset headImage lets the file test check that
  // an empty field gets no key.
  static std::shared_ptr<const UserInfo> user(const QString& mobile, qint64 score) {
    UserInfo info;
    info.mobile = mobile;
    info.nickName = QStringLiteral("小明");
    info.iconPath = QStringLiteral("http://img/1.png");
    info.secret = QStringLiteral("s3cr3t");
    info.score = score;
    // Returned as a shared pointer to const because record tests tell pointer identity apart from
    // equality: the same pointer set again writes nothing, while an equal copy writes.
    return std::make_shared<const UserInfo>(info);
  }

  flowtest::TestHome home_;
};

// Without a file the store starts from defaults: the first-launch, first-response and
// flash-message flags are true, bind-install is false, each optional checked is none and the
// counters are zero.
TEST_F(ProfileStore, FirstStartHasTheDefaultsAndNoFile) {
  EXPECT_TRUE(profile().isFirstLaunch());
  EXPECT_TRUE(profile().isFirstResponse());
  EXPECT_TRUE(profile().isFlashMessage());
  EXPECT_FALSE(profile().isBindInstallCalled());
  EXPECT_EQ(profile().userInfo(), nullptr);
  EXPECT_FALSE(profile().accessToken().has_value());
  EXPECT_FALSE(profile().mobile().has_value());
  EXPECT_FALSE(profile().sysConfigDic().has_value());
  EXPECT_FALSE(profile().loadBg().has_value());
  EXPECT_EQ(profile().isNewUser(), 0);
  EXPECT_EQ(profile().msgCount_dan(), 0);
  EXPECT_EQ(profile().unReadMessageCount(), 0);
  EXPECT_EQ(profile().expValue(), 0);
  // Reading getters alone must not create the file.
  EXPECT_FALSE(QFileInfo::exists(path()));
  EXPECT_EQ(profile().filePath(), path());
}

// Gives each setter a value other than its default, so a field that failed to round-trip would
// show up as its default after the restart.
TEST_F(ProfileStore, EveryStoredFieldSurvivesARestart) {
  profile().setUserInfo(user("13912345678", 120));
  profile().setAccessToken(QStringLiteral("tok-123"));
  profile().setMobile(QStringLiteral("13912345678"));
  profile().setInviteCode(QStringLiteral("INV4"));
  profile().setMobiPrefix(QStringLiteral("134,135"));
  profile().setUnicPrefix(QStringLiteral("130,131"));
  profile().setCdmaPrefix(QStringLiteral("133,153"));
  profile().setIpPrefix(QStringLiteral("17951"));
  profile().setIsNewUser(1);
  profile().setGiftUrl(QStringLiteral("http://gift"));
  profile().setMsgCount_dan(3);
  profile().setMsgCount_qun(4);
  profile().setUnReadMessageCount(5);
  profile().setInstallDate(QStringLiteral("2015-06-01"));
  profile().setSysConfigDic(QVariantMap{{"ios_status", 1LL}});
  profile().setIsFirstLaunch(false);
  profile().setIsFirstResponse(false);
  profile().setIsBindInstallCalled(true);
  profile().setIsFlashMessage(false);
  // A negative value checks that signed integers survive the file.
  profile().setExpValue(-11);
  profile().setFlowValue(22);

  // The reset drops memory, so every value checked below comes from the file.
  restart();
  ASSERT_NE(profile().userInfo(), nullptr);
  EXPECT_EQ(*profile().userInfo(), *user("13912345678", 120));
  EXPECT_EQ(profile().accessToken(), QStringLiteral("tok-123"));
  EXPECT_EQ(profile().mobile(), QStringLiteral("13912345678"));
  EXPECT_EQ(profile().inviteCode(), QStringLiteral("INV4"));
  EXPECT_EQ(profile().mobiPrefix(), QStringLiteral("134,135"));
  EXPECT_EQ(profile().unicPrefix(), QStringLiteral("130,131"));
  EXPECT_EQ(profile().cdmaPrefix(), QStringLiteral("133,153"));
  EXPECT_EQ(profile().ipPrefix(), QStringLiteral("17951"));
  EXPECT_EQ(profile().isNewUser(), 1);
  EXPECT_EQ(profile().giftUrl(), QStringLiteral("http://gift"));
  EXPECT_EQ(profile().msgCount_dan(), 3);
  EXPECT_EQ(profile().msgCount_qun(), 4);
  // Set to 5, but the file holds only a boolean, so it reads back as 1.
  EXPECT_EQ(profile().unReadMessageCount(), 1);  // stored as a flag
  EXPECT_EQ(profile().installDate(), QStringLiteral("2015-06-01"));
  EXPECT_EQ(profile().sysConfigDic(), (QVariantMap{{"ios_status", 1LL}}));
  EXPECT_FALSE(profile().isFirstLaunch());
  EXPECT_FALSE(profile().isFirstResponse());
  EXPECT_TRUE(profile().isBindInstallCalled());
  EXPECT_FALSE(profile().isFlashMessage());
  EXPECT_EQ(profile().expValue(), -11);
  EXPECT_EQ(profile().flowValue(), 22);
}

// Checks key names and value kinds, not just the round trip: integers come back as 64-bit values,
// the unread count as a boolean, and the configuration map is stored under "sysConfigList" rather
// than under its getter's name.
TEST_F(ProfileStore, TheFileHoldsTheSpecifiedKeysAndKinds) {
  profile().setUserInfo(user("139", 7));
  profile().setSysConfigDic(QVariantMap{{"a", 1}});
  profile().setUnReadMessageCount(5);
  profile().setIsFirstLaunch(false);
  profile().setMsgCount_dan(2);
  const QVariantMap file = onDisk();
  // Every write stamps version 4; a file with another version loads nothing, as the version-3 test
  // shows.
  EXPECT_EQ(file.value("version"), QVariant(4LL));
  EXPECT_EQ(file.value("unReadMessageCount"), QVariant(true));
  EXPECT_EQ(file.value("isFirstLaunch"), QVariant(false));
  EXPECT_EQ(file.value("msgCount_dan"), QVariant(2LL));
  EXPECT_TRUE(file.contains("sysConfigList"));
  EXPECT_FALSE(file.contains("sysConfigDic"));
  const QVariantMap record = file.value("userInfo").toMap();
  EXPECT_EQ(record.value("mobile"), QVariant("139"));
  EXPECT_EQ(record.value("score"), QVariant(7LL));
  EXPECT_EQ(record.value("secret"), QVariant("s3cr3t"));
  EXPECT_FALSE(record.contains("headImage"));  // a field holding none is left out
  // A field that is none has no key at all.
  EXPECT_FALSE(file.contains("accessToken"));
  // Nothing here called setios_status, so the key is absent even though the configuration map was
  // written.
  EXPECT_FALSE(file.contains("ios_status"));

  // Reads the raw bytes because the parsed map cannot show whether the file was written as XML or
  // as a binary property list.
  const QByteArray xml = [&] {
    QFile f(path());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }();
  EXPECT_TRUE(xml.startsWith("<?xml")) << "the profile is an XML property list";
}

// The fixture was written outside this store; every field checked loads from it except ios_status,
// which comes back as 0 whatever the file holds.
TEST_F(ProfileStore, LoadsAFileWrittenByAnotherToolButNeverItsStatus) {
  startWith("profile-version4.plist");
  ASSERT_NE(profile().userInfo(), nullptr);
  EXPECT_EQ(profile().userInfo()->nickName, QStringLiteral("小明"));
  EXPECT_EQ(profile().userInfo()->headImage, QStringLiteral("iVBORw0KGgo="));
  EXPECT_EQ(profile().userInfo()->score, 120);
  EXPECT_EQ(profile().accessToken(), QStringLiteral("tok-123"));
  EXPECT_EQ(profile().loadBg(), (QVariantList{QVariantMap{{"url", "http://bg/1.png"}}}));
  EXPECT_EQ(profile().unReadMessageCount(), 1);
  EXPECT_TRUE(profile().isBindInstallCalled());
  EXPECT_EQ(profile().flowValue(), 22);
  EXPECT_EQ(profile().ios_status(), 0) << "a stored ios_status is never loaded";
}

// A version-3 file loads none of its fields, yet the next write keeps all of its keys, including
// the unknown legacyKey, and stamps version 4 over them.
TEST_F(ProfileStore, AnotherVersionLoadsNothingAndItsKeysAreWrittenBack) {
  startWith("profile-version3.plist");
  EXPECT_FALSE(profile().accessToken().has_value());
  EXPECT_FALSE(profile().mobile().has_value());
  EXPECT_FALSE(profile().inviteCode().has_value());

  // Any setter that changes a value triggers the write; msgCount_dan is just a convenient one.
  profile().setMsgCount_dan(7);
  const QVariantMap file = onDisk();
  EXPECT_EQ(file.value("version"), QVariant(4LL));
  EXPECT_EQ(file.value("msgCount_dan"), QVariant(7LL));
  // old-token was none in memory yet is in the file: the write merges the store's state over the
  // keys it found rather than writing only its own fields.
  EXPECT_EQ(file.value("accessToken"), QVariant("old-token"));
  EXPECT_EQ(file.value("legacyKey"), QVariant("kept as it was"));
  EXPECT_EQ(file.value("inviteCode"), QVariant("INV3"));

  // Written back as version 4, the old token now loads: that is what the next start sees.
  restart();
  EXPECT_EQ(profile().accessToken(), QStringLiteral("old-token"));
}

// For each kind of damage the store loads defaults, the next setter writes a valid version-4 file
// that loads on the next start, and the damaged bytes are kept in exactly one file beside it.
TEST_F(ProfileStore, ACorruptFileLoadsNothingAndTheNextChangeWritesAGoodOne) {
  QFile truncated(flowtest::fixturePath("storage/profile-truncated.plist"));
  ASSERT_TRUE(truncated.open(QIODevice::ReadOnly));
  // Four kinds of damage: a cut-off file, arbitrary bytes (the explicit length of 10 keeps the
  // embedded zero byte), a binary header with a broken body, and a valid property list whose top
  // level is a list, not a dictionary.
  const QByteArray contents[] = {
      truncated.readAll(),
      QByteArray("\x00\x13garbage\xff", 10),
      QByteArray("bplist00 damaged"),
      *kit::PropertyList::toXml(QVariantList{4, "a list, not a dictionary"}),
  };
  for (const QByteArray& content : contents) {
    SCOPED_TRACE(content.left(30).toStdString());
    // Puts the damaged content in place whole before the restart loads it.
    ASSERT_TRUE(kit::Paths::writeAtomically(path(), content));
    restart();
    EXPECT_FALSE(profile().accessToken().has_value());
    // isFirstLaunch still being true shows that nothing at all was taken from the damaged file,
    // not just the token.
    EXPECT_TRUE(profile().isFirstLaunch());
    profile().setAccessToken(QStringLiteral("fresh"));
    const QVariantMap file = onDisk();
    EXPECT_EQ(file.value("accessToken"), QVariant("fresh"));
    EXPECT_EQ(file.value("version"), QVariant(4LL));
    restart();
    EXPECT_EQ(profile().accessToken(), QStringLiteral("fresh"));
    // The damaged file is kept beside the fresh one.
    const QStringList aside = QDir(kit::Paths::documents()).entryList({"userProfile.plist.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(kit::Paths::documents()).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), content);
    // The kept copy is removed so the next iteration again finds exactly one.
    kept.remove();
  }
}

// A read error at start is not damage. Home signs out for want of a token, which once wrote the
// empty session over the file and cost the user a new SMS code: now the file is neither moved nor
// written over, and once it reads again the session is there, with what changed meanwhile.
TEST_F(ProfileStore, AFileThatCannotBeReadNowKeepsTheSessionForWhenItReadsAgain) {
  // Puts a signed-in session on disk before the file becomes unreadable.
  profile().setUserInfo(user(QStringLiteral("13800138000"), 5));
  profile().setAccessToken(QStringLiteral("token"));
  profile().setMobile(QStringLiteral("13800138000"));
  profile().setInviteCode(QStringLiteral("INVITE"));
  flowtest::LogCapture log;
  // From here the file cannot be read until readableAgain(); leftAlone() and setAside() check that
  // the store neither replaced nor moved it meanwhile.
  flowtest::UnreadableFile file(path());
  restart();
  // Memory starts without the session, and the log must name this a temporary read failure rather
  // than damage.
  EXPECT_FALSE(profile().accessToken().has_value());
  EXPECT_TRUE(log.contains("cannot be read now"));

  // The sign-out and the setter after it both run while the file cannot be read, and neither may
  // write over it.
  UseLoginManagerd::setToLogoutWithoutRequest();
  profile().setGiftUrl(QStringLiteral("http://gift"));
  // The change still takes effect in memory.
  EXPECT_EQ(profile().giftUrl(), QStringLiteral("http://gift"));
  EXPECT_TRUE(file.leftAlone());
  EXPECT_TRUE(file.setAside().isEmpty());

  // Once the file reads again, the next setter merges: the file's session comes back, and giftUrl
  // from the unreadable period plus the new installDate are written on top of it.
  file.readableAgain();
  profile().setInstallDate(QStringLiteral("2026-12-01"));
  const QVariantMap disk = onDisk();
  EXPECT_EQ(disk.value("accessToken"), QVariant("token"));
  EXPECT_EQ(disk.value("mobile"), QVariant("13800138000"));
  EXPECT_EQ(disk.value("inviteCode"), QVariant("INVITE"));
  EXPECT_EQ(disk.value("giftUrl"), QVariant("http://gift"));
  EXPECT_EQ(disk.value("installDate"), QVariant("2026-12-01"));
  // The merge refills memory as well as the file, down to the record's secret.
  EXPECT_EQ(profile().accessToken(), QStringLiteral("token")) << "the session is back in memory too";
  ASSERT_TRUE(profile().userInfo());
  EXPECT_EQ(profile().userInfo()->secret, QStringLiteral("s3cr3t"));
  // A final restart shows that the merged file is what the next start loads.
  restart();
  EXPECT_EQ(profile().accessToken(), QStringLiteral("token"));
  EXPECT_EQ(profile().giftUrl(), QStringLiteral("http://gift"));
}

// What the user changed while the file could not be read wins over what the file holds; the rest
// of it stays.
TEST_F(ProfileStore, ChangesMadeWhileTheFileCannotBeReadGoOverIt) {
  // These three reach the disk before the file turns unreadable.
  profile().setAccessToken(QStringLiteral("old"));
  profile().setMobile(QStringLiteral("13800138000"));
  profile().setGiftUrl(QStringLiteral("http://gift"));
  flowtest::UnreadableFile file(path());
  restart();
  // Signed in anew meanwhile, as another number.
  profile().setAccessToken(QStringLiteral("new"));
  profile().setMobile(QStringLiteral("13900139000"));
  profile().setIsNewUser(1);
  // The next setter after this merges. Token, mobile and isNewUser, set while the file was
  // unreadable, replace what the file held; giftUrl, set only before, comes from the file.
  file.readableAgain();
  profile().setExpValue(7);
  const QVariantMap disk = onDisk();
  EXPECT_EQ(disk.value("accessToken"), QVariant("new"));
  EXPECT_EQ(disk.value("mobile"), QVariant("13900139000"));
  EXPECT_EQ(disk.value("isNewUser"), QVariant(1LL));
  EXPECT_EQ(disk.value("expValue"), QVariant(7LL));
  EXPECT_EQ(disk.value("giftUrl"), QVariant("http://gift"));
  // Memory keeps the newer token rather than taking the file's old one.
  EXPECT_EQ(profile().accessToken(), QStringLiteral("new"));
}

// Each field of the wrong kind loads as none or as a converted value. The version is the text "4",
// yet msgCount_dan loading shows the file still counts as version 4.
TEST_F(ProfileStore, ValuesOfTheWrongKindInTheFileAreSafe) {
  // A damaged or hand-edited file: texts where numbers belong and the reverse.
  ASSERT_TRUE(kit::PropertyList::writeFile(
      path(), QVariantMap{{"version", "4"},
                          {"accessToken", 12345},
                          {"msgCount_dan", "12 messages"},
                          {"isFirstLaunch", "NO"},
                          {"isFlashMessage", 0},
                          {"loadBg", "not a list"},
                          {"sysConfigList", QVariantList{1}},
                          {"userInfo", QVariantMap{{"mobile", "139"}, {"score", 1}}}}));  // no secret
  restart();
  EXPECT_FALSE(profile().accessToken().has_value());
  // The leading digits of "12 messages" give 12.
  EXPECT_EQ(profile().msgCount_dan(), 12);
  // The text "NO" reads as false, so the flag is off rather than at its default of true.
  EXPECT_FALSE(profile().isFirstLaunch());
  EXPECT_FALSE(profile().isFlashMessage());
  EXPECT_FALSE(profile().loadBg().has_value());
  EXPECT_FALSE(profile().sysConfigDic().has_value());
  // The record lacks a secret, so the whole record is rejected rather than loaded in part.
  EXPECT_EQ(profile().userInfo(), nullptr) << "a record the mapper rejects loads as none";
}

// An empty text is stored and reloads as a present, empty token, unlike none, which leaves no key
// in the file.
TEST_F(ProfileStore, AnEmptyTokenIsAValueNotNone) {
  profile().setAccessToken(QStringLiteral(""));
  restart();
  ASSERT_TRUE(profile().accessToken().has_value());
  EXPECT_TRUE(profile().accessToken()->isEmpty());
}

// A text setter writes unless the same text is set again, so even none over none writes. Integers
// and flags write only on a new value. Records compare by pointer, so an equal copy writes but
// none over none does not. Configuration maps write unless none is set over none.
TEST_F(ProfileStore, WriteThroughSettersRewriteOnlyOnAChange) {
  struct Case {
    const char* name;
    std::function<void(UserProfile&)> before;
    std::function<void(UserProfile&)> step;
    bool writes;
  };
  const auto same = user("1", 1);
  const Case cases[] = {
      {"text: same text again", [](UserProfile& p) { p.setAccessToken(QString("t")); },
       [](UserProfile& p) { p.setAccessToken(QString("t")); }, false},
      {"text: other text", [](UserProfile& p) { p.setAccessToken(QString("t")); },
       [](UserProfile& p) { p.setAccessToken(QString("u")); }, true},
      {"text: none over none", [](UserProfile&) {}, [](UserProfile& p) { p.setAccessToken(std::nullopt); }, true},
      {"text: any text over none", [](UserProfile&) {}, [](UserProfile& p) { p.setMobile(QString("")); }, true},
      {"text: none over a text", [](UserProfile& p) { p.setMobile(QString("1")); },
       [](UserProfile& p) { p.setMobile(std::nullopt); }, true},
      {"integer: same value", [](UserProfile& p) { p.setMsgCount_dan(3); },
       [](UserProfile& p) { p.setMsgCount_dan(3); }, false},
      {"integer: default value", [](UserProfile&) {}, [](UserProfile& p) { p.setMsgCount_qun(0); }, false},
      {"integer: new value", [](UserProfile&) {}, [](UserProfile& p) { p.setIsNewUser(1); }, true},
      {"flag: same value", [](UserProfile&) {}, [](UserProfile& p) { p.setIsFirstLaunch(true); }, false},
      {"flag: new value", [](UserProfile&) {}, [](UserProfile& p) { p.setIsFlashMessage(false); }, true},
      {"record: the same record", [&](UserProfile& p) { p.setUserInfo(same); },
       [&](UserProfile& p) { p.setUserInfo(same); }, false},
      {"record: an equal copy", [&](UserProfile& p) { p.setUserInfo(same); },
       [&](UserProfile& p) { p.setUserInfo(std::make_shared<const UserInfo>(*same)); }, true},
      {"record: none over none", [](UserProfile&) {}, [](UserProfile& p) { p.setUserInfo(nullptr); }, false},
      {"configuration: none over none", [](UserProfile&) {}, [](UserProfile& p) { p.setSysConfigDic(std::nullopt); },
       false},
      {"configuration: an equal map",
       [](UserProfile& p) {
         p.setSysConfigDic(QVariantMap{{"a", 1}});
       },
       [](UserProfile& p) {
         p.setSysConfigDic(QVariantMap{{"a", 1}});
       },
       true},
      {"in memory: setIos_status", [](UserProfile&) {}, [](UserProfile& p) { p.setIos_status(3); }, false},
      {"written: setios_status", [](UserProfile&) {}, [](UserProfile& p) { p.setios_status(3); }, true},
      {"in memory: score", [&](UserProfile& p) { p.setUserInfo(same); }, [](UserProfile& p) { p.addToScore(5); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file and restarting gives each case a default store; before() may write, but
    // writes() removes the file again before the step.
    QFile::remove(path());
    restart();
    c.before(profile());
    // writes() only sees whether the file exists afterwards, so a step that rewrites the same
    // bytes still counts as a write.
    EXPECT_EQ(writes([&] { c.step(profile()); }), c.writes);
  }
}

// Memory keeps the exact count and only the file reduces it to a flag: 5 reads back as 5 until a
// restart turns it into 1, and 0 writes false.
TEST_F(ProfileStore, TheUnreadCountIsStoredAsAFlag) {
  profile().setUnReadMessageCount(5);
  EXPECT_EQ(profile().unReadMessageCount(), 5);
  EXPECT_EQ(onDisk().value("unReadMessageCount"), QVariant(true));
  restart();
  EXPECT_EQ(profile().unReadMessageCount(), 1);
  profile().setUnReadMessageCount(0);
  EXPECT_EQ(onDisk().value("unReadMessageCount"), QVariant(false));
}

// setios_status writes 9 to the file, setIos_status(4) changes only memory so the file keeps 9,
// and the restart ignores the stored 9 and gives 0.
TEST_F(ProfileStore, StatusWrittenBySetiosStatusIsNeverLoaded) {
  profile().setios_status(9);
  EXPECT_EQ(onDisk().value("ios_status"), QVariant(9LL));
  profile().setIos_status(4);
  EXPECT_EQ(onDisk().value("ios_status"), QVariant(9LL));
  restart();
  EXPECT_EQ(profile().ios_status(), 0);
}

// addToScore and editUserInfo change the in-memory record without writing the file.
TEST_F(ProfileStore, InPlaceEditsOfTheRecordStayInMemory) {
  const auto record = user("139", 100);
  profile().setUserInfo(record);
  profile().addToScore(5);
  profile().editUserInfo([](UserInfo& info) { info.nickName = QStringLiteral("新名字"); });
  EXPECT_EQ(profile().userInfo()->score, 105);
  EXPECT_EQ(profile().userInfo()->nickName, QStringLiteral("新名字"));
  // The pointer handed to setUserInfo still shows 100, so an edit installs a changed copy instead
  // of changing the shared record.
  EXPECT_EQ(record->score, 100) << "a reader's copy never changes under it";
  EXPECT_EQ(onDisk().value("userInfo").toMap().value("score"), QVariant(100LL));

  restart();
  EXPECT_EQ(profile().userInfo()->score, 100) << "the file keeps the record as last set";
  EXPECT_EQ(profile().userInfo()->nickName, record->nickName);

  // Without a record there is nothing to edit.
  profile().setUserInfo(nullptr);
  // With no record, adding beans neither creates one nor writes a userInfo key.
  profile().addToScore(5);
  EXPECT_EQ(profile().userInfo(), nullptr);
  EXPECT_FALSE(onDisk().contains("userInfo"));
}

// Screens that show the record hear of each change on the main thread, whichever thread made
// it (a reply's beans are added on the request's thread).
TEST_F(ProfileStore, EveryChangeOfTheRecordIsToldOnTheMainThread) {
  // The virtual clock, with the pending work discarded, gives runUntilIdle a known queue to drain.
  kit::RunLoop::main().setVirtualClockForTesting(true);
  kit::RunLoop::main().discardPending();
  std::vector<bool> told;  // one entry a notification: whether it came on the main thread
  const kit::ObserverHandle observer = kit::NotificationCenter::defaultCenter().observe(
      UserProfile::kUserInfoChangedNotification,
      [&](const kit::Notification&) { told.push_back(kit::RunLoop::isMainThread()); });
  const auto first = user("139", 100);
  // Each case expects exactly one notification, delivered on the main thread, or none at all.
  const struct {
    const char* what;
    std::function<void()> change;
    bool tells;
  } cases[] = {
      {"a record set", [&] { profile().setUserInfo(first); }, true},
      {"the same record again", [&] { profile().setUserInfo(first); }, false},
      {"an equal copy", [&] { profile().setUserInfo(user("139", 100)); }, true},
      {"beans added on a worker", [&] { std::thread([&] { profile().addToScore(5); }).join(); }, true},
      {"an edit", [&] { profile().editUserInfo([](UserInfo& info) { info.nickName = QStringLiteral("新"); }); }, true},
      {"the record removed", [&] { profile().setUserInfo(nullptr); }, true},
      {"beans added without a record", [&] { profile().addToScore(5); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    told.clear();
    c.change();
    // Notifications arrive through the main run loop, so the record of them is only checked after
    // it drains.
    kit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(told, c.tells ? std::vector<bool>{true} : std::vector<bool>{});
  }
  // Leaves no queued notification for later tests.
  kit::RunLoop::main().discardPending();
}

// bgArray matches the "url" value exactly and case-sensitively. Elements without "url", and
// elements that are not maps, never match; a none url, a none array or an empty list gives false.
TEST_F(ProfileStore, BgArrayFindsAnElementByItsUrl) {
  const QVariantList list{QVariantMap{{"url", "a"}}, QVariantMap{{"other", "x"}}, QString("not a map")};
  struct Case {
    std::optional<QVariantList> array;
    std::optional<QString> url;
    bool expected;
  };
  const Case cases[] = {
      {list, QString("a"), true},
      {list, QString("A"), false},
      {list, QString("b"), false},
      {list, std::nullopt, false},  // even though an element lacks "url"
      {QVariantList{}, QString("a"), false},
      {std::nullopt, QString("a"), false},
  };
  for (const Case& c : cases) {
    // value_or gives the failure message a readable label when the url is none.
    EXPECT_EQ(UserProfile::bgArray(c.array, c.url), c.expected) << c.url.value_or("(none)").toStdString();
  }
}

// After the first write the file must be mode 0600 and the documents folder 0700; masking with
// 0777 compares only the permission bits.
TEST_F(ProfileStore, TheFileAndItsFolderAreOwnerOnly) {
  profile().setAccessToken(QStringLiteral("secret-token"));
  struct stat st {};
  // encodeName turns the path into the local file-system encoding that the POSIX stat call
  // expects.
  ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(QFile::encodeName(kit::Paths::documents()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
