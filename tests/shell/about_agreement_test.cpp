// The agreement pages: the licence and service agreement presented over a screen (header, the
// bundled text in a web view, the close button), its blank page when the text is missing or
// unreadable, the wheel scrolling the text, and the second agreement page with a given title and
// HTML.

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

#include "Categories/UIColor_Common.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/web/WebView.h"
#include "shell/ModalViewController.h"
#include "shell/XieYiViewController.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

namespace {

class AgreementTest : public ::testing::Test {
protected:
  void SetUp() override { home_ = std::make_unique<flowtest::TestHome>(); }
  void TearDown() override {
    kit::RunLoop::main().runUntilIdle();
    agreement.reset();
    root.reset();
    driver.reset();
    // Web views hand their engine widgets back through the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kit::Bundle::setResourcesPathForTesting(QString());
    kit::Image::clearNamedCache();
  }

  void present(kit::Size screen = kit::Size(375, 667)) {
    driver = std::make_unique<kit::testing::Driver>(screen, 2);
    root = std::make_shared<kit::ViewController>();
    driver->setRootViewController(root);
    agreement = std::make_shared<ModalViewController>();
    root->presentViewController(agreement, true);
    driver->settle();
    ASSERT_EQ(driver->presentedViewController(), agreement);
  }

  // Until the web view shows a document with this title (real time: the engine works on its own).
  bool waitForTitle(kit::WebView& webView, const QString& title,
                    std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil(
        [&] { return !webView.isLoading() && webView.title() == title; }, flowtest::WaitState([&] {
          return QStringLiteral("the document \"%1\" (%2, title now \"%3\")")
              .arg(title, webView.isLoading() ? QStringLiteral("still loading") : QStringLiteral("loaded"),
                   webView.title())
              .toStdString();
        }),
        where);
  }

