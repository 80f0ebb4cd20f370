// Test control: forced answers per command, the /__test routes, and the program itself.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/server/ServerHarness.h"
#include "tests/support/Wait.h"

using servertest::Reply;
using servertest::ServerFixture;

namespace {

// Mobile number every test here signs in with. The sms-code queries further down spell the same
// digits out literally, so changing this constant means changing those URLs too.
const QString kMobile = QStringLiteral("13800001111");

// Runs the base fixture's SetUp first, then signs in kMobile. Each test therefore starts with a
// session that call() can use.
class ControlTest : public ServerFixture {
protected:
  void SetUp() override {
    ServerFixture::SetUp();
    signIn(kMobile);
  }
};

// The forced respCode, respDesc and data replace the command's own result. The unread count of 3
// still rides along, and the bean balance stays 0, which shows the sign-in handler was skipped.
// After clearOverride the same command reaches the handler again and answers code 0.
TEST_F(ControlTest, ForcedResultCodeAnswersWithoutRunningTheCommand) {
  TestControl::Override forced;
  forced.respCode = 2001;
  forced.respDesc = QStringLiteral("流量券兑换请求已收到，正在处理中");
  forced.data = QVariantMap{{QStringLiteral("imageData"), QStringLiteral("abc")}};
  server->control().setOverride(QStringLiteral("DailySignPost"), forced);
  const Reply reply = call(QStringLiteral("DailySignPost"));
  EXPECT_EQ(reply.code(), 2001);
  EXPECT_EQ(reply.desc(), forced.respDesc);
  EXPECT_EQ(reply.map().value(QStringLiteral("imageData")).toString(), QStringLiteral("abc"));
  EXPECT_EQ(reply.msgCount(), 3) << "the unread count still comes with a forced answer";
  EXPECT_EQ(beansOf(kMobile), 0) << "the sign-in did not run";

  server->control().clearOverride(QStringLiteral("DailySignPost"));
  EXPECT_EQ(call(QStringLiteral("DailySignPost")).code(), 0);
}

// Setting times = 1 limits the override to one request. The first Home call gets 1006, and the
// second falls through to the real handler and gets 0.
TEST_F(ControlTest, OverrideCanApplyToALimitedNumberOfRequests) {
  TestControl::Override once;
  once.respCode = 1006;
  once.respDesc = QStringLiteral("登录已失效");
  once.times = 1;
  server->control().setOverride(QStringLiteral("Home"), once);
  EXPECT_EQ(call(QStringLiteral("Home")).code(), 1006);
  EXPECT_EQ(call(QStringLiteral("Home")).code(), 0);
}

// Each case sets one transport-level field on FlowQueryNew and checks four things on the reply:
// HTTP status, whether it deciphered, whether JSON came out, and whether the raw body starts with
// '{'. For example, nonJsonBody still deciphers but yields no JSON. plainJson sends unciphered
// JSON, so all three flags hold.
TEST_F(ControlTest, TransportLevelOverrides) {
  struct Case {
    const char* name;
    TestControl::Override override;
    int httpStatus;
    bool deciphers;
    bool json;
    bool plain;
  };
  TestControl::Override status;
  status.httpStatus = 500;
  status.httpBody = "<html>boom</html>";
  TestControl::Override broken;
  broken.brokenBody = true;
  TestControl::Override notJson;
  notJson.nonJsonBody = true;
  TestControl::Override plain;
  plain.plainJson = true;
  TestControl::Override status502;
  status502.httpStatus = 502;
  // Statuses 500 and 502 and a broken body all leave nothing deciphered. Only the two 200 cases
  // with a readable payload decipher.
  const Case cases[] = {
      {"status 500", status, 500, false, false, false},  {"status 502", status502, 502, false, false, false},
      {"broken body", broken, 200, false, false, false}, {"not JSON", notJson, 200, true, false, false},
      {"plain JSON", plain, 200, true, true, true},
  };
  for (const Case& c : cases) {
    server->control().setOverride(QStringLiteral("FlowQueryNew"), c.override);
    const Reply reply = call(QStringLiteral("FlowQueryNew"));
    EXPECT_EQ(reply.httpStatus, c.httpStatus) << c.name;
    EXPECT_EQ(reply.deciphered, c.deciphers) << c.name;
    EXPECT_EQ(!reply.json.isEmpty(), c.json) << c.name;
    EXPECT_EQ(reply.body.startsWith('{'), c.plain) << c.name;
  }
  // The 500 override's httpBody must come back byte for byte as the response body.
  server->control().setOverride(QStringLiteral("FlowQueryNew"), status);
  EXPECT_EQ(call(QStringLiteral("FlowQueryNew")).body, QByteArrayLiteral("<html>boom</html>"));
  // clearOverrides drops all overrides at once. A normal reply then answers code 0 with a body
  // that does not start with '{', unlike the plainJson case.
  server->control().clearOverrides();
  const Reply normal = call(QStringLiteral("FlowQueryNew"));
  EXPECT_EQ(normal.code(), 0);
  EXPECT_FALSE(normal.body.startsWith('{'));
}

// delayMs = 300 holds Home back at least 300 ms while still returning its normal code 0. The timer
// spans the whole round trip, so the check is a lower bound only.
TEST_F(ControlTest, DelayHoldsTheAnswerBack) {
  TestControl::Override slow;
  slow.delayMs = 300;
  server->control().setOverride(QStringLiteral("Home"), slow);
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(call(QStringLiteral("Home")).code(), 0);
  EXPECT_GE(timer.elapsed(), 300);
}

// Without testControl the /__test routes answer 404. The test then stops the server, starts a new
// one with Options::testControl set, and signs in again on it.
TEST_F(ControlTest, TestRoutesExistOnlyWhenAskedFor) {
  auto http = client();
  auto closed = http.Get("/__test/requests");
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->status, 404);

