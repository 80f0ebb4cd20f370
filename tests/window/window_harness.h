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
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <source_location>

#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "platform/foundation/UserDefaults.h"
#include "server/InterfaceServer.h"
#include "shell/AppDelegate.h"
#include "shell/Home_ViewController.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ServerOverrides.h"
#include "tests/support/SignInExchange.h"
#include "tests/support/Wait.h"

namespace windowtest {

// How long any one thing the user waits for may take on a loaded machine: the test's own time,
// the limit CTest gives each of these tests (tests/CMakeLists.txt).
#ifndef FLOW_WINDOW_TEST_LIMIT
#error "FLOW_WINDOW_TEST_LIMIT: the seconds CTest gives a real-window test"
#endif
inline constexpr double kBound = FLOW_WINDOW_TEST_LIMIT;
inline const QString kMobile = QStringLiteral("13800138000");

// Where things are on the default device (375 x 667 points, one window pixel a point).
inline const QPoint kNumberField(150, 259);
inline const QPoint kCodeField(120, 309);
inline const QPoint kSendCode(312, 309);
inline const QPoint kLoginButton(187, 374);
// The code field's text once the code has come.
inline const QRect kCodeText(56, 296, 200, 26);
inline const QPoint kAgreementBox(22, 422);
inline const QPoint kAgreementLink(165, 422);
inline const QPoint kMessagesTab(140, 635);
inline const QPoint kDrawerButton(20, 42);
inline const QPoint kSettingsRow(110, 406);
inline const QPoint kSignOutRow(187, 336);
inline const QRect kSignOutText(147, 324, 80, 24);
inline const QColor kSignOutRed(228, 76, 76);
inline const QColor kLoginBlue(0x12, 0xB7, 0xF5);
inline const QColor kKeyboardGrey(209, 213, 219);
inline const QColor kDeleteRed(255, 59, 48);
// A text field's caret (the tint colour), which shows while the field takes the keys.
inline const QColor kCaretBlue(0, 122, 255);
// The navigation bar's blue at a point clear of its title and buttons, and what the shade of the
// home screen's gift pop-up (black at half strength) makes of it.
inline const QPoint kBarPoint(187, 20);
inline const QColor kBarBlue(19, 183, 246);
inline const QColor kShadedBarBlue(10, 92, 123);
// A point of the home page's deep blue head, right under the bar.
inline const QPoint kHomeHead(129, 81);
inline const QColor kHomeHeadBlue(0x0B, 0x5D, 0x98);

inline bool near(QColor a, QColor b, int slack = 12) {
  return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack &&
         std::abs(a.blue() - b.blue()) <= slack;
}

// The test's own clock, started as it sets up. Every wait gives up once the test has used its time
// but what its end needs (the last look at the screen of a wait, the failure's picture, closing
// the app and the display: a few program runs), so a test that waits in vain fails with its
// picture rather than being stopped by CTest.
inline constexpr double kTearDownReserve = 90;
inline QElapsedTimer& testClock() {
  static QElapsedTimer clock;
  return clock;
}
inline double secondsLeft() {
  if (!testClock().isValid()) return kBound;
  return std::max(0.0, kBound - kTearDownReserve - double(testClock().elapsed()) / 1000);
}

// Runs the event loop (the server's queued work on this thread) while waiting; says on stderr every
// half minute which wait goes on, so a test that is stopped names it.
inline bool pollUntil(const std::function<bool()>& done, double seconds = kBound,
                      const std::source_location where = std::source_location::current()) {
  constexpr qint64 kReportEveryMs = 30000;
  const double bound = std::min(seconds, secondsLeft());
  QElapsedTimer clock;
  clock.start();
  qint64 nextReport = kReportEveryMs;
  while (!done()) {
    // After a failed check (the app did not start, a screen did not come) what is awaited next
    // mostly cannot come: the test ends in seconds with its first failure rather than waiting out
    // its time (tests/support/Wait.h).
    if (flowtest::waitsCutShort()) {
      flowtest::reportCutShort("what the test waits for", where);
      return false;
    }
    if (clock.elapsed() > bound * 1000) {
      // A wait cut short by the test's own clock fails whatever it waited for: say so, as the
      // failure's message names only the awaited thing.
      if (bound < seconds) {
        std::fprintf(stderr, "[ gave up  ] after %lld s: the test's own %d s are used up (%s)\n",
                     testClock().elapsed() / 1000, int(kBound), flowtest::detail::placeOf(where).c_str());
      }
      return false;
    }
    if (clock.elapsed() > nextReport) {
      std::fprintf(stderr, "[ waiting  ] %lld s (%s)\n", clock.elapsed() / 1000,
                   flowtest::detail::placeOf(where).c_str());
      nextReport += kReportEveryMs;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(40);
  }
  return true;
}
// pollUntil as the wait of the sign-in exchange's helpers (tests/support/SignInExchange.h).
inline bool displayWait(const std::function<bool()>& came, const std::string&, std::source_location where) {
  return pollUntil(came, kBound, where);
}

// FLOW_SCREENSHOT_DELAY_MS (milliseconds, none when unset) slows every screenshot of the tests by
// that much, so that the suite can be tried against a machine whose screenshots take that long
// (scripts/test-busy runs the window tests so once): the picture is taken, then handed to the
// test that much later, as a slow `import` hands back what the screen showed a while before.
inline int screenshotDelayMs() {
  static const int delay = std::max(0, qEnvironmentVariableIntValue("FLOW_SCREENSHOT_DELAY_MS"));
  return delay;
}

inline bool haveProgram(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// A program run to its end (xdotool, import: one that has not ended in this time is stuck); its
// standard output.
inline constexpr int kProgramBoundMs = 20000;
inline QString run(const QString& program, const QStringList& arguments, const QString& display,
                   int* exitCode = nullptr) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  process.setProcessEnvironment(environment);
  flowtest::startWithoutOurFiles(process);
  process.start(program, arguments);
  if (!process.waitForFinished(kProgramBoundMs)) {
    process.kill();
    process.waitForFinished();
  }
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
      flowtest::startWithoutOurFiles(*server);
      // Without -noreset the server starts over each time its last client leaves (an xdotool run,
      // the app stopped for a restart) and refuses whoever connects meanwhile.
      server->start(
          QStringLiteral("Xvfb"),
          {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1000x800x24"),
           QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
      if (!server->waitForStarted(int(kBound * 1000))) continue;
      const QString name = QStringLiteral(":%1").arg(n);
      const bool ready = pollUntil([&] {
        if (server->state() == QProcess::NotRunning) return true;
        int code = -1;
        run(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}, name, &code);
        return code == 0;
      });
      // The display answers, but it may be another test's that took the number at the same moment
      // (ours then ends): the lock names the server that holds it.
      if (ready && server->state() == QProcess::Running && holdsLock(n, server->processId())) {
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
  static bool holdsLock(int display, qint64 pid) {
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(display));
    if (!lock.open(QIODevice::ReadOnly)) return false;
    bool ok = false;
    const qint64 holder = lock.read(64).trimmed().toLongLong(&ok);
    return ok && holder == pid;
  }

  std::unique_ptr<QProcess> server_;
  QString name_;
};

class RealWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    testClock().start();
    for (const char* program : {"Xvfb", "xdotool", "import", "xmodmap"}) {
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
    flowtest::startWithoutOurFiles(*app);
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
    if (screenshotDelayMs() > 0) QThread::msleep(screenshotDelayMs());
    return QImage(file);
  }
  void xdotool(const QStringList& arguments) { run(QStringLiteral("xdotool"), arguments, display.name()); }
  void click(QPoint at) {
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
  }
  // Types the text with the display's keyboard. Every character the keymap lacks is bound to a key
  // of its own first, and stays bound for the test: xdotool would bind a spare key for a moment and
  // put the binding back, and an app that reads the keymap after that finds no character.
  void type(const QString& text) {
    if (!bindKeysFor(text)) {
      ADD_FAILURE() << "no key could be bound for a character of \"" << text.toStdString() << "\"";
      return;
    }
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
  }
  // Types the text as on-screen and remote keyboards type what the keymap lacks: one spare key of the
  // display is bound to each character in turn just before that character's key is pressed, so the
  // keymap changes between keys, and a key read with the keymap of a later moment means another
  // character or none.
  void typeOnOneKey(const QString& text) {
    if (oneKey_ < 0) {
      findSpareKeys();
      if (spareKeys_.isEmpty()) {
        ADD_FAILURE() << "no spare key to type on";
        return;
      }
      oneKey_ = spareKeys_.takeFirst();
    }
    for (const char32_t c : text.toUcs4()) {
      const QString keysym = QStringLiteral("U%1").arg(QString::number(uint(c), 16).toUpper());
      int code = -1;
      run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("keycode %1 = %2").arg(oneKey_).arg(keysym)},
          display.name(), &code);
      if (code != 0) {
        ADD_FAILURE() << "the key could not be bound to U+" << keysym.mid(1).toStdString();
        return;
      }
      xdotool({QStringLiteral("key"), keysym});
    }
  }
  // The text of the field being edited, as a user reads it back by selecting it all: Ctrl+A offers
  // the selection to the display, where it is read; End then leaves the caret at the end, as typing
  // does. The field must hold some text (an empty one offers nothing); empty when nothing came.
  QString fieldText() {
    // The selection holds a text of the test's first, so that what is read after Ctrl+A is the
    // field's.
    const QString before = QStringLiteral("(the selection before Ctrl+A)");
    if (!offerSelection(QStringLiteral("primary"), before)) return {};
    key(QStringLiteral("ctrl+a"));
    QString text;
    pollUntil([&] {
      text = readSelection(QStringLiteral("primary"));
      return !text.isEmpty() && text != before;
    });
    key(QStringLiteral("End"));
    return text == before ? QString() : text;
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
  // Pixels of the rectangle that are light: a light ground, or text written light on a dark one.
  static int lightPixels(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) n += qGray(image.pixel(x, y)) > 200 ? 1 : 0;
    }
    return n;
  }
  // The pixels of text written dark on a light ground in the rectangle (at least half of it light):
  // none in a black or dark picture, such as the display shows where no window is painted.
  static int textPixels(const QImage& image, const QRect& area, int below = 90) {
    return lightPixels(image, area) * 2 >= area.width() * area.height() ? darkPixels(image, area, below) : 0;
  }
  static int pixelsNear(const QImage& image, const QRect& area, QColor colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) n += near(QColor(image.pixel(x, y)), colour, 4) ? 1 : 0;
    }
    return n;
  }
  // The sign-in screen at its place: its button, the button's top row and the logo above it. The
  // button's middle alone is blue while the screen still slides its last points up, and again
  // while the logo, of the same blue, passes it.
  static bool isSignIn(const QImage& shot) {
    if (shot.isNull()) return false;
    for (const QPoint at : {kLoginButton, QPoint(kLoginButton.x(), 357), QPoint(kLoginButton.x(), 100)}) {
      if (!near(QColor(shot.pixel(at)), kLoginBlue)) return false;
    }
    return true;
  }
  // The agreement's round box, ticked: filled with the sign-in blue.
  static bool agreementTicked(const QImage& shot) {
    return !shot.isNull() && pixelsNear(shot, QRect(kAgreementBox - QPoint(7, 7), QSize(15, 15)), kLoginBlue) > 40;
  }
  // The screen shows what the check looks for and stands still: two pictures in a row are the same.
  // A user waits for this before a click: one on a screen that still slides or fades in goes to the
  // screen under it.
  bool standingStill(const std::function<bool(const QImage&)>& check) {
    const QImage shot = screen();
    return !shot.isNull() && check(shot) && screen() == shot;
  }
  // Until the screen stands still, whatever it shows: what slid or faded in has come to rest.
  bool waitUntilStill() {
    return pollUntil([&] { return standingStill([](const QImage&) { return true; }); });
  }
  // Taps `at` once the screen stands still (a tap on a screen that still slides or fades in goes to
  // the one under it), then waits until the screen shows what `shown` looks for and stands still.
  // One tap: a second one, sent while a slow reply is on its way, would land on what the first
  // brought up.
  bool tapWhenStill(QPoint at, const std::function<bool(const QImage&)>& shown) {
    if (!waitUntilStill()) return false;
    click(at);
    return pollUntil([&] { return standingStill(shown); });
  }
  // The sign-in screen has come up and stands still.
  bool waitForSignIn() {
    return pollUntil([&] { return standingStill(isSignIn); });
  }
  // Clicks into the text field at `at` once the screen stands still, and waits until its caret
  // shows on that row, as a user sees the caret before typing. One click: a second one, however
  // late the caret shows, would move a caret that has come meanwhile.
  bool focusField(QPoint at) {
    if (!waitUntilStill()) return false;
    click(at);
    return pollUntil([&] {
      const QImage shot = screen();
      return !shot.isNull() && pixelsNear(shot, QRect(0, at.y() - 15, shot.width(), 30), kCaretBlue) >= 20;
    });
  }
  // On the sign-in screen: ticks the agreement, types the number, asks for its code (which the
  // stand-in puts in the code field) and, once the toast over the button has gone, taps it.
  void signInOnScreen(const QString& number) {
    click(kAgreementBox);
    ASSERT_TRUE(pollUntil([&] { return agreementTicked(screen()); })) << "the agreement was not ticked";
    ASSERT_TRUE(focusField(kNumberField)) << "the number field never showed its caret";
    type(number);
    click(kSendCode);
    ASSERT_TRUE(pollUntil([&] { return textPixels(screen(), kCodeText) > 20; })) << "the code never showed";
    // The toast that says the code was sent lies over the button until it has faded away.
    ASSERT_TRUE(waitForSignIn()) << "the toast over the button stayed";
    click(kLoginButton);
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
      WebService::sharedInstance().setServerAddress(server->baseUrl());
      code = flowtest::requestSmsCode(*server, kMobile, displayWait).value_or(QString());
    });
    return code;
  }
  // The home screen asked for its page, and a screen with the navigation bar (the gift pop-up's
  // shade may lie over it) shows in place of the sign-in screen.
  bool landedOnHome() {
    return !server->control().requests(QStringLiteral("Home")).empty() && navigationBarIn(screen());
  }
  // The home screen with nothing over it: the bar's blue and the page's deep blue head under it.
  static bool homeIn(const QImage& shot) {
    return barBlueIn(shot) && near(QColor(shot.pixel(kHomeHead)), kHomeHeadBlue, 4);
  }
  // The home screen has come and stands still (its loading spinner gone): it takes clicks.
  bool waitForHome() {
    return pollUntil([&] { return landedOnHome() && standingStill(homeIn); });
  }
  // From the home screen, the message centre, until its rows show and stand still.
  void openMessages() {
    ASSERT_TRUE(waitForHome()) << "the home screen did not come";
    click(kMessagesTab);
    ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("MessageList")).empty(); }))
        << "the message centre did not open";
    ASSERT_TRUE(pollUntil([&] { return standingStill(messagesIn); })) << "the messages did not show";
  }
  // The message centre's first rows, written on their light ground.
  static bool messagesIn(const QImage& shot) { return textPixels(shot, QRect(0, 64, 360, 70)) > 50; }
  // Puts text on the display's clipboard, as copying it in another program does (xclip keeps
  // serving it until the display ends).
  bool setClipboard(const QString& text) { return offerSelection(QStringLiteral("clipboard"), text); }
  // What a selection of the display ("primary", "clipboard") holds.
  QString readSelection(const QString& selection) {
    return run(QStringLiteral("xclip"), {QStringLiteral("-selection"), selection, QStringLiteral("-o")},
               display.name());
  }
  // Puts text on a selection of the display, served by xclip until another program takes it, once
  // the display says the selection holds it: xclip's command ends before its claim has reached the
  // display, and a claim that lands late takes the selection from whoever took it meanwhile (the
  // app, on Ctrl+A).
  bool offerSelection(const QString& selection, const QString& text) {
    const QString file = home.filePath(QStringLiteral("selection.txt"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(text.toUtf8());
    out.close();
    int code = -1;
    run(QStringLiteral("xclip"), {QStringLiteral("-selection"), selection, QStringLiteral("-i"), file}, display.name(),
        &code);
    return code == 0 && pollUntil([&] { return readSelection(selection) == text; });
  }

  // A signed-in user, with nothing over the home screen (its pop-up seen already), before the app
  // starts.
  void signIn() {
    withAppHome([&] {
      WebService::sharedInstance().setServerAddress(server->baseUrl());
      ASSERT_TRUE(flowtest::signInThroughExchange(*server, kMobile, displayWait));
      UserProfile::sharedInstance().setIsNewUser(0);
    });
    if (HasFatalFailure()) return;
    preferences([&](kit::UserDefaults& defaults) {
      defaults.setObject(server->baseUrl() + QStringLiteral("/images/popup_gift.png"),
                         Home_ViewController::kPopAdAddressKey);
    });
  }
  // The drawer is open: its menu's last two rows show.
  static bool drawerOpenIn(const QImage& shot) {
    return textPixels(shot, QRect(80, 396, 65, 20)) > 20 && textPixels(shot, QRect(80, 446, 65, 20)) > 20;
  }
  // Opens the drawer from its button once the home screen stands still, and waits until it has slid
  // all the way (a click while it slides is not taken as meant for the drawer).
  bool openDrawer() {
    if (!waitForHome()) return false;
    click(kDrawerButton);
    return pollUntil([&] { return standingStill(drawerOpenIn); });
  }
  // The navigation bar shows its blue, with nothing over it; the gift pop-up's shade lies over it.
  static bool barBlueIn(const QImage& shot) { return !shot.isNull() && near(QColor(shot.pixel(kBarPoint)), kBarBlue); }
  static bool barShadedIn(const QImage& shot) {
    return !shot.isNull() && near(QColor(shot.pixel(kBarPoint)), kShadedBarBlue);
  }
  static bool navigationBarIn(const QImage& shot) { return barBlueIn(shot) || barShadedIn(shot); }
  // The alert's shade over the screen.
  static bool dimmedIn(const QImage& shot) { return near(QColor(shot.pixel(QPoint(187, 500))), QColor(151, 151, 151)); }
  bool dimmed() { return dimmedIn(screen()); }
  // From the home screen: the drawer, its settings row, then the sign-out row, whose question
  // comes up. Each click once the screen it is meant for stands still.
  void openSignOutQuestion() {
    ASSERT_TRUE(openDrawer()) << "the drawer did not open";
    click(kSettingsRow);
    // Once the drawer has slid away: a click while it still shows would land on its menu.
    ASSERT_TRUE(pollUntil([&] {
      return standingStill([&](const QImage& shot) { return pixelsNear(shot, kSignOutText, kSignOutRed) > 30; });
    })) << "the settings screen did not open";
    click(kSignOutRow);
    ASSERT_TRUE(pollUntil([&] { return standingStill(dimmedIn); })) << "the sign-out question did not come";
  }

  // With the sign-out question up: Return (its confirming button) signs out, and the sign-in screen
  // comes and stands still, as clicks go to it once it has risen all the way.
  void signOutWithReturn() {
    key(QStringLiteral("Return"));
    ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("Logout")).empty(); }))
        << "Return did not sign out";
    ASSERT_TRUE(waitForSignIn()) << "the sign-in screen did not come";
  }

  VirtualDisplay display;
  std::unique_ptr<InterfaceServer> server;
  QTemporaryDir home;
  std::unique_ptr<QProcess> app;
  QString log_;

