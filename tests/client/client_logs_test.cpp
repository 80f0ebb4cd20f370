// The console lines of the request path, and that none of them shows the access token, the user's
// secret, an SMS code or a password.
#include "tests/client/ClientHarness.h"

using namespace clienttest;

namespace {

class LogTest : public ClientTest {
protected:
  void SetUp() override {
    ClientTest::SetUp();
    // Local runs put the SMS code into the reply's description; the log must still hide it.
    InterfaceServer::Options options;
    options.revealCodes = true;
    startServer(options);
  }
};

TEST_F(LogTest, SignInLinesHideEverySecret) {
  LogCapture log;
  const LoginResponse response = signIn(QStringLiteral("13600001111"));
  const std::optional<QString> code = server->lastSmsCode(QStringLiteral("13600001111"));
  ASSERT_TRUE(code.has_value());
  ASSERT_TRUE(response.accessToken.has_value());

  // A request carrying the token, and a reply carrying a password.
  answer("FlowExchangePost", 0, QVariantMap{{"number", "86139"}, {"password", "pw-778899"}, {"desc", "ok"}});
  Probe probe;
  WebService::sharedInstance().asyncRequstFlowExchangePostWithFlowId(
      3, [&](const QVariant&, const QVariant& password, const QVariant&) { probe.add("card", password); },
      probe.failure());
  ASSERT_TRUE(probe.waitFor(1));
  EXPECT_EQ(probe.at(0).value.toString(), QStringLiteral("pw-778899"));  // the caller gets it, the log does not

  const QString all = log.all();
  EXPECT_GE(log.count("request parameter: "), 3);
  EXPECT_GE(log.count("responseData: "), 3);
  EXPECT_FALSE(all.contains(*code)) << all.toStdString();
  EXPECT_FALSE(all.contains(*response.accessToken));
  EXPECT_FALSE(all.contains(response.userInfo.secret));
  EXPECT_FALSE(all.contains(QStringLiteral("pw-778899")));
  EXPECT_TRUE(all.contains(QStringLiteral("accessToken = \"***\"")));
  EXPECT_TRUE(all.contains(QStringLiteral("vcode = \"***\"")));
  EXPECT_TRUE(all.contains(QString::fromUtf8("验证码:***")));
  // The member is hidden whatever it holds, the signed-out placeholder included.
  EXPECT_FALSE(all.contains(QStringLiteral("000000000")));
}

TEST_F(LogTest, TheOrderVerificationCodeIsHidden) {
  signIn(QStringLiteral("13600002222"));
  LogCapture log;
  answer("FlowOrderPost", 0, QVariantMap{{"number", "86139"}, {"password", "pw-1"}, {"desc", "ok"}});
  Probe probe;
  WebService::sharedInstance().asyncRequstFlowOrderPostWithFlowId(
      12, QStringLiteral("Qx7k"), 1, 0,
      [&](const QVariant&, const QVariant&, const QVariant&) { probe.add("ordered"); }, probe.failure());
  ASSERT_TRUE(probe.waitFor(1));
  ASSERT_EQ(probe.at(0).name, QStringLiteral("ordered"));
  // The server got the code; the console shows none of it.
  ASSERT_EQ(server->control().requests(QStringLiteral("FlowOrderPost")).back().params.value("authCode"),
            QStringLiteral("Qx7k"));
  const QString all = log.all();
  EXPECT_FALSE(all.contains(QStringLiteral("Qx7k"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("authCode = \"***\"")));
}

TEST_F(LogTest, SmsCodeFailureIsLoggedByItsOwnWrapperToo) {
  LogCapture log;
  Probe probe;
  // Not a phone number: the stand-in refuses it.
  WebService::sharedInstance().asyncGetVcode(
      QStringLiteral("12345"), 1, [&](const QVariant&) { probe.add("success"); }, probe.failure());
  ASSERT_TRUE(probe.waitFor(1));
  ASSERT_EQ(probe.at(0).name, QStringLiteral("failure"));
  const QStringList failed = log.lines().filter(QStringLiteral("failed with error: "));
  ASSERT_EQ(failed.size(), 1) << log.all().toStdString();
  EXPECT_TRUE(failed[0].contains(QStringLiteral("Code=%1").arg(probe.at(0).error.code)));
}

}  // namespace
