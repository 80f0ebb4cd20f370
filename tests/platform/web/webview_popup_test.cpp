// A page's own pop-ups (a select's list, a date field's chooser) inside the web view: drawn over the
// page at their field and never as windows of their own, taking the taps on them, the keys through
// the page and Escape (which changes nothing), closed by a tap elsewhere; the engine speaks the
// app's language; Tab and
// Shift+Tab go through the page's fields.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/host/OffscreenRenderer.h"
#include "platform/ui/KeyCommand.h"
#include "platform/ui/Window.h"
#include "platform/web/WebEngine.h"
#include "tests/platform/web/WebTestSupport.h"

using webtest::WindowedWebViewTest;

namespace {

// The page's background, where the page draws nothing else.
const QColor kPageBackground(0xFF, 0xFF, 0xEE);
// The web view's top in the window.
// The fields of popup.html, in the page's points.
const kit::Rect kChoice(10, 20, 200, 40);
const kit::Rect kDay(10, 220, 200, 40);
const kit::Rect kLate(10, 555, 200, 40);
// Where the date chooser's parts are, from its top left corner: its month's name, the Wednesday of the second week (the
// 6th in January 2027, whose weeks start on a Monday in Chinese).
const kit::Rect kMonth(10, 14, 80, 18);
const kit::Point kSecondWednesday(80, 116);

class WebViewPopupTest : public WindowedWebViewTest {
protected:
  // The fixture page, laid out in points and painted: the engine routes a tap by what it painted.
  bool openPage() {
    if (!open(QStringLiteral("/popup.html"))) return false;
    return waitFor([&] {
      const QImage frame = webView->snapshot();
      const double scale = kit::Screen::main().scale();
      return script(QStringLiteral("window.innerWidth")) == QStringLiteral("375") && !frame.isNull() &&
             QColor(frame.pixel(int(300 * scale), int(300 * scale))) == kPageBackground;
    });
  }
  QString script(const QString& text) { return webView->stringByEvaluatingJavaScript(text); }
  QString activeId() { return script(QStringLiteral("document.activeElement.id")); }
  QString changes() { return script(QStringLiteral("changes.join(' ')")); }
  // A tap at a point of the page.
  void tap(kit::Point inPage) {
    const kit::Point at(inPage.x, inPage.y + kTop);
    window->touchBegan(1, at);
    window->touchEnded(1, at);
  }
  bool press(kit::KeyCommand command) { return window->performKeyCommand(command); }

  // The window as it is drawn.
  QImage picture() { return kit::OffscreenRenderer::renderToQImage(*window); }
  // The share of the page's rectangle (in its points) that shows something else than its
  // background.
  double covered(const kit::Rect& inPage) { return covered(picture(), inPage); }
  static double covered(const QImage& shot, const kit::Rect& inPage) {
    const double scale = kit::Screen::main().scale();
    int other = 0, all = 0;
    for (double y = inPage.y(); y < inPage.maxY(); y += 2) {
      for (double x = inPage.x(); x < inPage.maxX(); x += 2) {
        ++all;
        const QColor colour = QColor::fromRgba(qUnpremultiply(shot.pixel(int(x * scale), int((y + kTop) * scale))));
        other += colour == kPageBackground ? 0 : 1;
      }
    }
    return all ? double(other) / all : 0;
  }
  // A pop-up shows in the page's rectangle (it covers the page's background there), or none does.
  bool popupShowsIn(const kit::Rect& inPage) {
    return waitFor([&] { return covered(inPage) > 0.9; }, "a pop-up drawn over the page's rectangle");
  }
  bool nothingShowsIn(const kit::Rect& inPage) {
    return waitFor([&] { return covered(inPage) < 0.01; }, "the page's own background again");
  }
  // The window's picture of the page's rectangle.
  QImage part(const kit::Rect& inPage) {
    const double scale = kit::Screen::main().scale();
    return picture().copy(
        QRectF(inPage.x() * scale, (inPage.y() + kTop) * scale, inPage.width() * scale, inPage.height() * scale)
            .toRect());
  }
  // The date chooser at its corner has drawn its month (it shows blank until the engine has made
  // its content) and takes taps.
  bool chooserDrawn(kit::Point corner) {
    return waitFor(
        [&] {
          const QImage header =
              part(kit::Rect(corner.x + kMonth.x(), corner.y + kMonth.y(), kMonth.width(), kMonth.height()));
          int dark = 0;
          for (int y = 0; y < header.height(); ++y) {
            for (int x = 0; x < header.width(); ++x) dark += qGray(header.pixel(x, y)) < 100 ? 1 : 0;
          }
          return dark > 20;
        },
        "the chooser's month drawn");
  }
  // The program's windows that show on the desktop (the engine's own included).
  static int desktopWindows() {
    int n = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      n += widget->isVisible() && !widget->testAttribute(Qt::WA_DontShowOnScreen) ? 1 : 0;
    }
    return n;
  }
  // The list of the select, from the bottom of its field down to where the page shows again.
  kit::Rect openList() {
    tap(kit::Point(kChoice.midX(), kChoice.midY()));
    const kit::Rect below(kChoice.x() + 2, kChoice.maxY() + 2, kChoice.width() - 4, 20);
    if (!popupShowsIn(below)) return kit::Rect::null();
    const QImage shot = picture();
    double bottom = kChoice.maxY();
    while (bottom < 600 && covered(shot, kit::Rect(kChoice.maxX() - 30, bottom, 1, 1)) > 0) ++bottom;
    return kit::Rect(kChoice.x(), kChoice.maxY(), kChoice.width(), bottom - kChoice.maxY());
  }

