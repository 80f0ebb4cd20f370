// Test entry: every test binary runs an offscreen Qt application with a private app home,
// so that no test touches the user's files or needs a display.
#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <gtest/gtest.h>

#include "platform/foundation/Curl.h"
#include "platform/foundation/Dispatch.h"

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
  const int status = RUN_ALL_TESTS();
  // Screens the tests closed may still have pictures downloading or decoding on the workers; a
  // worker still in the toolkit while the application goes crashes the process after its tests.
  if (!kit::finishGlobalQueue(30)) std::fputs("test main: workers still busy at exit\n", stderr);
  return status;
}
