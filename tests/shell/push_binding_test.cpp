// The push binding: after a bind the service's channel id and push user id are kept in
// "baiduPush.plist" and reported to the interface server; a bind without both ids, or a failed one,
// changes nothing and reports nothing until it has gone again after its pause; only "channelId" is
// read back at start; other keys of the file are kept; changes from several threads leave the file
// as memory has it.
#include <QDir>
#include <QFile>

#include <atomic>
#include <latch>
#include <thread>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/PushService.h"
#include "platform/services/RemoteNotifications.h"
#include "shell/MyBaiduPush.h"
#include "tests/support/ClockRestore.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/SignInExchange.h"

namespace {

const QString kMobile = QStringLiteral("13800138000");

class PushBindingTest : public flowtest::ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // A failed bind goes again after a pause: only when the test moves the clock.
    kit::RunLoop::main().setVirtualClockForTesting(true);
    signIn();
    startService();
  }
  void TearDown() override {
    // Nothing may write into the next test's home.
    kit::PushService::shared().resetForTesting();
    push().waitForReports();
    ScreenTest::TearDown();
  }

  // A session through the real "SmsVcode" and "Authc" exchange.
  void signIn() {
    ASSERT_TRUE(flowtest::signInThroughExchange(*server, kMobile));
    server->control().clearRequests();
  }

  // What start-up does when push is allowed.
  void startService() {
    push().setupWithLaunchOption({});
    push().registerDeviceToken(kit::RemoteNotifications::shared().deviceToken());
  }

  // Binds and waits until the service has answered and the bind report has run.
  void bindAndSettle() {
    push().bind();
    kit::PushService::shared().resetForTesting();
    startService();
  }

  static MyBaiduPush& push() { return MyBaiduPush::sharedInstance(); }
  flowtest::ClockRestore clock_;
  static QString file() { return QDir(kit::Paths::documents()).filePath(QStringLiteral("baiduPush.plist")); }
  static QVariantMap stored() {
    const auto read = kit::PropertyList::readFile(file());
    return read ? read->toMap() : QVariantMap();
  }
  bool waitForStored(const QString& key, const QString& value) {
    return waitFor([&] { return stored().value(key).toString() == value; });
  }
};

TEST_F(PushBindingTest, ABindKeepsBothIdsAndReportsThemToTheServer) {
  push().bind();
  ASSERT_TRUE(waitFor([&] { return !server->pushBinding(kMobile).second.isEmpty(); }));
  const auto [channel, machine] = server->pushBinding(kMobile);
  EXPECT_EQ(channel, kit::PushService::shared().channelId());
  ASSERT_EQ(machine, kit::PushService::shared().userId());
  ASSERT_TRUE(waitForStored(QStringLiteral("userid"), machine));
  EXPECT_EQ(stored(), (QVariantMap{{QStringLiteral("channelId"), channel}, {QStringLiteral("userid"), machine}}));
  EXPECT_EQ(push().channelId(), channel);
  EXPECT_EQ(push().userId(), machine);
  const auto reports = requests(QStringLiteral("CustomerPushAccountPost"));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].params.value(QStringLiteral("channel")).toString(), channel);
  EXPECT_EQ(reports[0].params.value(QStringLiteral("machine")).toString(), machine);

  // Every sign-in binds and reports again, also with the same ids.
  push().bind();
  ASSERT_TRUE(waitFor([&] { return requests(QStringLiteral("CustomerPushAccountPost")).size() >= 2; }));
  EXPECT_EQ(requests(QStringLiteral("CustomerPushAccountPost")).size(), 2u);
}

TEST_F(PushBindingTest, AtStartOnlyTheChannelIdIsReadBackAndOtherKeysAreKept) {
  const QVariantMap earlier{{QStringLiteral("channelId"), QStringLiteral("4000000000000000001")},
                            {QStringLiteral("userid"), QStringLiteral("900000000000000001")},
                            {QStringLiteral("installedBy"), QStringLiteral("an earlier version")},
                            {QStringLiteral("launches"), 7}};
  ASSERT_TRUE(kit::PropertyList::writeFile(file(), earlier));
  push().reloadForTesting();
  EXPECT_EQ(push().channelId(), QStringLiteral("4000000000000000001"));
  EXPECT_TRUE(push().userId().isEmpty());

  push().bind();
  EXPECT_TRUE(waitFor([&] { return !server->pushBinding(kMobile).second.isEmpty(); })) << "the report";
  const QString machine = server->pushBinding(kMobile).second;
  ASSERT_TRUE(waitForStored(QStringLiteral("userid"), machine));
  const QVariantMap now = stored();
  EXPECT_EQ(now.value(QStringLiteral("channelId")).toString(), server->pushBinding(kMobile).first);
  EXPECT_EQ(now.value(QStringLiteral("installedBy")).toString(), QStringLiteral("an earlier version"));
  EXPECT_EQ(now.value(QStringLiteral("launches")).toInt(), 7);
}

TEST_F(PushBindingTest, AFileThatIsNotAPropertyListIsAnEmptyBinding) {
  QFile broken(file());
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  broken.write("not a property list");
  broken.close();
  push().reloadForTesting();
  EXPECT_TRUE(push().channelId().isEmpty());
}