  server->stop();
  InterfaceServer::Options options;
  options.testControl = true;
  startServer(options);
  signIn(kMobile);
  auto open = testClient();
  auto forced =
      open.Post("/__test/override/Home", R"({"respCode": 9006, "respDesc": "forced", "times": 1})", "application/json");
  ASSERT_TRUE(forced);
  EXPECT_EQ(forced->status, 200);
  // A body that is not JSON is refused with 400. The earlier override stays in place, which is why
  // the next Home call still gets 9006.
  EXPECT_EQ(open.Post("/__test/override/Home", "not json", "application/json")->status, 400);
  const Reply reply = call(QStringLiteral("Home"));
  EXPECT_EQ(reply.code(), 9006);
  EXPECT_EQ(reply.desc(), QStringLiteral("forced"));

  // Filtering by cmd=Home leaves exactly one entry, the forced call above. That entry carries the
  // signed-in mobile in its params.
  auto requests = open.Get("/__test/requests?cmd=Home");
  ASSERT_TRUE(requests);
  const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(requests->body)).array();
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].toObject().value(QStringLiteral("cmd")).toString(), QStringLiteral("Home"));
  EXPECT_EQ(list[0].toObject().value(QStringLiteral("params")).toObject().value(QStringLiteral("mobile")).toString(),
            kMobile);

  // The route returns the last code issued to that mobile, matching lastSmsCode. A number that
  // never asked for a code gets 404.
  auto code = open.Get("/__test/sms-code?mobile=13800001111");
  ASSERT_TRUE(code);
  EXPECT_EQ(
      QJsonDocument::fromJson(QByteArray::fromStdString(code->body)).object().value(QStringLiteral("code")).toString(),
      *server->lastSmsCode(kMobile));
  EXPECT_EQ(open.Get("/__test/sms-code?mobile=13900000000")->status, 404);

  // expire-sessions ends existing sessions, so the next Home call answers 1006. A non-numeric
  // clock advance is refused with 400.
  EXPECT_EQ(open.Post("/__test/expire-sessions", "{}", "application/json")->status, 200);
  EXPECT_EQ(call(QStringLiteral("Home")).code(), 1006);
  EXPECT_EQ(open.Post("/__test/clock?advance=abc", "{}", "application/json")->status, 400);
}

