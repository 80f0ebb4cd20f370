// The local session: the signed-in test and clearing the session without asking the server.
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "core/profile/SessionScope.h"
#include "core/profile/UserProfile.h"
#include "core/service/UseLoginManagerd.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestHome.h"

namespace {

class SessionState : public ::testing::Test {
protected:
  void SetUp() override {
    // The profile and defaults are reset both before and after each test so that every test starts
    // signed out with an empty store.
    UserProfile::resetForTesting();
    kit::UserDefaults::resetForTesting();
  }
  void TearDown() override {
    UserProfile::resetForTesting();
    kit::UserDefaults::resetForTesting();
  }

  UserProfile& profile() { return UserProfile::sharedInstance(); }
  kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
  QVariantMap file() {
    // A missing or unreadable file reads as an empty map, so before and after can be compared
    // without checking that the file exists.
    const auto value = kit::PropertyList::readFile(profile().filePath());
    return value ? value->toMap() : QVariantMap();
  }

  // What a sign-in reply leaves in the store, plus the values the message centre and home keep.
  void signIn(const QString& token) {
    UserInfo info;
    info.mobile = QStringLiteral("13912345678");
    info.secret = QStringLiteral("s3cr3t");
    info.score = 10;
    // With std::nullopt no session serial is checked, so the replacement happens whatever session
    // is current. The message counts, gift address and defaults below are written after it,
    // outside the replacement.
    UseLoginManagerd::replaceSession(std::nullopt, [&](UserProfile& p) {
      p.setMobile(info.mobile);
      p.setUserInfo(std::make_shared<const UserInfo>(info));
      p.setAccessToken(token);
      p.setInviteCode(QStringLiteral("INV"));
      p.setMobiPrefix(QStringLiteral("134"));
      p.setUnicPrefix(QStringLiteral("130"));
      p.setCdmaPrefix(QStringLiteral("133"));
      p.setIpPrefix(QStringLiteral("17951"));
      p.setIsNewUser(1);
      p.setIos_status(1);
    });
    profile().setMsgCount_dan(3);
    profile().setMsgCount_qun(4);
    profile().setUnReadMessageCount(2);
    profile().setGiftUrl(QStringLiteral("http://gift"));
    defaults().setObject(QVariantList{"m1"}, "MsgDeleArray");
    defaults().setObject(QVariantList{"m2"}, "MsgReadArray");
    defaults().setObject("http://ad", "PopAdAddress");
    defaults().setObject(true, "isAllowPushNotify");
    defaults().setObject("guide seen", "首页滚动");
  }

