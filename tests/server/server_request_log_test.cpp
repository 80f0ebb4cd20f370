// What the server keeps and writes of the requests it receives: the request log that test control
// reads, kept only with test control and then only the latest requests, so that neither a long run
// nor large bodies grow the server; and console lines without the app's secrets.
#include <QStringList>

#include <mutex>

#include "core/secrets/SecretMask.h"
#include "tests/server/ServerHarness.h"

using servertest::ServerFixture;

namespace {

const QString kMobile = QStringLiteral("13800002222");

class RequestLogTest : public ServerFixture {
protected:
  // Posts bytes to the command URL; they are not an envelope, and are recorded as they came.
  void postBody(const QByteArray& body) {
    EXPECT_NE(postRaw(body, std::nullopt).httpStatus, 0) << "a body of " << body.size() << " bytes was not answered";
  }
};

TEST_F(RequestLogTest, NothingIsKeptWithoutTestControl) {
  signIn(kMobile);
  call(QStringLiteral("Home"));
  postBody(QByteArray(1024 * 1024, 'x'));
  EXPECT_TRUE(server->control().requests().empty());
  EXPECT_TRUE(server->control().requests(QStringLiteral("Home")).empty());
}

TEST_F(RequestLogTest, OnlyTheLatestRequestsAreKept) {
  restartWithTestControl();
  signIn(kMobile);
  const int capacity = int(TestControl::kRequestLogCapacity);
  for (int i = 0; i < capacity + 10; ++i) postBody(QByteArray::number(i));
  const auto kept = server->control().requests();
  ASSERT_EQ(kept.size(), size_t(capacity));
  EXPECT_EQ(kept.front().rawBody, QByteArray::number(10));
  EXPECT_EQ(kept.back().rawBody, QByteArray::number(capacity + 9));

  // Large bodies: the oldest go first once their bytes pass the log's budget. Recorded as the
  // command endpoint records them, without sending 36 MB through a debug server that may drop a
  // body under load.
  const qsizetype large = 12 * 1024 * 1024;
  for (char c : {'a', 'b', 'c'}) {
    server->control().record(
        TestControl::RecordedRequest{QString(), QVariantMap(), std::nullopt, QByteArray(large, c)});
  }
  const auto after = server->control().requests();
  qsizetype bytes = 0;
  for (const auto& request : after) bytes += request.rawBody.size();
  EXPECT_LE(bytes, TestControl::kRequestLogBytes);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back().rawBody, QByteArray(large, 'c'));

  server->control().clearRequests();
  EXPECT_TRUE(server->control().requests().empty());
  call(QStringLiteral("Home"));
  EXPECT_EQ(server->control().requests(QStringLiteral("Home")).size(), 1u);
}

TEST_F(RequestLogTest, PictureRequestsAreCountedOnlyWithTestControlAndOnlyForPicturesItHas) {
  // Paths of the caller's choosing: a few kilobytes each, none a picture the server has.
  const std::string longName = "/images/" + std::string(4096, 'q') + ".png";
  const std::string known = "/images/banner_sign.png";
  struct Case {
    const char* name;
    bool testControl;
    int knownCount;
  };
  for (const Case& c : {Case{"without test control", false, 0}, Case{"with test control", true, 3}}) {
    SCOPED_TRACE(c.name);
    if (c.testControl) restartWithTestControl();
    auto http = client();
    for (int i = 0; i < 3; ++i) {
      auto miss = http.Get(longName + std::to_string(i));
      ASSERT_TRUE(miss);
      EXPECT_EQ(miss->status, 404);
      EXPECT_EQ(http.Get("/images/no%20such%20picture.png")->status, 404);
      EXPECT_EQ(http.Get(known)->status, 200);
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(server->control().mediaRequestCount(QString::fromStdString(longName + std::to_string(i))), 0);
    }
    EXPECT_EQ(server->control().mediaRequestCount(QStringLiteral("/images/no%20such%20picture.png")), 0);
    EXPECT_EQ(server->control().mediaRequestCount(QString::fromStdString(known)), c.knownCount);
  }
}

// Console lines of the server while it lives (any thread).
class MessageCapture {
public:
  MessageCapture() { previous_ = qInstallMessageHandler(&MessageCapture::handle); }
  ~MessageCapture() { qInstallMessageHandler(previous_); }
  static QStringList lines() {
    std::lock_guard lock(mutex());
    return store();
  }

private:
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard lock(mutex());
    store() << message;
  }
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static QStringList& store() {
    static QStringList s;
    return s;
  }
  QtMessageHandler previous_ = nullptr;
};

TEST_F(RequestLogTest, RequestLinesHideTheNamesTheAppHides) {
  signIn(kMobile);
  MessageCapture capture;
  // Every name the app's console hides, in another case and one level down as well.
  QVariantMap params;
  QVariantMap nested;
  QStringList values;
  for (const QString& key : SecretMask::kSecretKeys) {
    const QString value = QStringLiteral("v-%1-9731").arg(key);
    params.insert(key.toUpper(), value);
    nested.insert(key, value);
    values << value;
  }
  params.insert(QStringLiteral("nested"), nested);
  call(QStringLiteral("MessageList"), params);
  const QString all = MessageCapture::lines().join(QLatin1Char('\n'));
  ASSERT_TRUE(all.contains(QStringLiteral("request MessageList"))) << all.toStdString();
  for (const QString& value : values) EXPECT_FALSE(all.contains(value)) << value.toStdString();
}

}  // namespace
