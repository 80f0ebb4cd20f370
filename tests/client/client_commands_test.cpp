// Every command operation against the stand-in server, through real envelopes over loopback: the
// exact parameter set that arrived (names, texts versus numbers, "%ld"/"%d"/"%lu", fixed values),
// the command word and the token, and the values the caller's success callback received.
#include <QRegularExpression>
#include <QSysInfo>

#include <limits>

#include "core/util/CommonUtil.h"
#include "core/util/KestrunKeyChainUtil.h"
#include "server/CommandRegistry.h"
#include "tests/client/ClientHarness.h"
#include "tests/support/Settle.h"

using namespace clienttest;

namespace {

// Set as the profile's access token in the table test. It must come back both as the request's
// header token and as the accessToken parameter.
const QString kToken = QStringLiteral("tok-table-0001");
const QString kMobile = QStringLiteral("13800138000");

// A value in a canonical JSON text, so that numbers compare by value whatever their C++ type and
// texts never equal numbers.
QByteArray canon(const QVariant& value) { return jsonText(QVariantList{value}); }

// The full parameter set one command must arrive with: 13 common members plus "cmd", with the
// command's own members laid over them. The device id is read from the keychain the same way the
// client reads it. Common numbers such as pageNo 1 are numbers, so an own "pageNo" of "2" replaces
// them with text, and canon then tells the two apart.
QVariantMap expectedParams(const QString& cmd, const QVariantMap& own) {
  const QString deviceId = CommonUtil::getGUIDFromKeychain();
  QVariantMap params{
      {"appVersion", 410},
      {"osVersion", QSysInfo::productVersion()},
      {"clientType", 4},
      {"phoneModel", QSysInfo::kernelType()},
      {"accessToken", kToken},
      {"pageNo", 1},
      {"pageSize", 10},
      {"mobile", kMobile},
      {"ismi", ""},
      {"imei", deviceId},
      {"deviceId", deviceId},
      {"channelCode", 0},
      {"networkType", 1},
      {"cmd", cmd},
  };
  // QMap::insert replaces an existing key, so a command's own pageNo overrides the common one
  // instead of being added beside it.
  for (auto it = own.begin(); it != own.end(); ++it) params.insert(it.key(), it.value());
  return params;
}

// Success callbacks that record what they were given as a list of values.
WebService::PayloadSuccess payload(Probe& p) {
  // Wraps the single value in a one-element list, so rows such as PlayBind expect {"text"} and not
  // the bare text.
  return [&p](const QVariant& value) { p.add("success", QVariantList{value}); };
}
WebService::Done none(Probe& p) {
  // Records an empty list; the rows for commands with nothing to hand on expect {}.
  return [&p] { p.add("success", QVariantList{}); };
}
// The payload and the reply's own description ("ok" in the table's answers).
WebService::AnswerSuccess described(Probe& p) {
  // A missing description becomes an invalid QVariant, which canon writes as JSON null. An example
  // is the MessagePushScore row's {QVariant(), "ok"}.
  return [&p](const WebService::Answer& answer) {
    p.add("success", QVariantList{answer.payload, answer.description ? QVariant(*answer.description) : QVariant()});
  };
}
template <class M>
WebService::ModelSuccess<M> model(Probe& p) {
  // The model is turned back into a map, so each row checks a round trip: the fixture payload goes
  // into the model and the map that comes out must equal the fixture.
  return [&p](const M& m) { p.add("success", QVariantList{ModelMapper::toMap(m)}); };
}
template <class M>
WebService::PagedListSuccess<M> pagedList(Probe& p) {
  // The list first, then pageNo, totalPages and totalCount, matching the order of the paged()
  // payload.
  return [&p](const std::vector<M>& list, qint64 pageNo, qint64 totalPages, qint64 totalCount) {
    p.add("success", QVariantList{ModelMapper::toList(list), pageNo, totalPages, totalCount});
  };
}
template <class M>
WebService::PagedModelSuccess<M> pagedModel(Probe& p) {
  return [&p](const M& m, qint64 pageNo, qint64 totalPages, qint64 totalCount) {
    p.add("success", QVariantList{ModelMapper::toMap(m), pageNo, totalPages, totalCount});
  };
}
// The three card values in the order the callback gives them: number, password, description.
WebService::CardSuccess card(Probe& p) {
  return [&p](const QVariant& number, const QVariant& password, const QVariant& desc) {
    p.add("success", QVariantList{number, password, desc});
  };
}

// A paged reply payload whose list is under "elements" beside the three paging numbers.
QVariantMap paged(const QVariantList& elements, int pageNo, int totalPages, int totalCount) {
  return QVariantMap{
      {"elements", elements}, {"pageNo", pageNo}, {"totalPages", totalPages}, {"totalCount", totalCount}};
}

struct CommandCase {
  const char* name;
  QString cmd;
  std::function<void(WebService&, Probe&)> call;
  QVariantMap own;        // the command's own parameters as they must arrive
  QVariant payload;       // the reply's "data"; invalid for none
  QVariantList expected;  // what success must receive

