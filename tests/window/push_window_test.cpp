// Pushes in a real window. While signed in a push shows in the banner at the top; once the user has
// signed out in the settings, the app has closed its push stream, and a message for the number or a
// push to the device shows nothing over the sign-in screen. After a number's session expired,
// another number signed in on the same computer never sees a message of the first, whether its
// channel report fails for a while, waits at the server or is answered at once.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>
#include <ostream>

#include "server/ServerStore.h"
#include "tests/support/AnswerGate.h"
#include "tests/window/window_harness.h"

namespace {

using namespace windowtest;

// The banner's dark band across the top of the window (the navigation bar and the sign-in screen
// there are light).
const QRect kBannerBand(0, 4, 375, 56);
// The home page's "流量校准", which asks for the home page again.
const QPoint kCalibrateButton(187, 321);

QVariantMap alert(const QString& text) {
  return {{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), text}}}};
}

class PushWindowTest : public RealWindowTest {
protected:
  // The banner's dark glass over most of the band, and its text written light on it.
  static bool bannerIn(const QImage& shot) {
    return !shot.isNull() && darkPixels(shot, kBannerBand) > kBannerBand.width() * kBannerBand.height() / 2 &&
           lightPixels(shot, kBannerBand) > 30;
  }
  // How often the app has said the text on its log so far.
  int logged(const QString& text) { return int(output().count(text)); }
  // The pushes the app has shown in its banner so far, each in a banner of its own or in the place
  // of the one before.
  int pushesShown() {
    return logged(QStringLiteral("push banner: shown")) + logged(QStringLiteral("push banner: text replaced"));
  }

  // Sends what brings a push (`send`) and waits until a picture shows the banner. On a loaded
  // machine a picture can take longer than the banner stays up: once the app says the banner has
  // gone unseen, the next try, at most kTries in all. False when no picture showed it; the tries
  // made in *tries.
  bool sendUntilTheBannerIsSeen(const std::function<void()>& send, int* tries = nullptr) {
    constexpr int kTries = 3;
    for (int n = 1; n <= kTries; ++n) {
      const int gone = logged(QStringLiteral("push banner: gone"));
      send();
      if (tries) *tries = n;
      bool seen = false;
      const bool ended = pollUntil([&] {
        seen = bannerIn(screen());
        return seen || logged(QStringLiteral("push banner: gone")) > gone;
      });
      if (seen) return true;
      if (!ended || HasFailure()) return false;
    }
    return false;
  }

  // A message for the number through the test route a tester would use; whether the server pushed
  // it to a channel.
  bool postMessage(const QString& mobile, const QString& title) {
    httplib::Client http("127.0.0.1", server->port());
    http.set_connection_timeout(60, 0);
    http.set_read_timeout(60, 0);
    QFile secret(server->testControlSecretPath());
    if (!secret.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "the test control secret cannot be read";
      return false;
    }
    http.set_default_headers({{InterfaceServer::kTestControlHeader, secret.readAll().trimmed().toStdString()}});
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("mobile"), mobile}, {QStringLiteral("title"), title}})
            .toJson(QJsonDocument::Compact);
    const auto added = http.Post("/__test/message", body.toStdString(), "application/json");
    if (!added || added->status != 200) {
      ADD_FAILURE() << "the test route did not add the message";
      return false;
    }
    return QJsonDocument::fromJson(QByteArray::fromStdString(added->body))
        .object()
        .value(QStringLiteral("pushed"))
        .toBool();
  }

  // Signed in and bound: the channel the number reported, with the app's stream open on it.
  QString waitForTheBinding(const QString& mobile) {
    QString channel;
    const bool bound = pollUntil([&] {
      channel = server->pushBinding(mobile).first;
      return !channel.isEmpty() && server->pushStreams(channel) == 1;
    });
    EXPECT_TRUE(bound) << "the app did not bind its push channel for " << mobile.toStdString();
    return bound ? channel : QString();
  }

  // How often the number has reported its channel.
  [[nodiscard]] size_t reportsFrom(const QString& mobile) const {
    size_t n = 0;
    for (const auto& report : server->control().requests(QStringLiteral("CustomerPushAccountPost"))) {
      n += report.params.value(QStringLiteral("mobile")).toString() == mobile ? 1 : 0;
    }
    return n;
  }

  // On the sign-in screen that stands still: the number signs in, as a person does, until its
  // home page is asked for and the sign-in screen has gone.
  void signInAndWaitForHome(const QString& mobile) {
    signInOnScreen(mobile);
    if (HasFatalFailure()) return;
    const auto asked = [&] {
      for (const auto& request : server->control().requests(QStringLiteral("Home"))) {
        if (request.params.value(QStringLiteral("mobile")).toString() == mobile) return true;
      }
      return false;
    };
    ASSERT_TRUE(pollUntil([&] { return asked() && navigationBarIn(screen()); })) << "the number's home did not come";
  }
};

