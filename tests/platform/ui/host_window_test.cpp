#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRectF>
#include <QTimer>

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>

#include "ScreenTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Pasteboard.h"
#include "platform/graphics/Screen.h"
#include "platform/host/DeviceOptions.h"
#include "platform/host/HostWindow.h"
#include "platform/host/KeyPressLog.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/ClockRestore.h"
#include "tests/support/Wait.h"

using kit::DeviceOptions;
using kit::HostWindow;
using kit::Rect;

namespace {

TEST(DeviceOptionsTest, ReadsTheDeviceAndScale) {
  struct Case {
    QStringList arguments;
    bool ok;
    kit::Size size;
    double scale;
  };
  const Case cases[] = {
      {{}, true, {375, 667}, 2},
      {{"--device", "320x568"}, true, {320, 568}, 2},
      {{"--device=414X736", "--scale=3"}, true, {414, 736}, 3},
      {{"app", "--other", "--device", " 320 x 480 "}, true, {320, 480}, 2},
      {{"--device", "320"}, false, {}, 0},
      {{"--device", "0x568"}, false, {}, 0},
      {{"--device", "99999x568"}, false, {}, 0},
      {{"--device"}, false, {}, 0},
      {{"--scale", "0"}, false, {}, 0},
      {{"--scale", "abc"}, false, {}, 0},
      {{"--scale"}, false, {}, 0},
  };
  for (const Case& c : cases) {
    QString error;
    const auto options = DeviceOptions::parse(c.arguments, &error);
    EXPECT_EQ(options.has_value(), c.ok) << c.arguments.join(' ').toStdString();
    if (options) {
      EXPECT_EQ(options->size, c.size);
      EXPECT_EQ(options->scale, c.scale);
      EXPECT_TRUE(error.isEmpty());
    } else {
      EXPECT_FALSE(error.isEmpty()) << c.arguments.join(' ').toStdString();
    }
  }
}

class HostWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    window = kit::Window::make();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    screen->view()->setBackgroundColor(kit::Color::fromRGBA(0, 0.5, 0));
    button->addTarget(kit::TouchUpInside, [this](kit::Control&) { ++taps; });
    screen->view()->addSubview(button);
    screen->view()->addSubview(field);
  }
  void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, at, Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&host(), &event);
  }
  void key(int code, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(&host(), &event);
  }
  HostWindow& host() {
    if (!host_) host_ = std::make_unique<HostWindow>(window);
    return *host_;
  }

  std::shared_ptr<kit::ViewController> screen = std::make_shared<kit::ViewController>();
  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::Button> button = std::make_shared<kit::Button>(Rect(50, 50, 100, 50));
  std::shared_ptr<screentest::TextInputView> field =
      std::make_shared<screentest::TextInputView>(Rect(50, 200, 200, 40));
  int taps = 0;
  std::unique_ptr<HostWindow> host_;
};

TEST_F(HostWindowTest, ShowsTheDeviceScreenOnePixelPerPoint) {
  EXPECT_EQ(host().size(), QSize(375, 667));
  const QImage picture = host().grab().toImage();
  EXPECT_EQ(QColor(picture.pixel(10, 10)), QColor(0, 128, 0));
}

