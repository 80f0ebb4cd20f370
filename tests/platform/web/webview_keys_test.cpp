// A web page's field edited with a computer's keyboard: the caret keys, Shift selecting, Delete,
// select all and the clipboard reach the page as its own editing takes them, and typed text arrives
// in whole characters, each key's as it meant when pressed. What moves the screen for a page's field gives its place
// back when the page goes.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>

#include <cstdint>
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Pasteboard.h"
#include "platform/graphics/Screen.h"
#include "platform/host/HostWindow.h"
#include "platform/host/KeyPressLog.h"
#include "platform/ui/KeyCommand.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/platform/web/WebTestSupport.h"

using webtest::WindowedWebViewTest;

namespace {

class WebViewKeysTest : public WindowedWebViewTest {
protected:
  // Taps the page at a point of its own and waits until the element with that id has the focus and
  // the web view takes the window's keys.
  bool focus(kit::Point inPage, const QString& id) {
    // The engine routes a tap by what it painted last: wait until the page is laid out in points
    // (as wide in CSS pixels as the view) and painted.
    const double scale = kit::Screen::main().scale();
    if (!waitFor([&] {
          const QImage frame = webView->snapshot();
          return script(QStringLiteral("window.innerWidth")) == QStringLiteral("375") && !frame.isNull() &&
                 QColor(frame.pixel(int(inPage.x * scale), int(inPage.y * scale))) == QColor(0xFF, 0xFF, 0xEE);
        })) {
      return false;
    }
    const kit::Point at(inPage.x, inPage.y + 64);
    window->touchBegan(1, at);
    window->touchEnded(1, at);
    return waitFor([&] {
      return webView->isFirstResponder() &&
             webView->stringByEvaluatingJavaScript(QStringLiteral("document.activeElement.id")) == id;
    });
  }
  QString script(const QString& text) { return webView->stringByEvaluatingJavaScript(text); }
  // The focused element's value, and its selection as "start-end".
  QString value() { return script(QStringLiteral("document.activeElement.value")); }
  QString selection() {
    return script(
        QStringLiteral("document.activeElement.selectionStart + '-' "
                       "+ document.activeElement.selectionEnd"));
  }
  bool press(kit::KeyCommand command) { return window->performKeyCommand(command); }
  bool press(kit::KeyCommand command, int times) {
    for (int i = 0; i < times; ++i) {
      if (!press(command)) return false;
    }
    return true;
  }
};

}  // namespace

TEST_F(WebViewKeysTest, TheEditingKeysReachThePagesField) {
  ASSERT_TRUE(open(QStringLiteral("/form.html")));
  ASSERT_TRUE(focus(kit::Point(100, 40), QStringLiteral("field")));
  ASSERT_TRUE(window->insertText(QStringLiteral("hello world")));
  ASSERT_TRUE(waitFor([&] { return value() == QStringLiteral("hello world"); }));

  using kit::KeyCommand;
  // Each step: the keys, then the value and the selection the page shows.
  struct Step {
    std::vector<std::pair<KeyCommand, int>> keys;
    QString value;
    QString selection;
  };
  const Step steps[] = {
      {{{KeyCommand::Left, 5}, {KeyCommand::Backspace, 1}}, "helloworld", "5-5"},
      {{{KeyCommand::Home, 1}, {KeyCommand::Delete, 1}}, "elloworld", "0-0"},
      // The anchor stays where the selection began.
      {{{KeyCommand::End, 1}, {KeyCommand::SelectLeft, 5}}, "elloworld", "4-9"},
      {{{KeyCommand::SelectHome, 1}}, "elloworld", "0-9"},
      {{{KeyCommand::Left, 1}, {KeyCommand::SelectRight, 2}}, "elloworld", "0-2"},
      {{{KeyCommand::End, 1}, {KeyCommand::SelectLeft, 5}, {KeyCommand::Cut, 1}}, "ello", "4-4"},
      {{{KeyCommand::Home, 1}, {KeyCommand::Paste, 1}}, "worldello", "5-5"},
      {{{KeyCommand::SelectAll, 1}}, "worldello", "0-9"},
      // One line: Up goes to its start, Down to its end.
      {{{KeyCommand::Up, 1}}, "worldello", "0-0"},
      {{{KeyCommand::SelectDown, 1}}, "worldello", "0-9"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.value.toStdString() + " " + step.selection.toStdString());
    for (const auto& [key, times] : step.keys) ASSERT_TRUE(press(key, times));
    ASSERT_TRUE(waitFor([&] { return value() == step.value && selection() == step.selection; }))
        << value().toStdString() << " " << selection().toStdString();
  }
  EXPECT_EQ(kit::Pasteboard::generalPasteboard().string(), QStringLiteral("world"));

  // A copy takes the page's selection to the desktop's clipboard.
  ASSERT_TRUE(press(KeyCommand::SelectAll));
  ASSERT_TRUE(press(KeyCommand::Copy));
  ASSERT_TRUE(waitFor([&] { return kit::Pasteboard::generalPasteboard().string() == QStringLiteral("worldello"); }));
}