TEST_F(ControlTest, TestRoutesTakeOnlyRequestsWithTheSecretForThisHostInJson) {
  restartWithTestControl();
  // The secret the server wrote must match testControlSecret() and be 64 characters long. Its file
  // must carry no group or other read/write bits.
  const QString path = server->testControlSecretPath();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  const std::string secret = file.readAll().trimmed().toStdString();
  EXPECT_EQ(QString::fromStdString(secret), server->testControlSecret());
  EXPECT_EQ(secret.size(), 64u);
  EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
  const std::string host = "127.0.0.1:" + std::to_string(server->port());
  const std::string body = R"({"respCode": 9006, "respDesc": "forced", "times": 1})";

  struct Case {
    const char* name;
    httplib::Headers headers;
    const char* contentType;
    int status;
  };
  const Case cases[] = {
      {"no secret", {{"Host", host}}, "application/json", 403},
      {"a wrong secret", {{"Host", host}, {"X-Test-Control", std::string(64, '0')}}, "application/json", 403},
      {"a prefix of the secret", {{"Host", host}, {"X-Test-Control", secret.substr(0, 63)}}, "application/json", 403},
      {"another host name (rebinding)",
       {{"Host", "evil.example:" + std::to_string(server->port())}, {"X-Test-Control", secret}},
       "application/json",
       403},
      {"another port", {{"Host", "127.0.0.1:1"}, {"X-Test-Control", secret}}, "application/json", 403},
      {"plain text, as a page may send it", {{"Host", host}, {"X-Test-Control", secret}}, "text/plain", 415},
      {"a form", {{"Host", host}, {"X-Test-Control", secret}}, "application/x-www-form-urlencoded", 415},
      {"all three", {{"Host", host}, {"X-Test-Control", secret}}, "application/json", 200},
      {"localhost",
       {{"Host", "localhost:" + std::to_string(server->port())}, {"X-Test-Control", secret}},
       "application/json; charset=utf-8",
       200},
  };
  auto http = client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reply = http.Post("/__test/override/Home", c.headers, body, c.contentType);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    // Reading needs the secret as well.
    const auto code = http.Get("/__test/sms-code?mobile=13800001111", c.headers);
    ASSERT_TRUE(code);
    // The GET has no body, so only the 403 outcome is compared. A request refused for its secret
    // or Host on POST is refused on GET too, and the 415 and 200 cases are not.
    EXPECT_EQ(code->status == 403, c.status == 403);
  }
}

// After sign-in and CustomerInfoPost the log holds three entries. Entry 1 is Authc and entry 2 is
// the CustomerInfoPost call.
TEST_F(ControlTest, TheRequestLogOverHttpHidesSecretsAsTheConsoleDoes) {
  restartWithTestControl();
  signIn(kMobile);
  const QString code = *server->lastSmsCode(kMobile);
  call(QStringLiteral("CustomerInfoPost"), {{QStringLiteral("password"), QStringLiteral("hunter2-4711")}});
  auto http = testClient();
  const auto listed = http.Get("/__test/requests");
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->status, 200);
  const QByteArray text = QByteArray::fromStdString(listed->body);
  const QJsonArray list = QJsonDocument::fromJson(text).array();
  ASSERT_EQ(list.size(), 3);
  // The token, the SMS code and the password must appear nowhere in the served text. Masked fields
  // read "***", and the raw body is replaced by its byte count.
  EXPECT_FALSE(text.contains(token_->toUtf8()));
  EXPECT_FALSE(text.contains(code.toUtf8()));
  EXPECT_FALSE(text.contains("hunter2-4711"));
  const QJsonObject authc = list[1].toObject();
  EXPECT_EQ(authc.value(QStringLiteral("cmd")).toString(), QStringLiteral("Authc"));
  EXPECT_EQ(authc.value(QStringLiteral("params")).toObject().value(QStringLiteral("vcode")).toString(),
            QStringLiteral("***"));
  const QJsonObject last = list[2].toObject();
  EXPECT_EQ(last.value(QStringLiteral("token")).toString(), QStringLiteral("***"));
  EXPECT_EQ(last.value(QStringLiteral("params")).toObject().value(QStringLiteral("accessToken")).toString(),
            QStringLiteral("***"));
  EXPECT_FALSE(last.contains(QStringLiteral("rawBody")));
  EXPECT_GT(last.value(QStringLiteral("rawBytes")).toInt(), 0);
  // In the process, tests still see everything.
  EXPECT_EQ(server->control().requests().back().token, token_);
}