TEST_F(HostWindowTest, AChangeAfterAFrameIsDrawnWithoutWaitingForTheFrameTick) {
  int frames = 0;
  host().setPaintObserver([&](bool starting) {
    if (!starting) ++frames;
  });
  host().show();
  host().repaint();
  QCoreApplication::processEvents();
  const int shown = frames;
  ASSERT_GE(shown, 1);
  // Only the events already posted are handled: the frame tick, 16 ms away, does not come.
  screen->view()->setBackgroundColor(kit::Color::fromRGBA(0.5, 0, 0));
  QCoreApplication::processEvents();
  EXPECT_EQ(frames, shown + 1);
  // Nothing changed since: no frame.
  QCoreApplication::processEvents();
  EXPECT_EQ(frames, shown + 1);
  // The next change after that frame is drawn at once too.
  button->setHidden(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(frames, shown + 2);
  host().hide();
}

// Every window hears at once of a change after its frame, however many windows there are, and a
// closed one is never called again. A second window once took the one receiver over: the first
// drew only at its tick, and nothing at all once the second closed.
TEST_F(HostWindowTest, EveryOpenWindowHearsOfAChangeAndAClosedOneNoLonger) {
  int frames = 0;
  host().setPaintObserver([&](bool starting) {
    if (!starting) ++frames;
  });
  host().show();
  host().repaint();
  QCoreApplication::processEvents();
  {
    auto otherWindow = kit::Window::make();
    otherWindow->setRootViewController(std::make_shared<kit::ViewController>());
    HostWindow other(otherWindow);
    int otherFrames = 0;
    other.setPaintObserver([&](bool starting) {
      if (!starting) ++otherFrames;
    });
    other.show();
    other.repaint();
    QCoreApplication::processEvents();
    const int otherShown = otherFrames;
    otherWindow->rootViewController()->view()->setBackgroundColor(kit::Color::fromRGBA(0.5, 0, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(otherFrames, otherShown + 1);
    const int shown = frames;
    screen->view()->setBackgroundColor(kit::Color::fromRGBA(0, 0, 0.5));
    QCoreApplication::processEvents();
    EXPECT_EQ(frames, shown + 1) << "the first window drew only at its tick";
    other.hide();
  }
  const int shown = frames;
  button->setHidden(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(frames, shown + 1) << "the window left hears of changes after the other closed";
  host().hide();
}

// The parts of the window its paints hand to the desktop.
class PaintLog : public QObject {
public:
  explicit PaintLog(QWidget& widget) { widget.installEventFilter(this); }
  std::vector<QRegion> regions;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
};

// Serves the window's events for a while of real time: what is measured here is how often it
// draws over a time.
void runFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// While only a spinner turns, the window draws the spinner's own rows at each of its twelve steps
// a second, not the whole window every 16 ms; once nothing moves it draws nothing at all.
TEST_F(HostWindowTest, ASpinnerRepaintsItsRowsAtItsStepsAndARestingWindowNothing) {
  const flowtest::ClockRestore restore;
  kit::RunLoop::main().setVirtualClockForTesting(false);
  auto spinner = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorView::Style::Gray);
  spinner->setCenter(kit::Point(200, 400));
  screen->view()->addSubview(spinner);
  spinner->startAnimating();
  PaintLog paints(host());
  host().show();
  ASSERT_TRUE(flowtest::waitUntil([&] { return !paints.regions.empty(); }, "the first paint"));
  paints.regions.clear();
  QElapsedTimer timer;
  timer.start();
  runFor(600);
  const double seconds = double(timer.elapsed()) / 1000;
  // The spinner's rows, across the window.
  const QRect square(0, 400 - 10 - 3, 375, 20 + 6);
  EXPECT_GE(paints.regions.size(), 2u);
  // Twelve steps a second; a window drawing on every tick would paint 60 times.
  EXPECT_LE(double(paints.regions.size()), 14 * seconds + 1);
  for (const QRegion& region : paints.regions) {
    EXPECT_TRUE((region - QRegion(square)).isEmpty())
        << "painted " << region.boundingRect().width() << "x" << region.boundingRect().height();
  }
  spinner->stopAnimating();
  ASSERT_TRUE(flowtest::waitUntil([&] { return !paints.regions.empty(); }, "the stopped spinner's paint"));
  runFor(50);
  paints.regions.clear();
  runFor(300);
  EXPECT_TRUE(paints.regions.empty()) << paints.regions.size() << " paints with nothing changing";
  host().hide();
}

// The desktop is handed the whole picture of the latest frame: after many frames that each drew
// a part again, what the window shows is the screen drawn afresh, pixel for pixel.
TEST_F(HostWindowTest, WhatTheWindowShowsIsTheWholeLatestFrame) {
  host().show();
  QCoreApplication::processEvents();
  for (int i = 0; i < 12; ++i) {
    button->setFrame(Rect(50 + i * 7.5, 50 + i * 3.25, 100, 50));
    button->setBackgroundColor(kit::Color::fromRGBA(0.1 * (i % 10), 0.2, 0.8));
    field->setAlpha(1 - i * 0.05);
    QCoreApplication::processEvents();
  }
  host().refresh();  // the last change drawn now rather than at the next event
  const QImage shown = host().grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage fresh(shown.size(), QImage::Format_ARGB32_Premultiplied);
  fresh.fill(Qt::black);
  {
    QPainter painter(&fresh);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    kit::LayerRenderer::render(*window->layer(), painter, kit::RunLoop::main().now());
  }
  long stale = 0;
  for (int y = 0; y < fresh.height(); ++y) {
    for (int x = 0; x < fresh.width(); ++x) stale += shown.pixel(x, y) != fresh.pixel(x, y);
  }
  EXPECT_EQ(shown.size(), fresh.size());
  EXPECT_EQ(stale, 0) << "pixels the window shows from an earlier frame";
  host().hide();
}

TEST_F(HostWindowTest, TheMouseIsAFinger) {
  mouse(QEvent::MouseButtonPress, {100, 75}, Qt::LeftButton);
  EXPECT_TRUE(button->isHighlighted());
  mouse(QEvent::MouseButtonRelease, {100, 75}, Qt::NoButton);
  EXPECT_EQ(taps, 1);
  // Pressed, dragged away and released outside: no tap.
  mouse(QEvent::MouseButtonPress, {100, 75}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {100, 400}, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {100, 400}, Qt::NoButton);
  EXPECT_EQ(taps, 1);
  // A move without a press is no touch.
  mouse(QEvent::MouseMove, {100, 75}, Qt::NoButton);
  EXPECT_FALSE(window->isTouching());
}

TEST_F(HostWindowTest, TheKeyboardTypesIntoTheFirstResponder) {
  ASSERT_TRUE(field->becomeFirstResponder());
  key(Qt::Key_A, "a");
  key(Qt::Key_1, "1");
  key(Qt::Key_Backspace);
  key(Qt::Key_Return, "\r");
  key(Qt::Key_Shift);
  QInputMethodEvent ime;
  ime.setCommitString(QStringLiteral("流量"));
  QApplication::sendEvent(&host(), &ime);
  EXPECT_EQ(field->text, "a流量");
  EXPECT_EQ(field->returns, 1);
}

// What a layout sends as a key's text is typed whole, the format characters included (the joiners
// of an emoji family, the non-joiner of Persian and Indic layouts, direction marks); a control
// character a key brings is no text.
TEST_F(HostWindowTest, AKeysFormatCharactersAreTextItsControlCharactersAreNot) {
  struct Case {
    const char* name;
    QStringList keys;
    QString typed;
  };
  const Case cases[] = {
      {"a family joined by joiners",
       {"\U0001F468", "\u200D", "\U0001F469", "\u200D", "\U0001F467"},
       "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
      {"a non-joiner between two letters", {"\u0645", "\u06CC", "\u200C", "\u062E"}, "\u0645\u06CC\u200C\u062E"},
      {"direction marks", {"\u200F", "a", "\u200E"}, "\u200Fa\u200E"},
      {"control characters", {"a", "\u0002", "\u007F", "\u0085", "b"}, "ab"},
  };
  ASSERT_TRUE(field->becomeFirstResponder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    field->text.clear();
    for (const QString& text : c.keys) key(Qt::Key_unknown, text);
    EXPECT_EQ(field->text.toStdString(), c.typed.toStdString());
  }
}

// On-screen and remote keyboards bind each character to a spare key just before its press. A key the
// window reads after its key was bound anew, which the toolkit reads with the later keymap, types
// what it meant when it was pressed, as the key watch recorded it; any other key types the event's
// own text.
TEST_F(HostWindowTest, AKeyReadAfterItsKeyWasBoundAnewTypesWhatItMeantWhenPressed) {
  constexpr std::uint32_t kSpareKey = 93;
  struct Case {
    const char* name;
    // The press the log recorded (none: it missed it) and whether the key was bound anew since.
    std::optional<QString> recorded;
    bool remapped;
    // The event: its time, and its text as the toolkit read it.
    std::uint64_t time;
    QString read;
    QString typed;
  };
  const Case cases[] = {
      {"read after the key was bound anew", QStringLiteral("\u0645"), true, 1000, QStringLiteral("\u06CC"),
       QStringLiteral("\u0645")},
      {"read after the key was bound to nothing", QStringLiteral("\u0645"), true, 1000, QString(),
       QStringLiteral("\u0645")},
      {"a format character", QStringLiteral("\u200C"), true, 1000, QStringLiteral("\u062E"), QStringLiteral("\u200C")},
      // Caps Lock, say, which the toolkit applies and the log does not.
      {"read before any new binding", QStringLiteral("a"), false, 1000, QStringLiteral("A"), QStringLiteral("A")},
      {"a press the log missed", std::nullopt, true, 1000, QStringLiteral("b"), QStringLiteral("b")},
      {"a press whose meaning is not known", QString(), true, 1000, QStringLiteral("c"), QStringLiteral("c")},
      {"another press of the key", QStringLiteral("\u0645"), true, 2000, QStringLiteral("d"), QStringLiteral("d")},
  };
  kit::KeyPressLog& log = kit::KeyPressLog::shared();
  ASSERT_TRUE(field->becomeFirstResponder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    field->text.clear();
    if (c.recorded) log.pressed(1000, kSpareKey, *c.recorded);
    if (c.remapped) log.remapped(kSpareKey - 1, 2);
    QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, kSpareKey, 0, 0, c.read);
    event.setTimestamp(c.time);
    QApplication::sendEvent(&host(), &event);
    EXPECT_EQ(field->text.toStdString(), c.typed.toStdString());
  }
  log.clear();
}

// The log keeps the newest presses only.
TEST(KeyPressLogTest, KeepsTheNewestPressesOnly) {
  kit::KeyPressLog log;
  for (std::uint64_t time = 1; time <= kit::KeyPressLog::kKept + 1; ++time) log.pressed(time, 93, QStringLiteral("x"));
  log.remapped(93, 1);
  const auto read = [&](std::uint64_t time) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 93, 0, 0, QStringLiteral("y"));
    event.setTimestamp(time);
    return log.textWhenPressed(event);
  };
  EXPECT_EQ(read(1), std::nullopt) << "the oldest has gone";
  EXPECT_EQ(read(2), QStringLiteral("x"));
  EXPECT_EQ(read(kit::KeyPressLog::kKept + 1), QStringLiteral("x"));
}

TEST_F(HostWindowTest, TheComputersKeyboardIsTheKeyboardNoneIsDrawn) {
  QStringList posted;
  std::vector<QRectF> frames;
  const kit::ObserverHandle observer =
      kit::NotificationCenter::defaultCenter().observe({}, [&](const kit::Notification& n) {
        if (!n.name.startsWith("Keyboard")) return;
        posted << n.name;
        frames.push_back(n.userInfo.value(kit::keyboard::FrameEndKey).toRectF());
      });
  auto& manager = kit::KeyboardManager::sharedManager();
  manager.setEnable(true);
  // A field low on the screen: a drawn keyboard would lift the screen to show it.
  auto low = std::make_shared<screentest::TextInputView>(Rect(50, 600, 200, 40));
  screen->view()->addSubview(low);
  host();
  ASSERT_TRUE(low->becomeFirstResponder());
  kit::RunLoop::main().runUntilIdle();

  EXPECT_TRUE(window->isKeyboardVisible()) << "the keyboard is up: keys go to the field";
  EXPECT_FALSE(window->keyboardView() && window->keyboardView()->superview()) << "no keyboard drawn";
  EXPECT_EQ(window->keyboardFrame(), Rect(0, 667, 375, 0));
  EXPECT_EQ(posted, (QStringList{kit::keyboard::WillShowNotification, kit::keyboard::DidShowNotification}));
  EXPECT_EQ(frames.back(), QRectF(0, 667, 375, 0));
  EXPECT_EQ(screen->view()->frame().y(), 0) << "nothing covers the field: the screen stays down";
  const QImage picture = host().grab().toImage();
  EXPECT_EQ(QColor(picture.pixel(10, 660)), QColor(0, 128, 0)) << "the screen shows to its bottom";

  key(Qt::Key_7, "7");
  key(Qt::Key_Return, "\r");
  EXPECT_EQ(low->text, "7");
  EXPECT_EQ(low->returns, 1);
  // Escape ends the editing.
  posted.clear();
  key(Qt::Key_Escape);
  EXPECT_FALSE(low->isFirstResponder());
  kit::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(window->isKeyboardVisible());
  EXPECT_EQ(posted, (QStringList{kit::keyboard::WillHideNotification, kit::keyboard::DidHideNotification}));
  manager.setEnable(false);
}

// Tab goes to the screen's fields rather than the widgets' focus chain, and the clipboard's
// keys reach the field under the desktop's bindings.
TEST_F(HostWindowTest, TabAndTheClipboardKeysReachTheFields) {
  window->setShowsOnScreenKeyboard(false);
  auto upper = std::make_shared<kit::TextField>(Rect(50, 300, 200, 40));
  auto lower = std::make_shared<kit::TextField>(Rect(50, 360, 200, 40));
  screen->view()->addSubview(upper);
  screen->view()->addSubview(lower);
  field->removeFromSuperview();
  const auto press = [&](int code, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(&host(), &event);
  };
  press(Qt::Key_Tab, Qt::NoModifier, "\t");
  ASSERT_TRUE(upper->isFirstResponder());
  press(Qt::Key_1, Qt::NoModifier, "1");
  press(Qt::Key_2, Qt::NoModifier, "2");
  press(Qt::Key_A, Qt::ControlModifier, "\x01");
  press(Qt::Key_C, Qt::ControlModifier, "\x03");
  EXPECT_EQ(kit::Pasteboard::generalPasteboard().string(), QStringLiteral("12"));
  press(Qt::Key_Tab, Qt::NoModifier, "\t");
  ASSERT_TRUE(lower->isFirstResponder());
  press(Qt::Key_V, Qt::ControlModifier, "\x16");
  press(Qt::Key_Left, Qt::NoModifier);
  press(Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(lower->text(), QStringLiteral("1122"));
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(upper->isFirstResponder());
  EXPECT_EQ(upper->text(), QStringLiteral("12"));
}

TEST(HostDevice, ASmallerDeviceMakesASmallerWindow) {
  const kit::Size before = kit::Screen::main().size();
  const auto options = DeviceOptions::parse({"--device", "320x568"});
  ASSERT_TRUE(options);
  options->apply();
  auto window = kit::Window::make();
  HostWindow host(window);
  EXPECT_EQ(host.size(), QSize(320, 568));
  kit::Screen::main().setSize(before);
}

}  // namespace
