// The version check against the stand-in server's "/lookup": the record, and each error answer.
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <vector>

#include "core/config/Settings.h"
#include "core/util/AppStoreVersionCheck.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "server/InterfaceServer.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

namespace {

// What one look-up answered, and on which thread.
struct Answer {
  // The optional is nested so two outcomes stay apart: the outer one says the success callback
  // ran, and the inner one says whether it brought a record. ResultsThatAreNotWholeRecords depends
  // on telling a success with no record from no success at all.
  std::optional<std::optional<AppStoreVersion>> success;
  // Only the failure callback sets this. A look-up that succeeds leaves it empty.
  std::optional<kit::Error> failure;
  // Both callbacks add to this one counter. A value other than 1 means neither callback ran, or
  // the look-up answered more than once.
  int callbacks = 0;
  // This starts true, so an answer where no callback ran fails the check that the record arrived
  // off the main thread instead of passing it by default.
  bool onMainThread = true;
};

// Each test gets its own InterfaceServer, which is started before the test and stopped after it.
// The shared AppStoreVersionCheck is pointed at that server for the test's duration.
class StoreLookupTest : public ::testing::Test {
protected:
  void SetUp() override {
    InterfaceServer::Options options;
    options.settings = Settings::shared();
    server_ = std::make_unique<InterfaceServer>(options);
    QString error;
    // A fatal failure here skips the test body, but TearDown still runs. That is why server_ is
    // created before start is tried.
    ASSERT_TRUE(server_->start(&error)) << error.toStdString();
    // The checker is a single shared instance, so this address stays in force for every look-up
    // until TearDown resets it.
    AppStoreVersionCheck::sharedInstance().setLookupAddressForTesting(server_->baseUrl());
  }
  void TearDown() override {
    // TearDown undoes SetUp in reverse order: it clears the address first, then stops the server.
    AppStoreVersionCheck::sharedInstance().setLookupAddressForTesting(QString());
    server_->stop();
  }

  // The reply body of the next look-up, instead of the server's own.
  void answerWith(const QByteArray& body) {
    TestControl::Override o;
    o.httpStatus = 200;
    o.httpBody = body;
    // With times set to 1, the override answers just one "lookup" request. Any later look-up gets
    // the server's own reply again.
    o.times = 1;
    server_->control().setOverride(QStringLiteral("lookup"), o);
  }

  // Starts a look-up and blocks until either callback marks it done. It then passes one barrier on
  // the global queue and copies the answer under the mutex.
  static Answer lookUp(const QString& appId) {
    // The answer, mutex and flag live in shared pointers, not on this stack frame. If the wait
    // times out, a late callback still writes only into memory it owns a share of.
    auto answer = std::make_shared<Answer>();
    auto mutex = std::make_shared<std::mutex>();
    // Shared with the callbacks like the rest: after a failed check the wait ends at once, and the
    // look-up, still under way, must find it after this has returned.
    auto done = std::make_shared<std::atomic<bool>>(false);
    AppStoreVersionCheck::sharedInstance().getLatestVersionOfAppId(
        appId,
        [answer, mutex, done](const std::optional<AppStoreVersion>& version) {
          // Callbacks run on another thread, so they and the final copy in lookUp take the same
          // mutex.
          std::lock_guard lock(*mutex);
          answer->success = version;
          ++answer->callbacks;
          answer->onMainThread = kit::isMainThread();
          *done = true;
        },
        [answer, mutex, done](const kit::Error& error) {
          std::lock_guard lock(*mutex);
          answer->failure = error;
          ++answer->callbacks;
          answer->onMainThread = kit::isMainThread();
          *done = true;
        });
    // A timed-out wait only records a failure. lookUp still returns, and the callback count of 0
    // makes the later checks fail too.
    EXPECT_TRUE(flowtest::waitUntil([&] { return done->load(); }));
    kit::globalQueue().sync([] {});  // a second callback would have run by now
    // Locking here stops the copy from racing a callback that is still writing.
    std::lock_guard lock(*mutex);
    return *answer;
  }