  // The engine has shown a pop-up of the page (off the desktop, as the web view makes it): the web
  // view now asks the page where its field is.
  static bool enginePopupShows() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->isVisible() && widget->testAttribute(Qt::WA_DontShowOnScreen) &&
          widget->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        return true;
      }
    }
    return false;
  }
  // The places where the web view showed the page's pop-up (its view over the page), each once,
  // as the test looked.
  std::vector<kit::Rect> popupPlaces;
  void notePopupPlace() {
    for (const auto& view : webView->subviews()) {
      if (std::find(popupPlaces.begin(), popupPlaces.end(), view->frame()) == popupPlaces.end()) {
        popupPlaces.push_back(view->frame());
      }
    }
  }
  bool waitNotingPlaces(const std::function<bool()>& done, const std::string& what) {
    return waitFor(
        [&] {
          notePopupPlace();
          return done();
        },
        what);
  }
  // The select's list opened with the page busy in its own script, which says nothing until the
  // page server lets it go.
  bool openListOfAHeldPage() {
    if (enginePopupShows()) {
      ADD_FAILURE() << "a pop-up was open before";
      return false;
    }
    script(QStringLiteral("holdAfterOpening = true"));
    tap(kit::Point(kChoice.midX(), kChoice.midY()));
    return waitNotingPlaces([&] { return server.count("/held") == 1 && enginePopupShows(); },
                            "the list open and the page held");
  }
  // A tap beside the open list closes it: a list left open holds up the engine's next pages.
  bool closeByTapElsewhere() {
    tap(kit::Point(300, 400));
    return waitFor([] { return !enginePopupShows(); }, "the list closed");
  }
};

}  // namespace

TEST_F(WebViewPopupTest, ASelectsListShowsAtItsFieldInsideTheViewAndTakesATap) {
  ASSERT_TRUE(openPage());
  const kit::Rect list = openList();
  ASSERT_FALSE(list.isNull()) << "the list never showed below its field";
  // Four options, below the field: nothing of it lies on the desktop.
  EXPECT_GT(list.height(), 60);
  EXPECT_EQ(desktopWindows(), 0);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // The list's third option, a quarter of its height each.
  ASSERT_TRUE(barrier());
  const int clicks = script(QStringLiteral("clicked.length")).toInt();
  tap(kit::Point(list.midX(), list.y() + list.height() * 5 / 8));
  ASSERT_TRUE(waitFor([&] { return changes() == QStringLiteral("choice=c"); })) << changes().toStdString();
  EXPECT_TRUE(nothingShowsIn(kit::Rect(list.x() + 2, list.y() + 2, list.width() - 4, list.height() - 4)));
  // The page heard the choice as a change, and nothing under the list was clicked.
  // (The engine tells the select itself of the choice as a click.)
  ASSERT_TRUE(barrier());
  EXPECT_EQ(
      script(QStringLiteral("clicked.slice(%1).join(' ')").arg(clicks)).remove(QStringLiteral("choice")).trimmed(),
      QString());
  EXPECT_EQ(activeId(), QStringLiteral("choice"));
}

