// The error values of the server client, row by row, and the side effects every readable reply
// has on the profile: the message count, the last description and the bean score.
#include "core/crypto/EnvelopeCipher.h"
#include "core/model/ModelError.h"
#include "core/service/EncrypteWrapper.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PropertyList.h"
#include "tests/client/ClientHarness.h"
#include "tests/support/Wait.h"

using namespace clienttest;

namespace {

// Runs "Home" (a model command) and returns the one callback it made.
Probe::Event homeOutcome() {
  Probe probe;
  WebService::sharedInstance().asyncHomePageWithisNew(
      0, [&](const homeModel&) { probe.add("success"); }, probe.failure());
  return probe.onlyEvent();
}

// ---- The error table against the stand-in server ----

struct ErrorCase {
  const char* name;
  std::function<void(TestControl::Override&)> setUp;
  QVariant domain;
  long code;
  QString description;
  const char* logLine;  // a console line this failure writes

  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

const QString kHttpText = QStringLiteral("无法连接到服务器,请检查网络或稍后再试");

std::vector<ErrorCase> errorCases() {
  auto status = [](int code, QByteArray body = QByteArray()) {
    return [code, body](TestControl::Override& o) {
      o.httpStatus = code;
      o.httpBody = body;
    };
  };
  return {
      {"http400", status(400), "Http response", 400, kHttpText, "failed with error: "},
      {"http403", status(403), "Http response", 403, kHttpText, "failed with error: "},
      {"http404", status(404), "Http response", 404, kHttpText, "failed with error: "},
      {"http500", status(500), "Http response", 500, kHttpText, "failed with error: "},
      {"http502_html", status(502, "<html><body>Bad Gateway</body></html>"), "Http response", 502, kHttpText,
       "failed with error: "},
      {"undecipherable", [](TestControl::Override& o) { o.brokenBody = true; }, "WebService response", -2,
       "返回数据错误", "Response can't be parsed!"},
      {"image_code_1010",
       [](TestControl::Override& o) {
         o.respCode = 1010;
         o.respDesc = "图片验证码";
         o.data = QVariantMap{{"imageData", "R0lGODlhAQABAAAAACw="}};
       },
       "WebService response", 1010, "R0lGODlhAQABAAAAACw=", "responseData: "},
      {"code_with_text_payload",
       [](TestControl::Override& o) {
         o.respCode = 3001;
         o.respDesc = "好友已被邀请";
         o.data = "快来和我一起赚流量吧";
       },
       "快来和我一起赚流量吧", 3001, "好友已被邀请", "responseData: "},
      {"code_with_object_payload",
       [](TestControl::Override& o) {
         o.respCode = 2001;
         o.respDesc = "处理中";
         o.data = QVariantMap{{"ticketId", 7}};
       },
       QVariantMap{{"ticketId", 7}}, 2001, "处理中", "responseData: "},
      {"code_without_payload",
       [](TestControl::Override& o) {
         o.respCode = 9006;
         o.respDesc = "本月订购已达上限";
       },
       QVariant(), 9006, "本月订购已达上限", "responseData: "},
  };
}

class ErrorTable : public ClientTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorTable, ReachesTheFailureCallback) {
  const ErrorCase& c = GetParam();
  TestControl::Override o;
  c.setUp(o);
  server->control().setOverride("Home", o);
  LogCapture log;

