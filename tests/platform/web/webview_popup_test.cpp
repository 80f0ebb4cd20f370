// A page's own pop-ups (a select's list, a date field's chooser) inside the web view: drawn over the
// page at their field and never as windows of their own, taking the taps on them, the keys through
// the page and Escape (which changes nothing), closed by a tap elsewhere; the engine speaks the
// app's language; Tab and
// Shift+Tab go through the page's fields.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/host/OffscreenRenderer.h"
#include "platform/ui/KeyCommand.h"
#include "platform/ui/Window.h"
#include "platform/web/WebEngine.h"
#include "tests/platform/web/WebTestSupport.h"
#include "tests/support/PopupLook.h"

using webtest::WindowedWebViewTest;

namespace {

// The page's background, where the page draws nothing else.
const QColor kPageBackground(0xFF, 0xFF, 0xEE);
// The fields of popup.html, in the page's points.
const kit::Rect kChoice(10, 20, 200, 40);
const kit::Rect kDay(10, 220, 200, 40);
const kit::Rect kLate(10, 555, 200, 40);
// The date chooser's size, and the Wednesday of its second week from its top left corner (the 6th
// in January 2027, whose weeks start on a Monday in Chinese).
const kit::Size kChooser(218, 281);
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
  static double scale() { return kit::Screen::main().scale(); }
  // A rectangle of the page (in its points) in the window's picture.
  static QRect pixels(const kit::Rect& inPage) {
    return QRectF(inPage.x() * scale(), (inPage.y() + kTop) * scale(), inPage.width() * scale(),
                  inPage.height() * scale())
        .toRect();
  }
  // The window's picture of the page's rectangle.
  QImage part(const kit::Rect& inPage) { return picture().copy(pixels(inPage)); }