TEST(InterfaceServerProgram, PrintsItsAddressAndServes) {
  QProcess program;
  program.setProgram(QStringLiteral(INTERFACE_SERVER_PROGRAM));
  program.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--config"),
                        QStringLiteral(FLOW_SOURCE_DIR "/config/app.json")});
  program.start();
  ASSERT_TRUE(program.waitForStarted(flowtest::kProcessWaitMs));
  ASSERT_TRUE(program.waitForReadyRead(flowtest::kProcessWaitMs));
  const QString line = QString::fromUtf8(program.readLine()).trimmed();
  const QRegularExpression pattern(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)$"));
  const auto match = pattern.match(line);
  ASSERT_TRUE(match.hasMatch()) << line.toStdString();
  httplib::Client http("127.0.0.1", match.captured(1).toInt());
  auto page = http.Get("/pages/download.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  // Terminating the program must end it within the wait with exit code 0.
  program.terminate();
  EXPECT_TRUE(program.waitForFinished(flowtest::kProcessWaitMs));
  EXPECT_EQ(program.exitCode(), 0);
}

TEST(InterfaceServerProgram, WithTestControlWritesTheRunsSecretToAnOwnerOnlyFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString secretPath = folder.filePath(QStringLiteral("run.secret"));
  QProcess program;
  program.start(QStringLiteral(INTERFACE_SERVER_PROGRAM),
                {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--config"),
                 QStringLiteral(FLOW_SOURCE_DIR "/config/app.json"), QStringLiteral("--test-control"),
                 QStringLiteral("--test-control-secret"), secretPath});
  ASSERT_TRUE(program.waitForStarted(flowtest::kProcessWaitMs));
  QByteArray output;
  while (output.count('\n') < 2 && program.waitForReadyRead(flowtest::kProcessWaitMs))
    output += program.readAllStandardOutput();
  const QStringList lines = QString::fromUtf8(output).split(u'\n');
  ASSERT_GE(lines.size(), 2) << output.toStdString();
  const auto match = QRegularExpression(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)$")).match(lines[0]);
  ASSERT_TRUE(match.hasMatch()) << lines[0].toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("test control secret in ") + secretPath);
  QFile file(secretPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray secret = file.readAll().trimmed();
  EXPECT_EQ(secret.size(), 64);
  EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);

  httplib::Client http("127.0.0.1", match.captured(1).toInt());
  EXPECT_EQ(http.Get("/__test/requests")->status, 403);
  EXPECT_EQ(http.Get("/__test/requests", {{"X-Test-Control", secret.toStdString()}})->status, 200);
  program.terminate();
  EXPECT_TRUE(program.waitForFinished(flowtest::kProcessWaitMs));
}

// A settings path that does not exist makes the program exit nonzero without serving. Its error
// output must mention "settings".
TEST(InterfaceServerProgram, RefusesABadSettingsFile) {
  QProcess program;
  program.start(QStringLiteral(INTERFACE_SERVER_PROGRAM),
                {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--config"),
                 QStringLiteral("/nonexistent/app.json")});
  ASSERT_TRUE(program.waitForFinished(flowtest::kProcessWaitMs));
  EXPECT_NE(program.exitCode(), 0);
  EXPECT_TRUE(program.readAllStandardError().contains("settings"));
}

}  // namespace
