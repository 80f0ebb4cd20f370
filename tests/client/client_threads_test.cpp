// Where requests and their callbacks run: operations return at once, the main loop stays free while
// the server takes its time, callbacks never run on the main thread, and many requests at once
// each get their own answer.
#include <QSet>

#include "tests/client/ClientHarness.h"

using namespace clienttest;

namespace {

TEST_F(ClientTest, SlowServerDoesNotHoldUpTheMainLoop) {
  signIn();
  TestControl::Override slow;
  slow.delayMs = 500;
  server->control().setOverride("DailySignInfo", slow);

  Probe probe;
  WebService::sharedInstance().asyncDailySignInfosuccess([&](const DailySignInfo&) { probe.add("success"); },
                                                         probe.failure());
  // A main-queue block posted after the call runs while the request is still out.
  bool mainRan = false;
  kit::mainQueue().async([&] { mainRan = true; });
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return mainRan; }, kWaitSeconds));
  EXPECT_EQ(probe.size(), 0u);

  ASSERT_TRUE(probe.runMainUntil(1));
  EXPECT_EQ(probe.at(0).name, QStringLiteral("success")) << probe.at(0).error.description.toStdString();
  EXPECT_FALSE(probe.at(0).onMainThread);
}

TEST_F(ClientTest, ManyRequestsAtOnceEachGetTheirOwnAnswer) {
  const LoginResponse me = signIn();
  constexpr int kRequests = 24;
  Probe probe;
  WebService& ws = WebService::sharedInstance();
  for (int i = 0; i < kRequests; ++i) {
    switch (i % 3) {
      case 0:
        ws.asyncHomePageWithisNew(
            0, [&](const homeModel& m) { probe.add("home", m.giftUrl); }, probe.failure());
        break;
      case 1:
        ws.asyncRequstCustomerDetailWithCDM([&](const UserMsgInfoModel& m) { probe.add("detail", m.userId); },
                                            probe.failure());
        break;
      default:
        ws.asyncReqeutMessageListPageNo(
            1,
            [&](const MessageListModel& m, qint64, qint64, qint64) {
              probe.add("messages", qlonglong(m.elements.size()));
            },
            probe.failure());
        break;
    }
  }
  ASSERT_TRUE(probe.runMainUntil(kRequests));
  QMap<QString, int> counts;
  for (const auto& event : probe.events()) {
    EXPECT_FALSE(event.onMainThread);
    EXPECT_NE(event.name, QStringLiteral("failure")) << event.error.description.toStdString();
    counts[event.name] += 1;
  }
  EXPECT_EQ(counts.value("home"), kRequests / 3);
  EXPECT_EQ(counts.value("detail"), kRequests / 3);
  EXPECT_EQ(counts.value("messages"), kRequests / 3);
  // Every envelope carried the session and arrived whole.
  for (const auto& request : server->control().requests()) EXPECT_EQ(request.token, me.accessToken);
  EXPECT_EQ(server->control().requests().size(), size_t(kRequests));
  EXPECT_TRUE(UserProfile::sharedInstance().accessToken().has_value());
}

TEST_F(ClientTest, CallbacksCalledFromAWorkerAreFineToo) {
  signIn();
  Probe probe;
  kit::globalQueue().async([&] {
    WebService::sharedInstance().asyncFlowDetailPagesuccess(
        [&](const FlowQueryNewModel& m) { probe.add("usage", m.total); }, probe.failure());
  });
  ASSERT_TRUE(probe.waitFor(1));
  EXPECT_EQ(probe.at(0).name, QStringLiteral("usage")) << probe.at(0).error.description.toStdString();
  EXPECT_FALSE(probe.at(0).onMainThread);
}

}  // namespace
