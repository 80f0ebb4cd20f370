/*
 * Runs the scanner screen, from camera set-up to handing one read code to the opener. viewDidLoad
 * builds the navigation, then the capture session: device, input, a metadata output reporting on a
 * serial queue of its own, the preview layer, the QRView overlay and the hint. It then adds pinch
 * zoom and the foreground/background observers. Each appearance starts capture and re-arms
 * hasChecked_; leaving stops it, and running_ makes both calls idempotent. captureOutput runs on
 * the metadata queue and takes one code per appearance through an atomic swap. It hands the text
 * to the closure, which it reads under blockMutex_; pop brings any close back to the main thread.
 */
#include "earn/QRCodeViewController.h"

#include <QHash>

#include <cmath>

#include "core/util/CommonHelper.h"
#include "core/util/MainThread.h"
#include "earn/QRCodeHelper.h"
#include "earn/QRView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/services/ApplicationNotifications.h"
#include "platform/services/CameraCapture.h"
#include "platform/services/CaptureDevice.h"
#include "platform/services/CaptureDeviceInput.h"
#include "platform/services/CaptureMetadataOutput.h"
#include "platform/services/CaptureVideoPreviewLayer.h"
#include "platform/services/SystemSound.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "ui/Tip.h"

namespace {

const QString kTitle = QStringLiteral("扫一扫");
const QString kHint = QStringLiteral("将二维码放入框内，即可自动扫描");
const QString kAlertTitle = QStringLiteral("提示");
const QString kAlertMessage = QStringLiteral("请在\"设置-隐私-相机\"选项中,允许本应用访问相机");
const QString kAlertButton = QStringLiteral("知道了");
// What showQRCode draws: a page of our own, only for trying the "我的二维码" page out.
const QString kTestAddress = QStringLiteral("https://example.com/flowapp/qrcode-test");
// Side of the clear square the overlay draws, in points; the hint label and the read region are
// placed from it.
constexpr double kScanSide = 200;
// The read region is this many points larger than the drawn square on every side, so a code
// touching the frame is still read.
constexpr double kScanMargin = 10;
constexpr double kHintOffset = 108;
// Upper bound on the zoom factor for both the slider and the pinch, whatever larger factor the
// device offers.
constexpr double kMaxZoom = 10.0;

// The texts of addFriendRequestWithString, from the app's string table by key.
QString localizedString(const QString& key) { return kit::StringTable::localizedString(key); }

// A mobile number as the app takes it: 11 characters, the first "1".
bool isMatchPhone(const QString& text) { return text.size() == 11 && text.startsWith(QLatin1Char('1')); }

}  // namespace

QRCodeViewController::QRCodeViewController() = default;

// Stops the session directly, not through stopRunning, so the camera stops with the controller
// even if running_ is out of step.
QRCodeViewController::~QRCodeViewController() {
  if (captureSession_) captureSession_->stopRunning();
}

// Returns a copy taken under the lock, so the capture queue can call it while the main thread sets
// a new one.
QRCodeViewController::QrUrlBlock QRCodeViewController::qrUrlBlock() const {
  std::lock_guard lock(blockMutex_);
  return qrUrlBlock_;
}

void QRCodeViewController::setQrUrlBlock(QrUrlBlock block) {
  std::lock_guard lock(blockMutex_);
  qrUrlBlock_ = std::move(block);
}

// --- Navigation ---

void QRCodeViewController::initNav() {
  setTitle(kTitle);
  // Only a presented scanner gets this dismissing button; a pushed one has no custom left item
  // here.
  if (isPresent_) {
    auto button = kit::Button::make(kit::Button::Type::Custom);
    button->setImage(kit::Image::named(QStringLiteral("navback")), kit::Normal);
    button->sizeToFit();
    // The button holds the controller weakly, so the bar item does not keep a closed scanner
    // alive.
    std::weak_ptr<kit::ViewController> weakSelf = sharedController();
    button->addTarget(kit::TouchUpInside, [weakSelf](kit::Control&) {
      if (auto self = std::dynamic_pointer_cast<QRCodeViewController>(weakSelf.lock())) self->preBack();
    });
    navigationItem()->setLeftBarButtonItem(kit::BarButtonItem::withCustomView(button));
  }
  // A pushed scanner keeps the base screen's "back" button on the left, which stands in for the
  // bar's own back button; the platform's app-wide back-button look has nothing left to change.
}

