// The request log that test control reads: kept only when the server runs with test control, and
// then only the latest requests, so that neither a long run nor large bodies grow the server.
#include "tests/server/ServerHarness.h"

using servertest::ServerFixture;

namespace {

const QString kMobile = QStringLiteral("13800002222");

class RequestLogTest : public ServerFixture {
protected:
  // Posts bytes to the command URL; they are not an envelope, and are recorded as they came.
  void postBody(const QByteArray& body) { postRaw(body, std::nullopt); }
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

  // Large bodies: the oldest go first once their bytes pass the log's budget.
  const qsizetype large = 12 * 1024 * 1024;
  for (char c : {'a', 'b', 'c'}) postBody(QByteArray(large, c));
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

}  // namespace
