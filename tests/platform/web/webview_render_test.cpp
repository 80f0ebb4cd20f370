// The page inside the view tree: drawn into PNGs at the device scale, taking taps, drags, the
// wheel and typed text, counting as shown, and the swipe back through the history.
#include <QColor>
#include <QImage>
#include <QRegion>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/host/OffscreenRenderer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/RetainedFrame.h"
#include "platform/ui/WheelEvent.h"
#include "platform/ui/Window.h"
#include "tests/platform/web/WebTestSupport.h"

using webtest::WebViewTest;

namespace {

QColor pixelAt(const QImage& image, double xPoints, double yPoints, double scale) {
  return QColor::fromRgba(qUnpremultiply(image.pixel(int(xPoints * scale), int(yPoints * scale))));
}

bool near(const QColor& a, const char* hex, int tolerance = 12) {
  const QColor b(QString::fromLatin1(hex));
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

class PanRecorder : public kit::WebViewPanDelegate {
public:
  void webViewHandsOverPan(kit::WebView&, kit::PanGestureRecognizer& recognizer) override {
    states.push_back(recognizer.state());
  }
  std::vector<kit::GestureRecognizer::State> states;
};

// A window with a bar on top and the web view below it, as the in-app screen has.
struct Screen {
  std::shared_ptr<kit::Window> window;

  explicit Screen(const std::shared_ptr<kit::WebView>& webView) {
    window = kit::Window::make(kit::Rect(0, 0, 375, 667));
    window->setBackgroundColor(kit::Color::fromRGBA(1, 1, 1, 1));
    auto bar = std::make_shared<kit::View>(kit::Rect(0, 0, 375, 64));
    bar->setBackgroundColor(kit::Color::fromRGBA(0.2, 0.2, 0.2, 1));
    window->addSubview(bar);
    webView->setFrame(kit::Rect(0, 64, 375, 603));
    window->addSubview(webView);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }
  void tap(kit::Point at) {
    window->touchBegan(1, at);
    window->touchEnded(1, at);
  }
  void drag(kit::Point from, kit::Point to, int steps = 8) {
    window->touchBegan(1, from);
    for (int i = 1; i <= steps; ++i) {
      kit::RunLoop::main().advance(0.016);
      window->touchMoved(1, kit::Point(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps));
    }
    window->touchEnded(1, to);
  }
};

}  // namespace

TEST_F(WebViewTest, DrawsThePageIntoTheViewTreeAtTheDeviceScale) {
  Screen screen(webView);
  ASSERT_TRUE(open(QStringLiteral("/activity.html")));
  const double scale = kit::Screen::main().scale();
  // The engine paints a moment after the load, and its first frames may lack the styles: wait
  // for the page's header and background in the picture.
  QImage picture;
  ASSERT_TRUE(waitFor([&] {
    picture = kit::OffscreenRenderer::renderToQImage(*screen.window);
    return !picture.isNull() && near(pixelAt(picture, 10, 64 + 10, scale), "#12B7F5") &&
           near(pixelAt(picture, 365, 64 + 60, scale), "#12B7F5") &&
           near(pixelAt(picture, 5, 64 + 68, scale), "#FBFBFB", 4);
  })) << "the page's header and background never showed";
  EXPECT_EQ(webView->stringByEvaluatingJavaScript(QStringLiteral("window.innerWidth + 'x' + window.innerHeight")),
            QStringLiteral("375x603"));
  EXPECT_TRUE(near(pixelAt(picture, 10, 64 + 10, scale), "#12B7F5"));
  EXPECT_EQ(picture.width(), int(375 * scale));
  // The bar above stays the view's own; the page fills the rest at points = CSS pixels.
  EXPECT_TRUE(near(pixelAt(picture, 10, 10, scale), "#333333"));
  // The page's 64-point header ends where the page's background begins.
  EXPECT_TRUE(near(pixelAt(picture, 365, 64 + 60, scale), "#12B7F5"));
  EXPECT_TRUE(near(pixelAt(picture, 5, 64 + 68, scale), "#FBFBFB", 4));
  // The three tiles of the grid row and the red button below them.
  const double tiles = 64 + 64 + 16 + 16 + 8;  // header, card margin: search downwards from here
  bool green = false, yellow = false, purple = false, red = false;
  for (double y = tiles; y < 667 && !(green && yellow && purple && red); y += 2) {
    green = green || near(pixelAt(picture, 60, y, scale), "#4CD964");
    yellow = yellow || near(pixelAt(picture, 187, y, scale), "#FFCC00");
    purple = purple || near(pixelAt(picture, 315, y, scale), "#5856D6");
    red = red || near(pixelAt(picture, 40, y, scale), "#E94E3C");
  }
  EXPECT_TRUE(green && yellow && purple && red);

  kit::Error error;
  const QString path = QStringLiteral(FLOW_BINARY_DIR "/gallery/web_activity_page.png");
  ASSERT_TRUE(kit::OffscreenRenderer::writePng(*screen.window, path, &error)) << error.description.toStdString();
  EXPECT_FALSE(QImage(path).isNull());
}

// A window that keeps its picture and draws again only what changed draws the page's new frames:
// the engine painting is a change of the view, though none of the view's values changed.
TEST_F(WebViewTest, AKeptPictureOfTheWindowFollowsThePagesOwnPaints) {
  Screen screen(webView);
  webView->loadHTMLString(QStringLiteral("<html><body style='background:#00ff00'></body></html>"));
  ASSERT_TRUE(waitForLoads(1));
  const double scale = kit::Screen::main().scale();
  kit::RetainedFrame kept;
  ASSERT_TRUE(waitFor([&] {
    kept.update(*screen.window, scale, kit::RunLoop::main().now());
    return near(pixelAt(kept.image(), 200, 400, scale), "#00FF00", 4);
  })) << "the page never showed in the kept picture";
  // The page repaints itself; once a fresh picture of the window shows it, the kept one does too.
  webView->evaluateJavaScript(QStringLiteral("document.body.style.background = '#0000ff'"));
  ASSERT_TRUE(waitFor([&] {
    return near(pixelAt(kit::OffscreenRenderer::renderToQImage(*screen.window), 200, 400, scale), "#0000FF", 4);
  })) << "the page's new colour never showed";
  const QRegion drawn = kept.update(*screen.window, scale, kit::RunLoop::main().now());
  EXPECT_TRUE(near(pixelAt(kept.image(), 200, 400, scale), "#0000FF", 4)) << "the kept picture shows the old page";
  // The bar above the page is left as it was.
  EXPECT_GE(drawn.boundingRect().top(), 60);
  EXPECT_TRUE(near(pixelAt(kept.image(), 10, 10, scale), "#333333"));
}

TEST_F(WebViewTest, ThePageShowsTheViewsBackgroundWhereItDrawsNone) {
  webView->setBackgroundColor(kit::Color::fromRGBA(1, 0, 0, 1));
  webView->loadHTMLString(QStringLiteral("<html><body><p>text</p></body></html>"));
  ASSERT_TRUE(waitForLoads(1));
  ASSERT_TRUE(waitFor([&] {
    const QImage frame = webView->snapshot();
    return !frame.isNull() && near(QColor(frame.pixel(frame.width() - 4, frame.height() - 4)), "#FF0000", 4);
  }));
  // A page with a background of its own keeps it.
  webView->loadHTMLString(QStringLiteral("<html><body style='background:#00ff00'></body></html>"));
  ASSERT_TRUE(waitForLoads(2));
  ASSERT_TRUE(waitFor([&] {
    const QImage frame = webView->snapshot();
    return !frame.isNull() && near(QColor(frame.pixel(frame.width() - 4, frame.height() - 4)), "#00FF00", 4);
  }));
}

TEST_F(WebViewTest, TheHiddenEngineViewCountsAsShown) {
  ASSERT_TRUE(open(QStringLiteral("/timers.html")));
  EXPECT_EQ(webView->stringByEvaluatingJavaScript(QStringLiteral("document.visibilityState + ' ' + document.hidden")),
            QStringLiteral("visible false"));
  // Animation frames only come to pages that are shown.
  webView->evaluateJavaScript(QStringLiteral("requestAnimationFrame(function () { document.title = 'frame'; })"));
  ASSERT_TRUE(waitFor([&] { return webView->title() == QStringLiteral("frame"); }));
}

TEST_F(WebViewTest, TapsClickDragsScrollAndTypedTextGoesToTheFocusedField) {
  Screen screen(webView);
  ASSERT_TRUE(open(QStringLiteral("/input.html")));
  // Wait until the page is laid out in points (as wide in CSS pixels as the view) and painted:
  // the engine routes input by what it painted last.
  ASSERT_TRUE(waitFor([&] {
    const QImage frame = webView->snapshot();
    return webView->stringByEvaluatingJavaScript(QStringLiteral("window.innerWidth")) == QStringLiteral("375") &&
           !frame.isNull() && near(QColor(frame.pixel(frame.width() / 2, 390)), "#12B7F5");
  }));

  // The page focusing a field by itself brings no keys to it (only a tap does).
  webView->evaluateJavaScript(QStringLiteral("document.getElementById('field').focus()"));
  ASSERT_TRUE(waitFor([&] {
    return webView->stringByEvaluatingJavaScript(QStringLiteral("document.activeElement.id")) ==
           QStringLiteral("field");
  }));
  ASSERT_TRUE(barrier());
  EXPECT_FALSE(webView->isFirstResponder());
  webView->evaluateJavaScript(QStringLiteral("document.activeElement.blur()"));
  // The page's word of the blur is in before the taps: a late one would take the keys the tap on
  // the field gives.
  ASSERT_TRUE(waitFor([&] {
    return webView->stringByEvaluatingJavaScript(QStringLiteral("document.activeElement.id")) !=
           QStringLiteral("field");
  }));
  ASSERT_TRUE(barrier());

  // A tap in window points lands at the same CSS pixels in the page.
  screen.tap(kit::Point(100, 64 + 50));
  ASSERT_TRUE(waitFor([&] { return webView->title().startsWith(QStringLiteral("tapped")); }));
  EXPECT_EQ(webView->title(), QStringLiteral("tapped 100,50"));

  // Tapping outside a field keeps the keys away from the page.
  EXPECT_FALSE(webView->isFirstResponder());
  EXPECT_FALSE(screen.window->insertText(QStringLiteral("x")));

  // Tapping the field: the web view takes the window's keys, and they reach the field.
  screen.tap(kit::Point(60, 64 + 270));
  ASSERT_TRUE(waitFor([&] { return webView->isFirstResponder(); }));
  EXPECT_EQ(webView->stringByEvaluatingJavaScript(QStringLiteral("document.activeElement.id")),
            QStringLiteral("field"));
  ASSERT_TRUE(screen.window->insertText(QStringLiteral("ab中")));
  ASSERT_TRUE(waitFor([&] { return webView->title() == QStringLiteral("typed ab中"); }));
  ASSERT_TRUE(screen.window->deleteBackward());
  ASSERT_TRUE(waitFor([&] { return webView->title() == QStringLiteral("typed ab"); }));

  // Resigning takes the focus from the page's field as well.
  ASSERT_TRUE(webView->resignFirstResponder());
  ASSERT_TRUE(waitFor([&] {
    return webView->stringByEvaluatingJavaScript(QStringLiteral("document.activeElement.id")) !=
           QStringLiteral("field");
  }));

  // A drag upwards scrolls the page down, by about the distance dragged.
  screen.drag(kit::Point(300, 64 + 500), kit::Point(300, 64 + 300));
  ASSERT_TRUE(waitFor(
      [&] { return webView->stringByEvaluatingJavaScript(QStringLiteral("window.scrollY")).toDouble() >= 150; }));
  EXPECT_LE(webView->stringByEvaluatingJavaScript(QStringLiteral("window.scrollY")).toDouble(), 260);
  // A drag is no click.
  EXPECT_EQ(webView->title(), QStringLiteral("typed ab"));
}

TEST_F(WebViewTest, SwipingFromTheLeftEdgeGoesBackOrHandsTheSwipeOver) {
  Screen screen(webView);
  auto pans = std::make_shared<PanRecorder>();
  webView->setPanDelegate(pans);
  webView->setEnablePanGesture(true);
  EXPECT_TRUE(webView->enablePanGesture());
  ASSERT_TRUE(open(QStringLiteral("/page1.html")));
  ASSERT_TRUE(open(QStringLiteral("/page2.html")));

  // From the edge and far enough: back one page.
  screen.drag(kit::Point(4, 300), kit::Point(220, 305));
  ASSERT_TRUE(waitForPage(QStringLiteral("第一页 One"), 3));
  EXPECT_TRUE(pans->states.empty());

  // Not from the edge: the page's own drag, no history step.
  screen.drag(kit::Point(120, 300), kit::Point(340, 300));
  ASSERT_TRUE(barrier());
  EXPECT_EQ(delegate->count(QStringLiteral("start")), 3);

  // No page to go back to: the swipe is the pan delegate's, every state of it.
  screen.drag(kit::Point(4, 300), kit::Point(220, 300));
  ASSERT_FALSE(pans->states.empty());
  EXPECT_EQ(pans->states.front(), kit::GestureRecognizer::State::Began);
  EXPECT_EQ(pans->states.back(), kit::GestureRecognizer::State::Ended);
  ASSERT_TRUE(barrier());
  EXPECT_EQ(delegate->count(QStringLiteral("start")), 3);

  // Switched off: nothing watches the edge.
  webView->setEnablePanGesture(false);
  const size_t handed = pans->states.size();
  screen.drag(kit::Point(4, 300), kit::Point(220, 300));
  EXPECT_EQ(pans->states.size(), handed);
}

TEST_F(WebViewTest, TheWheelScrollsThePageUnderThePointerBetweenItsEnds) {
  Screen screen(webView);
  ASSERT_TRUE(open(QStringLiteral("/input.html")));
  // Laid out in points and painted: the engine routes input by what it painted last.
  ASSERT_TRUE(waitFor([&] {
    const QImage frame = webView->snapshot();
    return webView->stringByEvaluatingJavaScript(QStringLiteral("window.innerWidth")) == QStringLiteral("375") &&
           !frame.isNull() && near(QColor(frame.pixel(frame.width() / 2, 390)), "#12B7F5");
  }));
  const auto scrollY = [&] {
    return webView->stringByEvaluatingJavaScript(QStringLiteral("window.scrollY")).toDouble();
  };
  const auto wheel = [&](kit::Point at, double down) {
    kit::WheelEvent event;
    event.location = at;
    event.delta = kit::Point(0, down);
    return kit::dispatchWheel(*screen.window, event);
  };
  const double end =
      webView
          ->stringByEvaluatingJavaScript(QStringLiteral("document.documentElement.scrollHeight - window.innerHeight"))
          .toDouble();
  ASSERT_GT(end, 2000);

  // The bar above the page is not the page.
  EXPECT_FALSE(wheel(kit::Point(200, 30), 120));
  // Over the page, about as far as the wheel turned.
  ASSERT_TRUE(wheel(kit::Point(200, 64 + 400), 120));
  ASSERT_TRUE(waitFor([&] { return scrollY() >= 90; })) << scrollY();
  EXPECT_LE(scrollY(), 150);
  // Far past the end: the page stops there.
  for (int i = 0; i < 8; ++i) wheel(kit::Point(200, 64 + 400), 600);
  ASSERT_TRUE(waitFor([&] { return scrollY() >= end - 1; })) << scrollY() << " of " << end;
  // The page may stop within a device pixel of its end, never further.
  EXPECT_LE(scrollY(), end + 1);
  // And back past the top.
  for (int i = 0; i < 8; ++i) wheel(kit::Point(200, 64 + 400), -600);
  ASSERT_TRUE(waitFor([&] { return scrollY() == 0; })) << scrollY();
  // A wheel is no click.
  EXPECT_EQ(webView->title(), QStringLiteral("input"));
}
