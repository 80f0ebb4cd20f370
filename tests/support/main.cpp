// Test entry: every test binary runs an offscreen Qt application with a private app home,
// so that no test touches the user's files or needs a display.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/foundation/Curl.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir home;
  qputenv("FLOWAPP_HOME", home.path().toUtf8());
  // Resources and fixtures are found in the source tree, wherever the build folder lies.
  if (qEnvironmentVariableIsEmpty("FLOW_SOURCE_DIR")) {
    qputenv("FLOW_SOURCE_DIR", FLOW_SOURCE_DIR);
  }
  if (qEnvironmentVariableIsEmpty("FLOWAPP_CONFIG")) {
    qputenv("FLOWAPP_CONFIG", FLOW_SOURCE_DIR "/config/app.json");
  }
  // The browser engine, which web views load on first use, needs this before the application.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  // The app loads libcurl with its first request. A test may end while its first request is
  // still loading it on a worker, and its TLS set-up then meets the TLS clean-up at exit: loaded
  // here, before any test, it is set up long before then.
  kit::Curl::get();
  return RUN_ALL_TESTS();
}
