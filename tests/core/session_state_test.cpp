// The local session: the signed-in test and clearing the session without asking the server.
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "core/profile/UserProfile.h"
#include "core/service/UseLoginManagerd.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestHome.h"

namespace {

class SessionState : public ::testing::Test {
protected:
  void SetUp() override {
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
    const auto value = kit::PropertyList::readFile(profile().filePath());
    return value ? value->toMap() : QVariantMap();
  }

  // What a sign-in reply leaves in the store, plus the values the message centre and home keep.
  void signIn(const QString& token) {
    UserInfo info;
    info.mobile = QStringLiteral("13912345678");
    info.secret = QStringLiteral("s3cr3t");
    info.score = 10;
    profile().performAtomically([&](UserProfile& p) {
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
  profile().setAccessToken(QStringLiteral(""));
  EXPECT_TRUE(UseLoginManagerd::isLogin());
  profile().setAccessToken(QStringLiteral("tok"));
  EXPECT_TRUE(UseLoginManagerd::isLogin());
  UseLoginManagerd::setToLogoutWithoutRequest();
  EXPECT_FALSE(UseLoginManagerd::isLogin());
}

TEST_F(SessionState, ClearingRemovesExactlyTheSessionAndKeepsTheRest) {
  signIn(QStringLiteral("tok"));
  UseLoginManagerd::setToLogoutWithoutRequest();

  // Removed.
  EXPECT_EQ(profile().userInfo(), nullptr);
  EXPECT_FALSE(profile().accessToken().has_value());
  EXPECT_FALSE(profile().mobile().has_value());
  EXPECT_EQ(profile().unReadMessageCount(), 0);
  for (const char* key : {"MsgDeleArray", "MsgReadArray", "PopAdAddress"}) {
    EXPECT_FALSE(defaults().objectForKey(key).isValid()) << key;
  }
  const QVariantMap onDisk = file();
  EXPECT_FALSE(onDisk.contains("userInfo"));
  EXPECT_FALSE(onDisk.contains("accessToken"));
  EXPECT_FALSE(onDisk.contains("mobile"));
  EXPECT_EQ(onDisk.value("unReadMessageCount"), QVariant(false));

  // Kept, in memory and on disk.
  EXPECT_EQ(profile().isNewUser(), 1);
  EXPECT_EQ(profile().msgCount_dan(), 3);
  EXPECT_EQ(profile().msgCount_qun(), 4);
  EXPECT_EQ(profile().inviteCode(), QStringLiteral("INV"));
  EXPECT_EQ(profile().giftUrl(), QStringLiteral("http://gift"));
  EXPECT_EQ(profile().ios_status(), 1);
  for (const char* key : {"inviteCode", "mobiPrefix", "unicPrefix", "cdmaPrefix", "ipPrefix", "msgCount_dan",
                          "msgCount_qun", "isNewUser", "giftUrl"}) {
    EXPECT_TRUE(onDisk.contains(key)) << key;
  }
  EXPECT_TRUE(defaults().boolForKey("isAllowPushNotify"));
  EXPECT_EQ(defaults().stringForKey("首页滚动"), "guide seen");

  // And the next start agrees.
  UserProfile::resetForTesting();
  kit::UserDefaults::resetForTesting();
  EXPECT_FALSE(UseLoginManagerd::isLogin());
  EXPECT_EQ(profile().cdmaPrefix(), QStringLiteral("133"));
  EXPECT_FALSE(defaults().objectForKey("PopAdAddress").isValid());
}

TEST_F(SessionState, ClearingWhenSignedOutStillRewritesTheFileWithTheSameResult) {
  signIn(QStringLiteral("tok"));
  UseLoginManagerd::setToLogoutWithoutRequest();
  const QVariantMap first = file();
  ASSERT_TRUE(QFile::remove(profile().filePath()));
  UseLoginManagerd::setToLogoutWithoutRequest();
  ASSERT_TRUE(QFileInfo::exists(profile().filePath())) << "the token and the number count as changed";
  EXPECT_EQ(file(), first);
}

TEST_F(SessionState, AClearingAndASignInOnTwoThreadsNeverMix) {
  // The request queue may clear the session (after "Logout") while the main thread signs in, or
  // the other way round: the store must end wholly signed in or wholly signed out.
  for (int round = 0; round < 20; ++round) {
    std::atomic<bool> go{false};
    std::thread clearer([&] {
      while (!go) {}
      UseLoginManagerd::setToLogoutWithoutRequest();
    });
    go = true;
    signIn(QStringLiteral("tok-%1").arg(round));
    clearer.join();
    const bool token = profile().accessToken().has_value();
    EXPECT_EQ(token, profile().userInfo() != nullptr) << "round " << round;
    EXPECT_EQ(token, profile().mobile().has_value()) << "round " << round;
  }
}

}  // namespace
