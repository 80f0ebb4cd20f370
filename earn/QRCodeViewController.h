#pragma once

#include <QMap>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "base/BaseViewController.h"
#include "earn/Barcode.h"
#include "platform/foundation/ObserverHandle.h"
#include "platform/services/CaptureMetadataOutputObjectsDelegate.h"

namespace kit {
class CameraCapture;
class CaptureDevice;
class CaptureDeviceInput;
class CaptureMetadataOutput;
class CaptureVideoPreviewLayer;
class PinchGestureRecognizer;
class Label;
class Queue;
class View;
}  // namespace kit

class QRView;

// The scanner screen "扫一扫": the camera picture under a dimmed overlay with a scan square; it
// reads one QR code per appearance and hands the text, with itself, to the opener's closure.
//
// Threads: the closure runs on the scanner's own capture queue, never on the main thread. It
// may wait there for the main thread (kit::mainQueue().sync) to close the scanner: the capture
// session never waits for that queue, so a user who leaves the screen at the same moment does
// not dead-lock it. Everything else runs on the main thread.
class QRCodeViewController : public BaseViewController, public kit::CaptureMetadataOutputObjectsDelegate {
public:
  using QrUrlBlock = std::function<void(const QString& text, const std::shared_ptr<QRCodeViewController>& qrCtrl)>;

  QRCodeViewController();
  ~QRCodeViewController() override;

  // --- Set by the opener ---
  [[nodiscard]] QrUrlBlock qrUrlBlock() const;
  void setQrUrlBlock(QrUrlBlock block);
  // The scan kind (14 for web pages); kept only.
  [[nodiscard]] std::uint64_t qr_type() const { return qr_type_; }
  void setQr_type(std::uint64_t type) { qr_type_ = type; }
  // Presented modally rather than pushed.
  [[nodiscard]] bool isPresent() const { return isPresent_; }
  void setIsPresent(bool present) { isPresent_ = present; }

  // --- Capture objects and views (made by setupCaptureSession) ---
  [[nodiscard]] const std::shared_ptr<kit::CameraCapture>& captureSession() const { return captureSession_; }
  [[nodiscard]] const std::shared_ptr<kit::CaptureDevice>& videoDevice() const { return videoDevice_; }
  [[nodiscard]] const std::shared_ptr<kit::CaptureDeviceInput>& videoInput() const { return videoInput_; }
  [[nodiscard]] const std::shared_ptr<kit::CaptureMetadataOutput>& metadataOutput() const { return metadataOutput_; }
  [[nodiscard]] const std::shared_ptr<kit::CaptureVideoPreviewLayer>& previewLayer() const { return previewLayer_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& previewView() const { return previewView_; }
  [[nodiscard]] const std::shared_ptr<QRView>& qrRectView() const { return qrRectView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& hintLabel() const { return hintLabel_; }
  [[nodiscard]] const QMap<QString, std::shared_ptr<Barcode>>& barcodes() const { return barcodes_; }
  // A code was taken since the screen last appeared.
  [[nodiscard]] bool hasChecked() const { return hasChecked_.load(); }
  [[nodiscard]] bool isRunning() const { return running_; }

  // --- Operations ---
  void initNav();
  // Dismisses the scanner (when it was presented), animated.
  void preBack();
  // Opens the "我的二维码" page for a fixed test address.
  void showQRCode();
  // Closes the scanner: dismissed when presented, else popped, animated. Only while it is still
  // the top screen (or presented and not already leaving), so a close that comes after the user
  // left cannot take another screen with it. From another thread it is queued to the main
  // thread, never waited for.
  void pop();
  // The back button closes the scanner the way pop does.
  void back() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;
  void applicationWillEnterForeground();
  void applicationDidEnterBackground();

  void startRunning();
  void stopRunning();
  void setupCaptureSession();
  std::shared_ptr<Barcode> processMetadataObject(const kit::MetadataObject& object);
  // Starts the capture again only while the screen's view is in a window.
  void startRunningWhenWrongCheck();
  // Hands the text and the scanner to qrUrlBlock (a scanner without one ignores the code).
  void invokeURlblock(const QString& text);
  // The metadata output's call, on the capture queue: the first code of a frame, once per appearance.
  void captureOutput(kit::CaptureMetadataOutput& output,
                     const std::vector<kit::MetadataObject>& metadataObjects) override;
  // Vibration, then the "qrcode_checked" sound when the bundle has it.
  void playAudio();
  void addFriendRequestWithString(const QString& text);
  // Zoom: the slider's value is an exponent of the device's largest zoom.
  void zoomSliderChanged(double sliderValue);
  void pinchDetected(kit::PinchGestureRecognizer& recognizer);

  // The scan square (grown by 10 points a side) in the preview layer's space: the region the
  // metadata output reads.
  [[nodiscard]] kit::Rect scanRegionInPreview() const;

private:
  void showCameraAlert();

  mutable std::mutex blockMutex_;
  QrUrlBlock qrUrlBlock_;
  std::uint64_t qr_type_ = 0;
  bool isPresent_ = false;

  std::shared_ptr<kit::CameraCapture> captureSession_;
  std::shared_ptr<kit::CaptureDevice> videoDevice_;
  std::shared_ptr<kit::CaptureDeviceInput> videoInput_;
  std::shared_ptr<kit::CaptureMetadataOutput> metadataOutput_;
  std::shared_ptr<kit::CaptureVideoPreviewLayer> previewLayer_;
  std::shared_ptr<kit::Queue> metadataQueue_;
  std::shared_ptr<kit::View> previewView_;
  std::shared_ptr<QRView> qrRectView_;
  std::shared_ptr<kit::Label> hintLabel_;
  QMap<QString, std::shared_ptr<Barcode>> barcodes_;

  std::atomic<bool> hasChecked_{false};
  bool running_ = false;
  double _initialPinchZoom = 1.0;
  bool _loading = false;
  kit::ObserverHandle foregroundObserver_;
  kit::ObserverHandle backgroundObserver_;
};
