// Many writers at once (request workers and the main thread): nothing is corrupted, and the file
// always ends as the store's last state.
#include <QDir>

#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <thread>
#include <vector>

#include "core/profile/UserProfile.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestHome.h"

namespace {

class ProfileConcurrency : public ::testing::Test {
protected:
  void SetUp() override { UserProfile::resetForTesting(); }
  void TearDown() override { UserProfile::resetForTesting(); }
  flowtest::TestHome home_;
};

TEST_F(ProfileConcurrency, ConcurrentWritersLeaveAFileThatMatchesTheStore) {
  UserProfile& profile = UserProfile::sharedInstance();
  UserInfo base;
  base.mobile = QStringLiteral("139");
  base.secret = QStringLiteral("s");
  profile.setUserInfo(std::make_shared<const UserInfo>(base));

  constexpr int kThreads = 8;
  constexpr int kRounds = 12;       // each writer writes at least this often ...
  constexpr int kMaxRounds = 5000;  // ... and on until the reader has read while they wrote
  constexpr int kOverlappingReads = 20;
  std::atomic<bool> stop{false};
  std::atomic<int> unreadable{0};
  std::atomic<int> readsDone{0};
  std::atomic<int> writing{0};      // writers inside a round
  std::atomic<int> overlapping{0};  // reads that began and ended while writers were writing
  std::atomic<int> scoreAdds{0};
  std::latch start(kThreads + 1);
  // A reader that keeps opening the file while it is rewritten: it must always be whole.
  std::thread reader([&] {
    const QString path = profile.filePath();
    start.arrive_and_wait();
    while (!stop) {
      if (!QFileInfo::exists(path)) {
        continue;
      }
      const bool writingBefore = writing.load() > 0;
      const auto value = kit::PropertyList::readFile(path);
      if (writingBefore && writing.load() > 0) ++overlapping;
      if (!value || value->toMap().value("version") != QVariant(4LL)) {
        ++unreadable;
      }
      ++readsDone;
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kRounds || (overlapping.load() < kOverlappingReads && i < kMaxRounds); ++i) {
        ++writing;
        profile.setMsgCount_dan(t * 1000 + i);
        profile.setMobile(QStringLiteral("m%1-%2").arg(t).arg(i));
        profile.setAccessToken(QStringLiteral("token-%1-%2").arg(t).arg(i));
        profile.setUnReadMessageCount(i % 2);
        profile.addToScore(1);
        ++scoreAdds;
        (void)profile.userInfo();
        (void)profile.accessToken();
        --writing;
      }
    });
  }
  for (auto& writer : writers) {
    writer.join();
  }
  stop = true;
  reader.join();

  EXPECT_GE(overlapping.load(), kOverlappingReads) << "the reader never read while the writers wrote";
  EXPECT_EQ(unreadable.load(), 0) << "of " << readsDone.load() << " reads";
  EXPECT_EQ(profile.userInfo()->score, scoreAdds.load()) << "no lost in-memory score update";

  const QVariantMap file = kit::PropertyList::readFile(profile.filePath())->toMap();
  EXPECT_EQ(file.value("msgCount_dan"), QVariant(profile.msgCount_dan()));
  EXPECT_EQ(file.value("mobile"), QVariant(*profile.mobile()));
  EXPECT_EQ(file.value("accessToken"), QVariant(*profile.accessToken()));
  EXPECT_EQ(file.value("unReadMessageCount"), QVariant(profile.unReadMessageCount() != 0));

  // The next start reads back exactly the last state.
  const auto token = profile.accessToken();
  const auto mobile = profile.mobile();
  UserProfile::resetForTesting();
  EXPECT_EQ(profile.accessToken(), token);
  EXPECT_EQ(profile.mobile(), mobile);
  // No temporary file is left in the documents folder.
  EXPECT_EQ(QDir(kit::Paths::documents()).entryList(QDir::Files), QStringList{"userProfile.plist"});
}

TEST_F(ProfileConcurrency, PerformAtomicallyIsSeenWholeByOtherThreads) {
  UserProfile& profile = UserProfile::sharedInstance();
  constexpr int kOverlappingLooks = 50;
  std::atomic<bool> stop{false};
  std::atomic<bool> writing{false};
  std::atomic<int> torn{0};
  std::atomic<int> overlapping{0};  // looks taken while the writer was writing
  std::atomic<bool> sawNone{false};
  std::atomic<bool> sawSome{false};
  std::latch start(2);
  std::thread observer([&] {
    start.arrive_and_wait();
    while (!stop) {
      profile.performAtomically([&](UserProfile& p) {
        // The writer always sets the token and the number to the same suffix.
        const auto token = p.accessToken();
        const auto mobile = p.mobile();
        if (token.has_value() != mobile.has_value() || (token && token->mid(6) != mobile->mid(7))) {
          ++torn;
        }
        (token ? sawSome : sawNone) = true;
      });
      if (writing) ++overlapping;
    }
  });
  start.arrive_and_wait();
  writing = true;
  // At least 200 changes, and on until the observer has looked often while they were made and has
  // seen both kinds of state (a loaded machine can run the observer only now and then).
  const auto observedEnough = [&] { return overlapping.load() >= kOverlappingLooks && sawNone && sawSome; };
  for (int i = 0; i < 200 || (!observedEnough() && i < 200000); ++i) {
    profile.performAtomically([i](UserProfile& p) {
      if (i % 3 == 0) {
        p.setAccessToken(std::nullopt);
        p.setMobile(std::nullopt);
      } else {
        p.setAccessToken(QStringLiteral("token-%1").arg(i));
        p.setMobile(QStringLiteral("mobile-%1").arg(i));
      }
    });
  }
  writing = false;
  stop = true;
  observer.join();
  EXPECT_GE(overlapping.load(), kOverlappingLooks) << "the observer never looked while the writer wrote";
  EXPECT_TRUE(sawNone.load() && sawSome.load()) << "it saw both kinds of state";
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
