// The home screen's first frame comes before the browser engine is loaded: the app's start-up
// probe says what its process holds when that frame is drawn.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "tests/support/TestHome.h"

namespace {

TEST(StartupEngines, TheFirstFrameComesWithoutTheBrowserEngine) {
  flowtest::TestHome home;
  QProcess app;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("FLOWAPP_HOME"), home.path());
  // Nothing answers there: the first frame needs no server.
  environment.insert(QStringLiteral("FLOWAPP_SERVER"), QStringLiteral("http://127.0.0.1:1"));
  environment.insert(QStringLiteral("FLOWAPP_CONFIG"), QStringLiteral(FLOW_SOURCE_DIR "/config/app.json"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  app.setProcessEnvironment(environment);
  app.start(QStringLiteral(FLOW_BINARY_DIR "/app/flowapp"), {QStringLiteral("--startup-probe")});
  ASSERT_TRUE(app.waitForStarted(30000)) << app.errorString().toStdString();
  QByteArray output;
  while (!output.contains("web-engine ") || !output.endsWith('\n')) {
    if (!app.waitForReadyRead(60000)) break;
    output += app.readAllStandardOutput();
  }
  app.kill();
  app.waitForFinished(30000);
  EXPECT_TRUE(output.startsWith("first-frame ")) << output.toStdString();
  EXPECT_TRUE(output.contains("\nweb-engine not-loaded\n")) << output.toStdString();
}

}  // namespace