  std::unique_ptr<flowtest::TestHome> home_;
  std::unique_ptr<kit::testing::Driver> driver;
  std::shared_ptr<kit::ViewController> root;
  std::shared_ptr<ModalViewController> agreement;
};

TEST_F(AgreementTest, WebViewFillsTheSpaceBetweenHeaderAndCloseButton) {
  const kit::Size screens[] = {kit::Size(375, 667), kit::Size(320, 568), kit::Size(414, 736)};
  for (const kit::Size& screen : screens) {
    SCOPED_TRACE(screen.width);
    driver.reset();
    present(screen);
    const double w = screen.width;
    const double h = screen.height;
    EXPECT_EQ(agreement->webView()->frame(), kit::Rect(0, 64, w, h - 49 - 64));
    EXPECT_EQ(agreement->closeButton()->frame(), kit::Rect(0, h - 49, w, 49));
    EXPECT_EQ(agreement->titleLabel()->frame(), kit::Rect(0, 20, w, 44));
    // Nothing lies between them.
    EXPECT_EQ(agreement->webView()->frame().maxY(), agreement->closeButton()->frame().minY());
  }
}

TEST_F(AgreementTest, HeaderTitleAndCloseButtonLook) {
  present();
  const auto& title = *agreement->titleLabel();
  EXPECT_EQ(title.text(), QStringLiteral("软件许可及服务协议"));
  EXPECT_EQ(title.textColor(), kit::Color::whiteColor());
  EXPECT_EQ(title.textAlignment(), kit::TextAlignment::Center);
  EXPECT_EQ(title.font().pointSize(), 17);
  EXPECT_EQ(title.font(), kit::Font::boldSystemFont(17));
  const kit::Color accent = UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5"));
  EXPECT_EQ(agreement->closeButton()->backgroundColor(), accent);
  EXPECT_EQ(agreement->closeButton()->currentTitle(), QStringLiteral("关闭"));
  // The header bar is the accent colour across the top 64 points.
  const QImage picture = driver->render();
  EXPECT_EQ(QColor(picture.pixel(10, 10)), QColor(0x12, 0xB7, 0xF5));
  EXPECT_EQ(QColor(picture.pixel(10, 2 * 63)), QColor(0x12, 0xB7, 0xF5));
}

TEST_F(AgreementTest, ShowsTheBundledAgreementAndCloses) {
  present();
  QFile file(kit::Bundle::pathForResource(QStringLiteral("xieyi"), QStringLiteral("txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(agreement->agreementHtml(), QString::fromUtf8(file.readAll()));
  ASSERT_TRUE(waitForTitle(*agreement->webView(), QStringLiteral("软件许可及服务协议")));
  EXPECT_EQ(agreement->webView()->stringByEvaluatingJavaScript(
                QStringLiteral("document.body.innerText.indexOf('智慧豆') >= 0")),
            QStringLiteral("true"));
  // The page keeps the resource's folder as its base address.
  EXPECT_TRUE(agreement->webView()->url().startsWith(QStringLiteral("file:")))
      << agreement->webView()->url().toStdString();
  driver->idle();
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(FLOW_BINARY_DIR "/gallery")));
  EXPECT_TRUE(driver->writePng(QStringLiteral(FLOW_BINARY_DIR "/gallery/agreement_page.png")));

  ASSERT_TRUE(driver->tap(*agreement->closeButton()));
  driver->settle();
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  EXPECT_EQ(driver->topViewController(), root);
}

TEST_F(AgreementTest, AMissingOrUnreadableTextLeavesThePageBlank) {
  struct Case {
    const char* name;
    std::optional<QByteArray> content;  // none: no file at all
  };
  const Case cases[] = {
      {"missing", std::nullopt},
      {"not UTF-8", QByteArray("<p>\xff\xfe\xfd</p>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir resources;
    ASSERT_TRUE(resources.isValid());
    if (c.content) {
      QFile file(resources.filePath(QStringLiteral("xieyi.txt")));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(*c.content);
    }
    kit::Bundle::setResourcesPathForTesting(resources.path());
    driver.reset();
    present();
    EXPECT_TRUE(agreement->agreementHtml().isEmpty());
    EXPECT_TRUE(agreement->webView()->url().isEmpty());
    // The header and the close button still work.
    EXPECT_TRUE(driver->isShowing(QStringLiteral("软件许可及服务协议")));
    ASSERT_TRUE(driver->tap(*agreement->closeButton()));
    driver->settle();
    EXPECT_EQ(driver->presentedViewController(), nullptr);
    kit::Bundle::setResourcesPathForTesting(QString());
  }
}

TEST_F(AgreementTest, SecondAgreementPageShowsItsTitleAndHtml) {
  driver = std::make_unique<kit::testing::Driver>(kit::Size(375, 667), 2);
  auto page = std::make_shared<XieYiViewController>();
  page->setNavTitle(QStringLiteral("隐私政策"));
  page->setText(QStringLiteral("<html><head><title>p</title></head><body><p id=\"x\">你好，世界</p></body></html>"));
  auto navigation = kit::NavigationController::make(page);
  driver->setRootViewController(navigation);
  driver->settle();
  EXPECT_EQ(page->title(), QStringLiteral("隐私政策"));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("隐私政策")));
  ASSERT_TRUE(waitForTitle(*page->webView(), QStringLiteral("p")));
  EXPECT_EQ(page->webView()->stringByEvaluatingJavaScript(QStringLiteral("document.getElementById('x').innerText")),
            QStringLiteral("你好，世界"));
  EXPECT_EQ(page->webView()->frame(), page->view()->bounds());
}

}  // namespace

TEST_F(AgreementTest, TheWheelOverThePageScrollsTheAgreementBetweenItsEnds) {
  present();
  kit::WebView& web = *agreement->webView();
  ASSERT_TRUE(waitForTitle(web, QStringLiteral("软件许可及服务协议")));
  // The text painted at the view's width: the engine routes the wheel by what it painted last.
  const auto textPainted = [&] {
    const QImage frame = web.snapshot();
    int dark = 0;
    for (int y = 0; y < frame.height(); y += 2) {
      for (int x = 0; x < frame.width(); x += 2) dark += qGray(frame.pixel(x, y)) < 100 ? 1 : 0;
    }
    return dark > 200;
  };
  ASSERT_TRUE(flowtest::waitUntil(
      [&] {
        return web.stringByEvaluatingJavaScript(QStringLiteral("window.innerWidth")) == QStringLiteral("375") &&
               textPainted();
      },
      "the agreement laid out at 375 points and its text painted"));
  const auto scrollY = [&] { return web.stringByEvaluatingJavaScript(QStringLiteral("window.scrollY")).toDouble(); };
  const double end =
      web.stringByEvaluatingJavaScript(QStringLiteral("document.documentElement.scrollHeight - window.innerHeight"))
          .toDouble();
  ASSERT_GT(end, 600) << "the agreement is several screens long";
  const kit::Point page = driver->visibleRect(web).center();

  // Over the header and over the close button the page stays.
  EXPECT_FALSE(driver->wheel(kit::Point(187, 40), kit::Point(0, 120)));
  EXPECT_FALSE(driver->wheel(driver->visibleRect(*agreement->closeButton()).center(), kit::Point(0, 120)));
  EXPECT_EQ(scrollY(), 0);
  // Over the page it scrolls about as far as the wheel turned.
  ASSERT_TRUE(driver->wheel(page, kit::Point(0, 120)));
  ASSERT_TRUE(flowtest::waitUntil([&] { return scrollY() >= 90; }, "the page scrolled by the wheel")) << scrollY();
  EXPECT_LE(scrollY(), 150);
  // To its end and no further, then back to its top.
  const int turns = int(end / 600) + 2;
  for (int i = 0; i < turns; ++i) driver->wheel(page, kit::Point(0, 600));
  ASSERT_TRUE(flowtest::waitUntil([&] { return scrollY() >= end - 1; }, "the page at its end"))
      << scrollY() << " of " << end;
  // The page may stop within a device pixel of its end, never further.
  EXPECT_LE(scrollY(), end + 1);
  for (int i = 0; i < turns; ++i) driver->wheel(page, kit::Point(0, -600));
  ASSERT_TRUE(flowtest::waitUntil([&] { return scrollY() == 0; }, "the page back at its top")) << scrollY();
  EXPECT_EQ(driver->presentedViewController(), agreement) << "the wheel closes nothing";
}