void QRCodeViewController::preBack() {
  // A second call while the dismissal is under way, or on a scanner that was pushed, does nothing.
  if (isBeingDismissed() || !presentingViewController()) return;
  dismissViewController(true);
}

void QRCodeViewController::showQRCode() {
  QRCodeHelper::pushShowQRCodeViewCtrlBaseOnCtrl(sharedController(), kTestAddress);
}

void QRCodeViewController::pop() {
  // Calls from the capture queue are posted to the main thread and not awaited, so that queue is
  // never blocked on the main thread.
  if (!kit::isMainThread()) {
    MainThread::post(std::dynamic_pointer_cast<QRCodeViewController>(sharedController()),
                     [](QRCodeViewController& self) { self.pop(); });
    return;
  }
  if (isPresent_) {
    preBack();
    return;
  }
  auto navigation = navigationController();
  // A close that arrives after another screen was pushed over the scanner, or after it left, finds
  // it not on top and does nothing.
  if (!navigation || navigation->topViewController().get() != this) return;
  BaseViewController::back();
}

void QRCodeViewController::back() { pop(); }

// --- Life cycle ---

void QRCodeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  initNav();
  // setupCaptureSession makes previewView_, so the pinch recogniser can only be added after it;
  // without a camera previewView_ stays null and no pinch is added.
  setupCaptureSession();
  if (previewView_) {
    std::weak_ptr<kit::ViewController> weakSelf = sharedController();
    auto pinch = std::make_shared<kit::PinchGestureRecognizer>();
    pinch->addTarget([weakSelf](kit::GestureRecognizer& recognizer) {
      auto self = std::dynamic_pointer_cast<QRCodeViewController>(weakSelf.lock());
      if (self) self->pinchDetected(static_cast<kit::PinchGestureRecognizer&>(recognizer));
    });
    previewView_->addGestureRecognizer(pinch);
  }
  std::weak_ptr<kit::ViewController> weakSelf = sharedController();
  auto& center = kit::NotificationCenter::defaultCenter();
  // Capture stops when the app enters the background and resumes in the foreground; the handles
  // are kept as members and the closures hold the controller weakly.
  foregroundObserver_ =
      center.observe(kit::ApplicationWillEnterForegroundNotification, [weakSelf](const kit::Notification&) {
        if (auto self = std::dynamic_pointer_cast<QRCodeViewController>(weakSelf.lock()))
          self->applicationWillEnterForeground();
      });
  backgroundObserver_ =
      center.observe(kit::ApplicationDidEnterBackgroundNotification, [weakSelf](const kit::Notification&) {
        if (auto self = std::dynamic_pointer_cast<QRCodeViewController>(weakSelf.lock()))
          self->applicationDidEnterBackground();
      });
}

void QRCodeViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Capture is started first and the one-code guard re-armed after it, so a frame arriving in
  // between is still dropped as the previous appearance's.
  startRunning();
  hasChecked_.store(false);
}

void QRCodeViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  stopRunning();
}

void QRCodeViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void QRCodeViewController::applicationWillEnterForeground() { startRunning(); }

void QRCodeViewController::applicationDidEnterBackground() { stopRunning(); }

// --- Capture ---

void QRCodeViewController::startRunning() {
  // Appearing and returning to the foreground can both call this; the flag keeps the session from
  // being started twice.
  if (running_) return;
  if (captureSession_) captureSession_->startRunning();
  running_ = true;
  // The region is set after the start from the current overlay, converted by the preview layer
  // into the output's own space, so only codes inside the framed square are reported.
  if (metadataOutput_ && previewLayer_) {
    metadataOutput_->setRectOfInterest(previewLayer_->metadataOutputRectOfInterestForRect(scanRegionInPreview()));
  }
}

