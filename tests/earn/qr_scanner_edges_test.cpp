// The scanner's other roads: no camera permission, no camera, pictures that cannot be read or
// hold no code, zoom by pinching, the presented form, the routing hook and the helpers that
// nothing in the app calls.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <gtest/gtest.h>

#include "base/BaseViewController.h"
#include "base/Routing.h"
#include "earn/QRCodeHelper.h"
#include "earn/QRCodeViewController.h"
#include "earn/ShowQRCodeViewController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/host/Driver.h"
#include "platform/services/CameraCapture.h"
#include "platform/services/CaptureMetadataOutput.h"
#include "platform/services/ImageFileFrameSource.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "tests/earn/qr_support.h"

namespace {

// Bare BaseViewController subclass used as the navigation root the scanner is pushed onto; tests
// compare visibleViewController() with it to tell that the scanner has gone.
class Opener : public BaseViewController {};

// Each test gets a fresh opener wrapped in a navigation controller that becomes the driver's root,
// so the scanner always opens by being pushed onto that stack.
class ScannerEdges : public qrtest::ClockTest {
protected:
  void SetUp() override {
    qrtest::ClockTest::SetUp();
    opener_ = std::make_shared<Opener>();
    navigation_ = kit::NavigationController::make(opener_);
    driver_.setRootViewController(navigation_);
  }
  void TearDown() override {
    // Routing is reached through sharedInstance(), so one test's registration would carry into the
    // next without this reset; it runs before the base TearDown, undoing steps in the reverse
    // order of SetUp.
    Routing::sharedInstance().resetForTesting();
    qrtest::ClockTest::TearDown();
  }

  // The lambda captures the shared_ptr, so every scanner opened later receives this same device,
  // which the test keeps to push frames and read zoom and focus.
  void useDevice(std::shared_ptr<kit::CaptureDevice> device) {
    kit::CaptureDevice::setDefaultVideoDeviceProviderForTesting([device] { return device; });
  }
  // Pushes with type 14 and no completion, then advances 0.5 s so the push animation ends; the
  // cast gives null if the top is not a scanner, which callers ASSERT against.
  std::shared_ptr<QRCodeViewController> open() {
    QRCodeHelper::pushQRCodeViewCtrlBaseOnCtrlqrType(opener_, 14);
    driver_.advance(0.5);
    return std::dynamic_pointer_cast<QRCodeViewController>(navigation_->topViewController());
  }
  // Steps the driver clock in 0.05 s slices until done holds, with at most 10 s of clock; where is
  // passed on so a failure points at the calling line.
  bool runUntil(const std::function<bool()>& done, std::source_location where = std::source_location::current()) {
    return flowtest::stepClockUntil(
        done, [this](double seconds) { driver_.advance(seconds); }, 0.05, 10, 0.01, "the condition", where);
  }
  // Joining every visible text with '|' lets one contains() check cover labels, toasts and alerts
  // together.
  QString shownText() const { return driver_.visibleTexts().join(QLatin1Char('|')); }

