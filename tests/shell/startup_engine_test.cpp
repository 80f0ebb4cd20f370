// The home screen's first frame comes before the browser engine is loaded: the app's start-up
// probe says what its process holds when that frame is drawn. And the app starts over a damaged
// store of its own.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <memory>

#include "core/profile/UserProfile.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

namespace {

// The app runs as its own process on the offscreen platform, with its home folder, server address
// and config given through the environment and the --startup-probe argument; the test reads only
// what that process prints on standard output.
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
  ASSERT_TRUE(app.waitForStarted(flowtest::kProcessWaitMs)) << app.errorString().toStdString();
  QByteArray output;
  // Reads until the output holds the web-engine marker and ends in a newline, so the last line is
  // complete; a read that times out ends the loop with whatever has come, and the expectations
  // below print that output.
  while (!output.contains("web-engine ") || !output.endsWith('\n')) {
    if (!app.waitForReadyRead(flowtest::kProcessWaitMs)) break;
    output += app.readAllStandardOutput();
  }
  // The process is killed rather than awaited, because the test needs only the probe's first
  // lines; waitForFinished then reaps it.
  app.kill();
  app.waitForFinished(flowtest::kProcessWaitMs);
  // The first-frame line must be the very first output, and the web-engine report must be a whole
  // line of its own, with a newline before and after it, reading not-loaded.
  EXPECT_TRUE(output.startsWith("first-frame ")) << output.toStdString();
  EXPECT_TRUE(output.contains("\nweb-engine not-loaded\n")) << output.toStdString();
}

TEST(StartupStores, TheAppStartsOverADamagedKeychainAndMovesItAside) {
  // A binary property list whose dictionary key holds a NUL once aborted the process at every start.
  const QByteArray damaged = QByteArray::fromHex(
      "62706c6973743030d1010262006100001001080b1000000000000001010000000000000003000000000000000000"
      "00000000000012");
  flowtest::TestHome home;
  // A signed-in session, as a second launch finds it: renewing it is a request, which reads the device
  // identifier from the keychain.
  kit::UserDefaults::resetForTesting();
  // Both shared stores start empty, so the defaults synchronized below hold only this signed-in
  // session and the guide key, which is the same key and value a first launch stores in the launch
  // tests.
  UserProfile::resetForTesting();
  UserInfo user;
  user.mobile = QStringLiteral("13800138999");
  user.secret = QStringLiteral("s3cr3t");
  UserProfile::sharedInstance().setUserInfo(std::make_shared<const UserInfo>(user));
  UserProfile::sharedInstance().setMobile(user.mobile);
  UserProfile::sharedInstance().setAccessToken(QStringLiteral("t0k3n"));
  UserProfile::sharedInstance().setIsNewUser(0);
  kit::UserDefaults::standard().setObject(QStringLiteral("不要让我再看见你"), QStringLiteral("首页滚动"));
  // The launched process reads the defaults from the home folder, so they are written out before
  // it starts.
  kit::UserDefaults::standard().synchronize();
  {
    QFile file(home.path() + QStringLiteral("/keychain.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The whole buffer must be written, or the app would be reading a different set of bytes from
    // the ones compared below.
    ASSERT_EQ(file.write(damaged), damaged.size());
  }

  QProcess app;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("FLOWAPP_HOME"), home.path());
  environment.insert(QStringLiteral("FLOWAPP_SERVER"), QStringLiteral("http://127.0.0.1:1"));
  environment.insert(QStringLiteral("FLOWAPP_CONFIG"), QStringLiteral(FLOW_SOURCE_DIR "/config/app.json"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  app.setProcessEnvironment(environment);
  app.start(QStringLiteral(FLOW_BINARY_DIR "/app/flowapp"), {QStringLiteral("--startup-probe")});
  ASSERT_TRUE(app.waitForStarted(flowtest::kProcessWaitMs)) << app.errorString().toStdString();
  const QDir folder(home.path());
  // True once any file matching keychain.plist.unreadable-* is in the home folder; the suffix
  // after the dash is not checked.
  const auto movedAside = [&] { return !folder.entryList({QStringLiteral("keychain.plist.unreadable-*")}).isEmpty(); };
  QByteArray output;
  QElapsedTimer waited;
  waited.start();
  // Polls in steps of 50 ms until the file has been moved and the first-frame line has come, or
  // the process has stopped, or kProcessWaitMs has passed; a process that stopped is what the
  // first expectation below reports.
  while (!(movedAside() && output.contains("first-frame ")) && app.state() == QProcess::Running &&
         waited.elapsed() < flowtest::kProcessWaitMs) {
    app.waitForReadyRead(50);
    output += app.readAllStandardOutput();
  }
  // The state is taken before the kill, which always leaves the process not running; the extra
  // read picks up anything printed after the last wait.
  const bool stillRunning = app.state() == QProcess::Running;
  output += app.readAllStandardOutput();
  app.kill();
  app.waitForFinished(flowtest::kProcessWaitMs);
  // The shared profile and defaults are reset so that later tests in this process do not find the
  // signed-in session written above.
  UserProfile::resetForTesting();
  kit::UserDefaults::resetForTesting();
  EXPECT_TRUE(stillRunning) << "exit " << app.exitCode() << ": " << output.toStdString();
  EXPECT_TRUE(output.startsWith("first-frame ")) << output.toStdString();
  ASSERT_TRUE(movedAside()) << "the damaged store is kept aside, not lost";
  QFile aside(folder.filePath(folder.entryList({QStringLiteral("keychain.plist.unreadable-*")}).front()));
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  // The moved-aside file holds exactly the bytes written, so the damaged store is kept as it was.
  EXPECT_EQ(aside.readAll(), damaged);
}

}  // namespace
