// The start-up probe in a window ends at the first frame, while the silent sign-in, let go by that
// frame, is loading the network library and sending its request: the process still ends cleanly.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <memory>

#include "core/profile/UserProfile.h"
#include "core/service/HttpTransport.h"
#include "core/service/WebService.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "server/InterfaceServer.h"
#include "shell/AppDelegate.h"
#include "tests/support/SignInExchange.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

namespace {

const QString kMobile = QStringLiteral("13800138777");

class StartupWindowProbe : public ::testing::Test {
protected:
  void SetUp() override {
    kit::UserDefaults::resetForTesting();
    UserProfile::resetForTesting();
    server = std::make_unique<InterfaceServer>(InterfaceServer::Options{});
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    WebService::sharedInstance().setServerAddress(server->baseUrl());
  }
  void TearDown() override {
    HttpTransport::closeIdleConnections();
    server->stop();
    UserProfile::resetForTesting();
    kit::UserDefaults::resetForTesting();
  }

  // A signed-in session in the test home, as a second launch finds it.
  void signIn() {
    ASSERT_TRUE(flowtest::signInThroughExchange(*server, kMobile));
    UserProfile::sharedInstance().setIsNewUser(0);
    kit::UserDefaults::standard().setObject(AppDelegate::kGuideShownValue, AppDelegate::kGuideShownKey);
    kit::UserDefaults::standard().synchronize();
  }

  flowtest::TestHome home;
  std::unique_ptr<InterfaceServer> server;
};

TEST_F(StartupWindowProbe, EndsCleanlyWithTheSignInUnderWay) {
  ASSERT_NO_FATAL_FAILURE(signIn());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("FLOWAPP_HOME"), home.path());
  environment.insert(QStringLiteral("FLOWAPP_SERVER"), server->baseUrl());
  environment.insert(QStringLiteral("FLOWAPP_CONFIG"), QStringLiteral(FLOW_SOURCE_DIR "/config/app.json"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // The end meets the request at a different point each time.
  for (int run = 0; run < 5; ++run) {
    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(FLOW_BINARY_DIR "/app/flowapp"), {QStringLiteral("--startup-probe-window")});
    ASSERT_TRUE(app.waitForStarted(flowtest::kProcessWaitMs)) << app.errorString().toStdString();
    ASSERT_TRUE(app.waitForFinished(flowtest::kProcessWaitMs)) << "run " << run;
    const QByteArray output = app.readAllStandardOutput();
    EXPECT_TRUE(output.contains("\nfirst-frame ")) << "run " << run << ": " << output.toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit)
        << "run " << run << ": " << app.readAllStandardError().right(800).toStdString();
    EXPECT_EQ(app.exitCode(), 0) << "run " << run;
  }
}

}  // namespace
