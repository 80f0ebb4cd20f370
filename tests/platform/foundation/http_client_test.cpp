// HttpClient's bounds against a peer that will not finish: a crawl counts as a stall, a whole
// exchange has an overall limit, redirects never leave https, and the caller's header lines go out
// as given or not at all.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>
#include <vector>

#include "platform/foundation/CurlEasy.h"
#include "platform/foundation/HttpClient.h"
#include "tests/support/ServerThread.h"

namespace {

using kit::HttpClient;

// A local server whose replies trickle: `chunk` bytes every `pauseMs`, for `seconds` in all.
class TricklingServer {
public:
  TricklingServer() {
    server_.Get("/trickle", [this](const httplib::Request& request, httplib::Response& response) {
      const size_t chunk = std::stoul(request.get_param_value("chunk"));
      const int pauseMs = std::stoi(request.get_param_value("pause"));
      const int seconds = std::stoi(request.get_param_value("seconds"));
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      response.set_chunked_content_provider("text/plain", [this, chunk, pauseMs, end](size_t, httplib::DataSink& sink) {
        if (stopping_ || std::chrono::steady_clock::now() >= end) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        const std::string bytes(chunk, 'x');
        return sink.write(bytes.data(), bytes.size());
      });
    });
    server_.Get("/headers", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.get_header_value("X-Probe") + "|" + request.get_header_value("X-Other"),
                           "text/plain");
    });
    server_.Get("/hop", [this](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("http://127.0.0.1:" + std::to_string(port_) + "/headers");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    flowtest::requireServing(server_, "the trickling server");
  }
  ~TricklingServer() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  [[nodiscard]] QString url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
  }

private:
  httplib::Server server_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  int port_ = 0;
};

TEST(HttpClientBounds, ACrawlOrAnEndlessReplyFailsWithATimeOut) {
  TricklingServer server;
  struct Case {
    const char* name;
    QString path;
    HttpClient::Options options;
  };
  HttpClient::Options crawl;
  crawl.timeoutSeconds = 2;
  crawl.timeLimit = std::chrono::milliseconds(0);
  HttpClient::Options endless;
  endless.timeoutSeconds = 2;
  endless.timeLimit = std::chrono::seconds(2);
  const Case cases[] = {
      // Five bytes a second keep moving but far below the low-speed bound.
      {"a crawl", QStringLiteral("/trickle?chunk=1&pause=200&seconds=8"), crawl},
      // Four kilobytes a second move well, but longer than the whole exchange may last.
      {"an endless reply", QStringLiteral("/trickle?chunk=400&pause=100&seconds=8"), endless},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Error error;
    const auto reply = HttpClient::get(server.url(c.path), c.options, &error);
    EXPECT_FALSE(reply.has_value());
    EXPECT_EQ(error.domain, HttpClient::kErrorDomain);
    EXPECT_EQ(error.code, long(CURLE_OPERATION_TIMEDOUT)) << error.description.toStdString();
  }
  // A reply that moves well and ends in time is read whole.
  kit::Error error;
  const auto whole =
      HttpClient::get(server.url(QStringLiteral("/trickle?chunk=400&pause=50&seconds=1")), endless, &error);
  ASSERT_TRUE(whole.has_value()) << error.description.toStdString();
  EXPECT_EQ(whole->status, 200);
  EXPECT_GE(whole->body.size(), 400);
}

// A reader that counts a body as it grows (the picture budget) is asked before each growth with the
// bytes the body would then hold, and stops the exchange when it has no room for them.
TEST(HttpClientBounds, AReaderIsAskedBeforeTheBodyGrows) {
  TricklingServer server;
  std::vector<qsizetype> asked;
  HttpClient::Options counted;
  counted.mayHold = [&asked](qsizetype bytes) {
    asked.push_back(bytes);
    return bytes <= 2000;
  };
  kit::Error error;
  EXPECT_FALSE(HttpClient::get(server.url(QStringLiteral("/trickle?chunk=400&pause=10&seconds=5")), counted, &error)
                   .has_value());
  EXPECT_EQ(error.domain, HttpClient::kErrorDomain);
  EXPECT_EQ(error.code, HttpClient::Refused) << error.description.toStdString();
  ASSERT_FALSE(asked.empty());
  EXPECT_GT(asked.back(), 2000);
  EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));

  // With room for it all: asked last for the whole body.
  asked.clear();
  counted.mayHold = [&asked](qsizetype bytes) {
    asked.push_back(bytes);
    return true;
  };
  const auto whole =
      HttpClient::get(server.url(QStringLiteral("/trickle?chunk=400&pause=10&seconds=1")), counted, &error);
  ASSERT_TRUE(whole.has_value()) << error.description.toStdString();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), whole->body.size());
}

