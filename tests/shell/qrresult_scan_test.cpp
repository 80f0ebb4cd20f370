// The QR answer, end to end: a page asks for a code, the real scanner reads a QR picture from
// the file source, and the web view screen answers the page 0.8 s after the scanner closes, or
// shows "不支持你扫描的二维码格式!", or opens the code's page; the scanner always closes.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "earn/QRCodeHelper.h"
#include "earn/QRCodeViewController.h"
#include "platform/services/CaptureDevice.h"
#include "platform/services/ImageFileFrameSource.h"
#include "platform/services/QRCodeGenerator.h"
#include "platform/services/SystemSound.h"
#include "tests/shell/webview_harness.h"

using webviewtest::WebViewScreenTest;

namespace {

const QString kToolbox = QStringLiteral("活动工具箱");
const QString kUnsupported = QStringLiteral("不支持你扫描的二维码格式!");

// The code of the text on white paper, saved as a PNG file.
QString writeCode(const QString& folder, const QString& name, const QString& text) {
  const QImage modules = kit::QRCodeGenerator::modules(text.toUtf8());
  EXPECT_FALSE(modules.isNull());
  QImage picture(360, 360, QImage::Format_RGB32);
  picture.fill(Qt::white);
  const int module = std::max(1, 288 / modules.width());
  const int side = module * modules.width();
  QPainter painter(&picture);
  painter.drawImage(QRect((360 - side) / 2, (360 - side) / 2, side, side), modules);
  painter.end();
  const QString path = folder + QLatin1Char('/') + name;
  EXPECT_TRUE(picture.save(path));
  return path;
}

}  // namespace

class QRAnswerTest : public WebViewScreenTest {
protected:
  void SetUp() override {
    WebViewScreenTest::SetUp();
    kit::SystemSound::setAudioOutputEnabledForTesting(false);
    QRCodeHelper::registerWithRouting();
  }
  void TearDown() override {
    kit::CaptureDevice::setDefaultVideoDeviceProviderForTesting(nullptr);
    WebViewScreenTest::TearDown();
  }

