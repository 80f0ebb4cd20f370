// The app in a real X window, as a desktop user meets it: the built app on a virtual display of its
// own (Xvfb), against a stand-in server in this process, driven with the mouse and the keyboard
// (xdotool) and looked at in screenshots (ImageMagick's import). Where any of these programs is
// missing the tests are skipped. Every wait polls for what the user would see, with wide bounds,
// so that a loaded machine only makes them slower.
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

namespace {

// How long any one thing the user waits for may take on a loaded machine: the test's own time.
constexpr double kBound = flowtest::kTestTimeLimit;
const QString kMobile = QStringLiteral("13800138000");

// Where things are on the default device (375 x 667 points, one window pixel a point).
const QPoint kNumberField(150, 259);
const QPoint kCodeField(120, 309);
const QPoint kSendCode(312, 309);
const QPoint kLoginButton(187, 374);
const QPoint kAgreementBox(22, 422);
const QPoint kAgreementLink(165, 422);
const QPoint kMessagesTab(140, 635);
const QColor kLoginBlue(0x12, 0xB7, 0xF5);
const QColor kKeyboardGrey(209, 213, 219);
const QColor kDeleteRed(255, 59, 48);

bool near(QColor a, QColor b, int slack = 12) {
  return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack &&
         std::abs(a.blue() - b.blue()) <= slack;
}

// Runs the event loop (the server's queued work on this thread) while waiting.
bool pollUntil(const std::function<bool()>& done, double seconds = kBound) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > seconds * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(40);
  }
  return true;
}

bool haveProgram(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// A program run to its end; its standard output.
QString run(const QString& program, const QStringList& arguments, const QString& display, int* exitCode = nullptr) {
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

TEST_F(RealWindowTest, AWebPageIsDrawnInsideTheAppsWindowWithNoWindowOfItsOwn) {
  preferences();
  startApp();
  ASSERT_TRUE(pollUntil([&] { return showsSignIn(); })) << "the sign-in screen did not come";
  EXPECT_EQ(appWindows().size(), 1);
  click(kAgreementLink);
  // The agreement page: its text shows in the app's window.
  const QRect page(20, 120, 335, 380);
  ASSERT_TRUE(pollUntil([&] {
    const QImage shot = screen();
    return !near(QColor(shot.pixel(kLoginButton)), kLoginBlue) && darkPixels(shot, page) > 200;
  })) << "the page's text never showed in the window";
  EXPECT_EQ(appWindows().size(), 1) << "a window of the page's own";
}

// The sign-in form typed straight through as the README says: number, Return, code, Return, with
// no click back into a field although each full field closes its keyboard.
TEST_F(RealWindowTest, NoKeyboardIsDrawnAndReturnSignsIn) {
  preferences();
  const QString code = smsCode();
  ASSERT_EQ(code.size(), 6);
  startApp();
  ASSERT_TRUE(pollUntil([&] { return showsSignIn(); })) << "the sign-in screen did not come";
  click(kAgreementBox);
  click(kNumberField);
  type(QStringLiteral("138"));
  const QRect numberText(56, 246, 200, 26);
  ASSERT_TRUE(pollUntil([&] { return darkPixels(screen(), numberText) > 20; })) << "the digits never showed";
  // The field is being edited: the bottom of the window still shows the screen, several
  // screenshots over a while (an on-screen keyboard slides up within a quarter second).
  const QRect bottom(0, 460, 375, 200);
  for (int i = 0; i < 6; ++i) {
    EXPECT_LT(pixelsNear(screen(), bottom, kKeyboardGrey), 200) << "a keyboard is drawn";
    QThread::msleep(150);
  }
  type(kMobile.mid(3));
  key(QStringLiteral("Return"));
  type(code);
  key(QStringLiteral("Return"));
  ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("Authc")).empty(); }))
      << "Return did not sign in";
  EXPECT_TRUE(pollUntil([&] { return landedOnHome(); })) << "the home screen did not come";
  EXPECT_TRUE(errorToasts().isEmpty()) << errorToasts().join(u'\n').toStdString();
}