TEST_F(PushWindowTest, AfterSigningOutNoPushOfTheAccountShowsOverTheSignInScreen) {
  signIn();
  if (HasFatalFailure()) return;
  startApp();
  ASSERT_TRUE(waitForHome()) << "the home screen did not come";
  const QString channel = waitForTheBinding(kMobile);
  ASSERT_FALSE(channel.isEmpty());

  // Signed in, a push shows in the banner, which goes by itself.
  ASSERT_TRUE(sendUntilTheBannerIsSeen([&] {
    EXPECT_TRUE(server->sendPush(channel, alert(QStringLiteral("B的私人消息"))));
  })) << "the push did not show";
  ASSERT_TRUE(pollUntil([&] { return standingStill(barBlueIn); })) << "the banner stayed";

  // Settings, 退出登录, and the question answered with Return.
  ASSERT_NO_FATAL_FAILURE(openSignOutQuestion());
  ASSERT_NO_FATAL_FAILURE(signOutWithReturn());

  // The app has let go of the channel, and the server no longer sends the number's messages there.
  EXPECT_TRUE(pollUntil([&] { return server->pushStreams(channel) == 0; })) << "the push stream stayed open";
  EXPECT_TRUE(server->pushBinding(kMobile).first.isEmpty()) << "the channel still serves the number";
  EXPECT_FALSE(postMessage(kMobile, QStringLiteral("B的私人消息"))) << "the message was pushed to the channel";
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("B的私人消息"))));
  // With no stream open nothing can reach the app; the sign-in screen shows as it was.
  const QImage shot = screen();
  EXPECT_TRUE(isSignIn(shot));
  EXPECT_FALSE(bannerIn(shot)) << "a push showed over the sign-in screen";
  EXPECT_EQ(server->pushStreams(channel), 0) << "the app opened its stream again while signed out";
}

// ---- Another number after an expiry ----

// How the server meets the next number's channel report.
enum class Report { Fails, Held, Answered };

struct ReportWay {
  const char* name;
  Report report;
};

void PrintTo(const ReportWay& way, std::ostream* out) { *out << way.name; }

class PushAfterExpiryWindowTest : public PushWindowTest, public ::testing::WithParamInterface<ReportWay> {};

// The first number's session expires at the server, and the app hears so from the home page it
// asks for again: the sign-in screen. The other number signs in there, and until its report takes
// the channel the server still sends the first number's messages to it. However that report goes,
// nothing of the first number shows on the other's screen, and the other's own message does.
TEST_P(PushAfterExpiryWindowTest, AMessageForTheExpiredNumberNeverShowsForTheNext) {
  const ReportWay& way = GetParam();
  const QString other = QStringLiteral("13900139000");
  server->withStore([&](ServerStore& store) {
    store.createUser(other);
    // No pop-up over the other's home: its shade would darken the band the banner is looked for in.
    store.db().run("DELETE FROM ads WHERE place = 'popup'");
  });
  signIn();
  if (HasFatalFailure()) return;
  startApp();
  ASSERT_TRUE(waitForHome()) << "the home screen did not come";
  const QString channel = waitForTheBinding(kMobile);
  ASSERT_FALSE(channel.isEmpty());

  server->withStore([](ServerStore& store) { store.expireAllSessions(); });
  click(kCalibrateButton);
  ASSERT_TRUE(waitForSignIn()) << "the expired session did not bring the sign-in screen";
  EXPECT_TRUE(pollUntil([&] { return server->pushStreams(channel) == 0; })) << "the push stream stayed open";

  flowtest::AnswerGate held;
  if (way.report == Report::Fails) {
    TestControl::Override broken;
    broken.httpStatus = 500;
    server->control().setOverride(QStringLiteral("CustomerPushAccountPost"), broken);
  } else if (way.report == Report::Held) {
    TestControl::Override waiting;
    waiting.hold = held.hold();
    waiting.times = 1;
    server->control().setOverride(QStringLiteral("CustomerPushAccountPost"), waiting);
  }
  ASSERT_NO_FATAL_FAILURE(signInAndWaitForHome(other));
  const int shownBefore = pushesShown();
  ASSERT_TRUE(pollUntil([&] { return reportsFrom(other) >= 1; })) << "the other number reported no channel";
  if (way.report == Report::Fails) {
    // Failed, and tried again after its pause.
    ASSERT_TRUE(pollUntil([&] { return reportsFrom(other) >= 2; })) << "the failed report was not tried again";
  } else if (way.report == Report::Held) {
    ASSERT_TRUE(pollUntil([&] { return held.waiting() == 1; }));
  }

  // A message for the first number, while the other's report has not taken the channel yet (or,
  // answered at once, after it has).
  postMessage(kMobile, QStringLiteral("先前号码的私人消息"));
  if (way.report != Report::Answered) {
    EXPECT_EQ(server->pushStreams(channel), 0) << "the stream opened before the report was accepted";
    EXPECT_TRUE(barBlueIn(screen())) << "a push showed before the report was accepted";
    // The report goes through: the server answers again (the app's next try), or lets it go.
    server->control().clearOverride(QStringLiteral("CustomerPushAccountPost"));
    held.open();
  }
  ASSERT_TRUE(pollUntil([&] {
    return server->pushBinding(other).first == channel && server->pushStreams(channel) == 1;
  })) << "the other number's stream did not open";

  // No banner up (one of the first number's would be gone by now): the banner seen next is the
  // other's message.
  EXPECT_TRUE(pollUntil([&] { return standingStill(barBlueIn); })) << "a banner stayed";
  int tries = 0;
  ASSERT_TRUE(
      sendUntilTheBannerIsSeen([&] { EXPECT_TRUE(postMessage(other, QStringLiteral("新号码的消息"))); }, &tries))
      << "the other number's message did not show";
  // Pushes come in order: the first number's would have shown before the other's.
  EXPECT_TRUE(pollUntil([&] { return pushesShown() - shownBefore >= tries; }));
  EXPECT_EQ(pushesShown() - shownBefore, tries) << "a push of the first number showed on the other's screen";
}

INSTANTIATE_TEST_SUITE_P(Reports, PushAfterExpiryWindowTest,
                         ::testing::Values(ReportWay{"failing", Report::Fails}, ReportWay{"held", Report::Held},
                                           ReportWay{"answered", Report::Answered}),
                         [](const ::testing::TestParamInfo<ReportWay>& info) { return std::string(info.param.name); });

}  // namespace
