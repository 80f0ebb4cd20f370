// Every kind of request the app makes has an overall time limit: against a peer that answers 200
// at once and then sends a byte a second, each ends in the time-out, in the user's words, once
// the limit has passed, however long the peer would go on.
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>

#include "base/ImageSizeProbe.h"
#include "core/service/HttpTransport.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/PushService.h"
#include "platform/ui/ImageLoader.h"
#include "tests/support/TestHome.h"
#include "tests/support/TricklingPeer.h"
#include "tests/support/Wait.h"

namespace {

const QString kTimedOut = QStringLiteral("请求超时。");

// What a request ended with, as one text: the error the caller was given, or "reply: " and the
// body that came.
using Outcome = QString;

Outcome replied(const QByteArray& body) { return QStringLiteral("reply: ") + QString::fromLatin1(body); }

template <typename Response>
Outcome outcomeOf(const std::optional<Response>& response, const kit::Error& error) {
  return response ? replied(response->body) : error.description;
}

// Runs the main loop until the worker's answer is there.
Outcome awaitOnMain(const std::function<void(std::function<void(Outcome)>)>& start) {
  auto mutex = std::make_shared<std::mutex>();
  auto result = std::make_shared<std::optional<Outcome>>();
  start([mutex, result](Outcome outcome) {
    std::lock_guard lock(*mutex);
    *result = std::move(outcome);
  });
  const bool ended = flowtest::waitUntil(
      [&] {
        std::lock_guard lock(*mutex);
        return result->has_value();
      },
      "the request's answer");
  EXPECT_TRUE(ended);
  std::lock_guard lock(*mutex);
  return result->value_or(QStringLiteral("(none)"));
}

struct Kind {
  const char* name;
  std::function<Outcome(const flowtest::TricklingPeer& peer)> send;
  Outcome expected;
};

std::vector<Kind> kinds() {
  return {
      {"a command (the server client's POST)",
       [](const flowtest::TricklingPeer& peer) {
         kit::Error error;
         const auto response = HttpTransport::post(peer.url(QStringLiteral("/x")), "envelope", &error);
         if (!response) EXPECT_EQ(error.code, 28);  // libcurl's "operation timed out"
         return outcomeOf(response, error);
       },
       kTimedOut},
      {"the avatar upload (a form POST)",
       [](const flowtest::TricklingPeer& peer) {
         kit::Error error;
         return outcomeOf(
             HttpTransport::postForm(peer.url(QStringLiteral("/upload")), QStringLiteral("params"), "form", &error),
             error);
       },
       kTimedOut},
      {"a look-up (the HTTP client's GET)",
       [](const flowtest::TricklingPeer& peer) {
         kit::Error error;
         return outcomeOf(kit::HttpClient::get(peer.url(QStringLiteral("/lookup")), &error), error);
       },
       kTimedOut},
      {"the HTTP client's POST",
       [](const flowtest::TricklingPeer& peer) {
         kit::Error error;
         return outcomeOf(kit::HttpClient::post(peer.url(QStringLiteral("/p")), "{}", "application/json",
                                                kit::HttpClient::Options(), &error),
                          error);
       },
       kTimedOut},
      {"the push bind",
       [](const flowtest::TricklingPeer& peer) {
         kit::PushService& push = kit::PushService::shared();
         push.resetForTesting();
         push.setServiceAddress(peer.baseUrl());
         push.registerChannel({}, QStringLiteral("key"), 1, false);
         push.registerDeviceToken(QByteArray(32, '\x5a'));
         const Outcome outcome = awaitOnMain([&push](std::function<void(Outcome)> done) {
           push.bindChannel([done](const std::optional<kit::Error>& error) {
             // The push service puts its own words in front of the transport's.
             done(!error                                   ? QStringLiteral("bound")
                  : error->description.endsWith(kTimedOut) ? kTimedOut
                                                           : error->description);
           });
         });
         push.resetForTesting();
         return outcome;
       },
       kTimedOut},
      {"a picture download (the image loader)",
       [](const flowtest::TricklingPeer& peer) {
         return awaitOnMain([&peer](std::function<void(Outcome)> done) {
           (void)kit::ImageLoader::shared().loadImage(
               peer.url(QStringLiteral("/slow.png")), [done](const kit::ImageLoader::Result& result) {
                 done(result.error ? result.error->description : QStringLiteral("a picture"));
               });
         });
       },
       kTimedOut},
      // The probe reports no error: a request that timed out gives no bytes.
      {"the size probe's request",
       [](const flowtest::TricklingPeer& peer) {
         const QByteArray body = ImageSizeProbe::sendSynchronousRequest(
             ImageSizeProbe::Request(QUrl(peer.url(QStringLiteral("/pic.jpg")))));
         return body.isEmpty() ? Outcome() : replied(body);
       },
       Outcome()},
  };
}

TEST(RequestTimeLimit, EveryKindOfRequestEndsInTheTimeOutAgainstATricklingPeer) {
  flowtest::TestHome home;
  const flowtest::ShortRequestTimeLimit limit(std::chrono::seconds(1));
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    // Its whole reply would take six seconds: far past the limit, never past a stall rule.
    const flowtest::TricklingPeer peer;
    EXPECT_EQ(kind.send(peer).toStdString(), kind.expected.toStdString());
    EXPECT_GE(peer.requests(), 1);
  }
}

TEST(RequestTimeLimit, TheDefaultIsTheMinuteThePhoneGivesARequest) {
  EXPECT_EQ(kit::transport::requestTimeLimit(), std::chrono::seconds(60));
  {
    const flowtest::ShortRequestTimeLimit limit(std::chrono::milliseconds(1500));
    EXPECT_EQ(kit::transport::requestTimeLimit(), std::chrono::milliseconds(1500));
  }
  EXPECT_EQ(kit::transport::requestTimeLimit(), std::chrono::seconds(60));
  kit::transport::setRequestTimeLimitForTesting(std::chrono::milliseconds(0));
  EXPECT_EQ(kit::transport::requestTimeLimit(), std::chrono::seconds(60));
}

}  // namespace