// A page slow to say where its field is (busy in its own script, or on a loaded machine): its list
// shows nowhere until it has said, and then at its field only. The engine's own place is off the
// field, by a point here and by more on a desktop's screen.
TEST_F(WebViewPopupTest, AListShowsOnlyAtItsFieldHoweverLongThePageTakesToSayWhereItIs) {
  ASSERT_TRUE(openPage());
  ASSERT_TRUE(openListOfAHeldPage());
  // Longer than a blink, though the page is not stuck.
  kit::RunLoop::main().advance(1.5);
  notePopupPlace();
  EXPECT_TRUE(popupPlaces.empty()) << "the list showed before the page said where its field is";

  server.releaseHeld();
  const kit::Rect below(kChoice.x() + 2, kChoice.maxY() + 2, kChoice.width() - 4, 20);
  ASSERT_TRUE(waitNotingPlaces([&] { return covered(below) > 0.9; }, "the list drawn below its field"));
  ASSERT_FALSE(popupPlaces.empty());
  for (const kit::Rect& place : popupPlaces) {
    EXPECT_EQ(place.x(), kChoice.x());
    EXPECT_EQ(place.y(), kChoice.maxY());
    EXPECT_EQ(place.width(), kChoice.width());
  }
  EXPECT_TRUE(closeByTapElsewhere());
}

// A page that says nothing for long still gets its list, where the engine put it, inside the view;
// once the page has said where its field is, the list moves there.
TEST_F(WebViewPopupTest, AListOfAPageThatSaysNothingShowsInTheEndAndMovesToItsFieldOnceItSays) {
  ASSERT_TRUE(openPage());
  ASSERT_TRUE(openListOfAHeldPage());
  kit::RunLoop::main().advance(10);
  notePopupPlace();
  ASSERT_EQ(popupPlaces.size(), 1u) << "the list never showed while the page said nothing";
  const kit::Rect engines = popupPlaces.front();
  EXPECT_TRUE(webView->bounds().contains(engines)) << engines.x() << "," << engines.y();

  server.releaseHeld();
  EXPECT_TRUE(waitFor(
      [&] {
        return webView->subviews().size() == 1 &&
               webView->subviews().front()->frame().origin == kit::Point(kChoice.x(), kChoice.maxY());
      },
      "the list moved to its field"));
  EXPECT_TRUE(closeByTapElsewhere());
}

TEST_F(WebViewPopupTest, TheKeysChooseInTheOpenListAndEscapeClosesItAlone) {
  ASSERT_TRUE(openPage());
  ASSERT_FALSE(openList().isNull()) << "the list never showed below its field";
  // The keys reach the list through the page.
  ASSERT_TRUE(waitFor([&] { return webView->isFirstResponder(); }));
  ASSERT_TRUE(press(kit::KeyCommand::Down));
  ASSERT_TRUE(press(kit::KeyCommand::Down));
  ASSERT_TRUE(press(kit::KeyCommand::Return));
  ASSERT_TRUE(waitFor([&] { return changes() == QStringLiteral("choice=c"); })) << changes().toStdString();
  const kit::Rect below(kChoice.x() + 2, kChoice.maxY() + 2, kChoice.width() - 4, 20);
  ASSERT_TRUE(nothingShowsIn(below));

  // Escape closes the list as the list's own Escape does: the field keeps its value and the focus,
  // and the keys stay with the page.
  ASSERT_FALSE(openList().isNull()) << "the list did not show again";
  ASSERT_TRUE(press(kit::KeyCommand::Escape));
  ASSERT_TRUE(nothingShowsIn(below));
  ASSERT_TRUE(barrier());
  EXPECT_EQ(script(QStringLiteral("document.getElementById('choice').value")), QStringLiteral("c"));
  EXPECT_EQ(activeId(), QStringLiteral("choice"));
  EXPECT_TRUE(webView->isFirstResponder());
  // With nothing in front any more, Escape ends the editing as anywhere else.
  ASSERT_TRUE(press(kit::KeyCommand::Escape));
  EXPECT_FALSE(webView->isFirstResponder());
}

TEST_F(WebViewPopupTest, ATapOutsideTheListClosesItAndGoesNoFurther) {
  ASSERT_TRUE(openPage());
  const kit::Rect list = openList();
  ASSERT_FALSE(list.isNull()) << "the list never showed below its field";
  ASSERT_TRUE(barrier());
  const int clicks = script(QStringLiteral("clicked.length")).toInt();
  tap(kit::Point(300, 400));
  ASSERT_TRUE(nothingShowsIn(kit::Rect(list.x() + 2, list.y() + 2, list.width() - 4, list.height() - 4)));
  ASSERT_TRUE(barrier());
  EXPECT_EQ(script(QStringLiteral("clicked.length")).toInt(), clicks);
  EXPECT_EQ(changes(), QString());
  // The next tap is the page's again.
  tap(kit::Point(300, 400));
  EXPECT_TRUE(waitFor([&] { return script(QStringLiteral("clicked.length")).toInt() == clicks + 1; }));
}