  // Lets gtest print a failing case by its name instead of the bytes of the struct.
  friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }
};

// Reads the fixtures afresh on every call. It is called both to instantiate the table and to check
// that the table covers every command word.
std::vector<CommandCase> commandCases() {
  const QVariantMap flowList = modelFixture("FlowListModel");
  const QVariantMap history = modelFixture("FlowTradingHistoryModel");
  const QVariantMap adInfo = modelFixture("AdInfoModel");
  const QVariantMap agio = modelFixture("AgioListModel");
  const QVariantMap follow = modelFixture("FollowListModel");
  const QVariantMap playInfo = modelFixture("PlayInfo");
  const QVariantMap playTo = modelFixture("PlayToListModel");
  const QVariantMap scoreHistory = modelFixture("CustomerScoreHistoryModel");
  QVariantMap scoreHistoryPayload = scoreHistory;
  scoreHistoryPayload.insert("totalPages", 3);  // read beside the model, which has no such field
  const QVariantMap feedback = modelFixture("CustomerFeedbackPost");
  const QVariantMap messages = modelFixture("MessageListModel");
  // The payload keys are named, but the callback receives the values by position. Both SMS card
  // commands use the same pair.
  const QVariantMap cardPayload{{"number", "8613900000001"}, {"password", "7788"}, {"desc", "充值卡已发放"}};
  const QVariantList cardValues{"8613900000001", "7788", "充值卡已发放"};

  return {
      {"SmsVcode",
       "SmsVcode",
       [](WebService& ws, Probe& p) { ws.asyncGetVcode("13912345678", 2, described(p), p.failure()); },
       {{"mobile", "13912345678"}, {"sendNum", 2}},
       "短信已发送",
       {"短信已发送", "ok"}},
      {"FlowList",
       "FlowList",
       [](WebService& ws, Probe& p) {
         // The number 3 arrives as the text "3". Nearly every numeric argument in this table
         // travels as text.
         ws.asyncRequestFlowCenterWithCategoryId(3, model<FlowListModel>(p), p.failure());
       },
       {{"categoryId", "3"}},
       flowList,
       {flowList}},
      {"OrderFlowScore",
       "OrderFlowScore",
       [](WebService& ws, Probe& p) {
         // The payload mixes a number (12) and a text ("34"), and the callback gets 12 and 34 as
         // numbers. Its third value is absent from the payload and comes as 0.
         ws.asyncRequestOrderFlowScore(
             [&p](qint64 a, qint64 b, qint64 c) {
               p.add("success", QVariantList{a, b, c});
             },
             p.failure());
       },
       {},
       QVariantMap{{"orderScore", 12}, {"monthScore", "34"}},
       {12, 34, 0}},
      {"OrderFlowScorePost",
       "OrderFlowScorePost",
       [](WebService& ws, Probe& p) { ws.asyncRequestOrderFlowScorePost(none(p), p.failure()); },
       {},
       QVariant(),
       {}},
      {"FlowOrderStorePost",
       "FlowOrderStorePost",
       [](WebService& ws, Probe& p) { ws.asyncRequestFlowOrderStorePostWithReceiveId(77, none(p), p.failure()); },
       {{"receiveId", "77"}},
       QVariant(),
       {}},
      {"FlowOrderDetail",
       "FlowOrderDetail",
       [](WebService& ws, Probe& p) {
         // Negative ids travel as text too: -1 arrives as "-1".
         ws.asyncRequestFlowOrderDetailWithID(5, -1, model<FlowOrderDetailModel>(p), p.failure());
       },
       {{"id", "5"}, {"msgId", "-1"}},
       modelFixture("FlowOrderDetailModel"),
       {modelFixture("FlowOrderDetailModel")}},
      {"FlowExchangeDetail",
       "FlowExchangeDetail",
       [](WebService& ws, Probe& p) {
         ws.asyncRequestFlowExchangeDetailWithID(6, 0, model<FlowExchangeDetailModel>(p), p.failure());
       },
       {{"id", "6"}, {"msgId", "0"}},
       modelFixture("FlowExchangeDetailModel"),
       {modelFixture("FlowExchangeDetailModel")}},
      {"FlowTradingHistory_page2",
       "FlowTradingHistory",
       [](WebService& ws, Probe& p) {
         // The paging numbers handed on (2, 4, 31) come from the reply. The request's own pageNo
         // "2" replaces the common 1.
         ws.asyncRequetFlowTradingHistoryListWithId(9, 2, 2, pagedList<FlowTradingHistoryModel>(p), p.failure());
       },
       {{"pageNo", "2"}, {"id", "9"}, {"optType", "2"}},
       paged({history, history}, 2, 4, 31),
       {QVariantList{history, history}, 2, 4, 31}},
      {"FlowPay",
       "FlowPay",
       [](WebService& ws, Probe& p) {
         // The ad info goes through the model mapper, while flowUrl is handed on as it was in the
         // payload.
         ws.asyncReqeustFlowPayWithCmd(
             [&p](const AdInfoModel& m, const QVariant& url) {
               p.add("success", QVariantList{ModelMapper::toMap(m), url});
             },
             p.failure());
       },
       {},
       QVariantMap{{"adInfo", adInfo}, {"flowUrl", "http://127.0.0.1/pay"}},
       {adInfo, "http://127.0.0.1/pay"}},
      {"FlowOrderValidate",
       "FlowOrderValidate",
       [](WebService& ws, Probe& p) {
         // "verifyType" comes as the text "2" but must reach the callback as the number 2. canon
         // would tell the text from the number.
         ws.asyncRequstFlowOrderValidateWithFlowId(
             11,
             [&p](const QVariant& image, qint64 d, qint64 v) {
               p.add("success", QVariantList{image, d, v});
             },
             p.failure());
       },
       {{"flowId", "11"}},
       QVariantMap{{"imageData", "iVBORw0KGgo="}, {"isDisplay", 1}, {"verifyType", "2"}},
       {"iVBORw0KGgo=", 1, 2}},
      {"FlowOrderPost",
       "FlowOrderPost",
       [](WebService& ws, Probe& p) { ws.asyncRequstFlowOrderPostWithFlowId(12, "ab12", 1, 0, card(p), p.failure()); },
       {{"flowId", "12"}, {"authCode", "ab12"}, {"verifyType", "1"}, {"relationId", "0"}},
       cardPayload,
       cardValues},
      {"FlowExchangePost",
       "FlowExchangePost",
       [](WebService& ws, Probe& p) { ws.asyncRequstFlowExchangePostWithFlowId(13, card(p), p.failure()); },
       {{"flowId", "13"}},
       cardPayload,
       cardValues},
      {"DiscountProductList",
       "DiscountProductList",
       [](WebService& ws, Probe& p) {
         // The list is read from the payload's "agioList" member.
         ws.asyncRequetDiscountProductListWithagioType(
             1,
             [&p](const std::vector<AgioListModel>& list) {
               p.add("success", QVariantList{ModelMapper::toList(list)});
             },
             p.failure());
       },
       {{"agioType", "1"}},
       QVariantMap{{"agioList", QVariantList{agio, agio}}},
       {QVariantList{agio, agio}}},
      {"DiscountAccessNum",
       "DiscountAccessNum",
       [](WebService& ws, Probe& p) { ws.asyncRequetDiscountAccessNumWithagioID(21, none(p), p.failure()); },
       {{"id", "21"}},
       QVariant(),
       {}},
      {"AgioPraise",
       "AgioPraise",
       [](WebService& ws, Probe& p) { ws.asyncRequetAgioPraiseagioID(22, none(p), p.failure()); },
       {{"agioId", "22"}},
       QVariant(),
       {}},
      {"PlayHome",
       "PlayHome",
       [](WebService& ws, Probe& p) { ws.asyncRequetPlayHomeWithCmd(model<PlayHomeModel>(p), p.failure()); },
       {},
       modelFixture("PlayHomeModel"),
       {modelFixture("PlayHomeModel")}},
      {"PlayList",
       "PlayList",
       [](WebService& ws, Probe& p) {
         // The first argument becomes doType "4" and the second becomes pageNo "3".
         ws.asyncReqeutPlayListWithDoType(4, 3, pagedList<FollowListModel>(p), p.failure());
       },
       {{"doType", "4"}, {"pageNo", "3"}},
       paged({follow}, 3, 3, 21),
       {QVariantList{follow}, 3, 3, 21}},
      {"PlayBind",
       "PlayBind",
       [](WebService& ws, Probe& p) {
         // The payload is a bare text and is handed on unchanged.
         ws.asyncRequestPlayBindWithplayId("p-9", 1, "13700001111", payload(p), p.failure());
       },
       {{"playId", "p-9"}, {"doType", "1"}, {"toMobile", "13700001111"}},
       "邀请你一起赚流量",
       {"邀请你一起赚流量"}},
      {"PlayFromList",
       "PlayFromList",
       [](WebService& ws, Probe& p) {
         // Here the first argument is doType (2) and the second is pageNo (1). The three counts
         // and the play info come from separate payload members.
         ws.asyncRequestPlayFromListWithdoType(
             2, 1,
             [&p](qint64 all, qint64 month, qint64 week, const PlayInfo& info) {
               p.add("success", QVariantList{all, month, week, ModelMapper::toMap(info)});
             },
             p.failure());
       },
       {{"pageNo", "1"}, {"doType", "2"}},
       QVariantMap{{"allCount", 5}, {"monthCount", 3}, {"weekCount", 1}, {"playInfo", playInfo}},
       {5, 3, 1, playInfo}},
      {"PlayToList_kind_not_sent",
       "PlayToList",
       [](WebService& ws, Probe& p) {
         // The first argument, 3, is not sent at all: only pageNo "2" is added to the common
         // members.
         ws.asyncReqeutPlayToListWithDoType(3, 2, pagedList<PlayToListModel>(p), p.failure());
       },
       {{"pageNo", "2"}},
       paged({playTo, playTo}, 2, 2, 12),
       {QVariantList{playTo, playTo}, 2, 2, 12}},
      {"PlaySmsSend",
       "PlaySmsSend",
       [](WebService& ws, Probe& p) { ws.asyncRequetPlaySmsSendWithMoblie("13700002222", none(p), p.failure()); },
       {{"toMobile", "13700002222"}},
       QVariant(),
       {}},
      {"ShareList410",
       "ShareList410",
       [](WebService& ws, Probe& p) {
         ws.asyncReqeustShareList410WithPageNo(2, model<ShareListModel>(p), p.failure());
       },
       {{"pageNo", "2"}},
       modelFixture("ShareListModel"),
       {modelFixture("ShareListModel")}},
      {"ShareWayList_objId_low_32_bits",
       "ShareWayList",
       [](WebService& ws, Probe& p) {
         // Only the low 32 bits of objId are sent. 0x100000007 has 7 in its low 32 bits, so "7"
         // arrives.
         ws.ShareTypeListWithSourceCode(205, 0x100000007LL, model<ShareTypeListResponse>(p), p.failure());
       },
       {{"sourceCode", "205"}, {"objId", "7"}},
       modelFixture("ShareTypeListResponse"),
       {modelFixture("ShareTypeListResponse")}},
      {"ShareRecordPost_null_name",
       "ShareRecordPost",
       [](WebService& ws, Probe& p) {
         // 2147483648 is 2^31, and its low 32 bits read as a signed number give "-2147483648". A
         // missing name travels as "(null)", and an empty account travels as an empty text.
         ws.ShareRecordSaveWithObjId(2147483648LL, std::nullopt, 201, 3, 4, QString(""), 0, payload(p), p.failure());
       },
       {{"objId", "-2147483648"},
        {"objName", "(null)"},
        {"sourceCode", "201"},
        {"shareTypeId", "3"},
        {"shareConfigId", "4"},
        {"account", ""},
        {"type", "0"}},
       QVariantMap{{"desc", "分享成功,获得5智慧豆"}},
       {"分享成功,获得5智慧豆"}},
      {"ShareRecordPost_sms",
       "ShareRecordPost",
       [](WebService& ws, Probe& p) {
         // A reply without "desc" hands an invalid QVariant to the callback, which canon writes as
         // null.
         ws.ShareRecordSaveWithObjId(15, QString("流量红包"), 205, 6, 8, QString("13700000000"), 3, payload(p),
                                     p.failure());
       },
       {{"objId", "15"},
        {"objName", "流量红包"},
        {"sourceCode", "205"},
        {"shareTypeId", "6"},
        {"shareConfigId", "8"},
        {"account", "13700000000"},
        {"type", "3"}},
       QVariantMap{},
       {QVariant()}},
      {"CustomerInfoPost",
       "CustomerInfoPost",
       [](WebService& ws, Probe& p) {
         // Every argument arrives as text, including the numeric ids such as the province and
         // city.
         ws.asyncRequestCustomerInfoPostWithName("小明", "王小明", 1, "1990-01-02", "10001", "a@b.cn", "一中", "跑步",
                                                 3, 4, 5, 110000, 110100, "长安街1号", "13700004444", none(p),
                                                 p.failure());
       },
       {{"nickName", "小明"},
        {"realName", "王小明"},
        {"sex", "1"},
        {"birthday", "1990-01-02"},
        {"qq", "10001"},
        {"email", "a@b.cn"},
        {"school", "一中"},
        {"userLike", "跑步"},
        {"constellId", "3"},
        {"zodiacId", "4"},
        {"jobTypeId", "5"},
        {"provinceId", "110000"},
        {"cityId", "110100"},
        {"address", "长安街1号"},
        {"contactNumber", "13700004444"}},
       QVariant(),
       {}},
      {"CustomerDetail",
       "CustomerDetail",
       [](WebService& ws, Probe& p) { ws.asyncRequstCustomerDetailWithCDM(model<UserMsgInfoModel>(p), p.failure()); },
       {},
       QVariantMap{{"userInfo", modelFixture("UserMsgInfoModel")}},
       {modelFixture("UserMsgInfoModel")}},
      {"Authc",
       "Authc",
       [](WebService& ws, Probe& p) {
         // The verification code and the secret are both sent exactly as given.
         ws.asyncLoginWithvcode("654321", "sec-1", model<LoginResponse>(p), p.failure());
       },
       {{"vcode", "654321"}, {"secret", "sec-1"}},
       modelFixture("LoginResponse"),
       {modelFixture("LoginResponse")}},
      {"Home",
       "Home",
       [](WebService& ws, Probe& p) { ws.asyncHomePageWithisNew(1, model<homeModel>(p), p.failure()); },
       {{"isNew", "1"}},
       modelFixture("homeModel"),
       {modelFixture("homeModel")}},
      {"FlowQueryNew",
       "FlowQueryNew",
       [](WebService& ws, Probe& p) { ws.asyncFlowDetailPagesuccess(model<FlowQueryNewModel>(p), p.failure()); },
       {},
       modelFixture("FlowQueryNewModel"),
       {modelFixture("FlowQueryNewModel")}},
      {"TicketListNew",
       "TicketListNew",
       [](WebService& ws, Probe& p) { ws.asyncFlowTicketPagesuccess(model<TicketListNewModel>(p), p.failure()); },
       {},
       modelFixture("TicketListNewModel"),
       {modelFixture("TicketListNewModel")}},
      {"TicketUse",
       "TicketUse",
       [](WebService& ws, Probe& p) { ws.asyncTicketUsePageticketId(31, 2, "13700003333", none(p), p.failure()); },
       {{"ticketId", "31"}, {"useType", "2"}, {"sendMobile", "13700003333"}},
       QVariant(),
       {}},
      {"DailySignInfo",
       "DailySignInfo",
       [](WebService& ws, Probe& p) { ws.asyncDailySignInfosuccess(model<DailySignInfo>(p), p.failure()); },
       {},
       modelFixture("DailySignInfo"),
       {modelFixture("DailySignInfo")}},
      {"DailySignPost",
       "DailySignPost",
       [](WebService& ws, Probe& p) { ws.asyncDailySignPostsuccess(model<DailySignPostModel>(p), p.failure()); },
       {},
       modelFixture("DailySignPostModel"),
       {modelFixture("DailySignPostModel")}},
      {"CustomerScoreHistory",
       "CustomerScoreHistory",
       [](WebService& ws, Probe& p) {
         // pageNo and totalCount are the reply's own values, not the 2 that was asked for.
         // totalPages (3) is read from beside the model.
         ws.asyncReqeutCustomerScoreHistoryPageNo(2, pagedModel<CustomerScoreHistoryModel>(p), p.failure());
       },
       {{"pageNo", "2"}},
       scoreHistoryPayload,
       {scoreHistory, scoreHistory.value("pageNo"), 3, scoreHistory.value("totalCount")}},
      {"CustomerFeedbackList",
       "CustomerFeedbackList",
       [](WebService& ws, Probe& p) {
         // All three paging numbers come from the fixture payload itself.
         ws.asyncReqeutCustomerFeedbackListPageNo(3, pagedModel<CustomerFeedbackPost>(p), p.failure());
       },
       {{"pageNo", "3"}},
       feedback,
       {feedback, feedback.value("pageNo"), feedback.value("totalPages"), feedback.value("totalCount")}},
      {"CustomerFeedbackPost",
       "CustomerFeedbackPost",
       [](WebService& ws, Probe& p) {
         // The client version is sent as the caller gave it.
         ws.asyncCustomerFeedbackPostaskContent("怎么订购?", "4.1.0", none(p), p.failure());
       },
       {{"askContent", "怎么订购?"}, {"clientVersion", "4.1.0"}},
       QVariant(),
       {}},
      {"Logout",
       "Logout",
       [](WebService& ws, Probe& p) { ws.loginoutSuccess(none(p), p.failure()); },
       {},
       QVariant(),
       {}},
      {"MessageList",
       "MessageList",
       [](WebService& ws, Probe& p) {
         // The callback's paging numbers are the reply's, read from the same payload as the model.
         ws.asyncReqeutMessageListPageNo(1, pagedModel<MessageListModel>(p), p.failure());
       },
       {{"pageNo", "1"}},
       messages,
       {messages, messages.value("pageNo"), messages.value("totalPages"), messages.value("totalCount")}},
      {"CustomerPushAccountPost",
       "CustomerPushAccountPost",
       [](WebService& ws, Probe& p) { ws.asyncBindBaiduPushChannelId("chan-1", "user-2", none(p), p.failure()); },
       {{"channel", "chan-1"}, {"machine", "user-2"}},
       QVariant(),
       {}},
      {"MessageDelete",
       "MessageDelete",
       [](WebService& ws, Probe& p) { ws.asyncMessageDeleteWithmsgId(41, none(p), p.failure()); },
       {{"msgId", "41"}},
       QVariant(),
       {}},
      {"MessageReadAllPost",
       "MessageReadAllPost",
       [](WebService& ws, Probe& p) { ws.asyncMessageReadAllPostWithmsgId(42, none(p), p.failure()); },
       {{"id", "42"}},
       QVariant(),
       {}},
      {"MessageDetail",
       "MessageDetail",
       [](WebService& ws, Probe& p) { ws.asyncMessageDetailWithmsgId(43, model<MessageListElements>(p), p.failure()); },
       {{"msgId", "43"}},
       modelFixture("MessageListElements"),
       {modelFixture("MessageListElements")}},
      {"MessagePushScore",
       "MessagePushScore",
       [](WebService& ws, Probe& p) { ws.asyncMessagePushScoreWithmsgId(44, described(p), p.failure()); },
       {{"msgId", "44"}},
       QVariant(),
       {QVariant(), "ok"}},
  };
}