  kit::testing::Driver driver_;
  std::shared_ptr<Opener> opener_;
  std::shared_ptr<kit::NavigationController> navigation_;
};

// inputFails makes the capture input fail, so the scanner shows its alert instead of a preview;
// tapping the alert's button and waiting 1 s must bring back the opener and clear the alert.
TEST_F(ScannerEdges, RefusedCameraShowsTheAlertWhoseButtonLeaves) {
  auto device = std::make_shared<qrtest::HandDevice>();
  device->inputFails = true;
  useDevice(device);
  auto scanner = open();
  ASSERT_NE(scanner, nullptr);
  EXPECT_TRUE(driver_.isShowing(QStringLiteral("提示")));
  EXPECT_TRUE(driver_.isShowing(QStringLiteral("请在\"设置-隐私-相机\"选项中,允许本应用访问相机")));
  EXPECT_EQ(scanner->previewView(), nullptr);  // no picture behind the alert
  EXPECT_EQ(scanner->videoInput(), nullptr);
  // Exactly one alert: opening must not stack a second one.
  EXPECT_EQ(driver_.findViews<kit::AlertView>().size(), 1u);
  ASSERT_TRUE(driver_.tapText(QStringLiteral("知道了")));
  driver_.advance(1.0);
  EXPECT_EQ(driver_.visibleViewController(), opener_);
  EXPECT_FALSE(driver_.isShowing(QStringLiteral("提示")));
}

TEST_F(ScannerEdges, NoCameraLeavesAQuietScreenWithItsBackButton) {
  // Here the provider yields no device at all, which differs from a refused input: the screen
  // stays open without an alert.
  kit::CaptureDevice::setDefaultVideoDeviceProviderForTesting([] { return nullptr; });
  auto scanner = open();
  ASSERT_NE(scanner, nullptr);
  EXPECT_EQ(scanner->previewView(), nullptr);
  EXPECT_TRUE(driver_.findViews<kit::AlertView>().empty());
  EXPECT_EQ(scanner->title(), QStringLiteral("扫一扫"));
  // Starting and stopping with nothing to run is harmless.
  scanner->startRunning();
  scanner->stopRunning();
  // back() on a pushed scanner pops it, and 0.5 s lets the pop finish.
  scanner->back();
  driver_.advance(0.5);
  EXPECT_EQ(driver_.visibleViewController(), opener_);
}

// Pictures that hold no code, files that are no pictures, an empty folder and a missing picture:
// each says so, once, with the file's name; where nothing can be shown the user is told where a
// picture of the code goes, as a path they can find (under their home folder as "~/…"). The
// scanner keeps going.
TEST_F(ScannerEdges, BadPicturesGiveClearErrors) {
  struct Case {
    QString path;
    QString shown;
  };
  // HOME is pointed at the fixture's home_ so the "~/" form in the expected messages is
  // predictable.
  const QByteArray savedHome = qgetenv("HOME");
  qputenv("HOME", home_.path().toUtf8());
  // Restoring HOME in a destructor puts it back even when an ASSERT below returns early from the
  // test.
  struct RestoreHome {
    QByteArray value;
    ~RestoreHome() { qputenv("HOME", value); }
  } restore{savedHome};
  const QString empty = home_.path() + QStringLiteral("/empty");
  QDir().mkpath(empty);
  // Built from kit::Paths::home() after HOME changed, so it lies under home_ and is expected to
  // read as ~/scanner.
  const QString scanner = kit::Paths::home() + QStringLiteral("/scanner");
  QDir().mkpath(scanner);
  // A folder outside home: its path is expected in full, with no "~".
  QTemporaryDir elsewhere;
  // The first two cases are files that exist; the empty folder, the scanner folder and elsewhere
  // get the folder wording; the missing gone/code.png gets the wording that names a file.
  const Case cases[] = {
      {flowtest::fixturePath(QStringLiteral("qr/no_code.png")), QStringLiteral("图片中没有二维码: no_code.png")},
      {flowtest::fixturePath(QStringLiteral("qr/not_a_picture.png")), QStringLiteral("not_a_picture.png")},
      {empty, QStringLiteral("没有可用的摄像头\n请把二维码图片放入这个文件夹后再试：\n~/empty")},
      {scanner, QStringLiteral("没有可用的摄像头\n请把二维码图片放入这个文件夹后再试：\n~/scanner")},
      {home_.path() + QStringLiteral("/gone/code.png"),
       QStringLiteral("没有可用的摄像头\n请把二维码图片保存为这个文件后再试：\n~/gone/code.png")},
      {elsewhere.path(),
       QStringLiteral("没有可用的摄像头\n请把二维码图片放入这个文件夹后再试：\n%1").arg(elsewhere.path())},
  };
  for (const Case& c : cases) {
    // The path is copied into the lambda because c is only a reference into the loop, while the
    // provider outlives the iteration.
    kit::CaptureDevice::setDefaultVideoDeviceProviderForTesting(
        [path = c.path] { return kit::ImageFileFrameSource::make(path); });
    auto scanner = open();
    ASSERT_NE(scanner, nullptr);
    ASSERT_TRUE(runUntil([&] { return shownText().contains(c.shown); })) << shownText().toStdString();
    // The message must show home_ as "~" and never as its raw path.
    EXPECT_FALSE(shownText().contains(home_.path())) << "the home folder reads as ~";
    // No code was taken from any of these sources.
    EXPECT_FALSE(scanner->hasChecked());
    driver_.advance(2.5);  // the toast goes and does not come back for the same picture
    // Printing the path tells which case left its message on screen.
    EXPECT_FALSE(shownText().contains(c.shown)) << c.path.toStdString();
    scanner->back();
    driver_.advance(0.5);
    EXPECT_EQ(driver_.visibleViewController(), opener_);
  }
  // Reporting the missing file must not create its parent folder.
  EXPECT_FALSE(QFileInfo::exists(home_.path() + QStringLiteral("/gone"))) << "a file's folder is not made";
}

// Zoom by pinching the preview with two fingers: start + m^((s - 1) / 2) when spreading,
// start - m^(1 - s) when closing, kept within 1 ... 10 and what the device can do.
TEST_F(ScannerEdges, PinchZoomTable) {
  struct Case {
    double maxZoom;
    double startZoom;
    double from, to;  // the fingers' distance
    double expected;
  };
  // Scale s is to / from; for example, closing from 200 to 100 gives s = 0.5, so the result is 3 -
  // 4^(1 - 0.5) = 1.
  const Case cases[] = {
      {4, 1, 100, 200, 3},     // 1 + 4^0.5
      {4, 3, 200, 100, 1},     // 3 - 4^0.5
      {4, 1, 200, 100, 1},     // 1 - 2, raised to 1
      {100, 1, 100, 300, 10},  // 1 + 100, lowered to 10
      {4, 1, 100, 300, 4},     // 1 + 4 = 5, but the device stops at 4
      {9, 2, 100, 100, 3},     // back to scale 1.0: start + 9^0
  };
  for (const Case& c : cases) {
    auto device = std::make_shared<qrtest::HandDevice>();
    device->maxZoom = c.maxZoom;
    useDevice(device);
    auto scanner = open();
    ASSERT_NE(scanner, nullptr);
    ASSERT_TRUE(device->lockForConfiguration());
    device->setVideoZoomFactor(c.startZoom);
    device->unlockForConfiguration();
    kit::Window& window = driver_.window();
    // 187.5 is half the 375-point screen width, so the fingers straddle the middle of the preview.
    const kit::Point centre(187.5, 400);
    window.touchBegan(0, kit::Point(centre.x - c.from / 2, centre.y));
    window.touchBegan(1, kit::Point(centre.x + c.from / 2, centre.y));
    // When the end distance is the start one, swing out first so that the pinch begins.
    const double via = c.to == c.from ? c.from + 60 : c.to;
    // Three steps, to the midpoint, to via and to the end, with 0.02 s between them; in the last
    // case the distance goes 100, 130, 160 and back to 100, ending at scale 1.0.
    for (double d : {(c.from + via) / 2, via, c.to}) {
      window.touchMoved(0, kit::Point(centre.x - d / 2, centre.y));
      window.touchMoved(1, kit::Point(centre.x + d / 2, centre.y));
      driver_.advance(0.02);
    }
    window.touchEnded(0, kit::Point(centre.x - c.to / 2, centre.y));
    window.touchEnded(1, kit::Point(centre.x + c.to / 2, centre.y));
    // Lets pending main-queue work finish before the zoom is read.
    driver_.idle();
    EXPECT_NEAR(device->videoZoomFactor(), c.expected, 1e-9) << c.maxZoom << " " << c.from << "->" << c.to;
    EXPECT_FALSE(device->isLockedForConfiguration());
    scanner->back();
    driver_.advance(0.5);
  }
}

// The device refuses the lock, so a pinch from 100 to 200 points apart, which would otherwise
// zoom, and a slider move must both leave the zoom at 1.0.
TEST_F(ScannerEdges, ZoomStaysWhenTheDeviceCannotBeLocked) {
  auto device = std::make_shared<qrtest::HandDevice>();
  device->lockRefused = true;
  useDevice(device);
  auto scanner = open();
  ASSERT_NE(scanner, nullptr);
  kit::Window& window = driver_.window();
  window.touchBegan(0, kit::Point(137, 400));
  window.touchBegan(1, kit::Point(237, 400));
  window.touchMoved(0, kit::Point(87, 400));
  window.touchMoved(1, kit::Point(287, 400));
  window.touchEnded(0, kit::Point(87, 400));
  window.touchEnded(1, kit::Point(287, 400));
  EXPECT_EQ(device->videoZoomFactor(), 1.0);
  // Without the lock the focus was left alone as well.
  EXPECT_EQ(device->focusMode(), kit::CaptureDevice::FocusMode::Locked);
  scanner->zoomSliderChanged(0.5);
  EXPECT_EQ(device->videoZoomFactor(), 1.0);
}

// Zoom is 16 raised to the slider value, kept at most 10: 0.5 gives 4, 0.25 gives 2, 0 gives 1,
// and 1 gives 16, lowered to 10.
TEST_F(ScannerEdges, ZoomSliderIsAnExponentOfTheLargestZoom) {
  auto device = std::make_shared<qrtest::HandDevice>();
  device->maxZoom = 16;
  useDevice(device);
  auto scanner = open();
  for (const auto& [value, zoom] : std::vector<std::pair<double, double>>{{0.5, 4}, {0, 1}, {1, 10}, {0.25, 2}}) {
    scanner->zoomSliderChanged(value);
    EXPECT_NEAR(device->videoZoomFactor(), zoom, 1e-9) << value;
  }
}

TEST_F(ScannerEdges, PresentedScannerIsDismissed) {
  auto device = std::make_shared<qrtest::HandDevice>();
  useDevice(device);
  // Marked as presented before it is wrapped and shown modally, so its own back button dismisses
  // it instead of popping it.
  auto scanner = std::make_shared<QRCodeViewController>();
  scanner->setIsPresent(true);
  auto wrapper = kit::NavigationController::make(scanner);
  opener_->presentViewController(wrapper, true);
  driver_.advance(1.0);
  EXPECT_EQ(driver_.visibleViewController(), scanner);
  EXPECT_TRUE(scanner->isRunning());
  // Its own left button ("navback") calls preBack.
  auto left = scanner->navigationItem()->leftBarButtonItem();
  ASSERT_NE(left, nullptr);
  ASSERT_TRUE(driver_.tap(*left->customView()));
  driver_.advance(1.0);
  // The whole wrapper is dismissed and capture stops.
  EXPECT_EQ(opener_->presentedViewController(), nullptr);
  EXPECT_FALSE(scanner->isRunning());
  // Closing again changes nothing.
  scanner->pop();
  driver_.advance(0.5);
  EXPECT_EQ(driver_.visibleViewController(), opener_);
}

// The shell reaches the scanner through Routing; the completion gets the text and the scanner,
// which the shell (that cannot see this folder) closes through the base screen's back(): twice
// does no harm.
TEST_F(ScannerEdges, RoutingOpensTheScannerAndTheShellClosesIt) {
  auto device = std::make_shared<qrtest::HandDevice>();
  useDevice(device);
  // Registration must come before openScanner, which returns true once the route is served.
  QRCodeHelper::registerWithRouting();
  // The completion runs off the main thread while runUntil polls on it, hence the atomic flag.
  std::atomic<bool> got{false};
  QString text;
  // Held weakly so the test does not itself keep the scanner alive.
  std::weak_ptr<kit::ViewController> from;
  ASSERT_TRUE(Routing::sharedInstance().openScanner(
      opener_, 14, [&](const QString& scanned, const std::shared_ptr<kit::ViewController>& scanner) {
        text = scanned;
        from = scanner;
        // back() is sent to the main queue synchronously from the completion's thread; calling it
        // twice checks that the second call changes nothing.
        kit::mainQueue().sync([scanner] {
          auto screen = std::dynamic_pointer_cast<BaseViewController>(scanner);
          screen->back();
          screen->back();
        });
        got.store(true);
      }));
  driver_.advance(0.5);
  auto scanner = std::dynamic_pointer_cast<QRCodeViewController>(navigation_->topViewController());
  ASSERT_NE(scanner, nullptr);
  EXPECT_EQ(scanner->qr_type(), 14u);
  ASSERT_TRUE(device->push(qrtest::cameraFrame(QStringLiteral("flowcard://"))));
  ASSERT_TRUE(runUntil([&] { return got.load(); }));
  EXPECT_EQ(text, QStringLiteral("flowcard://"));
  EXPECT_EQ(from.lock(), scanner);
  driver_.advance(1.0);
  // Only the opener is left on the stack after both back() calls.
  EXPECT_EQ(navigation_->viewControllers().size(), 1u);
  EXPECT_EQ(driver_.visibleViewController(), opener_);
}

// Opened without a completion: the code is still taken, since hasChecked turns true, and a log
// line is written, while the screen stays open.
TEST_F(ScannerEdges, ScannerWithoutAClosureIgnoresCodes) {
  auto device = std::make_shared<qrtest::HandDevice>();
  useDevice(device);
  // The capture starts before the scanner opens so that no log line is missed.
  flowtest::LogCapture log;
  auto scanner = open();
  ASSERT_TRUE(device->push(qrtest::cameraFrame(QStringLiteral("custom://nobody"))));
  ASSERT_TRUE(runUntil([&] { return scanner->hasChecked(); }));
  ASSERT_TRUE(runUntil([&] { return log.contains(QStringLiteral("nobody asked")); }));
  EXPECT_EQ(driver_.visibleViewController(), scanner);
}

TEST_F(ScannerEdges, OutlinesOfCodesAreKeptByText) {
  // No navigation or camera is needed: processMetadataObject works on the object alone.
  auto scanner = std::make_shared<QRCodeViewController>();
  kit::MetadataObject object;
  object.type = kit::MetadataObject::TypeQRCode;
  object.stringValue = QStringLiteral("custom://outline");
  object.corners = {kit::Point(0.1, 0.1), kit::Point(0.5, 0.12), kit::Point(0.52, 0.5), kit::Point(0.09, 0.48)};
  object.bounds = kit::Rect(0.09, 0.1, 0.43, 0.4);
  auto barcode = scanner->processMetadataObject(object);
  ASSERT_NE(barcode, nullptr);
  EXPECT_EQ(barcode->metadataObject().stringValue, object.stringValue);
  // (0.51, 0.13) lies inside the bounds but just right of the edge from (0.5, 0.12) to (0.52,
  // 0.5), whose x at y 0.13 is about 0.5005, so it falls outside the corner outline.
  EXPECT_TRUE(barcode->cornersPath().contains(kit::Point(0.3, 0.3)));
  EXPECT_FALSE(barcode->cornersPath().contains(kit::Point(0.51, 0.13)));
  // The box matches both the corners' extremes and object.bounds: 0.09 + 0.43 = 0.52 and 0.1 + 0.4
  // = 0.5.
  const kit::Rect box = barcode->boundingBoxPath().bounds();
  EXPECT_NEAR(box.x(), 0.09, 1e-9);
  EXPECT_NEAR(box.maxX(), 0.52, 1e-9);
  EXPECT_NEAR(box.y(), 0.1, 1e-9);
  EXPECT_NEAR(box.maxY(), 0.5, 1e-9);
  object.corners = {kit::Point(0.2, 0.2), kit::Point(0.3, 0.2), kit::Point(0.3, 0.3), kit::Point(0.2, 0.3)};
  // Same string with new corners: the existing barcode is returned with its outline replaced, so
  // (0.4, 0.4), inside the old outline, is now outside and the count stays at 1.
  auto again = scanner->processMetadataObject(object);
  EXPECT_EQ(again, barcode);
  EXPECT_FALSE(again->cornersPath().contains(kit::Point(0.4, 0.4)));
  EXPECT_EQ(scanner->barcodes().size(), 1);
}

TEST_F(ScannerEdges, AddFriendRequestChecksTheNumber) {
  auto scanner = std::make_shared<QRCodeViewController>();
  struct Case {
    QString text;
    QString shown;
  };
  // Empty and blank text ask for a number; the 10-digit and the 11-digit number starting with 2
  // are rejected; only 13800138000 starts a request.
  const Case cases[] = {
      {QString(), QStringLiteral("请输入好友的手机号码")},
      {QStringLiteral("   "), QStringLiteral("请输入好友的手机号码")},
      {QStringLiteral("2380013800"), QStringLiteral("手机号码格式不正确")},
      {QStringLiteral("23800138000"), QStringLiteral("手机号码格式不正确")},
      {QStringLiteral("13800138000"), QStringLiteral("正在发送好友请求...")},
  };
  for (const Case& c : cases) {
    scanner->addFriendRequestWithString(c.text);
    driver_.idle();
    EXPECT_TRUE(shownText().contains(c.shown)) << c.text.toStdString() << " / " << shownText().toStdString();
    // 2.5 s lets each toast clear so the next case cannot match a stale message.
    driver_.advance(2.5);
  }
}

TEST_F(ScannerEdges, ShowQRCodeOpensTheMyCodePage) {
  auto device = std::make_shared<qrtest::HandDevice>();
  useDevice(device);
  auto scanner = open();
  // Pushes the page that shows the user's own code over the scanner; being covered stops its
  // capture.
  scanner->showQRCode();
  driver_.advance(0.5);
  auto page = std::dynamic_pointer_cast<ShowQRCodeViewController>(navigation_->topViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->codeString().startsWith(QStringLiteral("https://")));
  EXPECT_FALSE(scanner->isRunning());  // covered: the capture waits
}

}  // namespace
