// The avatar upload: the plain body byte for byte as it reaches the server, the result codes that
// succeed, and that none of the command path's side effects apply. Also the multipart form upload.
#include <tuple>

#include "platform/foundation/Json.h"
#include "tests/client/ClientHarness.h"

using namespace clienttest;

namespace {

// Reads a file from the client fixture directory. A file that does not open records a non-fatal
// failure naming it, and readAll then gives whatever an unopened QFile returns, so the comparison
// that follows fails too instead of the test stopping here.
QByteArray fixture(const QString& name) {
  QFile file(flowtest::fixturePath(QStringLiteral("client/") + name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return file.readAll();
}

// A fixed 32-character token set straight on the profile, without signing in, so the upload body
// that carries it is the same on every run and can be compared with a stored fixture.
const QString kToken = QStringLiteral("0123456789abcdef0123456789ABCDEF");

// Sends the bytes through the plain avatar command and returns the one event the probe took. On
// success the value is the reply's data as given to the success callback; otherwise it is the
// failure callback's event with its error.
Probe::Event upload(const QByteArray& png) {
  Probe probe;
  WebService::sharedInstance().submmitUserHeaderImg(
      png, [&](const QVariant& data) { probe.add("success", data); }, probe.failure());
  return probe.onlyEvent();
}

TEST_F(ClientTest, AvatarBodyArrivesByteForByte) {
  UserProfile::sharedInstance().setAccessToken(kToken);
  // The server answers code 0 with this address as data, and the success value below must be that
  // same address unchanged.
  answer("AvatarUpload", 0, "http://127.0.0.1/avatars/1.png");
  const Probe::Event outcome = upload(fixture("avatar.png"));
  EXPECT_EQ(outcome.name, QStringLiteral("success"));
  EXPECT_FALSE(outcome.onMainThread);
  EXPECT_EQ(outcome.value.toString(), QStringLiteral("http://127.0.0.1/avatars/1.png"));

  // Requests are filtered by command name. Exactly one received means the body was sent once, with
  // no retry or second copy.
  const auto received = server->control().requests("AvatarUpload");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].rawBody, fixture("avatar-body.txt"));
}

TEST_F(ClientTest, SignedOutAvatarBodyHasNoTokenField) {
  // No token is set here, so the body must match the signed-out fixture. Code 9999 then comes back
  // as a failure in the "WebService response" domain, carrying the server's description text
  // unchanged.
  answer("AvatarUpload", 9999, QVariant(), "服务器繁忙,请稍后再试");
  const Probe::Event outcome = upload(fixture("avatar.png"));
  EXPECT_EQ(server->control().requests("AvatarUpload").at(0).rawBody, fixture("avatar-body-signed-out.txt"));
  EXPECT_EQ(outcome.name, QStringLiteral("failure"));
  EXPECT_EQ(outcome.error.domain.toString(), QStringLiteral("WebService response"));
  EXPECT_EQ(outcome.error.code, 9999);
  EXPECT_EQ(outcome.error.description, QString::fromUtf8("服务器繁忙,请稍后再试"));
}

TEST_F(ClientTest, RealUploadThroughTheStandInServer) {
  signIn();
  // Seeds a message count and a response description before the upload. The checks afterwards show
  // the upload leaves both as they were, while command replies would update them.
  UserProfile::sharedInstance().setMsgCount_dan(42);
  WebService::sharedInstance().setRespDesc(QStringLiteral("before"));
  LogCapture log;
  const Probe::Event outcome = upload(fixture("avatar.png"));
  ASSERT_EQ(outcome.name, QStringLiteral("success")) << outcome.error.description.toStdString();
  // Only the suffix is checked, because the server picks the stored name of the picture.
  EXPECT_TRUE(outcome.value.toString().endsWith(QStringLiteral(".png"))) << outcome.value.toString().toStdString();
  // None of the command path's side effects, and nothing logged.
  EXPECT_EQ(UserProfile::sharedInstance().msgCount_dan(), 42);
  EXPECT_EQ(WebService::sharedInstance().respDesc(), QStringLiteral("before"));
  EXPECT_TRUE(log.lines().isEmpty()) << log.all().toStdString();
}

// Points the service at a RawServer that answers with whatever reply() queued last, so each case
// sets the exact status and body.
class UploadReplyTest : public ClientTest {
protected:
  void SetUp() override {
    ClientTest::SetUp();
    WebService::sharedInstance().setServerAddress(raw.baseUrl());
  }
  void TearDown() override {
    // Idle connections are closed before the base teardown, while raw, a member, is still alive,
    // so no pooled connection to it is left when it is destroyed.
    HttpTransport::closeIdleConnections();
    ClientTest::TearDown();
  }
  RawServer raw;
};

TEST_F(UploadReplyTest, ResultCodes) {
  struct Case {
    const char* name;
    int status;
    QByteArray body;
    const char* outcome;
    QVariant data;
    long code;
  };
  // Codes 0 and 10 both succeed and hand over data as it came, whether a string or a map. A
  // missing respCode gives kUnreadableReplyCode. A status other than 200 decides the code even
  // when the body holds respCode 0, as in the 503 case. A top-level array gives -2.
  const Case cases[] = {
      {"0", 200, R"({"respCode":0,"respDesc":"上传成功","data":"http://a/1.png"})", "success", "http://a/1.png", 0},
      {"10", 200, R"({"respCode":10,"respDesc":"已上传","data":{"url":"u"}})", "success", QVariantMap{{"url", "u"}}, 0},
      {"absent", 200, R"({"data":"http://a/2.png"})", "failure", QVariant(), WebService::kUnreadableReplyCode},
      {"9999", 200, R"({"respCode":9999,"respDesc":"服务器繁忙"})", "failure", QVariant(), 9999},
      {"404 page", 404, "<html>not found</html>", "failure", QVariant(), 404},
      {"a gateway's JSON", 502, R"({"message":"Bad Gateway"})", "failure", QVariant(), 502},
      {"a gateway's JSON with a code", 503, R"({"respCode":0,"data":"http://a/3.png"})", "failure", QVariant(), 503},
      {"not an object", 200, "[0]", "failure", QVariant(), -2},
  };
  for (const Case& c : cases) {
    raw.reply(c.status, c.body);
    // Only a PNG signature is sent; the queued reply, not the picture, decides the outcome.
    const Probe::Event outcome = upload(QByteArray("\x89PNG", 4));
    EXPECT_EQ(outcome.name, QString(c.outcome)) << c.name;
    if (outcome.name == QStringLiteral("success")) {
      // Both values are wrapped in a list and compared as JSON text, so a string and a map compare
      // by content, whatever QVariant type each holds.
      EXPECT_EQ(jsonText(QVariantList{outcome.value}), jsonText(QVariantList{c.data})) << c.name;
    } else {
      EXPECT_EQ(outcome.error.code, c.code) << c.name;
    }
  }
  const auto received = raw.received();
  ASSERT_FALSE(received.empty());
  // Only the first received request is checked: each case goes through the same call, so path and
  // content type are the same for all.
  EXPECT_EQ(received[0].path, QStringLiteral("/share-interface/interface/upload.action"));
  EXPECT_EQ(received[0].contentType, QStringLiteral("text/xml"));
}

TEST_F(UploadReplyTest, MultipartFormCarriesTheTokenItself) {
  UserProfile::sharedInstance().setAccessToken(kToken);
  // The id arrives as the string "17" and must reach the callback as the number 17, next to the
  // path.
  raw.reply(200, R"({"respCode":0,"data":{"id":"17","imgPath":"http://a/17.png"}})");
  Probe probe;
  WebService::sharedInstance().asyncUpdateImageWithImageType(
      3, fixture("avatar.png"),
      [&](qint64 id, const QString& path) {
        probe.add("success", QVariantList{id, path});
      },
      probe.failure());
  ASSERT_TRUE(probe.waitFor(1));
  ASSERT_EQ(probe.at(0).name, QStringLiteral("success"));
  EXPECT_EQ(probe.at(0).value.toList(), (QVariantList{17, "http://a/17.png"}));
  const auto received = raw.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(received[0].contentType.startsWith(QStringLiteral("multipart/form-data")));
  // The token travels inside the form fields, not in a body envelope, and the whole field set must
  // match the fixture.
  EXPECT_EQ(received[0].formParams, fixture("avatar-form-params.txt"));

  // A nonzero code such as 3 is a failure, carrying that code and the server's description.
  raw.reply(200, R"({"respCode":3,"respDesc":"格式错误"})");
  Probe failed;
  WebService::sharedInstance().asyncUpdateImageWithImageType(
      3, fixture("avatar.png"), [&](qint64, const QString&) { failed.add("success"); }, failed.failure());
  ASSERT_TRUE(failed.waitFor(1));
  EXPECT_EQ(failed.at(0).name, QStringLiteral("failure"));
  EXPECT_EQ(failed.at(0).error.code, 3);
  EXPECT_EQ(failed.at(0).error.description, QString::fromUtf8("格式错误"));

  // A gateway's answer and a reply without a result code are no picture saved.
  const std::tuple<int, QByteArray, long> notSaved[] = {
      {502, R"({"message":"Bad Gateway"})", 502},
      {200, R"({"data":{"id":"18","imgPath":"http://a/18.png"}})", WebService::kUnreadableReplyCode},
  };
  // Each case runs against a fresh probe. The expected code is the HTTP status for the gateway
  // reply and kUnreadableReplyCode for the body without respCode.
  for (const auto& [status, body, code] : notSaved) {
    SCOPED_TRACE(body.constData());
    raw.reply(status, body);
    Probe outcome;
    WebService::sharedInstance().asyncUpdateImageWithImageType(
        3, fixture("avatar.png"), [&](qint64, const QString&) { outcome.add("success"); }, outcome.failure());
    ASSERT_TRUE(outcome.waitFor(1));
    EXPECT_EQ(outcome.at(0).name, QStringLiteral("failure"));
    EXPECT_EQ(outcome.at(0).error.code, code);
  }
}

}  // namespace
