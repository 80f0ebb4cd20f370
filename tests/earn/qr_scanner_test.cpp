// The scanner screen through the test driver: opening it, reading a picture from the file
// source, handing the text to its opener on the capture queue, closing it from there, one code
// per appearance, the camera alert, zoom by pinching, and the clear errors of bad pictures.
#include <QFile>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

#include "base/BaseViewController.h"
#include "base/Routing.h"
#include "earn/QRCodeHelper.h"
#include "earn/QRCodeViewController.h"
#include "earn/QRView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/host/Driver.h"
#include "platform/services/ApplicationNotifications.h"
#include "platform/services/CameraCapture.h"
#include "platform/services/CaptureMetadataOutput.h"
#include "platform/services/CaptureVideoPreviewLayer.h"
#include "platform/services/ImageFileFrameSource.h"
#include "platform/services/SystemSound.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "tests/earn/qr_support.h"

namespace {

// Stands in for the web view screen that opens the scanner.
class Opener : public BaseViewController {
public:
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("活动"));
  }
};

// What the opener's closure saw.
struct Taken {
  std::mutex mu;
  QStringList texts;
  std::vector<std::weak_ptr<QRCodeViewController>> scanners;
  bool onMain = false;
  std::atomic<int> count{0};

  void add(const QString& text, const std::shared_ptr<QRCodeViewController>& scanner) {
    std::lock_guard lock(mu);
    texts << text;
    scanners.push_back(scanner);
    onMain = onMain || kit::isMainThread();
    count.fetch_add(1);
  }
};

class Scanner : public qrtest::ClockTest {
protected:
  void SetUp() override {
    qrtest::ClockTest::SetUp();
    opener_ = std::make_shared<Opener>();
    navigation_ = kit::NavigationController::make(opener_);
    driver_.setRootViewController(navigation_);
  }

  // Pictures from a file or folder stand in for the camera.
  void usePictures(const QString& path) {
    kit::CaptureDevice::setDefaultVideoDeviceProviderForTesting(
        [path] { return kit::ImageFileFrameSource::make(path); });
  }
  void useDevice(std::shared_ptr<kit::CaptureDevice> device) {
    kit::CaptureDevice::setDefaultVideoDeviceProviderForTesting([device] { return device; });
  }
  QString fixture(const char* name) const { return flowtest::fixturePath(QStringLiteral("qr/") + QLatin1String(name)); }

  std::shared_ptr<QRCodeViewController> open(QRCodeHelper::CompleteBlock block) {
    QRCodeHelper::pushQRCodeViewCtrlBaseOnCtrlqrTypecompleteBlock(opener_, 14, std::move(block));
    driver_.advance(0.5);
    return std::dynamic_pointer_cast<QRCodeViewController>(navigation_->topViewController());
  }

  // Serves the main queue and the clock a little at a time until the condition holds (the clock
  // moves 10 s at most; the workers get as long as they take).
  bool runUntil(const std::function<bool()>& done, std::source_location where = std::source_location::current()) {
    return flowtest::stepClockUntil(
        done, [this](double seconds) { driver_.advance(seconds); }, 0.05, 10, 0.01, "the condition", where);
  }

  kit::testing::Driver driver_;
  std::shared_ptr<Opener> opener_;
  std::shared_ptr<kit::NavigationController> navigation_;
};

TEST_F(Scanner, OpensWithItsOverlayAndReadsTheScanSquare) {
  usePictures(fixture("custom_mixed_case.png"));
  auto scanner = open([](const QString&, const std::shared_ptr<QRCodeViewController>&) {});
  ASSERT_NE(scanner, nullptr);
  EXPECT_EQ(driver_.visibleViewController(), scanner);
  EXPECT_EQ(scanner->title(), QStringLiteral("扫一扫"));
  EXPECT_EQ(scanner->qr_type(), 14u);
  EXPECT_FALSE(scanner->isPresent());
  EXPECT_TRUE(driver_.isShowing(QStringLiteral("将二维码放入框内，即可自动扫描")));
  EXPECT_TRUE(scanner->isRunning());
  EXPECT_TRUE(scanner->captureSession()->isRunning());
  EXPECT_EQ(scanner->videoDevice()->focusMode(), kit::CaptureDevice::FocusMode::ContinuousAutoFocus);

  // The preview reaches up under the bar to fill the screen; the overlay and hint sit on it.
  EXPECT_EQ(scanner->previewView()->frame(), kit::Rect(0, -64, 375, 667));
  EXPECT_EQ(scanner->previewLayer()->frame(), kit::Rect(0, 0, 375, 667));
  EXPECT_EQ(scanner->qrRectView()->transparentArea(), kit::Size(200, 200));
  EXPECT_EQ(scanner->hintLabel()->frame(), kit::Rect(0, 333.5 + 108, 375, 36));
  // In the window it covers the whole screen (the bar is drawn over its top).
  EXPECT_EQ(driver_.visibleRect(*scanner->previewView()), kit::Rect(0, 0, 375, 667));

  // What is read is the drawn square grown by 10 points, where it shows in the preview.
  EXPECT_EQ(scanner->scanRegionInPreview(), kit::Rect(77.5, 223.5, 220, 220));
  const kit::Rect roi = scanner->metadataOutput()->rectOfInterest();
  const kit::Rect back = scanner->previewLayer()->rectForMetadataOutputRectOfInterest(roi);
  EXPECT_NEAR(back.x(), 77.5, 1e-6);
  EXPECT_NEAR(back.y(), 223.5, 1e-6);
  EXPECT_NEAR(back.width(), 220, 1e-6);
  EXPECT_EQ(scanner->metadataOutput()->metadataObjectTypes(), QStringList{kit::MetadataObject::TypeQRCode});
}