// Up and Down move between the lines of a page's text box; emoji, toned or not, joined or not, arrive
// whole.
TEST_F(WebViewKeysTest, ATextBoxMovesByLinesAndTakesWholeCharacters) {
  ASSERT_TRUE(open(QStringLiteral("/form.html")));
  ASSERT_TRUE(focus(kit::Point(100, 160), QStringLiteral("box")));
  ASSERT_TRUE(window->insertText(QStringLiteral("line one\nline two")));
  ASSERT_TRUE(waitFor([&] { return value() == QStringLiteral("line one\nline two"); }));
  ASSERT_TRUE(press(kit::KeyCommand::Up));
  ASSERT_TRUE(press(kit::KeyCommand::Home));
  ASSERT_TRUE(window->insertText(QStringLiteral("😀👍🏽👨\u200D👩\u200D👧")));
  ASSERT_TRUE(waitFor([&] {
    return value() == QStringLiteral("😀👍🏽👨\u200D👩\u200D👧line one\nline two");
  })) << value().toStdString();
  // What the page's own handlers were given (each key and each insertion) was whole characters.
  EXPECT_EQ(script(QStringLiteral(
                "window.inserted.filter(function (d) {"
                "  return /[\\uD800-\\uDBFF](?![\\uDC00-\\uDFFF])|(^|[^\\uD800-\\uDBFF])[\\uDC00-\\uDFFF]/.test(d);"
                "}).length")),
            QStringLiteral("0"));
  ASSERT_TRUE(press(kit::KeyCommand::Down));
  ASSERT_TRUE(press(kit::KeyCommand::End));
  ASSERT_TRUE(window->insertText(QStringLiteral("!")));
  ASSERT_TRUE(waitFor([&] {
    return value() == QStringLiteral("😀👍🏽👨\u200D👩\u200D👧line one\nline two!");
  })) << value().toStdString();
}

// Typed in the window on one key bound anew before each character, as on-screen and remote keyboards
// type, and read by the window after the next binding (a page's frame held it up): the toolkit reads
// each key as the next character, the last as none. The page's field takes what each key meant when
// it was pressed: the words arrive whole, their non-joiner too.
TEST_F(WebViewKeysTest, EachKeyTypesWhatItMeantWhenPressedThoughTheKeymapChangedSince) {
  ASSERT_TRUE(open(QStringLiteral("/form.html")));
  ASSERT_TRUE(focus(kit::Point(100, 40), QStringLiteral("field")));
  kit::HostWindow host(window);
  kit::KeyPressLog& log = kit::KeyPressLog::shared();
  log.clear();
  constexpr std::uint32_t kSpareKey = 93;
  const QString words = QStringLiteral("می\u200Cخواهم");
  for (qsizetype i = 0; i < words.size(); ++i) {
    const std::uint64_t time = 5000 + std::uint64_t(i) * 40;
    log.pressed(time, kSpareKey, words.mid(i, 1));
    log.remapped(kSpareKey, 1);
    QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, kSpareKey, 0, 0, words.mid(i + 1, 1));
    event.setTimestamp(time);
    QApplication::sendEvent(&host, &event);
  }
  log.clear();
  // A last key that no binding touched: once it is in, every key before it is.
  QKeyEvent last(QEvent::KeyPress, Qt::Key_Exclam, Qt::NoModifier, 10, 0, 0, QStringLiteral("!"));
  QApplication::sendEvent(&host, &last);
  ASSERT_TRUE(waitFor([&] { return value().endsWith(u'!'); })) << value().toStdString();
  EXPECT_EQ(value().toStdString(), (words + u'!').toStdString());
}