  flowtest::TestHome home_;
  std::unique_ptr<InterfaceServer> server_;
};

// No override is set, so these fields are whatever the server serves for the configured app id. A
// separate latestVersionFromAppStore call is then expected to report the same version.
TEST_F(StoreLookupTest, TheAppsRecordComesBackOnABackgroundQueue) {
  const Answer answer = lookUp(Settings::shared().appStoreId());
  EXPECT_EQ(answer.callbacks, 1);
  EXPECT_FALSE(answer.onMainThread);
  ASSERT_TRUE(answer.success.has_value());
  ASSERT_TRUE(answer.success->has_value());
  const AppStoreVersion& version = **answer.success;
  EXPECT_EQ(version.version, QStringLiteral("4.2.0"));
  EXPECT_EQ(version.appId, Settings::shared().appStoreId());
  // An exact float comparison is fine here because 0 is represented exactly.
  EXPECT_EQ(version.price, 0.0f);
  EXPECT_EQ(version.minimumOsVersion, QStringLiteral("8.0"));
  EXPECT_TRUE(version.trackViewUrl.startsWith(QStringLiteral("https://")));
  EXPECT_FALSE(version.releaseNotes.isEmpty());
  EXPECT_EQ(CommonUtil::latestVersionFromAppStore(), QStringLiteral("4.2.0"));
}

// Two kinds of failure are checked. A body that is not JSON fails in the json domain. Readable
// JSON without a usable results list fails in the checker's own domain with kNoResultCode.
TEST_F(StoreLookupTest, ErrorAnswers) {
  struct Case {
    const char* name;
    std::optional<QByteArray> body;  // none: the server's own answer
    QString appId;
    QString domain;
    long code;
  };
  const QString app = Settings::shared().appStoreId();
  const std::vector<Case> cases = {
      {"an empty result list", QByteArray(R"({"resultCount":0,"results":[]})"), app, AppStoreVersionCheck::kErrorDomain,
       AppStoreVersionCheck::kNoResultCode},
      {"no result list", QByteArray(R"({"resultCount":0})"), app, AppStoreVersionCheck::kErrorDomain,
       AppStoreVersionCheck::kNoResultCode},
      {"results not a list", QByteArray(R"({"results":"x"})"), app, AppStoreVersionCheck::kErrorDomain,
       AppStoreVersionCheck::kNoResultCode},
      {"an unknown identifier", std::nullopt, QStringLiteral("42"), AppStoreVersionCheck::kErrorDomain,
       AppStoreVersionCheck::kNoResultCode},
      // Escaped, the identifier cannot smuggle in a second "id" that the server would read first.
      {"an identifier with a query in it", std::nullopt, QStringLiteral("1&id=") + app,
       AppStoreVersionCheck::kErrorDomain, AppStoreVersionCheck::kNoResultCode},
      {"not JSON", QByteArray("<html>busy</html>"), app, kit::json::kErrorDomain, kit::json::kReadError},
      {"an empty body", QByteArray(), app, kit::json::kErrorDomain, kit::json::kReadError},
  };
  for (const Case& c : cases) {
    // Cases without a body set no override, so the server answers the app id itself. Neither "42"
    // nor the escaped id with a query in it gets a record back.
    if (c.body) answerWith(*c.body);
    const Answer answer = lookUp(c.appId);
    EXPECT_EQ(answer.callbacks, 1) << c.name;
    ASSERT_TRUE(answer.failure.has_value()) << c.name;
    EXPECT_EQ(answer.failure->domainText(), c.domain) << c.name;
    EXPECT_EQ(answer.failure->code, c.code) << c.name;
    // The description text is checked only for the checker's own code. JSON read errors carry
    // whatever text the json layer gives them.
    if (c.code == AppStoreVersionCheck::kNoResultCode) {
      EXPECT_EQ(answer.failure->description, QStringLiteral("返回数据错误")) << c.name;
    }
  }
  // No lookUp follows this override. latestVersionFromAppStore is expected to consume it itself
  // and give nullopt for a top-level array.
  answerWith(QByteArray("[]"));
  EXPECT_EQ(CommonUtil::latestVersionFromAppStore(), std::nullopt);
}

// Missing fields fall back to defaults. The numeric trackId 77 comes back as the string "77" in
// appId.
TEST_F(StoreLookupTest, ResultsThatAreNotWholeRecords) {
  answerWith(QByteArray(R"({"results":[{"version":"5.0","trackId":77}]})"));
  Answer answer = lookUp(Settings::shared().appStoreId());
  ASSERT_TRUE(answer.success.has_value() && answer.success->has_value());
  EXPECT_EQ((*answer.success)->price, 0.0f) << "a missing price is 0";
  EXPECT_EQ((*answer.success)->appId, QStringLiteral("77"));
  EXPECT_EQ((*answer.success)->version, QStringLiteral("5.0"));

  // A price sent as the string "1.99" still parses. EXPECT_FLOAT_EQ is used because 1.99 has no
  // exact binary form.
  answerWith(QByteArray(R"({"results":[{"price":"1.99"}]})"));
  answer = lookUp(Settings::shared().appStoreId());
  ASSERT_TRUE(answer.success.has_value() && answer.success->has_value());
  EXPECT_FLOAT_EQ((*answer.success)->price, 1.99f);

  // An empty list, an empty object or null as the first result is expected to succeed with no
  // record. This is unlike a missing or empty results list, which fails with kNoResultCode.
  for (const char* body : {R"({"results":[[]]})", R"({"results":[{}]})", R"({"results":[null]})"}) {
    answerWith(QByteArray(body));
    answer = lookUp(Settings::shared().appStoreId());
    ASSERT_TRUE(answer.success.has_value()) << body;
    EXPECT_FALSE(answer.success->has_value()) << body << ": success without a record";
  }
}

// Loopback port 1 is expected to refuse the connection. The failure carries HttpClient's domain
// and the same text as the "refused" row of the transport table.
TEST_F(StoreLookupTest, TransportFailuresReachTheFailureCallback) {
  AppStoreVersionCheck::sharedInstance().setLookupAddressForTesting(QStringLiteral("http://127.0.0.1:1"));
  const Answer answer = lookUp(Settings::shared().appStoreId());
  EXPECT_EQ(answer.callbacks, 1);
  ASSERT_TRUE(answer.failure.has_value());
  EXPECT_EQ(answer.failure->domainText(), kit::HttpClient::kErrorDomain);
  EXPECT_EQ(answer.failure->description, QStringLiteral("未能连接到服务器。"));
  // The address still points at port 1, so this call fails as well.
  EXPECT_EQ(CommonUtil::latestVersionFromAppStore(), std::nullopt);
}

}  // namespace