  flowtest::TestHome home_;
};

TEST_F(SessionState, SignedInMeansATokenIsStoredEvenAnEmptyOne) {
  EXPECT_FALSE(UseLoginManagerd::isLogin());
  // Signed in means a token is present: even an empty one counts, because isLogin looks at whether
  // a value is stored, not at what it holds.
  profile().setAccessToken(QStringLiteral(""));
  EXPECT_TRUE(UseLoginManagerd::isLogin());
  profile().setAccessToken(QStringLiteral("tok"));
  EXPECT_TRUE(UseLoginManagerd::isLogin());
  // Clearing removes the token altogether rather than emptying it, which is what turns isLogin
  // false again.
  UseLoginManagerd::setToLogoutWithoutRequest();
  EXPECT_FALSE(UseLoginManagerd::isLogin());
}

TEST_F(SessionState, ClearingRemovesExactlyTheSessionAndKeepsTheRest) {
  signIn(QStringLiteral("tok"));
  // The clear happens locally, with no request to the server.
  UseLoginManagerd::setToLogoutWithoutRequest();

  // Removed.
  EXPECT_EQ(profile().userInfo(), nullptr);
  EXPECT_FALSE(profile().accessToken().has_value());
  EXPECT_FALSE(profile().mobile().has_value());
  EXPECT_EQ(profile().unReadMessageCount(), 0);
  EXPECT_EQ(profile().msgCount_dan(), 0);
  EXPECT_EQ(profile().msgCount_qun(), 0);
  for (const char* key : {"MsgDeleArray", "MsgReadArray", "PopAdAddress"}) {
    EXPECT_FALSE(defaults().objectForKey(key).isValid()) << key;
  }
  const QVariantMap onDisk = file();
  EXPECT_FALSE(onDisk.contains("userInfo"));
  EXPECT_FALSE(onDisk.contains("accessToken"));
  EXPECT_FALSE(onDisk.contains("mobile"));
  // The unread count is stored on disk as false after clearing, and comparing with QVariant(false)
  // fixes that form.
  EXPECT_EQ(onDisk.value("unReadMessageCount"), QVariant(false));
  EXPECT_EQ(onDisk.value("msgCount_dan").toLongLong(), 0);
  EXPECT_EQ(onDisk.value("msgCount_qun").toLongLong(), 0);

  // Kept, in memory and on disk.
  EXPECT_EQ(profile().isNewUser(), 1);
  EXPECT_EQ(profile().inviteCode(), QStringLiteral("INV"));
  EXPECT_EQ(profile().giftUrl(), QStringLiteral("http://gift"));
  EXPECT_EQ(profile().ios_status(), 1);
  for (const char* key : {"inviteCode", "mobiPrefix", "unicPrefix", "cdmaPrefix", "ipPrefix", "isNewUser", "giftUrl"}) {
    EXPECT_TRUE(onDisk.contains(key)) << key;
  }
  EXPECT_TRUE(defaults().boolForKey("isAllowPushNotify"));
  EXPECT_EQ(defaults().stringForKey("首页滚动"), "guide seen");

  // And the next start agrees.
  UserProfile::resetForTesting();
  // Resetting both stores in memory acts like a new start that reads only what the clear left on
  // disk.
  kit::UserDefaults::resetForTesting();
  EXPECT_FALSE(UseLoginManagerd::isLogin());
  // The prefix comes back from the file, and the cleared ad address stays gone.
  EXPECT_EQ(profile().cdmaPrefix(), QStringLiteral("133"));
  EXPECT_FALSE(defaults().objectForKey("PopAdAddress").isValid());
}

TEST_F(SessionState, ClearingWhenSignedOutStillRewritesTheFileWithTheSameResult) {
  signIn(QStringLiteral("tok"));
  UseLoginManagerd::setToLogoutWithoutRequest();
  const QVariantMap first = file();
  // Removing the file shows that a second clear, while already signed out, writes it again rather
  // than skipping the write.
  ASSERT_TRUE(QFile::remove(profile().filePath()));
  UseLoginManagerd::setToLogoutWithoutRequest();
  ASSERT_TRUE(QFileInfo::exists(profile().filePath())) << "the token and the number count as changed";
  // The rewritten file equals the first one, so clearing twice gives the same stored state.
  EXPECT_EQ(file(), first);
}

TEST_F(SessionState, AClearingAndASignInOnTwoThreadsNeverMix) {
  // The request queue may clear the session (after "Logout") while the main thread signs in, or
  // the other way round: the store must end wholly signed in or wholly signed out.
  for (int round = 0; round < 20; ++round) {
    // The clearer spins on go so that both threads start as close together as possible; twenty
    // rounds vary which one finishes first.
    std::atomic<bool> go{false};
    std::thread clearer([&] {
      while (!go) {}
      UseLoginManagerd::setToLogoutWithoutRequest();
    });
    go = true;
    // The token differs in each round, so a round cannot pass on a value left over from the one
    // before.
    signIn(QStringLiteral("tok-%1").arg(round));
    clearer.join();
    const bool token = profile().accessToken().has_value();
    // Token, record and number must all be present or all absent; any mixture means the clear and
    // the sign-in interleaved.
    EXPECT_EQ(token, profile().userInfo() != nullptr) << "round " << round;
    EXPECT_EQ(token, profile().mobile().has_value()) << "round " << round;
  }
}

// ---- Replacing the session ----

TEST_F(SessionState, ReplacingTheSessionMovesItsSerialOnOnlyWhileTheOneNamedIsHeld) {
  // Each successful replacement moves sessionSerial on, so the serial identifies which session a
  // later write belongs to.
  const quint64 first = profile().sessionSerial();
  EXPECT_TRUE(UseLoginManagerd::replaceSession(std::nullopt, [](UserProfile& p) { p.setAccessToken("a"); }));
  const quint64 second = profile().sessionSerial();
  EXPECT_NE(second, first);
  // An answer about the first session (a sign-out sent in it) replaces nothing now.
  EXPECT_FALSE(UseLoginManagerd::replaceSession(first, [](UserProfile& p) { p.setAccessToken(std::nullopt); }));
  // Naming a serial that is no longer current makes replaceSession return false and leaves both
  // the token and the serial as they were.
  EXPECT_EQ(profile().accessToken(), QStringLiteral("a"));
  EXPECT_EQ(profile().sessionSerial(), second);
  // Naming the current serial succeeds and moves the serial again, so the same answer cannot
  // replace the session a second time.
  EXPECT_TRUE(UseLoginManagerd::replaceSession(second, [](UserProfile& p) { p.setAccessToken(std::nullopt); }));
  EXPECT_FALSE(profile().accessToken().has_value());
  EXPECT_NE(profile().sessionSerial(), second);
}

// What an answer's callbacks write runs under its request's session scope: once that session has
// ended, no setter or edit of the store lands, in memory or in the file; while it is held, all do.
TEST_F(SessionState, AWriteForASessionThatHasEndedLandsNowhere) {
  // Each entry pairs a write with a check of whether it took effect, and with the file key it
  // changes, or nullptr when the check is made in memory only.
  struct Write {
    const char* name;
    std::function<void(UserProfile&)> write;
    std::function<bool(UserProfile&)> landed;
    const char* key;  // in the file, or none
  };
  const Write writes[] = {
      {"the nickname",
       [](UserProfile& p) { p.editUserInfo([](UserInfo& u) { u.nickName = QStringLiteral("LATEB"); }); },
       [](UserProfile& p) { return p.userInfo()->nickName == QStringLiteral("LATEB"); }, nullptr},
      {"beans", [](UserProfile& p) { p.addToScore(7); }, [](UserProfile& p) { return p.userInfo()->score > 10; },
       nullptr},
      {"the record", [](UserProfile& p) { p.setUserInfo(std::make_shared<const UserInfo>()); },
       [](UserProfile& p) { return p.userInfo()->score == 0; }, "userInfo"},
      {"the gift address", [](UserProfile& p) { p.setGiftUrl(QStringLiteral("http://theirs")); },
       [](UserProfile& p) { return p.giftUrl() == QStringLiteral("http://theirs"); }, "giftUrl"},
      {"the message count", [](UserProfile& p) { p.setMsgCount_dan(42); },
       [](UserProfile& p) { return p.msgCount_dan() == 42; }, "msgCount_dan"},
      {"the new-user flag", [](UserProfile& p) { p.setIsNewUser(0); },
       [](UserProfile& p) { return p.isNewUser() == 0; }, "isNewUser"},
      {"the unread flag", [](UserProfile& p) { p.setUnReadMessageCount(0); },
       [](UserProfile& p) { return p.unReadMessageCount() == 0; }, "unReadMessageCount"},
      {"a flag", [](UserProfile& p) { p.setIsFlashMessage(false); }, [](UserProfile& p) { return !p.isFlashMessage(); },
       "isFlashMessage"},
      {"the configuration",
       [](UserProfile& p) {
         // The configuration is expected to appear in the file under sysConfigList.
         p.setSysConfigDic(QVariantMap{{"k", 1}});
       },
       [](UserProfile& p) { return p.sysConfigDic().has_value(); }, "sysConfigList"},
      {"the status", [](UserProfile& p) { p.setIos_status(5); }, [](UserProfile& p) { return p.ios_status() == 5; },
       nullptr},
  };
  // Every write runs twice, once after its session has been ended by a second sign-in and once
  // while that session is still held.
  for (const bool ended : {true, false}) {
    for (const Write& w : writes) {
      SCOPED_TRACE(std::string(w.name) + (ended ? ", session ended" : ", session held"));
      // The file and the profile are cleared for each case so that one write's leftovers cannot
      // reach the next.
      QFile::remove(profile().filePath());
      UserProfile::resetForTesting();
      signIn(QStringLiteral("tok"));
      const quint64 session = profile().sessionSerial();
      // Another sign-in stores its session (the same record, as the same number's would).
      if (ended) signIn(QStringLiteral("tok2"));
      // The file is captured after any second sign-in, so the comparison below isolates the scoped
      // write.
      const QVariantMap before = file();
      {
        // The scope names the first session, and the write made inside it should land only while
        // that session is current.
        const SessionScope scope(session);
        w.write(profile());
      }
      // The beans case starts from the score of 10 set by signIn; adding 7 gives 17, which shows
      // as a score above 10.
      EXPECT_EQ(w.landed(profile()), !ended);
      // Once the session has ended, the file must equal the captured map exactly.
      if (ended) EXPECT_EQ(file(), before);
      // While the session is held, the key's value on disk must change; this is checked only for
      // writes that name a key.
      if (!ended && w.key) EXPECT_NE(file().value(w.key), before.value(w.key));
      // Outside the scope the same write lands.
      w.write(profile());
      // Unscoped, the write lands either way; for beans, 10 becomes 17, or 24 after an earlier
      // held write.
      EXPECT_TRUE(w.landed(profile()));
    }
  }
}

}  // namespace