void QRCodeViewController::stopRunning() {
  if (!running_) return;
  if (captureSession_) captureSession_->stopRunning();
  running_ = false;
}

kit::Rect QRCodeViewController::scanRegionInPreview() const {
  // Before setupCaptureSession has built its views (or when it stopped early for lack of a camera)
  // the region is empty.
  if (!qrRectView_ || !previewView_) return kit::Rect();
  // The square the overlay draws, in the preview's space (the preview layer fills the preview
  // view), so that what is read is what the user sees framed.
  const kit::Rect square = qrRectView_->convertRect(qrRectView_->scanRect(), previewView_.get());
  // Example: on a 375×667 screen with the 200-point square, scanRect is (87.5, 233.5, 200, 200);
  // the overlay sits at the preview's origin, so after the margin the region is (77.5, 223.5, 220,
  // 220).
  return kit::Rect(square.x() - kScanMargin, square.y() - kScanMargin, square.width() + 2 * kScanMargin,
                   square.height() + 2 * kScanMargin);
}

void QRCodeViewController::setupCaptureSession() {
  // A second call keeps the session already built.
  if (captureSession_) return;
  captureSession_ = kit::CameraCapture::make();
  captureSession_->setSessionPreset(kit::CameraCapture::Preset::High);

  videoDevice_ = kit::CaptureDevice::defaultVideoDevice();
  // With no camera the session exists but has no input, output or views, so the screen shows no
  // picture and the region and pinch steps are skipped.
  if (!videoDevice_) {
    kit::log(QStringLiteral("scanner: no video device"));
    return;
  }
  // The lock is kept: nothing else configures this device while the scanner has it.
  if (videoDevice_->lockForConfiguration() &&
      videoDevice_->isFocusModeSupported(kit::CaptureDevice::FocusMode::ContinuousAutoFocus)) {
    videoDevice_->setFocusMode(kit::CaptureDevice::FocusMode::ContinuousAutoFocus);
  }

  kit::Error error;
  videoInput_ = kit::CaptureDeviceInput::make(videoDevice_, &error);
  // When the input cannot be made, the alert sends the user to the camera privacy setting and its
  // button closes the scanner through pop.
  if (!videoInput_) {
    kit::log(QStringLiteral("scanner: no camera input: %1").arg(error.description));
    showCameraAlert();
    return;
  }
  if (captureSession_->canAddInput(videoInput_)) captureSession_->addInput(videoInput_);

  metadataOutput_ = kit::CaptureMetadataOutput::make();
  metadataQueue_ = kit::makeSerialQueue();
  // The controller is the delegate; reports arrive on metadataQueue_, a serial queue, so
  // captureOutput calls never overlap and never run on the main thread.
  metadataOutput_->setMetadataObjectsDelegate(
      std::dynamic_pointer_cast<kit::CaptureMetadataOutputObjectsDelegate>(sharedController()), metadataQueue_);
  if (captureSession_->canAddOutput(metadataOutput_)) captureSession_->addOutput(metadataOutput_);
  metadataOutput_->setMetadataObjectTypes({kit::MetadataObject::TypeQRCode});

  // A failing device or a picture without a code is said once per run, not silently ignored.
  std::weak_ptr<kit::ViewController> weakSelf = sharedController();
  // The error handler holds the controller weakly and shows the error's description as a tip over
  // its view.
  captureSession_->setRuntimeErrorHandler([weakSelf](const kit::Error& failure) {
    if (auto self = weakSelf.lock()) Tip::tipError(failure.description, self->view());
  });

  const kit::Size screen = kit::Screen::main().size();
  // The view begins below the opaque bar: the preview reaches up under it to fill the screen.
  previewView_ = std::make_shared<kit::View>(kit::Rect(0, -kit::NavigationBar::Height, screen.width, screen.height));
  view()->addSubview(previewView_);
  previewLayer_ = kit::CaptureVideoPreviewLayer::make(captureSession_);
  // Aspect fit shows the whole camera picture, with empty bands where its shape differs from the
  // screen's.
  previewLayer_->setVideoGravity(kit::ContentMode::ScaleAspectFit);
  previewLayer_->setFrame(previewView_->bounds());
  previewView_->layer()->addSublayer(previewLayer_);
  previewView_->setBackgroundColor(kit::Color::clearColor());

  // The overlay covers the preview from its origin, so the square QRView centres on the main
  // screen is where the user sees it.
  qrRectView_ = std::make_shared<QRView>(kit::Rect(0, 0, screen.width, screen.height));
  qrRectView_->setTransparentArea(kit::Size(kScanSide, kScanSide));
  qrRectView_->setBackgroundColor(kit::Color::clearColor());
  previewView_->addSubview(qrRectView_);

  // The square's half-side is 100, so a 108-point offset puts the 36-point hint 8 points below the
  // square's bottom edge.
  hintLabel_ = std::make_shared<kit::Label>(kit::Rect(0, qrRectView_->center().y + kHintOffset, screen.width, 36));
  hintLabel_->setBackgroundColor(kit::Color::clearColor());
  hintLabel_->setText(kHint);
  hintLabel_->setTextAlignment(kit::TextAlignment::Center);
  hintLabel_->setTextColor(kit::Color::whiteColor());
  previewView_->addSubview(hintLabel_);

  // Each new session starts with no remembered codes.
  barcodes_.clear();
}

