// Where requests and their callbacks run: operations return at once, the main loop stays free while
// the server takes its time, callbacks never run on the main thread, and many requests at once
// each get their own answer.
#include <QSet>

#include "tests/client/ClientHarness.h"
#include "tests/support/Wait.h"

using namespace clienttest;

namespace {

TEST_F(ClientTest, SlowServerDoesNotHoldUpTheMainLoop) {
  signIn();
  // The answer waits at the server until the main loop has been seen running.
  flowtest::AnswerGate answer;
  server->control().setOverride("DailySignInfo", flowtest::heldBy(answer, 1));

  Probe probe;
  WebService::sharedInstance().asyncDailySignInfosuccess([&](const DailySignInfo&) { probe.add("success"); },
                                                         probe.failure());
  // A main-queue block posted after the call runs while the request is still out.
  bool mainRan = false;
  kit::mainQueue().async([&] { mainRan = true; });
  ASSERT_TRUE(flowtest::waitUntil([&] { return mainRan; }));
  EXPECT_EQ(probe.size(), 0u);
  answer.open();

  ASSERT_TRUE(probe.runMainUntil(1));
  EXPECT_EQ(probe.at(0).name, QStringLiteral("success")) << probe.at(0).error.description.toStdString();
  EXPECT_FALSE(probe.at(0).onMainThread);
}

TEST_F(ClientTest, ManyRequestsAtOnceEachGetTheirOwnAnswer) {
  const LoginResponse me = signIn();
  // Requests whose replies tell which request they answer: the ordered packages 1-6 of the demo
  // data by id, and message pages by number. A reply handed to another request's callback shows.
  constexpr int kRequests = 24;
  Probe probe;
  WebService& ws = WebService::sharedInstance();
  QStringList sent;
  for (int i = 0; i < kRequests; ++i) {
    if (i % 2 == 0) {
      const qint64 id = 1 + (i / 2) % 6;
      sent << QStringLiteral("package %1").arg(id);
      ws.asyncRequestFlowOrderDetailWithID(
          id, 0,
          [&probe, id](const FlowOrderDetailModel& m) {
            probe.add(QStringLiteral("package %1").arg(id), QVariantList{id, m.id});
          },
          probe.failure());
    } else {
      const qint64 page = 1 + i / 2;
      sent << QStringLiteral("page %1").arg(page);
      ws.asyncReqeutMessageListPageNo(
          page,
          [&probe, page](const MessageListModel&, qint64 pageNo, qint64, qint64) {
            probe.add(QStringLiteral("page %1").arg(page), QVariantList{page, pageNo});
          },
          probe.failure());
    }
  }
  ASSERT_TRUE(probe.runMainUntil(kRequests));
  QStringList answered;
  for (const auto& event : probe.events()) {
    EXPECT_FALSE(event.onMainThread);
    ASSERT_NE(event.name, QStringLiteral("failure")) << event.error.description.toStdString();
    const QVariantList pair = event.value.toList();
    ASSERT_EQ(pair.size(), 2);
    EXPECT_EQ(pair[1], pair[0]) << event.name.toStdString() << " got another request's reply";
    answered << event.name;
  }
  // Each request was answered once.
  sent.sort();
  answered.sort();
  EXPECT_EQ(answered, sent);
  // Every envelope carried the session and arrived whole.
  for (const auto& request : server->control().requests()) EXPECT_EQ(request.token, me.accessToken);
  EXPECT_EQ(server->control().requests().size(), size_t(kRequests));
  EXPECT_TRUE(UserProfile::sharedInstance().accessToken().has_value());
}

TEST_F(ClientTest, CallbacksCalledFromAWorkerAreFineToo) {
  signIn();
  Probe probe;
  // The failure callback is made here: its token keeps the probe until the block and the request
  // have let go of it, however soon a failed check ends the wait.
  kit::globalQueue().async([&probe, failure = probe.failure()] {
    WebService::sharedInstance().asyncFlowDetailPagesuccess(
        [&probe](const FlowQueryNewModel& m) { probe.add("usage", m.total); }, failure);
  });
  ASSERT_TRUE(probe.waitFor(1));
  EXPECT_EQ(probe.at(0).name, QStringLiteral("usage")) << probe.at(0).error.description.toStdString();
  EXPECT_FALSE(probe.at(0).onMainThread);
}

}  // namespace
