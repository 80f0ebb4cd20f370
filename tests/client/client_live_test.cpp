// A signed-in user going through the app's screens against the stand-in server's own state (no
// canned answers): every reply the real commands make fits the models the client fills.
#include "server/ServerStore.h"
#include "tests/client/ClientHarness.h"

using namespace clienttest;

namespace {

// Runs one operation and waits for its single callback; fails the test on a failure.
template <class Call>
void expectSuccess(const char* what, Call call) {
  // Probe gathers the events that the call's callbacks add. The success lambda adds "success", and
  // p.failure() supplies the error handler.
  Probe probe;
  call(probe);
  // An ASSERT inside this void helper returns only from the helper, so after a timeout the test
  // goes on to the next screen. The label in `what` says which screen never answered.
  ASSERT_TRUE(probe.waitFor(1)) << what;
  // Only the first event is checked. When it is not "success", the error's code and description
  // are printed beside the label.
  const auto event = probe.at(0);
  EXPECT_EQ(event.name, QStringLiteral("success"))
      << what << ": " << event.error.code << " " << event.error.description.toStdString();
}

TEST_F(ClientTest, EveryScreenReplyOfTheStandInFitsItsModel) {
  // Every command below goes out after this sign-in, so each one runs in the session it stored.
  signIn();
  WebService& ws = WebService::sharedInstance();

  expectSuccess("Home", [&](Probe& p) {
    ws.asyncHomePageWithisNew(
        1, [&p](const homeModel&) { p.add("success"); }, p.failure());
  });

  // orderId stays 0 unless the first type of category 1 has a non-empty flow list. The assertion
  // after this block then stops the test, because the detail, validate and history commands all
  // need a real id.
  qint64 orderId = 0;
  expectSuccess("FlowList 1", [&](Probe& p) {
    ws.asyncRequestFlowCenterWithCategoryId(
        1,
        [&](const FlowListModel& m) {
          // Each level is tested before it is indexed, because flowTypeList and flowList may be
          // absent or empty.
          if (m.flowTypeList && !m.flowTypeList->empty() && (*m.flowTypeList)[0].flowList &&
              !(*m.flowTypeList)[0].flowList->empty()) {
            orderId = (*m.flowTypeList)[0].flowList->front().id;
          }
          p.add("success");
        },
        p.failure());
  });
  ASSERT_NE(orderId, 0) << "the demo catalogue has packages to order";
  expectSuccess("FlowOrderDetail", [&](Probe& p) {
    ws.asyncRequestFlowOrderDetailWithID(
        orderId, 0, [&p](const FlowOrderDetailModel&) { p.add("success"); }, p.failure());
  });
  expectSuccess("FlowOrderValidate", [&](Probe& p) {
    ws.asyncRequstFlowOrderValidateWithFlowId(
        orderId, [&p](const QVariant&, qint64, qint64) { p.add("success"); }, p.failure());
  });
  expectSuccess("FlowTradingHistory", [&](Probe& p) {
    ws.asyncRequetFlowTradingHistoryListWithId(
        orderId, 1, 1, [&p](const std::vector<FlowTradingHistoryModel>&, qint64, qint64, qint64) { p.add("success"); },
        p.failure());
  });

  // Category 2 is read the same way, and its first package feeds the exchange detail.
  qint64 exchangeId = 0;
  expectSuccess("FlowList 2", [&](Probe& p) {
    ws.asyncRequestFlowCenterWithCategoryId(
        2,
        [&](const FlowListModel& m) {
          if (m.flowTypeList && !m.flowTypeList->empty() && (*m.flowTypeList)[0].flowList &&
              !(*m.flowTypeList)[0].flowList->empty()) {
            exchangeId = (*m.flowTypeList)[0].flowList->front().id;
          }
          p.add("success");
        },
        p.failure());
  });
  ASSERT_NE(exchangeId, 0);
  expectSuccess("FlowExchangeDetail", [&](Probe& p) {
    ws.asyncRequestFlowExchangeDetailWithID(
        exchangeId, 0, [&p](const FlowExchangeDetailModel&) { p.add("success"); }, p.failure());
  });

  expectSuccess("OrderFlowScore", [&](Probe& p) {
    ws.asyncRequestOrderFlowScore([&p](qint64, qint64, qint64) { p.add("success"); }, p.failure());
  });
  expectSuccess("FlowPay", [&](Probe& p) {
    ws.asyncReqeustFlowPayWithCmd([&p](const AdInfoModel&, const QVariant&) { p.add("success"); }, p.failure());
  });
  expectSuccess("DiscountProductList", [&](Probe& p) {
    ws.asyncRequetDiscountProductListWithagioType(
        1, [&p](const std::vector<AgioListModel>&) { p.add("success"); }, p.failure());
  });
  expectSuccess("FlowQueryNew", [&](Probe& p) {
    ws.asyncFlowDetailPagesuccess([&p](const FlowQueryNewModel&) { p.add("success"); }, p.failure());
  });
  expectSuccess("TicketListNew", [&](Probe& p) {
    ws.asyncFlowTicketPagesuccess([&p](const TicketListNewModel&) { p.add("success"); }, p.failure());
  });
  expectSuccess("PlayHome", [&](Probe& p) {
    ws.asyncRequetPlayHomeWithCmd([&p](const PlayHomeModel&) { p.add("success"); }, p.failure());
  });
  // PlayList runs once for each doType from 1 to 4, all under one label, so a failure message does
  // not say which type failed. The lambda captures doType by reference, which works because
  // expectSuccess runs the call before the loop moves on.
  for (qint64 doType : {1, 2, 3, 4}) {
    expectSuccess("PlayList", [&](Probe& p) {
      ws.asyncReqeutPlayListWithDoType(
          doType, 1, [&p](const std::vector<FollowListModel>&, qint64, qint64, qint64) { p.add("success"); },
          p.failure());
    });
  }
  expectSuccess("PlayFromList", [&](Probe& p) {
    ws.asyncRequestPlayFromListWithdoType(
        1, 1, [&p](qint64, qint64, qint64, const PlayInfo&) { p.add("success"); }, p.failure());
  });
  expectSuccess("PlayToList", [&](Probe& p) {
    ws.asyncReqeutPlayToListWithDoType(
        1, 1, [&p](const std::vector<PlayToListModel>&, qint64, qint64, qint64) { p.add("success"); }, p.failure());
  });
  // shareId stays 0 when the share list comes back empty. Unlike the order and message ids, it is
  // not asserted, so the share-way request may go out with 0.
  qint64 shareId = 0;
  expectSuccess("ShareList410", [&](Probe& p) {
    ws.asyncReqeustShareList410WithPageNo(
        1,
        [&](const ShareListModel& m) {
          if (m.shareInfo.elements && !m.shareInfo.elements->empty()) shareId = m.shareInfo.elements->front().id;
          p.add("success");
        },
        p.failure());
  });
  expectSuccess("ShareWayList", [&](Probe& p) {
    ws.ShareTypeListWithSourceCode(
        201, shareId, [&p](const ShareTypeListResponse&) { p.add("success"); }, p.failure());
  });
  expectSuccess("DailySignInfo", [&](Probe& p) {
    ws.asyncDailySignInfosuccess([&p](const DailySignInfo&) { p.add("success"); }, p.failure());
  });
  expectSuccess("DailySignPost", [&](Probe& p) {
    ws.asyncDailySignPostsuccess([&p](const DailySignPostModel&) { p.add("success"); }, p.failure());
  });
  expectSuccess("CustomerScoreHistory", [&](Probe& p) {
    ws.asyncReqeutCustomerScoreHistoryPageNo(
        1, [&p](const CustomerScoreHistoryModel&, qint64, qint64, qint64) { p.add("success"); }, p.failure());
  });
  expectSuccess("CustomerFeedbackPost", [&](Probe& p) {
    // The feedback is posted before the list is read, which gives the list below at least one
    // element to return.
    ws.asyncCustomerFeedbackPostaskContent(
        "流量什么时候到账?", "4.1.0", [&p] { p.add("success"); }, p.failure());
  });
  expectSuccess("CustomerFeedbackList", [&](Probe& p) {
    ws.asyncReqeutCustomerFeedbackListPageNo(
        1,
        [&p](const CustomerFeedbackPost& m, qint64, qint64, qint64) {
          // This check depends on the post just made. A list that succeeds but comes back empty
          // fails here even though the callback still reports success.
          EXPECT_FALSE(m.elements.empty());
          p.add("success");
        },
        p.failure());
  });
  // The first message's id is taken from page 1. The assertion after the block requires one before
  // MessageDetail is asked for.
  qint64 messageId = 0;
  expectSuccess("MessageList", [&](Probe& p) {
    ws.asyncReqeutMessageListPageNo(
        1,
        [&](const MessageListModel& m, qint64, qint64, qint64) {
          if (!m.elements.empty()) messageId = m.elements.front().id;
          p.add("success");
        },
        p.failure());
  });
  ASSERT_NE(messageId, 0) << "a new user has welcome messages";
  expectSuccess("MessageDetail", [&](Probe& p) {
    ws.asyncMessageDetailWithmsgId(
        messageId, [&p](const MessageListElements&) { p.add("success"); }, p.failure());
  });
  expectSuccess("CustomerDetail", [&](Probe& p) {
    ws.asyncRequstCustomerDetailWithCDM([&p](const UserMsgInfoModel&) { p.add("success"); }, p.failure());
  });
  expectSuccess("CustomerInfoPost", [&](Probe& p) {
    ws.asyncRequestCustomerInfoPostWithName(
        "小明", "王小明", 1, "1990-01-02", "10001", "a@b.cn", "一中", "跑步", 3, 4, 5, 110000, 110100, "长安街1号",
        "13700004444", [&p] { p.add("success"); }, p.failure());
  });
  // The channel a device bound (the server takes no other).
  server->withStore([](ServerStore& store) {
    // The row goes straight into the server's store with a 64-character device token. Its
    // channel_id "chan-1" and push_user_id "user-2" are the values the bind call below sends.
    store.db().run(
        "INSERT INTO push_channels(channel_id, api_key, device_token, push_user_id, app_id, stream_token, created) "
        "VALUES('chan-1', 'key', ?, 'user-2', '1', 'token', '')",
        {QString(64, u'a')});
  });
  expectSuccess("CustomerPushAccountPost", [&](Probe& p) {
    ws.asyncBindBaiduPushChannelId(
        "chan-1", "user-2", [&p] { p.add("success"); }, p.failure());
  });
  // Logout comes last so that every earlier command still had the session to work with.
  expectSuccess("Logout", [&](Probe& p) { ws.loginoutSuccess([&p] { p.add("success"); }, p.failure()); });
}

}  // namespace