  const Probe::Event outcome = homeOutcome();
  EXPECT_EQ(outcome.name, QStringLiteral("failure"));
  EXPECT_FALSE(outcome.onMainThread);
  EXPECT_EQ(jsonText(QVariantList{outcome.error.domain}), jsonText(QVariantList{c.domain}));
  EXPECT_EQ(outcome.error.code, c.code);
  EXPECT_EQ(outcome.error.description, c.description);
  EXPECT_GE(log.count(QString::fromUtf8(c.logLine)), 1) << log.all().toStdString();
  // None of these is an expired session.
  kit::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(ui->presentations.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, ErrorTable, ::testing::ValuesIn(errorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(ClientTest, TransportFailureKeepsCurlsCodeAndIsLoggedTwice) {
  int closedPort = 0;
  {
    RawServer gone;
    closedPort = gone.port();
  }
  WebService::sharedInstance().setServerAddress(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
  LogCapture log;
  const Probe::Event outcome = homeOutcome();
  EXPECT_EQ(outcome.name, QStringLiteral("failure"));
  EXPECT_EQ(outcome.error.domain.toString(), QStringLiteral("CurlError"));
  EXPECT_EQ(outcome.error.code, 7);  // could not connect
  // The user is told in the phone's words; libcurl's own text stays in the log.
  EXPECT_EQ(outcome.error.description, QStringLiteral("未能连接到服务器。"));
  EXPECT_EQ(log.count(QStringLiteral("Couldn't connect to server")), 1) << log.all().toStdString();
  // Once in the POST and once in the request block.
  EXPECT_EQ(log.count(QStringLiteral("failed with error: 未能连接到服务器。")), 2) << log.all().toStdString();
}

TEST_F(ClientTest, DecipheredReplyThatIsNotJsonIsAnUnreadableReplyAndTheLogKeepsTheReadersError) {
  TestControl::Override o;
  o.nonJsonBody = true;
  server->control().setOverride("Home", o);
  LogCapture log;
  const Probe::Event outcome = homeOutcome();
  EXPECT_EQ(outcome.name, QStringLiteral("failure"));
  EXPECT_EQ(outcome.error.domainText(), WebService::kResponseErrorDomain);
  EXPECT_EQ(outcome.error.code, WebService::kUnreadableReplyCode);
  EXPECT_EQ(outcome.error.description, QStringLiteral("返回数据错误"));
  EXPECT_EQ(log.count(QStringLiteral("responseData: (null)")), 1) << log.all().toStdString();
  EXPECT_EQ(log.count(QStringLiteral("failed with error: ")), 1);
  EXPECT_EQ(log.count(QStringLiteral("failed with error: 返回数据错误")), 0) << "the reader's own text is logged";
}

TEST_F(ClientTest, PayloadThatDoesNotFitItsModelFailsWithTheMappersCodeAndTheReplyErrorText) {
  QVariantMap home = modelFixture("homeModel");
  home.remove("giftUrl");
  answer("Home", 0, home);
  LogCapture log;
  const Probe::Event outcome = homeOutcome();
  EXPECT_EQ(outcome.name, QStringLiteral("failure"));
  EXPECT_EQ(outcome.error.domain.toString(), ModelError::kDomain);
  EXPECT_EQ(outcome.error.code, ModelError::kInvalidData);
  EXPECT_EQ(outcome.error.description, WebService::kUnreadableReplyText);
  EXPECT_EQ(log.count(QStringLiteral("Required JSON keys are missing")), 1) << log.all().toStdString();
}

TEST_F(ClientTest, PlainJsonRepliesAreReadAsThey) {
  TestControl::Override o;
  o.plainJson = true;
  o.respCode = 0;
  o.data = modelFixture("homeModel");
  server->control().setOverride("Home", o);
  EXPECT_EQ(homeOutcome().name, QStringLiteral("success"));
}

// ---- Replies the stand-in does not make: a bare server answers with exact bytes ----

class RawReplyTest : public ClientTest {
protected:
  void SetUp() override {
    ClientTest::SetUp();
    WebService::sharedInstance().setServerAddress(raw.baseUrl());
  }
  void TearDown() override {
    HttpTransport::closeIdleConnections();
    ClientTest::TearDown();
  }

  // One "Logout" (no model to fill) answered with the body; its outcome.
  Probe::Event outcomeOf(const QByteArray& body, int status = 200) {
    raw.reply(status, body);
    Probe probe;
    WebService::sharedInstance().loginoutSuccess(probe.done(), probe.failure());
    return probe.onlyEvent();
  }

  RawServer raw;
};

TEST_F(RawReplyTest, OddRepliesFailCleanly) {
  struct Case {
    const char* name;
    QByteArray body;
    long code;
    QString description;
  };
  const Case cases[] = {
      {"blank before the brace", " {\"respCode\":0}", -2, "返回数据错误"},
      {"JSON but not an object", "[1,2,3]", -2, "返回数据错误"},
      {"empty body", "", -2, "返回数据错误"},
      {"1010 without imageData", "{\"respCode\":1010,\"data\":{}}", 1010, ""},
      {"failure without respDesc", "{\"respCode\":4001}", 4001, ""},
      {"respDesc not a text", "{\"respCode\":4002,\"respDesc\":12}", 4002, ""},
  };
  for (const Case& c : cases) {
    const Probe::Event outcome = outcomeOf(c.body);
    EXPECT_EQ(outcome.name, QStringLiteral("failure")) << c.name;
    EXPECT_EQ(outcome.error.code, c.code) << c.name;
    EXPECT_EQ(outcome.error.description, c.description) << c.name;
  }
}

// The user reads why a reply was of no use in Chinese; the technical reason is for the log.
TEST_F(RawReplyTest, AnUnreadableReplyReadsInChineseAndTheLogKeepsWhy) {
  QByteArray deep;
  constexpr int kDepth = 100000;
  for (int i = 0; i < kDepth; ++i) deep += "{\"a\":";
  deep += "0";
  deep += QByteArray(kDepth, '}');
  const std::pair<const char*, QByteArray> cases[] = {
      {"nesting deeper than 512 levels", deep},
      {"Response can't be parsed!", "garbage that is no envelope"},
      {"Response can't be parsed!", ""},
      {"the reply carries no result code", R"({"message":"ok"})"},
  };
  for (const auto& [logged, body] : cases) {
    SCOPED_TRACE(logged);
    LogCapture log;
    const Probe::Event outcome = outcomeOf(body);
    EXPECT_EQ(outcome.name, QStringLiteral("failure"));
    EXPECT_EQ(outcome.error.code, WebService::kUnreadableReplyCode);
    EXPECT_EQ(outcome.error.description, QStringLiteral("返回数据错误"));
    EXPECT_GE(log.count(QString::fromUtf8(logged)), 1) << log.all().toStdString();
  }
}

// A payload that does not fit the model a screen expects is a reply error to the user, who reads it
// in Chinese; what the mapper found (its text, what it expected and where) goes to the log. The
// mapper's domain and code stay, so callers can still tell it from the server's result codes.
TEST_F(RawReplyTest, APayloadThatDoesNotFitItsModelReadsInChineseAndTheLogKeepsWhatTheMapperFound) {
  const QVariantMap valid = modelFixture("homeModel");
  QVariantMap noGift = valid;
  noGift.remove("giftUrl");
  QVariantMap bottomAnObject = valid;
  bottomAnObject.insert("bottomAd", QVariantMap{{"id", 1}});
  QVariantMap usageAText = valid;
  usageAText.insert("realFlowInfo", "700M");
  QVariantMap tickerWithoutTitle = valid;
  {
    QVariantMap adInfo = tickerWithoutTitle.value("adInfo").toMap();
    QVariantList list = adInfo.value("adInfoList").toList();
    QVariantMap second = list.at(1).toMap();
    second.remove("title");
    list[1] = second;
    adInfo.insert("adInfoList", list);
    tickerWithoutTitle.insert("adInfo", adInfo);
  }
  struct Case {
    const char* name;
    std::optional<QVariant> data;  // none: the reply has no "data" at all
    long code;
    QStringList logged;  // the mapper's words, each somewhere in one log line
  };
  const Case cases[] = {
      {"no payload", std::nullopt, ModelError::kNoInput, {"Initializing model with nil input object."}},
      {"a null payload",
       QVariant::fromValue(nullptr),
       ModelError::kInvalidData,
       {"Invalid JSON data", "Expected a JSON object but got null"}},
      {"a list where an object belongs",
       QVariantList{valid},
       ModelError::kInvalidData,
       {"Invalid JSON data", "Expected a JSON object but got an array"}},
      {"a required key missing",
       noGift,
       ModelError::kInvalidData,
       {"Required JSON keys are missing", "missing: giftUrl"}},
      {"a list member that is an object",
       bottomAnObject,
       ModelError::kInvalidData,
       {"The JSON type mismatches the expected type", "expected an array, got an object", "bottomAd"}},
      {"a record that is a text",
       usageAText,
       ModelError::kInvalidData,
       {"Expected a JSON object but got a text", "realFlowInfo"}},
      {"a nested record missing a key",
       tickerWithoutTitle,
       ModelError::kInvalidData,
       {"Required JSON keys are missing", "missing: title", "adInfo.adInfoList[1]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject reply{{"respCode", 0}};
    if (c.data) reply.insert("data", QJsonValue::fromVariant(*c.data));
    raw.reply(200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
    LogCapture log;
    Probe probe;
    WebService::sharedInstance().asyncHomePageWithisNew(
        0, [&](const homeModel&) { probe.add("success"); }, probe.failure());
    ASSERT_TRUE(probe.waitFor(1));
    const Probe::Event outcome = probe.at(0);
    EXPECT_EQ(outcome.name, QStringLiteral("failure"));
    EXPECT_EQ(outcome.error.description, WebService::kUnreadableReplyText);
    EXPECT_EQ(outcome.error.domainText(), ModelError::kDomain);
    EXPECT_EQ(outcome.error.code, c.code);
    const QStringList lines = log.lines();
    const bool oneLineSaysAll = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
      return std::all_of(c.logged.begin(), c.logged.end(), [&](const QString& part) { return line.contains(part); });
    });
    EXPECT_TRUE(oneLineSaysAll) << log.all().toStdString();
  }
}

// The records of a list that do not fit are each reported the same way, with where they sit.
TEST_F(RawReplyTest, AListRecordThatDoesNotFitReadsInChineseAndTheLogSaysWhichOne) {
  const QVariantMap good = modelFixture("FlowTradingHistoryModel");
  const QVariantMap bad{{"mobile", QVariantMap{{"n", "138"}}}};
  const QJsonObject data{{"elements", QJsonValue::fromVariant(QVariantList{good, bad})}, {"pageNo", 1}};
  raw.reply(200, QJsonDocument(QJsonObject{{"respCode", 0}, {"data", data}}).toJson(QJsonDocument::Compact));
  LogCapture log;
  Probe probe;
  WebService::sharedInstance().asyncRequetFlowTradingHistoryListWithId(
      9, 1, 1,
      [&](const std::vector<FlowTradingHistoryModel>& list, qint64, qint64, qint64) {
        probe.add("success", qlonglong(list.size()));
      },
      probe.failure());
  ASSERT_TRUE(probe.waitFor(2));
  EXPECT_EQ(probe.names(), (QStringList{"failure", "success"}));
  EXPECT_EQ(probe.at(0).error.description, WebService::kUnreadableReplyText);
  EXPECT_EQ(probe.at(0).error.domainText(), ModelError::kDomain);
  EXPECT_EQ(probe.at(1).value.toLongLong(), 1);
  const QStringList mapperLines = log.lines().filter(QStringLiteral("Invalid JSON data"));
  ASSERT_EQ(mapperLines.size(), 1) << log.all().toStdString();
  EXPECT_TRUE(mapperLines.front().contains(QStringLiteral("[1]"))) << mapperLines.front().toStdString();
}

// A request that cannot be enciphered (a stored token too long for the envelope) never leaves: the
// user reads the words for an unknown failure, the log the cipher's reason.
TEST_F(RawReplyTest, ARequestThatCannotBeEncipheredReadsInChineseAndTheLogKeepsWhy) {
  UserProfile::sharedInstance().setAccessToken(QString(kMaxEnvelopeTokenLength + 1, QLatin1Char('t')));
  LogCapture log;
  const Probe::Event outcome = outcomeOf(R"({"respCode":0})");
  EXPECT_EQ(outcome.name, QStringLiteral("failure"));
  EXPECT_EQ(outcome.error.domainText(), EncrypteWrapper::kErrorDomain);
  EXPECT_EQ(outcome.error.code, EncrypteWrapper::kEncipherErrorCode);
  EXPECT_EQ(outcome.error.description, QStringLiteral("发生了未知错误。"));
  EXPECT_EQ(log.count(QStringLiteral("Request can't be enciphered")), 1) << log.all().toStdString();
  EXPECT_TRUE(raw.received().empty());
}

// A proxy or gateway between the app and the server answers for it: whatever its body, a status
// outside 2xx is no reply of the server, and the request that met it failed.
TEST_F(RawReplyTest, AStatusOutside2xxFailsWhateverItsBody) {
  UserProfile& profile = UserProfile::sharedInstance();
  const std::pair<const char*, QByteArray> bodies[] = {
      {"JSON", R"({"message":"Bad Gateway"})"},
      {"HTML", "<html><body><h1>502 Bad Gateway</h1></body></html>"},
      {"none", ""},
  };
  // 301 comes without a location to follow.
  for (const int status : {301, 401, 429, 502, 503, 504}) {
    for (const auto& [kind, body] : bodies) {
      SCOPED_TRACE(std::to_string(status) + " with " + kind);
      profile.setMsgCount_dan(3);
      raw.reply(status, body);
      Probe probe;
      WebService::sharedInstance().asyncCustomerFeedbackPostaskContent(
          QStringLiteral("流量什么时候到账?"), QStringLiteral("410"), probe.done(), probe.failure());
      ASSERT_TRUE(probe.waitFor(1));
      const Probe::Event outcome = probe.at(0);
      EXPECT_EQ(outcome.name, QStringLiteral("failure"));
      EXPECT_EQ(outcome.error.domainText(), WebService::kHttpErrorDomain);
      EXPECT_EQ(outcome.error.code, status);
      EXPECT_EQ(outcome.error.description, QStringLiteral("无法连接到服务器,请检查网络或稍后再试"));
      // Nothing of a reply was read.
      EXPECT_EQ(profile.msgCount_dan(), 3);
    }
  }
}

TEST_F(RawReplyTest, AReplyWithoutAResultCodeIsAReplyErrorAndReadsNothing) {
  UserProfile& profile = UserProfile::sharedInstance();
  const std::pair<const char*, QByteArray> bodies[] = {
      {"a gateway's message", R"({"message":"Bad Gateway","msgCount":0})"},
      {"an empty object", "{}"},
      {"a description only", R"({"respDesc":"ok","msgCount":0})"},
      {"a null code", R"({"respCode":null,"msgCount":0})"},
      {"a code that is no number", R"({"respCode":"ok","msgCount":0})"},
      {"a code that is an object", R"({"respCode":{"value":0},"msgCount":0})"},
  };
  for (const int status : {200, 201, 204}) {
    for (const auto& [kind, body] : bodies) {
      // A 204 has no body to carry.
      if (status == 204 && !body.isEmpty() && body != "{}") continue;
      SCOPED_TRACE(std::to_string(status) + ": " + kind);
      profile.setMsgCount_dan(3);
      const Probe::Event outcome = outcomeOf(status == 204 ? QByteArray() : body, status);
      EXPECT_EQ(outcome.name, QStringLiteral("failure"));
      EXPECT_EQ(outcome.error.domainText(), WebService::kResponseErrorDomain);
      EXPECT_EQ(outcome.error.code, WebService::kUnreadableReplyCode);
      EXPECT_EQ(profile.msgCount_dan(), 3);
    }
  }
  // What the server's own replies carry: a number, or its digits as text.
  EXPECT_EQ(outcomeOf(R"({"respCode":0})").name, QStringLiteral("success"));
  EXPECT_EQ(outcomeOf(R"({"respCode":"0"})").name, QStringLiteral("success"));
  EXPECT_EQ(outcomeOf(R"({"respCode":"3001"})").error.code, 3001);
}

TEST_F(RawReplyTest, RequestIsAnEnvelopePostedAsTextXml) {
  outcomeOf("{}");
  const auto received = raw.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].path, QStringLiteral("/share-interface/interface/spi.action"));
  EXPECT_EQ(received[0].contentType, QStringLiteral("text/xml"));
  const OpenRequestResult opened = openRequestEnvelope(received[0].body, Settings::shared());
  ASSERT_TRUE(opened) << opened.error.toStdString();
  EXPECT_FALSE(opened.envelope->token.has_value());  // signed out
  // Pretty-printed JSON, one member per line.
  EXPECT_TRUE(opened.envelope->body.contains("\n"));
  EXPECT_EQ(kit::json::parse(opened.envelope->body).toMap().value("cmd").toString(), QStringLiteral("Logout"));
}

TEST_F(RawReplyTest, MessageCountIsStoredFromEveryReadableReply) {
  UserProfile& profile = UserProfile::sharedInstance();
  struct Step {
    QByteArray body;
    int status;
    qint64 count;
  };
  const Step steps[] = {
      {"{\"respCode\":0,\"msgCount\":7}", 200, 7},
      {"{\"respCode\":3001,\"msgCount\":4,\"data\":\"x\"}", 200, 4},  // failures too
      {"{\"respCode\":1006,\"msgCount\":\"9\"}", 200, 9},             // and an expired session
      {"<html>gone</html>", 404, 9},                                  // no reply read: unchanged
      {"{\"respCode\":0}", 200, 0},                                   // absent: 0
  };
  for (const Step& step : steps) {
    outcomeOf(step.body, step.status);
    EXPECT_EQ(profile.msgCount_dan(), step.count) << step.body.constData();
  }
  // The count went through the profile's writing setter: the file has the last value.
  const QVariant stored = kit::PropertyList::readFile(profile.filePath()).value_or(QVariant());
  EXPECT_EQ(stored.toMap().value("msgCount_dan").toLongLong(), 0);
}

TEST_F(RawReplyTest, RespDescKeepsOnlyNonBlankTexts) {
  struct Step {
    QByteArray body;
    std::optional<QString> desc;
  };
  const Step steps[] = {
      {"{\"respCode\":0,\"respDesc\":\"领取成功\"}", QString::fromUtf8("领取成功")},
      {"{\"respCode\":0,\"respDesc\":\"  \\n\\t\"}", std::nullopt},
      {"{\"respCode\":3001,\"respDesc\":\"已邀请\"}", QString::fromUtf8("已邀请")},
      {"{\"respCode\":0,\"respDesc\":12}", std::nullopt},
      {"{\"respCode\":0,\"respDesc\":\"x\"}", QString("x")},
      {"{\"respCode\":0}", std::nullopt},
  };
  for (const Step& step : steps) {
    outcomeOf(step.body);
    EXPECT_EQ(WebService::sharedInstance().respDesc(), step.desc) << step.body.constData();
  }
  // A reply that is never read leaves the last description alone.
  outcomeOf("{\"respCode\":0,\"respDesc\":\"保留\"}");
  outcomeOf("%%%", 200);
  EXPECT_EQ(WebService::sharedInstance().respDesc(), QString::fromUtf8("保留"));
}

TEST_F(RawReplyTest, BeanScoreIsAddedInMemoryAfterSuccessOnly) {
  UserProfile& profile = UserProfile::sharedInstance();
  UserInfo user;
  user.mobile = "13800138000";
  user.secret = "s";
  user.score = 100;
  profile.setUserInfo(std::make_shared<const UserInfo>(user));

  // Added only once success has returned: the callback still sees the old score.
  raw.reply(200, "{\"respCode\":0,\"respScore\":5}");
  Probe probe;
  WebService::sharedInstance().loginoutSuccess([&] { probe.add("success", profile.userInfo()->score); },
                                               probe.failure());
  ASSERT_TRUE(probe.waitFor(1));
  EXPECT_EQ(probe.at(0).value.toLongLong(), 100);
  ASSERT_TRUE(flowtest::waitUntil([&] { return profile.userInfo()->score == 105; }));

  outcomeOf("{\"respCode\":3001,\"respScore\":5}");
  EXPECT_EQ(profile.userInfo()->score, 105);
  outcomeOf("{\"respCode\":0,\"respScore\":\"-3\"}");
  EXPECT_TRUE(flowtest::waitUntil([&] { return profile.userInfo()->score == 102; })) << profile.userInfo()->score;

  // The file keeps the record as it was set.
  const QVariantMap stored = kit::PropertyList::readFile(profile.filePath()).value_or(QVariant()).toMap();
  EXPECT_EQ(stored.value("userInfo").toMap().value("score").toLongLong(), 100);
}

}  // namespace
