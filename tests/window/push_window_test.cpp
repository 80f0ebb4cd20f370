// Pushes in a real window around a sign-out: while signed in a push shows in the banner at the top;
// once the user has signed out in the settings, the app has closed its push stream, and a message
// for the number or a push to the device shows nothing over the sign-in screen.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include "tests/window/window_harness.h"

namespace {

using namespace windowtest;

// The banner's dark band across the top of the window (the navigation bar and the sign-in screen
// there are light).
const QRect kBannerBand(0, 4, 375, 56);

QVariantMap alert(const QString& text) {
  return {{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), text}}}};
}

class PushWindowTest : public RealWindowTest {
protected:
  static bool bannerIn(const QImage& shot) {
    return !shot.isNull() && darkPixels(shot, kBannerBand) > kBannerBand.width() * kBannerBand.height() / 2;
  }
};

TEST_F(PushWindowTest, AfterSigningOutNoPushOfTheAccountShowsOverTheSignInScreen) {
  signIn();
  if (HasFatalFailure()) return;
  startApp();
  ASSERT_TRUE(waitForHome()) << "the home screen did not come";
  // Bound: the channel reported and its stream open.
  ASSERT_TRUE(pollUntil([&] {
    const QString channel = server->pushBinding(kMobile).first;
    return !channel.isEmpty() && server->pushStreams(channel) == 1;
  })) << "the app did not bind its push channel";
  const QString channel = server->pushBinding(kMobile).first;

  // Signed in, a push shows in the banner, which goes by itself. (A picture taken on a loaded
  // machine may come after the banner has gone again: then another push.)
  ASSERT_TRUE(pollUntil([&] {
    if (bannerIn(screen())) return true;
    EXPECT_TRUE(server->sendPush(channel, alert(QStringLiteral("B的私人消息"))));
    return false;
  })) << "the push did not show";
  ASSERT_TRUE(pollUntil([&] { return standingStill([](const QImage& shot) { return !bannerIn(shot); }); }))
      << "the banner stayed";

  // Settings, 退出登录, and the question answered with Return.
  ASSERT_NO_FATAL_FAILURE(openSignOutQuestion());
  key(QStringLiteral("Return"));
  ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("Logout")).empty(); }))
      << "Return did not sign out";
  ASSERT_TRUE(waitForSignIn()) << "the sign-in screen did not come";

  // The app has let go of the channel, and the server no longer sends the number's messages there.
  EXPECT_TRUE(pollUntil([&] { return server->pushStreams(channel) == 0; })) << "the push stream stayed open";
  EXPECT_TRUE(server->pushBinding(kMobile).first.isEmpty()) << "the channel still serves the number";
  // The message for the number, through the test route a tester would use.
  httplib::Client http("127.0.0.1", server->port());
  http.set_connection_timeout(60, 0);
  http.set_read_timeout(60, 0);
  QFile secret(server->testControlSecretPath());
  ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
  http.set_default_headers({{InterfaceServer::kTestControlHeader, secret.readAll().trimmed().toStdString()}});
  const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("mobile"), kMobile},
                                                    {QStringLiteral("title"), QStringLiteral("B的私人消息")}})
                              .toJson(QJsonDocument::Compact);
  const auto added = http.Post("/__test/message", body.toStdString(), "application/json");
  ASSERT_TRUE(added) << "the test route did not answer";
  ASSERT_EQ(added->status, 200);
  const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(added->body)).object();
  EXPECT_FALSE(answer.value(QStringLiteral("pushed")).toBool()) << "the message was pushed to the channel";
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("B的私人消息"))));
  // With no stream open nothing can reach the app; the sign-in screen shows as it was.
  const QImage shot = screen();
  EXPECT_TRUE(isSignIn(shot));
  EXPECT_FALSE(bannerIn(shot)) << "a push showed over the sign-in screen";
  EXPECT_EQ(server->pushStreams(channel), 0) << "the app opened its stream again while signed out";
}

}  // namespace
