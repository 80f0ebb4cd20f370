// The real-window fixture: the built app on a virtual display of its own (Xvfb), against a stand-in
// server in this process, driven with xdotool and looked at in screenshots. Each test file of this
// folder includes it once.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>

#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "platform/foundation/UserDefaults.h"
#include "server/InterfaceServer.h"
#include "shell/AppDelegate.h"
#include "shell/Home_ViewController.h"
#include "tests/support/ServerOverrides.h"
#include "tests/support/Wait.h"

namespace windowtest {

// How long any one thing the user waits for may take on a loaded machine: the test's own time.
inline constexpr double kBound = flowtest::kTestTimeLimit;
inline const QString kMobile = QStringLiteral("13800138000");

// Where things are on the default device (375 x 667 points, one window pixel a point).
inline const QPoint kNumberField(150, 259);
inline const QPoint kCodeField(120, 309);
inline const QPoint kSendCode(312, 309);
inline const QPoint kLoginButton(187, 374);
inline const QPoint kAgreementBox(22, 422);
inline const QPoint kAgreementLink(165, 422);
inline const QPoint kMessagesTab(140, 635);
inline const QColor kLoginBlue(0x12, 0xB7, 0xF5);
inline const QColor kKeyboardGrey(209, 213, 219);
inline const QColor kDeleteRed(255, 59, 48);

inline bool near(QColor a, QColor b, int slack = 12) {
  return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack &&
         std::abs(a.blue() - b.blue()) <= slack;
}

// Runs the event loop (the server's queued work on this thread) while waiting.
inline bool pollUntil(const std::function<bool()>& done, double seconds = kBound) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > seconds * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(40);
  }
  return true;
}

