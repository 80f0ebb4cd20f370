// A tap on a web view the moment its page shows reaches the page, whether the view showed nothing
// before or another page (of the same site, or of another that the engine may give a process of
// its own).
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>
#include <optional>

#include "platform/graphics/Screen.h"
#include "platform/ui/Window.h"
#include "tests/platform/web/WebTestSupport.h"

using webtest::WindowedWebViewTest;

namespace {

// Where the page fixture (taps.html) has its elements, in the page's points, and their colours.
const kit::Point kField(100, 40);
const kit::Point kMarker(100, 220);
const QColor kFieldColour(0xFF, 0xFF, 0xEE);
const QColor kMarkerColour(0xFF, 0xEE, 0xFF);

class WebViewTapTest : public WindowedWebViewTest {
protected:
  void tap(kit::Point inPage) {
    const kit::Point at(inPage.x, inPage.y + kTop);
    window->touchBegan(1, at);
    window->touchEnded(1, at);
  }
  // The colour the view shows at a point of its own; none before the view drew anything.
  std::optional<QColor> colourAt(kit::Point at) {
    const QImage frame = webView->snapshot();
    const double scale = kit::Screen::main().scale();
    if (frame.isNull()) return std::nullopt;
    return QColor(frame.pixel(int(at.x * scale), int(at.y * scale)));
  }
  // The page is laid out in points and drawn: its field and its marker show where they are.
  bool pageDrawn() { return colourAt(kField) == kFieldColour && colourAt(kMarker) == kMarkerColour; }
  // The presses the page got, in order: the id of the element each reached.
  QString taps() { return webView->stringByEvaluatingJavaScript(QStringLiteral("window.taps.join(',')")); }
};

TEST_F(WebViewTapTest, ATapAsThePageShowsReachesIt) {
  struct Case {
    const char* name;
    // The page the view shows before, none for a view of its own that has shown nothing yet.
    std::optional<QString> before;
  };
  const Case cases[] = {
      {"the view's first page", std::nullopt},
      {"after a page of the same site", server.url(QStringLiteral("/agent"))},
      {"after a page of another site",
       server.url(QStringLiteral("/agent")).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    webView->removeFromSuperview();
    webView = std::make_shared<kit::WebView>(kit::Rect(0, kTop, 375, 603));
    delegate = std::make_shared<webtest::RecordingDelegate>();
    webView->setDelegate(delegate);
    window->addSubview(webView);
    window->layoutIfNeeded();
    if (c.before) {
      webView->loadRequest(kit::URLRequest(*c.before, 30));
      ASSERT_TRUE(waitForLoads(1));
      ASSERT_TRUE(waitFor([&] { return colourAt(kField).has_value() && !pageDrawn(); }));
    }
    webView->loadRequest(kit::URLRequest(server.url(QStringLiteral("/taps.html")), 30));
    ASSERT_TRUE(waitFor([&] { return pageDrawn(); }));
    tap(kField);
    ASSERT_TRUE(waitFor([&] { return !taps().isEmpty(); }));
    EXPECT_EQ(taps().toStdString(), "field");
  }
}

}  // namespace