TEST(HttpClientBounds, HeaderLinesGoOutAsGivenAndLineBreaksAreRefused) {
  TricklingServer server;
  HttpClient::Options options;
  options.headers = {"X-Probe: one", "X-Other: two"};
  const auto reply = HttpClient::get(server.url(QStringLiteral("/headers")), options);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->body, QByteArrayLiteral("one|two"));
  // Redirects between http addresses are still followed, with the same lines.
  const auto hopped = HttpClient::get(server.url(QStringLiteral("/hop")), options);
  ASSERT_TRUE(hopped.has_value());
  EXPECT_EQ(hopped->body, QByteArrayLiteral("one|two"));

  for (const QByteArray& line : {QByteArrayLiteral("X-Probe: one\r\nX-Other: smuggled"),
                                 QByteArrayLiteral("X-Probe: one\nHost: elsewhere"), QByteArray("X-Probe: a\0b", 11)}) {
    options.headers = {line};
    kit::Error error;
    EXPECT_FALSE(HttpClient::get(server.url(QStringLiteral("/headers")), options, &error).has_value());
    EXPECT_EQ(error.code, long(HttpClient::BadAddress));
  }
}

// A caller that needs only the first bytes of a body (a picture's header) stops the reading once
// they are there: the reply is a success with what came, however much more the peer would send.
TEST(HttpClientEnough, ReadingStopsOnceTheBodyHoldsWhatTheCallerNeeds) {
  TricklingServer server;
  // 64 kB pieces as fast as the connection takes them, for a minute: far past the body bound.
  const QString endless = server.url(QStringLiteral("/trickle?chunk=65536&pause=0&seconds=60"));
  struct Case {
    const char* name;
    QString url;
    qsizetype wanted;  // the predicate holds from this many bytes on
    qsizetype maxBodyBytes;
    bool replied;
    qsizetype least, most;  // the body's size when it replied
  };
  const Case cases[] = {
      {"an endless reply, stopped", endless, 100000, HttpClient::kDefaultMaxBodyBytes, true, 100000, 100000 + 65536},
      {"the first bytes", endless, 1, HttpClient::kDefaultMaxBodyBytes, true, 1, 65536},
      {"a short reply ends before", server.url(QStringLiteral("/headers")), 1000, HttpClient::kDefaultMaxBodyBytes,
       true, 1, 1},
      // The bound still holds while the predicate waits for more.
      {"past the body bound first", endless, 200000, 100000, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpClient::Options options;
    options.maxBodyBytes = c.maxBodyBytes;
    std::vector<qsizetype> asked;
    options.enough = [&](const QByteArray& body) {
      asked.push_back(body.size());
      return body.size() >= c.wanted;
    };
    kit::Error error;
    const auto reply = HttpClient::get(c.url, options, &error);
    ASSERT_EQ(reply.has_value(), c.replied) << error.description.toStdString();
    // Asked after each piece with all that came so far.
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
    if (!c.replied) {
      EXPECT_EQ(error.code, long(HttpClient::TooLarge));
      continue;
    }
    EXPECT_EQ(reply->status, 200);
    EXPECT_GE(reply->body.size(), c.least);
    EXPECT_LE(reply->body.size(), c.most);
    EXPECT_EQ(asked.back(), reply->body.size());
  }
}

TEST(HttpClientBounds, RedirectsFromHttpsMayLeadToHttpsOnly) {
  const std::pair<QString, QByteArray> cases[] = {
      {QStringLiteral("https://act.example.com/a.png"), "https"},
      {QStringLiteral("HTTPS://act.example.com/a.png"), "https"},
      {QStringLiteral(" https://act.example.com/"), "https"},
      {QStringLiteral("http://act.example.com/a.png"), "http,https"},
  };
  for (const auto& [address, allowed] : cases) {
    EXPECT_EQ(QByteArray(kit::curl::redirectProtocols(address)), allowed) << address.toStdString();
  }
}

}  // namespace
