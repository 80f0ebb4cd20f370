// The libcurl transport reads replies up to a bound: a larger one, announced or not, ends the
// exchange with a clear transport error instead of filling the app's memory; and a reply that
// trickles ends at the request time limit instead of holding the command for ever.
#include "tests/client/ClientHarness.h"
#include "tests/support/TricklingPeer.h"

using namespace clienttest;

namespace {

constexpr qsizetype kLimit = 16 * 1024 * 1024;

TEST(HttpTransportTest, RepliesLargerThanTheBoundFail) {
  RawServer raw;
  struct Case {
    const char* what;
    qsizetype size;
    bool chunked;
    bool read;
  };
  const Case cases[] = {
      {"at the bound, with its length", kLimit, false, true},
      {"at the bound, in chunks", kLimit, true, true},
      {"one byte more, with its length", kLimit + 1, false, false},
      {"one byte more, in chunks", kLimit + 1, true, false},
      {"far more, in chunks", 3 * kLimit, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    raw.reply(200, QByteArray(c.size, 'r'), c.chunked);
    kit::Error error;
    const auto response = HttpTransport::post(raw.baseUrl() + QStringLiteral("/x"), "body", &error);
    if (c.read) {
      ASSERT_TRUE(response.has_value()) << error.description.toStdString();
      EXPECT_EQ(response->status, 200);
      EXPECT_EQ(response->body.size(), c.size);
    } else {
      ASSERT_FALSE(response.has_value());
      EXPECT_EQ(error.domain.toString(), HttpTransport::kErrorDomain);
      EXPECT_EQ(error.code, 63);  // libcurl's "maximum file size exceeded"
      EXPECT_EQ(error.description, QStringLiteral("资源超过了最大大小。"));
    }
  }
  // The transport goes on working afterwards.
  raw.reply(200, "small");
  const auto small = HttpTransport::post(raw.baseUrl() + QStringLiteral("/x"), "body");
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(small->body, QByteArray("small"));
}

// The start-up renewal against a peer that answered 200 and then sent a byte a second waited for
// minutes under its progress overlay; a command now fails with the time-out once the limit passed.
TEST_F(ClientTest, ACommandWhoseReplyTricklesFailsWithTheTimeOut) {
  const flowtest::ShortRequestTimeLimit limit(std::chrono::seconds(1));
  const flowtest::TricklingPeer peer;
  WebService::sharedInstance().setServerAddress(peer.baseUrl());
  Probe probe;
  WebService::sharedInstance().loginoutSuccess(probe.done(), probe.failure());
  ASSERT_TRUE(probe.waitFor(1));
  const Probe::Event outcome = probe.at(0);
  EXPECT_EQ(outcome.name, QStringLiteral("failure"));
  EXPECT_EQ(outcome.error.domainText(), HttpTransport::kErrorDomain);
  EXPECT_EQ(outcome.error.code, 28);  // libcurl's "operation timed out"
  EXPECT_EQ(outcome.error.description, QStringLiteral("请求超时。"));
  EXPECT_EQ(peer.requests(), 1);
}

}  // namespace