  // Opens the scanner from the page, lets it come fully on screen over a blank picture, then
  // holds the code up and waits until the scanner has taken it and is closing; the scanner, or
  // none when it never closed.
  std::shared_ptr<QRCodeViewController> scan(const QString& code) {
    const QString folder = home_.path() + QStringLiteral("/scan-%1").arg(++pictures);
    EXPECT_TRUE(QDir().mkpath(folder));
    QImage blank(360, 360, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(blank.save(folder + QStringLiteral("/blank.png")));
    kit::CaptureDevice::setDefaultVideoDeviceProviderForTesting(
        [folder] { return kit::ImageFileFrameSource::make(folder); });
    screen->webView()->evaluateJavaScript(QStringLiteral("vqz.openQR(record)"));
    if (!waitFor([&] {
          return std::dynamic_pointer_cast<QRCodeViewController>(navigation->topViewController()) != nullptr;
        })) {
      return nullptr;
    }
    auto scanner = std::dynamic_pointer_cast<QRCodeViewController>(navigation->topViewController());
    driver->settle();
    EXPECT_FALSE(scanner->hasChecked());
    QFile::remove(folder + QStringLiteral("/blank.png"));
    writeCode(folder, QStringLiteral("code.png"), code);
    // Frames come on the run loop's clock; small steps keep the close time sharp. The close
    // starts when the scanner begins to disappear.
    auto closing = [&] { return scanner->appearance() != kit::ViewController::Appearance::Appeared; };
    const bool closed = flowtest::stepClockUntil(
        closing, [&](double seconds) { driver->advance(seconds); }, 0.02, 8, 0.05,
        "the scanner taking the code and closing");
    return closed ? scanner : nullptr;
  }

  int pictures = 0;
};

TEST_F(QRAnswerTest, CodesAreAnsweredRefusedOrOpenedAndTheScannerCloses) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox));

  // "custom://": the page's callback gets the rest, in its scanned case, 0.8 s after the close.
  auto scanner = scan(QStringLiteral("CUSTOM://AbC-9"));
  ASSERT_TRUE(scanner);
  EXPECT_TRUE(scanner->hasChecked());
  driver->advance(0.74);
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_EQ(answers(), QString());
  EXPECT_FALSE(screen->scripts.contains(QStringLiteral("(vqz.callbacks.cb1)('AbC-9')")));
  driver->advance(0.1);
  EXPECT_TRUE(waitForAnswers(QStringLiteral("AbC-9")));
  EXPECT_TRUE(screen->scripts.contains(QStringLiteral("(vqz.callbacks.cb1)('AbC-9')")));

  // A rest with quotes reaches the page as text, and runs nothing of its own.
  scanner = scan(QStringLiteral("flowcard://x');record('pwned"));
  ASSERT_TRUE(scanner);
  driver->advance(0.9);
  EXPECT_TRUE(waitForAnswers(QStringLiteral("AbC-9|x');record('pwned")));

  // Any other text: the format error over the window, no answer.
  scanner = scan(QStringLiteral("http://example.com/活动"));
  ASSERT_TRUE(scanner);
  EXPECT_TRUE(waitFor([&] { return log.errorToasts(kUnsupported) >= 1; }));
  EXPECT_EQ(log.errorToasts(kUnsupported), 1);
  driver->advance(1.0);
  EXPECT_EQ(answers(), QStringLiteral("AbC-9|x');record('pwned"));

  // "page://" not in two parts: the same error.
  scanner = scan(QStringLiteral("page://2001"));
  ASSERT_TRUE(scanner);
  EXPECT_TRUE(waitFor([&] { return log.errorToasts(kUnsupported) >= 2; }));
  EXPECT_EQ(log.errorToasts(kUnsupported), 2);

  // "encrypt://": nothing for the page, and no scanner left waiting.
  scanner = scan(QStringLiteral("encrypt://Zm9v"));
  ASSERT_TRUE(scanner);
  driver->advance(1.0);
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_EQ(log.errorToasts(kUnsupported), 2);

  // "page://" with a page id and its parameters: the scanner makes way for that screen.
  scanner = scan(QStringLiteral("page://1002;{\"addFlowId\":5,\"relationId\":6}"));
  ASSERT_TRUE(scanner);
  driver->settle();
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(navigation->topViewController(), routed[0]);
  EXPECT_EQ(routed[0]->route, Routing::Route::PackageDetail);
  EXPECT_EQ(routed[0]->params.addFlowId, 5);
  EXPECT_EQ(routed[0]->params.relationId, 6);
  ASSERT_EQ(navigation->viewControllers().size(), 3u);
  EXPECT_EQ(navigation->viewControllers()[1], screen);
  EXPECT_EQ(answers(), QStringLiteral("AbC-9|x');record('pwned"));
  EXPECT_EQ(log.errorToasts(kUnsupported), 2);
}

TEST_F(QRAnswerTest, TheAnswerComesEvenAfterTheUserLeftTheScreen) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox));
  // The disclaimer banner's timer, which holds the screen for its six ticks, has run out.
  driver->advance(7);
  auto scanner = scan(QStringLiteral("custom://late"));
  ASSERT_TRUE(scanner);
  const std::shared_ptr<QStringList> scripts = screen->scriptLog;
  std::weak_ptr<webviewtest::RecordingWebViewController> weak = screen;
  navigation->popViewController(false);
  driver->settle();
  EXPECT_EQ(navigation->topViewController(), root);
  screen.reset();
  scanner.reset();
  // Nothing of the app holds the screen now but the answer on its way.
  ASSERT_FALSE(weak.expired());
  EXPECT_FALSE(scripts->contains(QStringLiteral("(vqz.callbacks.cb1)('late')")));
  driver->advance(0.9);
  EXPECT_TRUE(scripts->contains(QStringLiteral("(vqz.callbacks.cb1)('late')")));
}