TEST_F(WebViewPopupTest, TheEngineSpeaksTheAppsLanguage) {
  ASSERT_TRUE(openPage());
  EXPECT_EQ(script(QStringLiteral("navigator.language")), kit::WebEngine::language);
  EXPECT_EQ(script(QStringLiteral("Intl.DateTimeFormat().resolvedOptions().locale")), kit::WebEngine::language);
  EXPECT_EQ(script(QStringLiteral("new Date(2027, 0, 14).toLocaleDateString()")), QStringLiteral("2027/1/14"));
  const auto request = server.lastRequest("/popup.html");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->headers.value("accept-language"), kit::WebEngine::acceptLanguage.toLatin1());
}

// Below its field where there is room, above it where there is not: the chooser shows whole in the
// view (its header too, where the month is changed), and a day tapped lands in the field.
TEST_F(WebViewPopupTest, TheDateChooserShowsWholeAtItsFieldAndTakesTaps) {
  // The chooser's size in points.
  const kit::Size chooser(218, 281);
  struct Case {
    const char* id;
    kit::Rect field;
    bool above;
  };
  const Case cases[] = {{"day", kDay, false}, {"late", kLate, true}};
  ASSERT_TRUE(openPage());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The field's calendar mark, at its right end.
    const kit::Point mark(c.field.maxX() - 16, c.field.midY());
    const kit::Point corner(c.field.x(), c.above ? c.field.y() - chooser.height : c.field.maxY());
    const kit::Rect area(corner.x + 2, corner.y + 2, chooser.width - 4, chooser.height - 4);
    tap(mark);
    ASSERT_TRUE(popupShowsIn(area)) << "the chooser never showed";
    EXPECT_EQ(desktopWindows(), 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_TRUE(chooserDrawn(corner));
    tap(kit::Point(corner.x + kSecondWednesday.x, corner.y + kSecondWednesday.y));
    const QString changed = QStringLiteral("%1=2027-01-06").arg(QString::fromLatin1(c.id));
    ASSERT_TRUE(waitFor([&] { return changes().endsWith(changed); })) << changes().toStdString();
    EXPECT_TRUE(nothingShowsIn(area));
  }
  EXPECT_EQ(changes(), QStringLiteral("day=2027-01-06 late=2027-01-06"));
}

TEST_F(WebViewPopupTest, TabAndShiftTabGoThroughThePagesFieldsAndRound) {
  ASSERT_TRUE(openPage());
  tap(kit::Point(100, 180));
  ASSERT_TRUE(waitFor([&] { return webView->isFirstResponder() && activeId() == QStringLiteral("name"); }));
  // Each step: the key, then the field that has the focus and takes the window's keys.
  struct Step {
    kit::KeyCommand key;
    const char* field;
  };
  const Step steps[] = {
      {kit::KeyCommand::Tab, "phone"},
      // Past the last field: round to the first, the select.
      {kit::KeyCommand::Tab, "choice"},
      {kit::KeyCommand::Backtab, "phone"},
      {kit::KeyCommand::Backtab, "name"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.field);
    ASSERT_TRUE(press(step.key));
    ASSERT_TRUE(waitFor([&] { return activeId() == QString::fromLatin1(step.field); })) << activeId().toStdString();
    ASSERT_TRUE(barrier());
    EXPECT_TRUE(webView->isFirstResponder());
  }
  ASSERT_TRUE(window->insertText(QStringLiteral("王")));
  ASSERT_TRUE(press(kit::KeyCommand::Tab));
  ASSERT_TRUE(window->insertText(QStringLiteral("138")));
  ASSERT_TRUE(waitFor([&] {
    return script(QStringLiteral(
               "document.getElementById('name').value + ' ' + document.getElementById('phone').value")) ==
           QStringLiteral("王 138");
  }));
}