  // The engine's own widget of the page's open pop-up, as the web view keeps it (off the desktop,
  // never a pop-up to the toolkit); none while no pop-up is open.
  static QWidget* enginePopup() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->isVisible() && widget->testAttribute(Qt::WA_DontShowOnScreen) &&
          widget->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        return widget;
      }
    }
    return nullptr;
  }
  static bool enginePopupShows() { return enginePopup() != nullptr; }
  // Until the engine has painted its open pop-up (its own picture shows what `painted` looks for):
  // from then on the web view draws it so. Meanwhile the window is drawn on every pass, as a screen
  // is while the engine paints, so that what it drew of the blank box the engine shows before
  // must give way.
  bool enginePainted(const std::function<bool(const QImage&)>& painted, const std::string& what) {
    return waitFor(
        [&] {
          picture();
          QWidget* popup = enginePopup();
          return popup && painted(popup->grab().toImage());
        },
        what);
  }
  static bool wholeList(const QImage& shot) {
    const auto list = flowtest::findList(shot, shot.rect());
    return list && list->whole();
  }
  static bool wholeChooser(const QImage& shot) {
    return flowtest::chooserShown(shot, shot.rect(), shot.width() / kChooser.width);
  }

  // Whether the window's picture shows the select's list whole at its field (what it shows of a
  // list goes to `found`).
  static bool listAtItsField(const QImage& shot, int lit, std::optional<flowtest::ShownList>* found) {
    *found = flowtest::findList(shot, pixels(kit::Rect(0, 0, 375, 603)));
    const auto& list = *found;
    const QRect field = pixels(kChoice);
    return list && list->whole() && list->rows == 4 && list->litRow == lit &&
           list->frame.topLeft() == QPoint(field.left(), field.bottom() + 1) && list->frame.width() == field.width();
  }
  // The select's list shows in the window whole at its field: its border right under the field and
  // as wide, a row of text for each of the four options, row `lit` lit. Its rectangle in the page's
  // points; null (and a failure) when the window does not show it so.
  kit::Rect listAtItsField(int lit) {
    std::optional<flowtest::ShownList> list;
    const bool there = listAtItsField(picture(), lit, &list);
    const QRect field = pixels(kChoice);
    EXPECT_TRUE(there) << "the window shows " << flowtest::describe(list).toStdString() << "; want one at ("
                       << field.left() << ", " << field.bottom() + 1 << ") " << field.width()
                       << " px wide with 4 rows of text, row " << lit << " lit";
    if (!there) return kit::Rect::null();
    const QRect frame = list->frame;
    return kit::Rect(frame.x() / scale(), frame.y() / scale() - kTop, frame.width() / scale(),
                     frame.height() / scale());
  }
  // The date chooser shows in the window whole at its top left corner (in the page's points).
  bool chooserAt(kit::Point corner) {
    QString seen;
    const bool shown = flowtest::chooserShown(
        picture(), pixels(kit::Rect(corner.x, corner.y, kChooser.width, kChooser.height)), scale(), &seen);
    EXPECT_TRUE(shown) << "the window shows " << seen.toStdString();
    return shown;
  }
  // Taps the select and waits until the engine has painted its list; the window then shows it at
  // its field, with row `lit` lit. Its rectangle in the page's points, null when it did not show.
  kit::Rect openList(int lit = 0) {
    tap(kit::Point(kChoice.midX(), kChoice.midY()));
    if (!enginePainted(wholeList, "the engine's list painted")) return kit::Rect::null();
    return listAtItsField(lit);
  }
  // Waits until the engine has painted its open list with row `lit` lit; the window then shows it
  // so at its field.
  bool listLit(int lit) {
    const auto litThere = [lit](const QImage& shot) {
      const auto list = flowtest::findList(shot, shot.rect());
      return list && list->whole() && list->litRow == lit;
    };
    return enginePainted(litThere, "the engine's list painted with row " + std::to_string(lit) + " lit") &&
           !listAtItsField(lit).isNull();
  }
  // Taps a date field's calendar mark and waits until the engine has painted its chooser; the
  // window then shows it whole at its top left corner (in the page's points).
  bool openChooser(kit::Point mark, kit::Point corner) {
    tap(mark);
    return enginePainted(wholeChooser, "the engine's chooser painted") && chooserAt(corner);
  }
  // Once the engine's pop-up has gone, the window shows the page's own background all over where
  // it was (a point in from its edges: the field's focus ring reaches a point past the field), to
  // the last pixel.
  bool pageShowsAgainIn(const kit::Rect& popup) {
    if (!waitFor([] { return !enginePopupShows(); }, "the pop-up gone")) return false;
    const QImage shot = picture();
    const kit::Rect inside(popup.x() + 1, popup.y() + 1, popup.width() - 2, popup.height() - 2);
    const int other = flowtest::popuplook::count(
        shot, pixels(inside), [](QRgb pixel) { return QColor::fromRgba(qUnpremultiply(pixel)) != kPageBackground; });
    EXPECT_EQ(other, 0) << "pixels other than the page's background where the pop-up was";
    return other == 0;
  }
  // The program's windows that show on the desktop (the engine's own included).
  static int desktopWindows() {
    int n = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      n += widget->isVisible() && !widget->testAttribute(Qt::WA_DontShowOnScreen) ? 1 : 0;
    }
    return n;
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
  EXPECT_EQ(desktopWindows(), 0);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // The list's third option, a quarter of its height each.
  ASSERT_TRUE(barrier());
  const int clicks = script(QStringLiteral("clicked.length")).toInt();
  tap(kit::Point(list.midX(), list.y() + list.height() * 5 / 8));
  ASSERT_TRUE(waitFor([&] { return changes() == QStringLiteral("choice=c"); })) << changes().toStdString();
  EXPECT_TRUE(pageShowsAgainIn(list));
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
  ASSERT_TRUE(waitNotingPlaces(
      [&] {
        QWidget* popup = enginePopup();
        return !webView->subviews().empty() && popup && wholeList(popup->grab().toImage());
      },
      "the list placed and painted"));
  EXPECT_FALSE(listAtItsField(0).isNull());
  notePopupPlace();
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
  const kit::Rect below(kChoice.x(), kChoice.maxY(), kChoice.width(), 20);
  ASSERT_TRUE(pageShowsAgainIn(below));

  // Escape closes the list as the list's own Escape does: the field keeps its value and the focus,
  // and the keys stay with the page. (The list opens on the row chosen.)
  ASSERT_FALSE(openList(2).isNull()) << "the list did not show again";
  ASSERT_TRUE(press(kit::KeyCommand::Escape));
  ASSERT_TRUE(pageShowsAgainIn(below));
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
  ASSERT_TRUE(pageShowsAgainIn(list));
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
    const kit::Point corner(c.field.x(), c.above ? c.field.y() - kChooser.height : c.field.maxY());
    ASSERT_TRUE(openChooser(mark, corner)) << "the chooser never showed";
    EXPECT_EQ(desktopWindows(), 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    tap(kit::Point(corner.x + kSecondWednesday.x, corner.y + kSecondWednesday.y));
    const QString changed = QStringLiteral("%1=2027-01-06").arg(QString::fromLatin1(c.id));
    ASSERT_TRUE(waitFor([&] { return changes().endsWith(changed); })) << changes().toStdString();
    EXPECT_TRUE(pageShowsAgainIn(kit::Rect(corner, kChooser)));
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = QString::fromLatin1(c.field);
    const QString valueScript = QStringLiteral("document.getElementById('%1').value").arg(id);
    script(QStringLiteral("%1 = '%2'; changes.length = 0").arg(valueScript, QString::fromLatin1(c.value)));
    ASSERT_EQ(script(valueScript).toStdString(), c.value);
    // Where the field is and where its pop-up shows.
    const bool list = id == QStringLiteral("choice");
    const kit::Rect field = list ? kChoice : (id == QStringLiteral("day") ? kDay : kLate);
    const kit::Point corner(field.x(), id == QStringLiteral("day") ? field.maxY() : field.y() - kChooser.height);
    // The list's row of the value, lit as it opens, and the row the keys reach.
    const int valueRow = list ? c.value[0] - 'a' : -1;
    const int keysRow = list ? std::clamp(valueRow + int(std::count(c.keys.begin(), c.keys.end(), KeyCommand::Down)) -
                                              int(std::count(c.keys.begin(), c.keys.end(), KeyCommand::Up)),
                                          0, 3)
                             : -1;
    // The pop-up shown at its field, and the keys with it.
    const auto open = [&] {
      if (list) {
        if (openList(valueRow).isNull()) return false;
      } else if (!openChooser(kit::Point(field.maxX() - 16, field.midY()), corner)) {
        return false;
      }
      return waitFor([&] { return webView->isFirstResponder(); });
    };
    ASSERT_TRUE(open());
    // The field as it shows its value (inside its border, which has no focus ring while its
    // pop-up is open).
    const kit::Rect text(field.x() + 4, field.y() + 4, field.width() - 8, field.height() - 8);
    const QImage before = part(text);
    // The keys reached the pop-up: the list lights the row they reached, a chooser's field takes
    // its day.
    for (const KeyCommand key : c.keys) ASSERT_TRUE(press(key));
    if (list) {
      ASSERT_TRUE(listLit(keysRow)) << "the keys did not reach the list";
    } else if (!c.keys.empty()) {
      ASSERT_TRUE(waitFor([&] { return script(valueScript) != QString::fromLatin1(c.value); }, "the keys' day"));
    }

    ASSERT_TRUE(press(KeyCommand::Escape));
    ASSERT_TRUE(
        pageShowsAgainIn(list ? kit::Rect(field.x(), field.maxY(), field.width(), 20) : kit::Rect(corner, kChooser)));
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

// What these tests take for a pop-up is what the user sees of it. The blank box the engine shows
// before it has painted one, a box with the list's border but no rows written in it, or a list
// whose lit row is all it has written, is none; nor is a chooser's blank box or bare border.
TEST_F(WebViewPopupTest, NeitherABlankBoxNorAnUnwrittenOneIsTakenForAPopUp) {
  ASSERT_TRUE(openPage());
  const kit::Rect listRect = openList();
  ASSERT_FALSE(listRect.isNull()) << "the list never showed below its field";
  const QImage list = picture();
  const QRect frame = pixels(listRect);
  // Its rows in the page's points: four of a quarter of its height, inside its border.
  const double row = listRect.height() / 4;
  const auto rowPixels = [&](int n) {
    return pixels(kit::Rect(listRect.x() + 1, listRect.y() + n * row, listRect.width() - 2, row)) &
           frame.adjusted(1, 1, -1, -1);
  };
  ASSERT_TRUE(closeByTapElsewhere());
  const kit::Point corner(kDay.x(), kDay.maxY());
  ASSERT_TRUE(openChooser(kit::Point(kDay.maxX() - 16, kDay.midY()), corner)) << "the chooser never showed";
  const QImage chooser = picture();
  const QRect chooserFrame = pixels(kit::Rect(corner, kChooser));

  using Plant = std::function<void(QPainter&)>;
  struct Case {
    const char* name;
    bool isList;
    Plant plant;
    bool taken;
  };
  const QColor white(Qt::white);
  const Case cases[] = {
      {"the list as painted", true, [](QPainter&) {}, true},
      {"a blank box in the list's place", true, [&](QPainter& p) { p.fillRect(frame, white); }, false},
      {"the list's border round rows of the page's colour", true,
       [&](QPainter& p) { p.fillRect(frame.adjusted(1, 1, -1, -1), kPageBackground); }, false},
      {"the list's lit row alone written", true,
       [&](QPainter& p) {
         for (int n = 1; n < 4; ++n) p.fillRect(rowPixels(n), kPageBackground);
       },
       false},
      {"the list's lit row without its text", true,
       [&](QPainter& p) { p.fillRect(rowPixels(0), flowtest::kListHighlight); }, false},
      {"the chooser as painted", false, [](QPainter&) {}, true},
      {"a blank box in the chooser's place", false, [&](QPainter& p) { p.fillRect(chooserFrame, white); }, false},
      {"the chooser's border round nothing", false,
       [&](QPainter& p) { p.fillRect(chooserFrame.adjusted(4, 4, -4, -4), white); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage shot = c.isList ? list : chooser;
    QPainter painter(&shot);
    c.plant(painter);
    painter.end();
    std::optional<flowtest::ShownList> found;
    const bool taken = c.isList ? listAtItsField(shot, 0, &found) : flowtest::chooserShown(shot, chooserFrame, scale());
    EXPECT_EQ(taken, c.taken) << flowtest::describe(found).toStdString();
  }
}