void QRCodeViewController::showCameraAlert() {
  // The alert has one button, and tapping it closes the scanner.
  auto alert = kit::AlertView::make(kAlertTitle, kAlertMessage, kAlertButton);
  std::weak_ptr<kit::ViewController> weakSelf = sharedController();
  alert->setClickedHandler([weakSelf](kit::AlertView&, long) {
    if (auto self = std::dynamic_pointer_cast<QRCodeViewController>(weakSelf.lock())) self->pop();
  });
  alert->show();
}

std::shared_ptr<Barcode> QRCodeViewController::processMetadataObject(const kit::MetadataObject& object) {
  // Codes are keyed by their text: the same code seen again updates its existing Barcode;
  // QMap::value gives a null pointer for a new text.
  std::shared_ptr<Barcode> barcode = barcodes_.value(object.stringValue);
  if (!barcode) {
    barcode = std::make_shared<Barcode>();
    barcodes_.insert(object.stringValue, barcode);
  }
  barcode->setMetadataObject(object);
  kit::Path corners;
  // The outline moves to the first corner, draws a line to each following corner and is closed; an
  // object with no corners leaves an empty, unclosed path.
  for (size_t i = 0; i < object.corners.size(); ++i) {
    if (i == 0) {
      corners.moveTo(object.corners[i]);
    } else {
      corners.addLineTo(object.corners[i]);
    }
  }
  if (!object.corners.empty()) corners.close();
  barcode->setCornersPath(corners);
  barcode->setBoundingBoxPath(kit::Path::rect(object.bounds));
  return barcode;
}

void QRCodeViewController::startRunningWhenWrongCheck() {
  // Restarts only a scanner that is on screen, so a wrong code handled after the user left does
  // not switch the camera back on.
  if (isViewLoaded() && view()->window()) startRunning();
}

void QRCodeViewController::invokeURlblock(const QString& text) {
  // Calling the copy outside the lock lets the closure call setQrUrlBlock itself without blocking
  // on blockMutex_.
  const QrUrlBlock block = qrUrlBlock();
  if (!block) {
    kit::log(QStringLiteral("scanner: a code was read but nobody asked for it"));
    return;
  }
  // The scanner is passed along so the closure can close it, for example through pop.
  block(text, std::dynamic_pointer_cast<QRCodeViewController>(sharedController()));
}