// The code copied from the SMS (its words and all) is pasted with Ctrl+V: the code field keeps
// its digits, and Return signs in.
TEST_F(RealWindowTest, ACodePastedWithCtrlVSignsIn) {
  if (!haveProgram(QStringLiteral("xclip"))) GTEST_SKIP() << "xclip is not installed";
  preferences();
  const QString code = smsCode();
  ASSERT_EQ(code.size(), 6);
  startApp();
  ASSERT_TRUE(pollUntil([&] { return showsSignIn(); })) << "the sign-in screen did not come";
  ASSERT_TRUE(setClipboard(QStringLiteral("验证码：%1").arg(code)));
  click(kAgreementBox);
  click(kNumberField);
  type(kMobile);
  key(QStringLiteral("Return"));
  key(QStringLiteral("ctrl+v"));
  key(QStringLiteral("Return"));
  ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("Authc")).empty(); }))
      << "the pasted code did not sign in";
  EXPECT_TRUE(pollUntil([&] { return landedOnHome(); })) << "the home screen did not come";
  EXPECT_TRUE(errorToasts().isEmpty()) << errorToasts().join(u'\n').toStdString();
}

// Escape is the alert's "取消": the sign-out question closes and the user stays signed in.
TEST_F(RealWindowTest, EscapeClosesTheSignOutQuestion) {
  const QPoint drawerButton(20, 42);
  const QPoint settingsRow(110, 406);
  const QPoint signOutRow(187, 336);
  const QRect signOutText(147, 324, 80, 24);
  const QColor signOutRed(228, 76, 76);
  const QPoint belowTheAlert(187, 500);
  // A signed-in user, with the home screen's pop-up seen already.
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
  startApp();
  ASSERT_TRUE(pollUntil([&] { return landedOnHome(); })) << "the home screen did not come";
  // The drawer (its menu's last two rows show), its settings row, then the sign-out row.
  const auto drawerOpen = [&] {
    const QImage shot = screen();
    return darkPixels(shot, QRect(80, 396, 65, 20)) > 20 && darkPixels(shot, QRect(80, 446, 65, 20)) > 20;
  };
  ASSERT_TRUE(pollUntil([&] {
    click(drawerButton);
    return pollUntil(drawerOpen, 3);
  })) << "the drawer did not open";
  click(settingsRow);
  ASSERT_TRUE(pollUntil([&] { return pixelsNear(screen(), signOutText, signOutRed) > 30; }))
      << "the settings screen did not open";
  const auto dimmed = [&] { return near(QColor(screen().pixel(belowTheAlert)), QColor(151, 151, 151)); };
  ASSERT_TRUE(pollUntil([&] {
    click(signOutRow);
    return pollUntil(dimmed, 3);
  })) << "the sign-out question did not come";
  key(QStringLiteral("Escape"));
  EXPECT_TRUE(pollUntil([&] { return !dimmed(); })) << "Escape left the question open";
  QThread::msleep(500);
  EXPECT_TRUE(server->control().requests(QStringLiteral("Logout")).empty()) << "Escape signed out";
  EXPECT_GT(pixelsNear(screen(), signOutText, signOutRed), 30) << "the settings screen went";
}

TEST_F(RealWindowTest, AMouseDragDeletesAMessage) {
  // A signed-in user whose first message is read, with nothing over the home screen.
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
  const auto message = [](qint64 id, qint64 status) {
    return QVariantMap{{QStringLiteral("id"), id},
                       {QStringLiteral("msgType"), 1},
                       {QStringLiteral("redirectType"), 4},
                       {QStringLiteral("title"), QStringLiteral("消息%1").arg(id)},
                       {QStringLiteral("content"), QStringLiteral("内容")},
                       {QStringLiteral("msg"), QString()},
                       {QStringLiteral("sendMobile"), QStringLiteral("10086")},
                       {QStringLiteral("objId"), 0},
                       {QStringLiteral("url"), QString()},
                       {QStringLiteral("sendType"), 1},
                       {QStringLiteral("createTime"), QStringLiteral("2026-03-05 10:20:30")},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("score"), 0}};
  };
  server->control().setOverride(
      QStringLiteral("MessageList"),
      flowtest::answering(0, QStringLiteral("ok"),
                          QVariantMap{{QStringLiteral("elements"), QVariantList{message(901, 1), message(902, 0)}},
                                      {QStringLiteral("pageNo"), 1},
                                      {QStringLiteral("pageSize"), 10},
                                      {QStringLiteral("totalCount"), 2},
                                      {QStringLiteral("totalPages"), 1}}));
  server->control().setOverride(QStringLiteral("MessageDelete"), flowtest::answering(0, QStringLiteral("ok")));
  startApp();
  ASSERT_TRUE(pollUntil([&] {
    click(kMessagesTab);
    return pollUntil([&] { return !server->control().requests(QStringLiteral("MessageList")).empty(); }, 3);
  })) << "the message centre did not open";
  // The first row, dragged left at a mouse's pace, shows its red delete button at the right.
  const int row = 64 + 35;
  ASSERT_TRUE(pollUntil([&] {
    drag(QPoint(300, row), QPoint(120, row));
    // Beside its white title, near the button's top right corner.
    return pollUntil([&] { return near(QColor(screen().pixel(368, row - 28)), kDeleteRed); }, 3);
  })) << "the delete button never showed";
  click(QPoint(338, row));
  ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("MessageDelete")).empty(); }));
  EXPECT_EQ(
      server->control().requests(QStringLiteral("MessageDelete"))[0].params.value(QStringLiteral("msgId")).toString(),
      QStringLiteral("901"));
}