private:
  // Binds each character of the text that no key of the display gives to a spare key (one without
  // symbols, else one of the display's media and hardware keys, which nothing here presses).
  bool bindKeysFor(const QString& text) {
    QStringList bindings;
    for (const char32_t c : text.toUcs4()) {
      if (c < 0x7F || boundCharacters_.contains(c)) continue;  // the keymap's own
      if (spareKeys_.isEmpty()) findSpareKeys();
      if (spareKeys_.isEmpty()) return false;
      const int keycode = spareKeys_.takeFirst();
      bindings << QStringLiteral("-e")
               << QStringLiteral("keycode %1 = U%2").arg(keycode).arg(QString::number(uint(c), 16).toUpper());
      boundCharacters_.insert(c);
    }
    if (bindings.isEmpty()) return true;
    int code = -1;
    run(QStringLiteral("xmodmap"), bindings, display.name(), &code);
    return code == 0;
  }
  // The keys of the display's keymap free to bind, read once: those without symbols first.
  void findSpareKeys() {
    if (spareKeysRead_) return;
    spareKeysRead_ = true;
    int code = -1;
    const QString keymap = run(QStringLiteral("xmodmap"), {QStringLiteral("-pke")}, display.name(), &code);
    if (code != 0) return;
    QList<int> hardware;
    static const QRegularExpression line(QStringLiteral("^keycode\\s+(\\d+)\\s*=(.*)$"));
    for (const QString& row : keymap.split(u'\n')) {
      const auto match = line.match(row.trimmed());
      if (!match.hasMatch()) continue;
      const int keycode = match.captured(1).toInt();
      if (keycode <= 8) continue;
      const QStringList symbols = match.captured(2).split(u' ', Qt::SkipEmptyParts);
      const bool none = std::all_of(symbols.begin(), symbols.end(), [](const QString& s) { return s == u"NoSymbol"; });
      const bool media = !symbols.isEmpty() && std::all_of(symbols.begin(), symbols.end(), [](const QString& s) {
        return s == u"NoSymbol" || s.startsWith(u"XF86");
      });
      if (none)
        spareKeys_ << keycode;
      else if (media)
        hardware << keycode;
    }
    spareKeys_ << hardware;
  }

  QSet<char32_t> boundCharacters_;
  QList<int> spareKeys_;
  // The key typeOnOneKey binds each character to in turn; none yet.
  int oneKey_ = -1;
  bool spareKeysRead_ = false;
};

// The tests of the wheel.
class RealWindowWheelTest : public RealWindowTest {
protected:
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
