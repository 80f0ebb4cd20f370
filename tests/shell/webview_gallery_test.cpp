// The web view screen as the user sees it, checked where the picture must show something: an
// activity page inside the app (with the page's answer to a bridge call), the confirm popup
// over it, and the error page. The pictures also go to <build>/gallery/ for people to look at.
#include <QDir>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/shell/webview_harness.h"
#include "ui/MyPopupView.h"

using webviewtest::WebViewScreenTest;

namespace {

QString galleryPath(const QString& name) {
  const QString folder = QStringLiteral(FLOW_BINARY_DIR "/gallery");
  QDir().mkpath(folder);
  return folder + QLatin1Char('/') + name;
}

const QColor kPageBackground(0xFB, 0xFB, 0xFB);
const QColor kAccent(0x12, 0xB7, 0xF5);

int distance(const QColor& a, const QColor& b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Pixels of the rectangle within a few steps of the colour.
int colourIn(const QImage& image, const QRect& area, const QColor& colour) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (distance(image.pixelColor(x, y), colour) <= 6) ++count;
    }
  }
  return count;
}

// Pixels of text written on the ground in the rectangle (device pixels): drawn, and far from the
// ground's colour, where most of the rectangle is that ground. None where the ground does not show
// (a part of the screen not drawn, or drawn with something else).
int inkIn(const QImage& image, const QRect& area, const QColor& ground) {
  if (colourIn(image, area, ground) * 2 < area.width() * area.height()) return 0;
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() == 255 && distance(pixel, ground) > 60) ++count;
    }
  }
  return count;
}

}  // namespace

TEST_F(WebViewScreenTest, GalleryPicturesOfActivityPages) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), QStringLiteral("活动工具箱")));
  auto web = screen->webView();
  // The page asks for the nick name; its answer shows under the buttons.
  web->evaluateJavaScript(QStringLiteral("document.querySelector('button').click()"));
  ASSERT_TRUE(waitForAnswers(webviewtest::kNickName));
  // The engine draws in a process of its own, in its own time: wait until the answer shows under
  // the buttons.
  const QRect answerArea(20, 850, 300, 60);
  ASSERT_TRUE(waitFor([&] { return inkIn(driver->render(), answerArea, kPageBackground) > 40; },
                      "the page's answer drawn under its buttons"));
  driver->settle();

  const QImage page = driver->render();
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.size(), QSize(750, 1334));
  // The navigation bar's tint at the top, the page's blue header under it, the page's own
  // background further down.
  EXPECT_EQ(page.pixelColor(20, 60), QColor(19, 183, 246));
  EXPECT_EQ(page.pixelColor(20, 160), QColor(0x12, 0xB7, 0xF5));
  EXPECT_EQ(page.pixelColor(10, 1100), QColor(0xFB, 0xFB, 0xFB));
  ASSERT_TRUE(page.save(galleryPath(QStringLiteral("webview_activity.png"))));

  ASSERT_TRUE(
      run(QStringLiteral("vqz.confirm('兑换确认', '确定兑换吗?<br>将扣除50智慧豆', '再想想', '兑换', 'record')")));
  driver->settle();
  const auto popup = screen->confirmPopup();
  ASSERT_TRUE(popup);
  const QImage confirm = driver->render();
  ASSERT_TRUE(confirm.save(galleryPath(QStringLiteral("webview_confirm.png"))));
  // The page is dimmed around the card: its blue header shows darker.
  EXPECT_LE(distance(confirm.pixelColor(20, 160), QColor(11, 110, 147)), 3);
  // The card stands upright at full size in the middle: white, its right button filled with
  // the accent, the left one white inside an accent border.
  const kit::Rect card = popup->confirmView()->convertRect(popup->confirmView()->bounds(), nullptr);
  EXPECT_NEAR(card.width(), 280, 0.5);
  EXPECT_NEAR(card.midX(), 187.5, 0.5);
  EXPECT_EQ(confirm.pixelColor(int(card.midX() * 2), int(card.minY() * 2) + 6), QColor(255, 255, 255));
  const kit::Rect right = popup->rightButton()->convertRect(popup->rightButton()->bounds(), nullptr);
  const kit::Rect left = popup->leftButton()->convertRect(popup->leftButton()->bounds(), nullptr);
  EXPECT_EQ(confirm.pixelColor(int(right.minX() * 2) + 8, int(right.midY() * 2)), kAccent);
  EXPECT_EQ(confirm.pixelColor(int(left.minX() * 2) + 8, int(left.midY() * 2)), QColor(255, 255, 255));
  EXPECT_GT(colourIn(confirm, QRect(int(left.minX() * 2), int(left.minY() * 2), int(left.width() * 2), 2), kAccent),
            int(left.width()));
  // The title and the content are written on the card.
  const kit::Rect title = popup->titleLabel()->convertRect(popup->titleLabel()->bounds(), nullptr);
  EXPECT_GT(inkIn(confirm,
                  QRect(int(title.minX() * 2), int(title.minY() * 2), int(title.width() * 2), int(title.height() * 2)),
                  QColor(255, 255, 255)),
            100);
  ASSERT_TRUE(driver->tap(*popup->closeButton()));
  driver->settle();

  // The error page after a link to a scheme nothing serves.
  web->evaluateJavaScript(
      QStringLiteral("var a = document.createElement('a'); a.href = 'tel:10086';"
                     "document.body.appendChild(a); a.click();"));
  ASSERT_TRUE(waitFor(
      [&] {
        return !web->isLoading() &&
               web->stringByEvaluatingJavaScript(QStringLiteral("document.querySelector('h1') ? "
                                                                "document.querySelector('h1').textContent : ''")) ==
                   QStringLiteral("页面加载失败");
      },
      "the error page loaded with its heading"));
  // The error page's drawing (a cloud in the accent, in the middle) once the engine drew it.
  const QRect art(300, 500, 150, 150);
  // (The page before it had accent buttons across the top: they are gone.)
  const QRect firstButton(40, 340, 660, 60);
  ASSERT_TRUE(waitFor(
      [&] {
        const QImage shown = driver->render();
        return colourIn(shown, art, kAccent) > 50 && colourIn(shown, firstButton, kAccent) < 100;
      },
      "the error page drawn in place of the activity page"));
  driver->advance(7);  // the disclaimer banner has gone by now
  const QImage error = driver->render();
  ASSERT_TRUE(error.save(galleryPath(QStringLiteral("webview_error.png"))));
  // Its heading and text under the drawing; the bottom where the banner was is the page.
  EXPECT_GT(inkIn(error, QRect(120, 820, 510, 120), kPageBackground), 400);
  const QRect bottom(0, 1280, 750, 50);
  EXPECT_EQ(colourIn(error, bottom, kPageBackground), bottom.width() * bottom.height());
}