class CommandTable : public ClientTest, public ::testing::WithParamInterface<CommandCase> {};

// Signs in with the table's token and mobile, then has the server answer the row's command with
// code 0 and its payload. The test expects exactly one callback, a success delivered off the main
// thread, and exactly one recorded request under the word.
TEST_P(CommandTable, SendsItsParametersAndHandsOnThePayload) {
  const CommandCase& c = GetParam();
  UserProfile::sharedInstance().setAccessToken(kToken);
  UserProfile::sharedInstance().setMobile(kMobile);
  answer(c.cmd, 0, c.payload);

  Probe probe;
  c.call(WebService::sharedInstance(), probe);
  ASSERT_TRUE(probe.waitFor(1));

  const auto events = probe.events();
  ASSERT_EQ(events.size(), 1u);
  ASSERT_EQ(events[0].name, QStringLiteral("success")) << events[0].error.description.toStdString();
  EXPECT_FALSE(events[0].onMainThread);
  EXPECT_EQ(canon(events[0].value), canon(c.expected));

  const auto requests = server->control().requests(c.cmd);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].token, kToken);
  // The parameters are compared as canonical JSON, so a text "3" never passes for a number 3, and
  // a missing or extra member fails.
  EXPECT_EQ(canon(requests[0].params), canon(expectedParams(c.cmd, c.own)));
}

