// Pictures for people to look at (FLOW_BINARY_DIR/gallery/): the scanner screen with a code
// held up in its square, a generated QR image, and the "我的二维码" page. The checks make sure
// each picture shows what it should where it should.
#include <QColor>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include "base/BaseViewController.h"
#include "core/profile/UserProfile.h"
#include "earn/QRCodeHelper.h"
#include "earn/QRCodeViewController.h"
#include "earn/ShowQRCodeViewController.h"
#include "platform/host/Driver.h"
#include "platform/services/CodeReader.h"
#include "platform/services/ImageFileFrameSource.h"
#include "platform/services/MetadataObject.h"
#include "platform/ui/NavigationController.h"
#include "tests/earn/qr_support.h"

namespace {

const QString kGallery = QStringLiteral(FLOW_BINARY_DIR "/gallery/");

class Page : public BaseViewController {
public:
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("扫码领豆"));
  }
};

QColor pixel(const QImage& image, double x, double y) { return QColor(image.pixel(int(x * 2), int(y * 2))); }

class QrGallery : public qrtest::ClockTest {};

TEST_F(QrGallery, ScannerScreen) {
  const QString picture = flowtest::fixturePath(QStringLiteral("qr/custom_chinese.png"));
  kit::CaptureDevice::setDefaultVideoDeviceProviderForTesting(
      [picture] { return kit::ImageFileFrameSource::make(picture); });
  kit::testing::Driver driver;
  auto page = std::make_shared<Page>();
  auto navigation = kit::NavigationController::make(page);
  driver.setRootViewController(navigation);
  std::atomic<int> read{0};
  QRCodeHelper::pushQRCodeViewCtrlBaseOnCtrlqrTypecompleteBlock(
      page, 14, [&read](const QString&, const std::shared_ptr<QRCodeViewController>&) { read.fetch_add(1); });
  driver.advance(0.5);
  ASSERT_TRUE(flowtest::waitUntil([&] { return read.load() == 1; }, "the scanner reading the picture"));
  // A first frame drawn lays the overlay out, which starts its scan line, as on a screen.
  (void)driver.render();
  driver.advance(1.6);  // the scan line about half way down
  QDir().mkpath(kGallery);
  ASSERT_TRUE(driver.writePng(kGallery + QStringLiteral("qr_scanner.png")));
  const QImage shot(kGallery + QStringLiteral("qr_scanner.png"));
  ASSERT_EQ(shot.size(), QSize(750, 1334));
  // The bar in the app's blue, the dimmed room around the square, white paper inside it.
  EXPECT_LT(std::abs(pixel(shot, 20, 40).blue() - 246), 12);
  EXPECT_LT(pixel(shot, 30, 560).red(), 50);
  EXPECT_EQ(pixel(shot, 110, 260), QColor(Qt::white));
  // The code shows inside the square and can be read off the screenshot.
  QImage square = shot.copy(2 * 87, 2 * 233, 400, 400);
  const auto found = kit::CodeReader::read(square, {kit::MetadataObject::TypeQRCode});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].stringValue, QStringLiteral("custom://智慧豆+1#p#二"));
}

TEST_F(QrGallery, GeneratedCode) {
  const kit::Image code =
      QRCodeHelper::QRCodeImgWithHTTPString(QStringLiteral("http://example.com/activity?id=7"), std::nullopt);
  ASSERT_FALSE(code.isNull());
  QDir().mkpath(kGallery);
  ASSERT_TRUE(code.qimage().save(kGallery + QStringLiteral("qr_code.png")));
  const QImage back(kGallery + QStringLiteral("qr_code.png"));
  ASSERT_EQ(back.size(), QSize(250, 250));
  EXPECT_EQ(qAlpha(back.pixel(2, 2)), 0);
  EXPECT_EQ(back.pixel(15, 15), qRgba(60, 74, 89, 255));
  // The logo in the middle, in the accent colour.
  const QColor middle = QColor::fromRgba(back.pixel(107, 125));
  EXPECT_LT(std::abs(middle.blue() - 0xF5), 20);
  EXPECT_LT(std::abs(middle.red() - 0x12), 20);
}

TEST_F(QrGallery, MyCodePage) {
  flowtest::TestHome home;
  UserProfile::resetForTesting();
  auto info = std::make_shared<UserInfo>();
  info->mobile = QStringLiteral("13800138000");
  info->nickName = QStringLiteral("流量小达人");
  UserProfile::sharedInstance().setUserInfo(info);
  kit::testing::Driver driver;
  auto page = std::make_shared<Page>();
  driver.setRootViewController(kit::NavigationController::make(page));
  QRCodeHelper::pushShowMyQRCodeBaseOnCtrl(page);
  driver.advance(0.6);
  QDir().mkpath(kGallery);
  ASSERT_TRUE(driver.writePng(kGallery + QStringLiteral("qr_my_code.png")));
  const QImage shot(kGallery + QStringLiteral("qr_my_code.png"));
  // The red header of the card under the bar.
  const QColor header = pixel(shot, 200, 64 + 40 + 10);
  EXPECT_LT(std::abs(header.red() - 0xE4), 6);
  EXPECT_LT(std::abs(header.green() - 0x4C), 6);
  UserProfile::resetForTesting();
}

}  // namespace