void QRCodeViewController::captureOutput(kit::CaptureMetadataOutput& output,
                                         const std::vector<kit::MetadataObject>& metadataObjects) {
  // The plain load skips work once a code was taken; an empty report, or a first object that is
  // not a readable code, does not use up the appearance.
  if (hasChecked_.load() || metadataObjects.empty()) return;
  const kit::MetadataObject& first = metadataObjects.front();
  if (!first.isMachineReadableCodeObject()) return;
  // One code per appearance, even if two frames race here.
  bool expected = false;
  // Only the caller that switches the flag from false to true goes on; every other racing frame
  // returns here.
  if (!hasChecked_.compare_exchange_strong(expected, true)) return;
  playAudio();
  invokeURlblock(first.stringValue);
}

void QRCodeViewController::playAudio() {
  // The vibration comes first and happens even when no sound can be played.
  kit::SystemSound::vibrate();
  const QString path = kit::Bundle::pathForResource(QStringLiteral("qrcode_checked"), QStringLiteral("wav"));
  kit::Error error;
  // A missing resource gives no sound and a log that says "missing"; a sound that cannot be
  // created logs its error.
  std::shared_ptr<kit::SystemSound> sound = path.isEmpty() ? nullptr : kit::SystemSound::create(path, &error);
  if (!sound) {
    kit::log(QStringLiteral("scanner: no hit sound (%1)")
                 .arg(path.isEmpty() ? QStringLiteral("missing") : error.description));
    return;
  }
  // The completion holds the sound until it has been heard, then lets it go.
  sound->playAlert([sound] { sound->dispose(); });
}

void QRCodeViewController::addFriendRequestWithString(const QString& text) {
  // Empty text gives the search-error tip; text that is not 11 characters starting with "1" gives
  // the phone-format tip.
  if (CommonHelper::stringIsEmpty(text)) {
    Tip::tipError(localizedString(QStringLiteral("LS_Friend_Search_Error_Tips")), nullptr);
    return;
  }
  if (!isMatchPhone(text)) {
    Tip::tipError(localizedString(QStringLiteral("pwd_input_your_phone_format_error")), nullptr);
    return;
  }
  // While _loading is set, further requests are ignored; the progress tip is the only effect shown
  // here.
  if (_loading) return;
  _loading = true;
  Tip::tipProgress(localizedString(QStringLiteral("LS_Friend_Add_request")), nullptr);
}

// --- Zoom ---

void QRCodeViewController::zoomSliderChanged(double sliderValue) {
  // Zoom can only be changed under the device's configuration lock; when that fails the zoom stays
  // as it is.
  if (!videoDevice_ || !videoDevice_->lockForConfiguration()) return;
  // Example: with a largest zoom of 16, slider 0 gives 1, 0.5 gives 4 and 1 gives 16, which is cut
  // to 10.
  const double zoom = std::min(std::pow(videoDevice_->maxVideoZoomFactor(), sliderValue), kMaxZoom);
  videoDevice_->setVideoZoomFactor(zoom);
  videoDevice_->unlockForConfiguration();
}

void QRCodeViewController::pinchDetected(kit::PinchGestureRecognizer& recognizer) {
  if (!videoDevice_) return;
  // The zoom at the start of the gesture is the base every later step of the same pinch works
  // from.
  if (recognizer.state() == kit::GestureRecognizer::State::Began) _initialPinchZoom = videoDevice_->videoZoomFactor();
  if (!videoDevice_->lockForConfiguration()) return;
  const double s = recognizer.scale();
  const double m = videoDevice_->maxVideoZoomFactor();
  // Example: with a start of 2 and a largest zoom of 16, scale 2 gives 2 + 16^0.5 = 6, while scale
  // 0.75 gives 2 − 16^0.25 = 0, raised to 1 below.
  double zoom = s < 1.0 ? _initialPinchZoom - std::pow(m, 1.0 - s) : _initialPinchZoom + std::pow(m, (s - 1.0) * 0.5);
  // The result is kept between 1 and kMaxZoom.
  zoom = std::min(zoom, kMaxZoom);
  zoom = std::max(zoom, 1.0);
  // The device keeps it within what its format can do.
  videoDevice_->setVideoZoomFactor(zoom);
  videoDevice_->unlockForConfiguration();
}