// Test names come from CommandCase::name, which is why the rows sharing a command word carry
// suffixes.
INSTANTIATE_TEST_SUITE_P(AllCommands, CommandTable, ::testing::ValuesIn(commandCases()),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                           return std::string(info.param.name);
                         });

// The table exercises every command word the interface has: the stand-in server's list of them.
TEST(CommandVocabulary, TableCoversEveryCommandWord) {
  QSet<QString> tabled;
  for (const CommandCase& c : commandCases()) tabled.insert(c.cmd);
  const QStringList served = CommandRegistry::standard().commands();
  for (const QString& word : served) EXPECT_TRUE(tabled.contains(word)) << word.toStdString();
  EXPECT_EQ(QSet<QString>(served.begin(), served.end()), tabled);
}

}  // namespace

namespace {

// What arrived for one request made through the common path.
TestControl::RecordedRequest sendThroughCommonPath(InterfaceServer& server, const std::optional<QString>& cmd,
                                                   const QVariantMap& params) {
  // Waits for one callback, success or failure, then takes the one request the server recorded.
  // When none was recorded it returns an empty record, so the caller's checks fail instead of
  // reading past an empty list.
  Probe probe;
  WebService::sharedInstance().commonAsyncRequestCmd(
      cmd, params, [&](const QVariant&) { probe.add("success"); }, probe.failure());
  EXPECT_TRUE(probe.waitFor(1));
  const auto all = server.control().requests();
  EXPECT_EQ(all.size(), 1u);
  return all.empty() ? TestControl::RecordedRequest{} : all.back();
}

// The caller's "cmd" of "Other" replaces the word passed in, so the answer is set for "Other". The
// caller's pageNo keeps its text form and networkType 4 replaces 1, while pageSize keeps the
// common 10.
TEST_F(ClientTest, CallersMembersWinOverTheCommonOnes) {
  answer("Other", 0, QVariant());
  const auto request =
      sendThroughCommonPath(*server, QStringLiteral("Home"), {{"cmd", "Other"}, {"pageNo", "7"}, {"networkType", 4}});
  EXPECT_EQ(request.cmd, QStringLiteral("Other"));
  EXPECT_EQ(canon(request.params.value("pageNo")), canon("7"));
  EXPECT_EQ(canon(request.params.value("networkType")), canon(4));
  EXPECT_EQ(canon(request.params.value("pageSize")), canon(10));
}

TEST_F(ClientTest, NoCommandWordMeansNoCmdMember) {
  const auto request = sendThroughCommonPath(*server, std::nullopt, {{"isNew", "0"}});
  EXPECT_FALSE(request.params.contains("cmd"));
  // No answer is set here; the check concerns only what the server recorded.
  EXPECT_EQ(request.params.size(), 14);  // the 13 common members and the caller's one
}

// SetUp reset the profile, so this first request goes out signed out: the parameter carries the
// placeholder token and an empty mobile.
TEST_F(ClientTest, SessionMembersSignedOutAndWithAnEmptyToken) {
  answer("Home", 0, QVariant());
  auto request = sendThroughCommonPath(*server, QStringLiteral("Home"), {});
  EXPECT_EQ(canon(request.params.value("accessToken")), canon("000000000"));
  EXPECT_EQ(canon(request.params.value("mobile")), canon(""));
  EXPECT_FALSE(request.token.has_value());  // the header carries the placeholder

  server->control().clearRequests();
  UserProfile::sharedInstance().setAccessToken(QStringLiteral(""));
  request = sendThroughCommonPath(*server, QStringLiteral("Home"), {});
  EXPECT_EQ(canon(request.params.value("accessToken")), canon(""));
  EXPECT_EQ(request.token, QStringLiteral(""));  // an empty token is a token
}

// The id must be 32 upper-case hex digits, be the same under "imei" and "deviceId", and be
// identical across requests and to the keychain item.
TEST_F(ClientTest, DeviceIdentifierTravelsTwiceAndStaysTheSame) {
  answer("Home", 0, QVariant());
  const auto first = sendThroughCommonPath(*server, QStringLiteral("Home"), {});
  server->control().clearRequests();
  const auto second = sendThroughCommonPath(*server, QStringLiteral("Home"), {});
  const QString id = first.params.value("imei").toString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(id).hasMatch()) << id.toStdString();
  EXPECT_EQ(first.params.value("deviceId").toString(), id);
  EXPECT_EQ(second.params.value("imei").toString(), id);
  EXPECT_EQ(CommonUtil::getGUIDFromKeychain(), id);

