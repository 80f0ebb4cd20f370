// Payload handling of the commands that map records: one failure per element that does not fit
// and then success with the rest; whole-payload models that fail alone.
#include "core/model/ModelError.h"
#include "tests/client/ClientHarness.h"

using namespace clienttest;

namespace {

// Three records with the bad one in the middle, so the test can check that the bad record reports
// a failure without stopping the good records after it.
TEST_F(ClientTest, ListWithABadElementFailsOnceThenSucceedsWithTheRest) {
  const QVariantMap good = modelFixture("FlowTradingHistoryModel");
  QVariantMap other = good;
  other.insert("mobile", "13700137000");
  const QVariantMap bad{{"mobile", QVariantMap{{"n", "138"}}}};  // an object where a text belongs
  answer(
      "FlowTradingHistory", 0,
      QVariantMap{{"elements", QVariantList{good, bad, other}}, {"pageNo", 2}, {"totalPages", 5}, {"totalCount", 43}});

  // Before the probe: the probe waits for the callbacks that fill it before it goes.
  std::vector<FlowTradingHistoryModel> records;
  Probe probe;
  WebService::sharedInstance().asyncRequetFlowTradingHistoryListWithId(
      9, 1, 2,
      [&](const std::vector<FlowTradingHistoryModel>& list, qint64 pageNo, qint64 totalPages, qint64 totalCount) {
        records = list;
        probe.add("success", QVariantList{pageNo, totalPages, totalCount});
      },
      probe.failure());
  // Two events are expected: one failure for the one bad record, then the single success carrying
  // what was left.
  ASSERT_TRUE(probe.waitFor(2));
  EXPECT_EQ(probe.names(), (QStringList{"failure", "success"}));
  // The failure comes from the model layer, not the transport: the reply itself was a success
  // (code 0), and only the bad record did not fit its model.
  EXPECT_EQ(probe.at(0).error.domain.toString(), ModelError::kDomain);
  EXPECT_EQ(probe.at(0).error.code, ModelError::kInvalidData);
  // The bad record is dropped and the others keep their order: the fixture first, then the copy
  // with the changed mobile.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].mobile, good.value("mobile").toString());
  EXPECT_EQ(records[1].mobile, QStringLiteral("13700137000"));
  // The paging numbers reach the callback unchanged from the payload (2, 5, 43), even though one
  // record was dropped.
  EXPECT_EQ(probe.at(1).value.toList(), (QVariantList{2, 5, 43}));
}

// Three bad records in a list of four: two with no id and one that is a text rather than a map.
TEST_F(ClientTest, EveryBadElementIsReported) {
  const QVariantMap good = modelFixture("FollowListModel");
  QVariantMap noId = good;
  noId.remove("id");
  answer("PlayList", 0, QVariantMap{{"elements", QVariantList{noId, good, "not a record", noId}}, {"pageNo", 1}});

  Probe probe;
  WebService::sharedInstance().asyncReqeutPlayListWithDoType(
      4, 1,
      [&](const std::vector<FollowListModel>& list, qint64 pageNo, qint64 totalPages, qint64 totalCount) {
        // The list size goes first, so the expected {1, 1, 0, 0} means one record kept, page 1,
        // and the two absent totals read as 0.
        probe.add("success", QVariantList{qlonglong(list.size()), pageNo, totalPages, totalCount});
      },
      probe.failure());
  // Four events: one failure per bad record (three), then one success.
  ASSERT_TRUE(probe.waitFor(4));
  EXPECT_EQ(probe.names(), (QStringList{"failure", "failure", "failure", "success"}));
  // Paging values that are absent read as 0.
  EXPECT_EQ(probe.at(3).value.toList(), (QVariantList{1, 1, 0, 0}));
}

// An absent, null or empty list, and a missing payload, all give success with no records; a list
// field of the wrong type fails alone.
TEST_F(ClientTest, ListMemberShapes) {
  struct Case {
    const char* name;
    QVariant payload;
    QStringList outcome;
    // Number of records the success should carry; -1 marks a case with no success, so no count is
    // checked.
    qlonglong count;
  };
  const QVariantMap agio = modelFixture("AgioListModel");
  const Case cases[] = {
      {"no agioList", QVariantMap{}, {"success"}, 0},
      {"null agioList", QVariantMap{{"agioList", QVariant::fromValue(nullptr)}}, {"success"}, 0},
      {"no payload at all", QVariant(), {"success"}, 0},
      {"empty agioList", QVariantMap{{"agioList", QVariantList{}}}, {"success"}, 0},
      {"two records", QVariantMap{{"agioList", QVariantList{agio, agio}}}, {"success"}, 2},
      // Not a list at all: the reply does not fit, and nothing else is said.
      {"agioList a text", QVariantMap{{"agioList", "none"}}, {"failure"}, -1},
  };
  for (const Case& c : cases) {
    // Each case starts with no override left over from the previous case.
    server->control().clearOverrides();
    answer("DiscountProductList", 0, c.payload);
    Probe probe;
    WebService::sharedInstance().asyncRequetDiscountProductListWithagioType(
        2, [&](const std::vector<AgioListModel>& list) { probe.add("success", qlonglong(list.size())); },
        probe.failure());
    // How many events to wait for comes from the case's expected outcome list, so the failure case
    // waits for just one.
    ASSERT_TRUE(probe.waitFor(size_t(c.outcome.size()))) << c.name;
    EXPECT_EQ(probe.names(), c.outcome) << c.name;
    if (c.count >= 0) EXPECT_EQ(probe.events().back().value.toLongLong(), c.count) << c.name;
  }
}

// Replies whose whole payload maps to one model give a single failure and never a success.
TEST_F(ClientTest, ModelCommandsThatDoNotFitFailAlone) {
  struct Case {
    const char* name;
    QString cmd;
    QVariant payload;
    std::function<void(Probe&)> call;
  };
  QVariantMap detail = modelFixture("FlowOrderDetailModel");
  // The detail fixture with its score field removed.
  detail.remove("score");
  // The playInfo here holds only pageNo, too little to fill its model.
  QVariantMap from{{"allCount", 1}, {"playInfo", QVariantMap{{"pageNo", 1}}}};
  const Case cases[] = {
      {"FlowOrderDetail missing score", "FlowOrderDetail", detail,
       [](Probe& p) {
         WebService::sharedInstance().asyncRequestFlowOrderDetailWithID(
             1, 0, [&p](const FlowOrderDetailModel&) { p.add("success"); }, p.failure());
       }},
      {"PlayFromList playInfo short", "PlayFromList", from,
       [](Probe& p) {
         WebService::sharedInstance().asyncRequestPlayFromListWithdoType(
             1, 1, [&p](qint64, qint64, qint64, const PlayInfo&) { p.add("success"); }, p.failure());
       }},
      {"FlowPay without adInfo", "FlowPay", QVariantMap{{"flowUrl", "http://x"}},
       [](Probe& p) {
         WebService::sharedInstance().asyncReqeustFlowPayWithCmd(
             [&p](const AdInfoModel&, const QVariant&) { p.add("success"); }, p.failure());
       }},
      {"CustomerDetail payload a list", "CustomerDetail", QVariantList{1, 2},
       [](Probe& p) {
         WebService::sharedInstance().asyncRequstCustomerDetailWithCDM(
             [&p](const UserMsgInfoModel&) { p.add("success"); }, p.failure());
       }},
      {"MessageList elements an object", "MessageList", QVariantMap{{"elements", QVariantMap{}}},
       [](Probe& p) {
         WebService::sharedInstance().asyncReqeutMessageListPageNo(
             1, [&p](const MessageListModel&, qint64, qint64, qint64) { p.add("success"); }, p.failure());
       }},
  };
  for (const Case& c : cases) {
    answer(c.cmd, 0, c.payload);
    Probe probe;
    c.call(probe);
    // One event only proves the failure arrived; the release wait below shows that no success
    // follows.
    ASSERT_TRUE(probe.waitFor(1)) << c.name;
    // Once the request let its callbacks go, a wrongly following success would have shown.
    ASSERT_TRUE(probe.waitUntilReleased()) << c.name;
    EXPECT_EQ(probe.names(), QStringList{"failure"}) << c.name;
    // Only the domain is checked, because the kind of mismatch differs from case to case.
    EXPECT_EQ(probe.at(0).error.domain.toString(), ModelError::kDomain) << c.name;
  }
}

}  // namespace
