// Pictures of the web view screen for people to look at: an activity page inside the app (with
// the page's answer to a bridge call), the confirm popup over it, and the error page.
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "tests/shell/webview_harness.h"
#include "ui/MyPopupView.h"

using webviewtest::WebViewScreenTest;

namespace {

QString galleryPath(const QString& name) {
  const QString folder = QStringLiteral(FLOW_BINARY_DIR "/gallery");
  QDir().mkpath(folder);
  return folder + QLatin1Char('/') + name;
}

}  // namespace

TEST_F(WebViewScreenTest, GalleryPicturesOfActivityPages) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), QStringLiteral("活动工具箱")));
  auto web = screen->webView();
  // The page asks for the nick name; its answer shows under the buttons.
  web->evaluateJavaScript(QStringLiteral("document.querySelector('button').click()"));
  ASSERT_TRUE(waitForAnswers(webviewtest::kNickName));
  // Let the engine draw the page with its answer.
  kit::RunLoop::main().runUntil([] { return false; }, 1.0);
  ASSERT_FALSE(web->snapshot().isNull());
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
  ASSERT_TRUE(screen->confirmPopup());
  ASSERT_TRUE(driver->writePng(galleryPath(QStringLiteral("webview_confirm.png"))));
  ASSERT_TRUE(driver->tap(*screen->confirmPopup()->closeButton()));
  driver->settle();

  // The error page after a link to a scheme nothing serves.
  web->evaluateJavaScript(
      QStringLiteral("var a = document.createElement('a'); a.href = 'tel:10086';"
                     "document.body.appendChild(a); a.click();"));
  ASSERT_TRUE(waitFor([&] { return web->url().endsWith(QStringLiteral("/wrong.html")) && !web->isLoading(); }));
  kit::RunLoop::main().runUntil([] { return false; }, 1.0);
  driver->advance(7);  // the disclaimer banner has gone by now
  ASSERT_TRUE(driver->writePng(galleryPath(QStringLiteral("webview_error.png"))));
}