  // Read from the keychain for every request, nothing kept in memory: once the item is gone, the
  // next request makes, stores and carries a new identifier.
  KestrunKeyChainUtil::deleteGUID();
  server->control().clearRequests();
  const auto third = sendThroughCommonPath(*server, QStringLiteral("Home"), {});
  const QString renewed = third.params.value("imei").toString();
  EXPECT_NE(renewed, id);
  EXPECT_EQ(third.params.value("deviceId").toString(), renewed);
  EXPECT_EQ(KestrunKeyChainUtil::getGUIDFromKeyChain().toString(), renewed);
}

// Each case must end in one failure callback with a description and two "failed with error: " log
// lines, and the server must have recorded nothing.
TEST_F(ClientTest, NothingIsSentWhenNoEnvelopeCanBeMade) {
  struct Case {
    const char* name;
    std::optional<QString> token;
    QVariantMap params;
  };
  const Case cases[] = {
      // The envelope's three-digit length field cannot describe a header this long.
      {"token too long", QString(600, u'a'), {}},
      // JSON has no form for this number.
      {"not JSON", std::nullopt, {{"x", std::numeric_limits<double>::quiet_NaN()}}},
  };
  for (const Case& c : cases) {
    // The NaN case passes std::nullopt, so it also runs signed out.
    UserProfile::sharedInstance().setAccessToken(c.token);
    // Made inside the loop: its first base flushes queued console lines, so lines of the previous
    // case are not counted.
    LogCapture log;
    Probe probe;
    WebService::sharedInstance().commonAsyncRequestCmd(
        QStringLiteral("Home"), c.params, [&](const QVariant&) { probe.add("success"); }, probe.failure());
    ASSERT_TRUE(probe.waitFor(1)) << c.name;
    EXPECT_EQ(probe.at(0).name, QStringLiteral("failure")) << c.name;
    EXPECT_FALSE(probe.at(0).error.description.isEmpty()) << c.name;
    EXPECT_EQ(log.count("failed with error: "), 2) << c.name;
    flowtest::settleReplies();
    EXPECT_TRUE(server->control().requests().empty()) << c.name;
  }
}

}  // namespace