// --- What moves for a page's field ---

namespace {

// The web view on a screen of its own (the window's root), below its 64-point bar, with keyboard
// avoidance on as the app has it.
class WebViewFieldLiftTest : public webtest::WebViewTest {
protected:
  void SetUp() override {
    WebViewTest::SetUp();
    kit::KeyboardManager::sharedManager().setEnable(true);
    window = kit::Window::make(kit::Rect(0, 0, 375, 667));
    screen = std::make_shared<kit::ViewController>();
    screen->view()->setFrame(window->bounds());
    webView->setFrame(kit::Rect(0, 64, 375, 603));
    screen->view()->addSubview(webView);
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }
  void TearDown() override {
    kit::KeyboardManager::sharedManager().setEnable(false);
    window.reset();
    screen.reset();
    WebViewTest::TearDown();
  }
  // The form's field tapped, once the page is laid out in points and painted; true once the field
  // has the focus and the web view the window's keys.
  bool focusField() {
    if (webView->url() != server.url(QStringLiteral("/form.html")) && !open(QStringLiteral("/form.html"))) return false;
    const double scale = kit::Screen::main().scale();
    if (!waitFor([&] {
          const QImage frame = webView->snapshot();
          return webView->stringByEvaluatingJavaScript(QStringLiteral("window.innerWidth")) == QStringLiteral("375") &&
                 !frame.isNull() && QColor(frame.pixel(int(100 * scale), int(40 * scale))) == QColor(0xFF, 0xFF, 0xEE);
        })) {
      return false;
    }
    window->touchBegan(1, kit::Point(100, 64 + 40));
    window->touchEnded(1, kit::Point(100, 64 + 40));
    return waitFor([&] {
      return webView->isFirstResponder() && window->isKeyboardVisible() &&
             webView->stringByEvaluatingJavaScript(QStringLiteral("document.activeElement.id")) ==
                 QStringLiteral("field");
    });
  }
  // The screen's place in the window, once what moves it has settled.
  double screenTop() {
    kit::RunLoop::main().runUntilIdle();
    kit::RunLoop::main().advance(kit::keyboard::AnimationDuration);
    return screen->view()->frame().y();
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::ViewController> screen;
};

}  // namespace

// Typed on with the computer's keyboard, which covers nothing, the screen stays where it is while a
// page's field is edited. With a drawn keyboard it rises; either way it is back down, and the
// keyboard gone, once the page leaves the window with its field still focused (the back button).
TEST_F(WebViewFieldLiftTest, TheScreenGivesItsPlaceBackWhenThePageGoes) {
  struct Case {
    const char* name;
    bool drawnKeyboard;
  };
  for (const Case& c : {Case{"a drawn keyboard", true}, Case{"the computer's keyboard", false}}) {
    SCOPED_TRACE(c.name);
    window->setShowsOnScreenKeyboard(c.drawnKeyboard);
    if (!webView->window()) screen->view()->addSubview(webView);
    ASSERT_TRUE(focusField());
    if (c.drawnKeyboard) {
      ASSERT_LT(screenTop(), 0) << "a drawn keyboard lifts the screen to show the field";
    } else {
      EXPECT_EQ(screenTop(), 0) << "nothing covers the field: the screen stays";
      EXPECT_EQ(kit::KeyboardManager::sharedManager().liftedBy(), 0);
    }
    webView->removeFromSuperview();
    // (The next round starts from here.)
    ASSERT_EQ(screenTop(), 0);
    ASSERT_EQ(kit::KeyboardManager::sharedManager().liftedBy(), 0);
    ASSERT_FALSE(window->isKeyboardVisible());
    ASSERT_EQ(window->firstResponder(), nullptr);
  }
}
