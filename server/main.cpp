// interface-server: the stand-in interface server as a program, for local runs of the app.
#include <QCommandLineParser>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>

#include "server/InterfaceServer.h"

namespace {

// Written only by the signal handler and read by main's loop; volatile sig_atomic_t is the type
// the language lets a handler write.
volatile std::sig_atomic_t stopRequested = 0;

// Sets the flag and nothing else; the server is stopped from main's loop, outside the signal
// context.
void onSignal(int) { stopRequested = 1; }

}  // namespace

int main(int argc, char** argv) {
  // Pictures are drawn without a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("interface-server"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The stand-in interface server."));
  parser.addHelpOption();
  // The default keeps the server on 8081; 0 lets the server pick a free port.
  const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0 picks a free one)."),
                                      QStringLiteral("port"), QStringLiteral("8081"));
  const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("SQLite file (a temporary one by default)."),
                                    QStringLiteral("file"));
  const QCommandLineOption revealOption(QStringLiteral("reveal-codes"),
                                        QStringLiteral("Put each SMS code into the SmsVcode reply (local runs only)."));
  const QCommandLineOption configOption(
      QStringLiteral("config"), QStringLiteral("Settings file with the envelope keys."), QStringLiteral("file"));
  const QCommandLineOption testOption(
      QStringLiteral("test-control"),
      QStringLiteral("Offer the /__test routes and keep a log of the latest requests."));
  const QCommandLineOption secretOption(
      QStringLiteral("test-control-secret"),
      QStringLiteral("With --test-control: the owner-only file that receives the run's secret, which /__test requests "
                     "carry in the X-Test-Control header (a private temporary file by default)."),
      QStringLiteral("file"));
  const QCommandLineOption freshOption(
      QStringLiteral("fresh-users"),
      QStringLiteral("New users start without the demo month of sign-ins, bean history and play records."));
  parser.addOptions({portOption, dbOption, revealOption, configOption, testOption, secretOption, freshOption});
  // Prints help and exits on --help, and exits on an unknown option, before any server is made.
  parser.process(app);

  bool portOk = false;
  const int port = parser.value(portOption).toInt(&portOk);
  // toInt fails on text such as "80a", and the range check rejects "70000", which parses. Both
  // exit with status 2, kept apart from the 1 of a failed start.
  if (!portOk || port < 0 || port > 65535) {
    std::fprintf(stderr, "interface-server: --port needs a number from 0 to 65535\n");
    return 2;
  }
  InterfaceServer::Options options;
  options.port = port;
  options.databasePath = parser.value(dbOption);
  options.revealCodes = parser.isSet(revealOption);
  options.configPath = parser.value(configOption);
  options.testControl = parser.isSet(testOption);
  options.testControlSecretFile = parser.value(secretOption);
  // Demo history is on unless --fresh-users is given.
  options.userHistory = !parser.isSet(freshOption);

  InterfaceServer server(options);
  QString error;
  if (!server.start(&error)) {
    std::fprintf(stderr, "interface-server: %s\n", qPrintable(error));
    return 1;
  }
  // Handlers first: whoever reads the address may ask the server to stop at once.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  // Printed only after start() has succeeded; the fflush pushes it out even when stdout is a
  // buffered pipe that a test script reads.
  std::printf("listening on %s\n", qPrintable(server.baseUrl()));
  if (options.testControl) std::printf("test control secret in %s\n", qPrintable(server.testControlSecretPath()));
  std::fflush(stdout);
  // Used instead of app.exec(), so the flag is checked between slices: up to 100 ms of events,
  // then a 100 ms sleep, so a signal is seen within about 200 ms.
  while (!stopRequested) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Reached only once a signal has set the flag; the exit status is then 0.
  server.stop();
  return 0;
}