TEST_F(RealWindowTest, ARefusedConnectionIsToldInChinese) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
  closed.close();
  preferences();
  startApp(address);
  ASSERT_TRUE(pollUntil([&] { return showsSignIn(); })) << "the sign-in screen did not come";
  click(kNumberField);
  type(kMobile);
  click(kSendCode);
  ASSERT_TRUE(pollUntil([&] { return !errorToasts().isEmpty(); })) << "no error was shown";
  for (const QString& text : errorToasts()) {
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << text.toStdString();
  }
  EXPECT_TRUE(errorToasts().contains(QStringLiteral("未能连接到服务器。"))) << errorToasts().join(u'\n').toStdString();
}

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

TEST_F(RealWindowWheelTest, TheWheelScrollsTheMessageListUnderThePointerAndStopsAtItsTop) {
  signIn();
  if (HasFatalFailure()) return;
  // One page of twenty messages: much taller than the window.
  QVariantList messages;
  for (int i = 0; i < 20; ++i) {
    messages << QVariantMap{{QStringLiteral("id"), 700 + i},
                            {QStringLiteral("msgType"), 1},
                            {QStringLiteral("redirectType"), 4},
                            {QStringLiteral("title"), QStringLiteral("消息%1").arg(i)},
                            {QStringLiteral("content"), QStringLiteral("内容")},
                            {QStringLiteral("msg"), QString()},
                            {QStringLiteral("sendMobile"), QStringLiteral("10086")},
                            {QStringLiteral("objId"), 0},
                            {QStringLiteral("url"), QString()},
                            {QStringLiteral("sendType"), 1},
                            {QStringLiteral("createTime"), QStringLiteral("2026-03-05 10:20:30")},
                            {QStringLiteral("status"), 1},
                            {QStringLiteral("score"), 0}};
  }
  server->control().setOverride(QStringLiteral("MessageList"),
                                flowtest::answering(0, QStringLiteral("ok"),
                                                    QVariantMap{{QStringLiteral("elements"), messages},
                                                                {QStringLiteral("pageNo"), 1},
                                                                {QStringLiteral("pageSize"), 20},
                                                                {QStringLiteral("totalCount"), 20},
                                                                {QStringLiteral("totalPages"), 1}}));
  startApp();
  ASSERT_TRUE(pollUntil([&] {
    click(kMessagesTab);
    return pollUntil([&] { return !server->control().requests(QStringLiteral("MessageList")).empty(); }, 3);
  })) << "the message centre did not open";
  // The list below the bar, without the scroll indicator's edge; the rows the wheel brings up must
  // come from further down the first picture.
  const QRect list(0, 70, 360, 300);
  QImage top;
  ASSERT_TRUE(pollUntil([&] {
    const QImage a = screen();
    QThread::msleep(300);
    const QImage b = screen();
    if (a.isNull() || b.isNull() || darkPixels(b, list) < 100 || mismatch(a, b, list) > 0) return false;
    top = b;
    return true;
  })) << "the list never came to rest";
  // Over the bar nothing scrolls.
  wheel(QPoint(187, 40), 5, 2);
  QThread::msleep(400);
  EXPECT_LT(mismatch(top, screen(), list), 0.001) << "the wheel over the bar moved the list";
  // Three notches down over the list: the rows move up by three notches of twenty points a line.
  wheel(QPoint(187, 400), 5, 3);
  const int moved = 3 * 3 * 20;
  EXPECT_TRUE(pollUntil([&] { return mismatch(screen(), top, list, moved) < 0.01; }))
      << "the list did not scroll by the wheel: " << mismatch(screen(), top, list, moved);
  // Far more notches up than it went down: the list is back at its top, with no bounce past it.
  wheel(QPoint(187, 400), 4, 8);
  EXPECT_TRUE(pollUntil([&] { return mismatch(screen(), top, list) < 0.001; }))
      << "the list did not come back to its top: " << mismatch(screen(), top, list);
  // Beside the scroll indicator, which shows at the right edge for a while after a scroll.
  const QRect aboveRows(0, 64, 360, 6);
  EXPECT_LT(mismatch(screen(), top, aboveRows), 0.001) << "something shows above the first row";
}

}  // namespace