// The main road: a picture from the file source is read, the closure gets the text (case kept)
// and the scanner, on the capture queue; the hit signal sounds.
TEST_F(Scanner, ReadsAPictureAndHandsTheTextOver) {
  usePictures(fixture("custom_mixed_case.png"));
  auto taken = std::make_shared<Taken>();
  auto scanner = open(
      [taken](const QString& text, const std::shared_ptr<QRCodeViewController>& qrCtrl) { taken->add(text, qrCtrl); });
  ASSERT_TRUE(runUntil([&] { return taken->count.load() > 0; }));
  {
    std::lock_guard lock(taken->mu);
    EXPECT_EQ(taken->texts, QStringList{QStringLiteral("CUSTOM://AbC-12_xY")});
    EXPECT_EQ(taken->scanners.front().lock(), scanner);
    EXPECT_FALSE(taken->onMain);
  }
  EXPECT_TRUE(scanner->hasChecked());
  EXPECT_EQ(kit::SystemSound::vibrations(), 1);
  ASSERT_TRUE(runUntil([] { return kit::SystemSound::alertsPlayed() == 1; }));
  // The camera keeps running but no further code is taken.
  driver_.advance(2.0);
  EXPECT_TRUE(scanner->captureSession()->isRunning());
  EXPECT_EQ(taken->count.load(), 1);
}

// How the result handling uses the hook: on the capture queue it hops synchronously to the main
// thread, closes the scanner and answers the page 0.8 s later.
TEST_F(Scanner, AConsumerClosesTheScannerAndAnswersLater) {
  auto device = std::make_shared<qrtest::HandDevice>();
  useDevice(device);
  QStringList answers;
  std::atomic<bool> handled{false};
  std::weak_ptr<QRCodeViewController> seen;
  double closedAt = 0;
  open([&](const QString& text, const std::shared_ptr<QRCodeViewController>& qrCtrl) {
    const QString rest = text.mid(QStringLiteral("custom://").size());
    seen = qrCtrl;
    kit::mainQueue().sync([&answers, &closedAt, qrCtrl, rest] {
      closedAt = kit::RunLoop::main().now();
      kit::after(0.8, [&answers, rest] { answers << QStringLiteral("(cb)('%1')").arg(rest); });
      qrCtrl->pop();
    });
    handled.store(true);
  });
  // Time stands still while the frame is read and handled.
  const double shownAt = kit::RunLoop::main().now();
  ASSERT_TRUE(device->push(qrtest::cameraFrame(QStringLiteral("CUSTOM://AbC-12_xY"))));
  ASSERT_TRUE(waitFor([&] { return handled.load(); }));
  EXPECT_EQ(closedAt, shownAt);
  // The scanner goes; the answer waits for its 0.8 s.
  driver_.advance(0.75);
  EXPECT_EQ(driver_.visibleViewController(), opener_);
  EXPECT_EQ(navigation_->viewControllers().size(), 1u);
  EXPECT_TRUE(answers.isEmpty());
  driver_.advance(0.04);
  EXPECT_TRUE(answers.isEmpty());
  driver_.advance(0.02);
  EXPECT_EQ(answers, QStringList{QStringLiteral("(cb)('AbC-12_xY')")});
  // Once off the screen the scanner's capture has stopped, and nothing holds it any more.
  driver_.advance(0.5);
  EXPECT_TRUE(seen.expired());
}

// A close that arrives after the user already left must not take the opener with it.
TEST_F(Scanner, ALateCloseDoesNotPopTheOpener) {
  usePictures(fixture("encrypt.png"));
  std::atomic<bool> entered{false};
  std::promise<void> go;
  const std::shared_future<void> going = go.get_future().share();
  std::atomic<bool> done{false};
  open([&entered, &done, going](const QString&, const std::shared_ptr<QRCodeViewController>& qrCtrl) {
    entered.store(true);
    going.wait_for(flowtest::kThreadWaitLimit);
    kit::mainQueue().sync([qrCtrl] { qrCtrl->pop(); });
    qrCtrl->pop();  // and once more from the queue itself: queued, never waited for
    done.store(true);
  });
  ASSERT_TRUE(runUntil([&] { return entered.load(); }));
  // The user taps back while the handler is still deciding; the session stops meanwhile.
  ASSERT_TRUE(driver_.tap(*navigation_->navigationBar()->topItem()->leftBarButtonItem()->customView()));
  go.set_value();
  ASSERT_TRUE(runUntil([&] { return done.load(); }));
  driver_.advance(1.0);
  EXPECT_EQ(navigation_->viewControllers().size(), 1u);
  EXPECT_EQ(driver_.visibleViewController(), opener_);
}