TEST_F(PushBindingTest, ABindWithoutBothIdsOrWithAnErrorChangesAndReportsNothing) {
  const QVariantMap earlier{{QStringLiteral("channelId"), QStringLiteral("kept")},
                            {QStringLiteral("other"), QStringLiteral("also kept")}};
  struct Case {
    const char* name;
    QVariantMap reply;  // the service's answer; empty: an HTTP failure
  };
  const auto reply = [](const QString& channel, const QString& user) {
    return QVariantMap{{QStringLiteral("channelId"), channel},
                       {QStringLiteral("userId"), user},
                       {QStringLiteral("appId"), QStringLiteral("1")},
                       {QStringLiteral("streamToken"), QStringLiteral("t")}};
  };
  const Case cases[] = {
      {"empty user id", reply(QStringLiteral("5000000000000000001"), QString())},
      {"blank channel id", reply(QStringLiteral(" "), QStringLiteral("600000000000000001"))},
      {"no ids at all", QVariantMap{{QStringLiteral("appId"), QStringLiteral("1")}}},
      {"the service fails", QVariantMap()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(kit::PropertyList::writeFile(file(), earlier));
    push().reloadForTesting();
    QByteArray before;
    ASSERT_TRUE(kit::Paths::readFile(file(), &before));
    TestControl::Override forced;
    forced.times = 1;
    if (c.reply.isEmpty()) {
      forced.httpStatus = 503;
      forced.httpBody = R"({"error":"busy"})";
    } else {
      forced.data = c.reply;
    }
    server->control().setOverride(QStringLiteral("PushBind"), forced);
    bindAndSettle();
    // A report, had one been sent, would be on the worker pool or done by now.
    flowtest::settleReplies();
    EXPECT_TRUE(requests(QStringLiteral("CustomerPushAccountPost")).empty());
    QByteArray after;
    ASSERT_TRUE(kit::Paths::readFile(file(), &after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(push().channelId(), QStringLiteral("kept"));
    EXPECT_TRUE(push().userId().isEmpty());
    // Once the pause is over the bind goes again, and its good answer is the one reported.
    kit::RunLoop::main().advance(MyBaiduPush::reportPauseSeconds(1));
    settleReplies();
    push().waitForReports();
    const auto reports = requests(QStringLiteral("CustomerPushAccountPost"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].params.value(QStringLiteral("channel")).toString(), kit::PushService::shared().channelId());
    EXPECT_EQ(stored().value(QStringLiteral("channelId")).toString(), kit::PushService::shared().channelId());
    server->control().clearRequests();
  }
}

TEST_F(PushBindingTest, ARefusedReportLeavesTheIdsOfTheBindWithoutAMessage) {
  answer(QStringLiteral("CustomerPushAccountPost"), 9999, QVariant(), QStringLiteral("系统繁忙"));
  flowtest::ToastLog log;
  push().bind();
  ASSERT_TRUE(waitFor([&] { return !requests(QStringLiteral("CustomerPushAccountPost")).empty(); }));
  const QVariantMap now = stored();
  EXPECT_EQ(now.value(QStringLiteral("channelId")).toString(), kit::PushService::shared().channelId());
  EXPECT_EQ(now.value(QStringLiteral("userid")).toString(), kit::PushService::shared().userId());
  EXPECT_EQ(log.allErrorToasts(), 0);
}

TEST_F(PushBindingTest, WithoutTheServiceStartedABindDoesNothing) {
  kit::PushService::shared().resetForTesting();
  flowtest::LogCapture log;
  push().bind();
  ASSERT_TRUE(waitFor([&] { return log.contains(QStringLiteral("push channel not bound")); }));
  EXPECT_FALSE(QFile::exists(file()));
  flowtest::settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("CustomerPushAccountPost")).empty());
}

TEST_F(PushBindingTest, ChangesFromSeveralThreadsLeaveTheFileAsMemoryHasIt) {
  ASSERT_TRUE(kit::PropertyList::writeFile(file(), QVariantMap{{QStringLiteral("other"), 1}}));
  push().reloadForTesting();
  constexpr int kThreads = 8;
  constexpr int kRounds = 10;      // each thread changes the id at least this often ...
  constexpr int kMaxRounds = 400;  // ... and on until changes overlapped often enough
  constexpr int kOverlapsWanted = 20;
  std::atomic<int> inside{0};    // threads inside a change now
  std::atomic<int> overlaps{0};  // changes that began while another was under way
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kRounds || (overlaps.load() < kOverlapsWanted && i < kMaxRounds); ++i) {
        if (inside.fetch_add(1) > 0) ++overlaps;
        push().setChannelId(QStringLiteral("c-%1-%2").arg(t).arg(i));
        if (i % 5 == 0) push().setUserId(QStringLiteral("u-%1").arg(t));
        --inside;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_GE(overlaps.load(), kOverlapsWanted) << "the changes never overlapped";
  const QVariantMap now = stored();
  EXPECT_EQ(now.value(QStringLiteral("channelId")).toString(), push().channelId());
  EXPECT_EQ(now.value(QStringLiteral("other")).toInt(), 1);
  // Setting the same id again writes nothing.
  QFile::remove(file());
  push().setChannelId(push().channelId());
  EXPECT_FALSE(QFile::exists(file()));
}

}  // namespace