// Escape closes the open list or date chooser and changes nothing, whatever the keys reached
// there: the field keeps the value it had, the page hears no change of it, and the focus and the
// keys stay with the page. A choice made next lands as ever.
TEST_F(WebViewPopupTest, EscapeClosesAPopupAndChangesNothing) {
  using kit::KeyCommand;
  struct Case {
    const char* name;
    const char* field;
    // Its value as the pop-up opens.
    const char* value;
    std::vector<KeyCommand> keys;
  };
  const Case cases[] = {
      {"the list after the arrows", "choice", "a", {KeyCommand::Down, KeyCommand::Down}},
      {"the list from its last row", "choice", "d", {KeyCommand::Up}},
      {"the list untouched", "choice", "b", {}},
      {"the chooser after the arrows", "day", "2027-01-14", {KeyCommand::Right, KeyCommand::Down}},
      {"an empty chooser after an arrow", "day", "", {KeyCommand::Right}},
      {"the chooser above its field, untouched", "late", "2027-01-14", {}},
  };
  ASSERT_TRUE(openPage());
  const kit::Size chooser(218, 281);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = QString::fromLatin1(c.field);
    const QString valueScript = QStringLiteral("document.getElementById('%1').value").arg(id);
    script(QStringLiteral("%1 = '%2'; changes.length = 0").arg(valueScript, QString::fromLatin1(c.value)));
    ASSERT_EQ(script(valueScript).toStdString(), c.value);
    // Where the field is and where its pop-up shows.
    const bool list = id == QStringLiteral("choice");
    const kit::Rect field = list ? kChoice : (id == QStringLiteral("day") ? kDay : kLate);
    const kit::Rect popupArea =
        list ? kit::Rect(field.x() + 2, field.maxY() + 2, field.width() - 4, 20)
             : kit::Rect(field.x() + 2, (id == QStringLiteral("day") ? field.maxY() : field.y() - chooser.height) + 2,
                         chooser.width - 4, chooser.height - 4);
    // The pop-up drawn over the page there, and the keys with it.
    const QImage pageThere = part(popupArea);
    const auto open = [&] {
      tap(list ? kit::Point(field.midX(), field.midY()) : kit::Point(field.maxX() - 16, field.midY()));
      return waitFor([&] { return part(popupArea) != pageThere; }, "the pop-up drawn") &&
             (list || chooserDrawn(kit::Point(popupArea.x() - 2, popupArea.y() - 2))) &&
             waitFor([&] { return webView->isFirstResponder(); });
    };
    ASSERT_TRUE(open());
    // The keys reached the pop-up: the list's field shows the row they reached, a chooser's its day.
    // (Inside the field's border, which has no focus ring while its pop-up is open.)
    const kit::Rect text(field.x() + 4, field.y() + 4, field.width() - 8, field.height() - 8);
    const QImage before = part(text);
    for (const KeyCommand key : c.keys) ASSERT_TRUE(press(key));
    if (!c.keys.empty()) {
      ASSERT_TRUE(
          waitFor([&] { return list ? part(text) != before : script(valueScript) != QString::fromLatin1(c.value); },
                  "the keys shown in the field"));
    }

    ASSERT_TRUE(press(KeyCommand::Escape));
    ASSERT_TRUE(nothingShowsIn(popupArea));
    ASSERT_TRUE(barrier());
    ASSERT_EQ(script(valueScript).toStdString(), c.value);
    EXPECT_EQ(changes().toStdString(), "") << "the page heard a change";
    EXPECT_EQ(activeId(), id);
    EXPECT_TRUE(webView->isFirstResponder());
    EXPECT_TRUE(waitFor([&] { return part(text) == before; }, "the field showing its value as it was"));

    // The field is the page's own again: a key on it changes it as ever (the page hears the key go
    // up once its change is done). An empty date takes more than one key to change.
    if (*c.value == '\0') continue;
    script(
        QStringLiteral("window.keyups = 0; if (!window.countingKeyups) {"
                       "  window.countingKeyups = true;"
                       "  document.addEventListener('keyup', function () { ++window.keyups; });"
                       "}"));
    ASSERT_TRUE(press(QString::fromLatin1(c.value) == QStringLiteral("d") ? KeyCommand::Up : KeyCommand::Down));
    ASSERT_TRUE(waitFor([&] { return script(QStringLiteral("keyups")) == QStringLiteral("1"); }, "the key handled"));
    EXPECT_NE(script(valueScript).toStdString(), c.value);
    EXPECT_EQ(changes().toStdString(), (id + QLatin1Char('=') + script(valueScript)).toStdString());
  }
}