TEST_F(Scanner, OneCodePerAppearance) {
  usePictures(fixture("page_pair.png"));
  auto taken = std::make_shared<Taken>();
  auto scanner = open([taken](const QString& text, const std::shared_ptr<QRCodeViewController>& qrCtrl) {
    taken->add(text, qrCtrl);  // keeps the scanner open, as a well-formed "page://" code does
  });
  ASSERT_TRUE(runUntil([&] { return taken->count.load() == 1; }));

  // Background and foreground restart the capture but do not clear the taken code.
  auto& center = kit::NotificationCenter::defaultCenter();
  center.post(kit::ApplicationDidEnterBackgroundNotification);
  EXPECT_FALSE(scanner->captureSession()->isRunning());
  center.post(kit::ApplicationWillEnterForegroundNotification);
  EXPECT_TRUE(scanner->captureSession()->isRunning());
  driver_.advance(1.5);
  EXPECT_EQ(taken->count.load(), 1);
  EXPECT_TRUE(scanner->hasChecked());

  // Covered by another screen and shown again: a new appearance takes a new code.
  navigation_->pushViewController(std::make_shared<Opener>(), true);
  driver_.advance(0.5);
  EXPECT_FALSE(scanner->captureSession()->isRunning());
  navigation_->popViewController(true);
  driver_.advance(0.5);
  EXPECT_TRUE(scanner->captureSession()->isRunning());
  ASSERT_TRUE(runUntil([&] { return taken->count.load() == 2; }));
  std::lock_guard lock(taken->mu);
  EXPECT_EQ(taken->texts.last(), QStringLiteral("page://5001;{\"doType\":3}"));
}

// Two codes in view: only the first object of the frame is taken.
TEST_F(Scanner, TwoCodesGiveTheFirst) {
  auto device = std::make_shared<qrtest::HandDevice>();
  useDevice(device);
  auto taken = std::make_shared<Taken>();
  open([taken](const QString& text, const std::shared_ptr<QRCodeViewController>& qrCtrl) { taken->add(text, qrCtrl); });
  // Two small codes side by side inside the scan square.
  QImage frame = qrtest::cameraFrame(QStringLiteral("custom://unused"));
  frame.fill(QColor(48, 48, 48));
  QPainter painter(&frame);
  painter.drawImage(QPoint(205, 560), qrtest::codePicture(QStringLiteral("custom://first"), 150));
  painter.drawImage(QPoint(365, 560), qrtest::codePicture(QStringLiteral("custom://second"), 150));
  painter.end();
  ASSERT_TRUE(device->push(frame));
  ASSERT_TRUE(runUntil([&] { return taken->count.load() == 1; }));
  device->push(frame);
  driver_.advance(0.5);
  std::lock_guard lock(taken->mu);
  EXPECT_EQ(taken->texts, QStringList{QStringLiteral("custom://first")});
}

TEST_F(Scanner, CodesOutsideTheSquareAreNotRead) {
  auto device = std::make_shared<qrtest::HandDevice>();
  useDevice(device);
  auto taken = std::make_shared<Taken>();
  auto scanner = open(
      [taken](const QString& text, const std::shared_ptr<QRCodeViewController>& qrCtrl) { taken->add(text, qrCtrl); });
  QImage frame(720, 1280, QImage::Format_RGB32);
  frame.fill(QColor(48, 48, 48));
  QPainter painter(&frame);
  painter.drawImage(QPoint(20, 40), qrtest::codePicture(QStringLiteral("custom://corner"), 220));
  painter.end();
  ASSERT_TRUE(device->push(frame));
  ASSERT_TRUE(runUntil([&] { return scanner->metadataOutput()->framesRead() >= 1; }));
  // The same frame with the code moved into the square is read.
  frame.fill(QColor(48, 48, 48));
  QPainter again(&frame);
  again.drawImage(QPoint(250, 530), qrtest::codePicture(QStringLiteral("custom://inside"), 220));
  again.end();
  ASSERT_TRUE(device->push(frame));
  ASSERT_TRUE(runUntil([&] { return taken->count.load() == 1; }));
  std::lock_guard lock(taken->mu);
  EXPECT_EQ(taken->texts, QStringList{QStringLiteral("custom://inside")});
}

}  // namespace