inline bool haveProgram(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// A program run to its end; its standard output.
inline QString run(const QString& program, const QStringList& arguments, const QString& display,
                   int* exitCode = nullptr) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  process.waitForFinished(int(kBound * 1000));
  if (exitCode) *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// A virtual display of its own: a free display number from a range of its own (others' fixed
// numbers are small), tried until one starts.
class VirtualDisplay {
public:
  bool start(QString* error) {
    std::mt19937 random(std::random_device{}());
    const int first = 200 + int(random() % 500);
    for (int n = first; n < first + 40; ++n) {
      if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
          QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
        continue;
      }
      auto server = std::make_unique<QProcess>();
      server->setProcessChannelMode(QProcess::MergedChannels);
      server->start(QStringLiteral("Xvfb"),
                    {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1000x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
      if (!server->waitForStarted(int(kBound * 1000))) continue;
      const QString name = QStringLiteral(":%1").arg(n);
      const bool ready = pollUntil([&] {
        if (server->state() == QProcess::NotRunning) return true;
        int code = -1;
        run(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}, name, &code);
        return code == 0;
      });
      if (ready && server->state() == QProcess::Running) {
        server_ = std::move(server);
        name_ = name;
        return true;
      }
      server->kill();
      server->waitForFinished();
    }
    *error = QStringLiteral("no virtual display could be started");
    return false;
  }
  ~VirtualDisplay() {
    if (!server_) return;
    server_->terminate();
    if (!server_->waitForFinished(10000)) server_->kill();
    server_->waitForFinished();
  }
  [[nodiscard]] const QString& name() const { return name_; }

private:
  std::unique_ptr<QProcess> server_;
  QString name_;
};

class RealWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* program : {"Xvfb", "xdotool", "import"}) {
      if (!haveProgram(QString::fromLatin1(program))) GTEST_SKIP() << program << " is not installed";
    }
    QString error;
    ASSERT_TRUE(display.start(&error)) << error.toStdString();
    InterfaceServer::Options options;
    options.revealCodes = true;
    options.testControl = true;
    options.configPath = QStringLiteral(FLOW_SOURCE_DIR "/config/app.json");
    server = std::make_unique<InterfaceServer>(options);
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    ASSERT_TRUE(home.isValid());
  }
  void TearDown() override {
    if (app) {
      if (HasFailure()) {
        // What the screen showed when the test failed, and what the app said.
        const QString dir = QStringLiteral(FLOW_BINARY_DIR "/gallery");
        QDir().mkpath(dir);
        const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        screen().save(dir + QStringLiteral("/window_failed_") + name + QStringLiteral(".png"));
        std::fprintf(stderr, "app output:\n%s\n", qPrintable(output().right(6000)));
      }
      app->kill();
      app->waitForFinished();
    }
    if (server) server->stop();
  }

  // Writes the app's preferences into its home before it starts: the first-run guide counts as
  // seen (and whatever else the test adds).
  void preferences(const std::function<void(kit::UserDefaults&)>& more = {}) {
    withAppHome([&] {
      kit::UserDefaults& defaults = kit::UserDefaults::standard();
      defaults.setObject(AppDelegate::kGuideShownValue, AppDelegate::kGuideShownKey);
      if (more) more(defaults);
      defaults.synchronize();
    });
  }
  // Runs the block with this process's app state in the app's home.
  void withAppHome(const std::function<void()>& block) {
    const QByteArray before = qgetenv("FLOWAPP_HOME");
    qputenv("FLOWAPP_HOME", home.path().toUtf8());
    kit::UserDefaults::resetForTesting();
    UserProfile::resetForTesting();
    block();
    kit::UserDefaults::resetForTesting();
    UserProfile::resetForTesting();
    qputenv("FLOWAPP_HOME", before);
  }

  void startApp(const QString& serverAddress = QString()) {
    app = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("FLOWAPP_HOME"), home.path());
    environment.insert(QStringLiteral("FLOWAPP_CONFIG"), QStringLiteral(FLOW_SOURCE_DIR "/config/app.json"));
    environment.insert(QStringLiteral("FLOWAPP_SERVER"), serverAddress.isEmpty() ? server->baseUrl() : serverAddress);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    app->setProcessEnvironment(environment);
    app->setProcessChannelMode(QProcess::MergedChannels);
    app->start(QStringLiteral(FLOWAPP_PROGRAM), {});
    ASSERT_TRUE(app->waitForStarted(int(kBound * 1000)));
    ASSERT_TRUE(pollUntil([&] { return !appWindows().isEmpty() || !appRunning(); })) << "no window came";
    ASSERT_TRUE(appRunning()) << output().toStdString();
  }
  [[nodiscard]] bool appRunning() const { return app && app->state() == QProcess::Running; }
  // Everything the app wrote so far.
  QString output() {
    if (app) log_ += QString::fromUtf8(app->readAll());
    return log_;
  }

  // The app's top-level windows that show on the display.
  QStringList appWindows() {
    const QString found = run(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                               QString::number(app->processId())},
                              display.name());
    return found.split(u'\n', Qt::SkipEmptyParts);
  }
  QImage screen() {
    const QString file = home.filePath(QStringLiteral("screen.png"));
    QFile::remove(file);
    run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:") + file},
        display.name());
    return QImage(file);
  }
  void xdotool(const QStringList& arguments) { run(QStringLiteral("xdotool"), arguments, display.name()); }
  void click(QPoint at) {
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
  }
  void type(const QString& text) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
  }
  void key(const QString& name) { xdotool({QStringLiteral("key"), name}); }
  // The left button held down from one point to another over several moves.
  void drag(QPoint from, QPoint to, int steps = 12) {
    xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
             QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; i <= steps; ++i) {
      const QPoint at = from + (to - from) * i / steps;
      xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
  }

  // Pixels of the rectangle that are darker than the page's text colours.
  static int darkPixels(const QImage& image, const QRect& area, int below = 90) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) n += qGray(image.pixel(x, y)) < below ? 1 : 0;
    }
    return n;
  }
  static int pixelsNear(const QImage& image, const QRect& area, QColor colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) n += near(QColor(image.pixel(x, y)), colour, 4) ? 1 : 0;
    }
    return n;
  }
  bool showsSignIn() {
    const QImage shot = screen();
    return !shot.isNull() && near(QColor(shot.pixel(kLoginButton)), kLoginBlue);
  }
  // The toasts' error texts the app logged: "tip error :TEXT", or for a long text
  // "tip error title:TITLE, detail:TEXT".
  QStringList errorToasts() {
    QStringList texts;
    static const QRegularExpression line(QStringLiteral("tip error (?::|title:.*, detail:)(.*)$"),
                                         QRegularExpression::MultilineOption);
    auto it = line.globalMatch(output());
    while (it.hasNext()) texts << it.next().captured(1).trimmed();
    return texts;
  }

  // The code the server sends the number by SMS, asked for here as if on the user's phone.
  QString smsCode() {
    QString code;
    withAppHome([&] {
      WebService& service = WebService::sharedInstance();
      service.setServerAddress(server->baseUrl());
      std::atomic<int> step{0};
      service.asyncGetVcode(
          kMobile, 1, [&](const QVariant&) { step = 1; }, [&](const kit::Error&) { step = -1; });
      if (pollUntil([&] { return step != 0; }) && step == 1) code = server->lastSmsCode(kMobile).value_or(QString());
    });
    return code;
  }
  // The sign-in screen went and the home screen asked for its page.
  bool landedOnHome() { return !server->control().requests(QStringLiteral("Home")).empty() && !showsSignIn(); }
  // Puts text on the display's clipboard, as copying it in another program does (xclip keeps
  // serving it until the display ends).
  bool setClipboard(const QString& text) {
    const QString file = home.filePath(QStringLiteral("clipboard.txt"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(text.toUtf8());
    out.close();
    int code = -1;
    run(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"), file}, display.name(), &code);
    return code == 0;
  }

  VirtualDisplay display;
  std::unique_ptr<InterfaceServer> server;
  QTemporaryDir home;
  std::unique_ptr<QProcess> app;
  QString log_;
};

// A signed-in user with nothing over the home screen, for the tests of the wheel.
class RealWindowWheelTest : public RealWindowTest {
protected:
  void signIn() {
    withAppHome([&] {
      WebService& service = WebService::sharedInstance();
      service.setServerAddress(server->baseUrl());
      std::atomic<int> step{0};
      service.asyncGetVcode(
          kMobile, 1, [&](const QVariant&) { step = 1; }, [&](const kit::Error&) { step = -1; });
      ASSERT_TRUE(pollUntil([&] { return step != 0; }) && step == 1);
      const auto code = server->lastSmsCode(kMobile);
      ASSERT_TRUE(code.has_value());
      UserProfile::sharedInstance().setMobile(kMobile);
      service.asyncLoginWithvcode(
          *code, QString(), [&](const LoginResponse&) { step = 2; }, [&](const kit::Error&) { step = -2; });
      ASSERT_TRUE(pollUntil([&] { return step != 1; }) && step == 2);
      UserProfile::sharedInstance().setIsNewUser(0);
    });
    if (HasFatalFailure()) return;
    preferences([&](kit::UserDefaults& defaults) {
      defaults.setObject(server->baseUrl() + QStringLiteral("/images/popup_gift.png"),
                         Home_ViewController::kPopAdAddressKey);
    });
  }
  // Wheel notches at a point: button 5 turns it down, 4 up.
  void wheel(QPoint at, int button, int notches) {
    QStringList arguments{QStringLiteral("mousemove"), QString::number(at.x()),    QString::number(at.y()),
                          QStringLiteral("click"),     QStringLiteral("--repeat"), QString::number(notches),
                          QStringLiteral("--delay"),   QStringLiteral("60"),       QString::number(button)};
    xdotool(arguments);
  }
  // The share of pixels of `area` in `a` that differ from those `shift` rows lower in `b`.
  static double mismatch(const QImage& a, const QImage& b, const QRect& area, int shift = 0) {
    int differ = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        differ += near(QColor(a.pixel(x, y)), QColor(b.pixel(x, y + shift)), 6) ? 0 : 1;
      }
    }
    return double(differ) / double(area.width() * area.height());
  }
};

}  // namespace windowtest
