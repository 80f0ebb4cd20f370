/*
 * Drives one Qt camera as a CaptureDevice. openInput makes the QCamera lazily. startDelivering
 * builds the capture session and video sink once, then starts the camera. stopDelivering stops the
 * camera but keeps these objects for a later start. Frames reach the caller's sink through a
 * FrameGate that is shared with the video sink's callback. That callback runs on the emitting
 * thread and takes the gate's mutex, so clearing the sink under the same lock cuts delivery off.
 * Errors reach the caller's error sink from failed opens and from the camera's errorOccurred
 * signal.
 */
#include "platform/media/QtCameraFrameSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <mutex>

#include "platform/foundation/Log.h"

namespace kit {
namespace {

// Both automatic modes become FocusModeAuto, and Locked becomes manual focus.
QCamera::FocusMode qtFocusMode(CaptureDevice::FocusMode mode) {
  switch (mode) {
    case CaptureDevice::FocusMode::Locked: return QCamera::FocusModeManual;
    case CaptureDevice::FocusMode::AutoFocus:
    case CaptureDevice::FocusMode::ContinuousAutoFocus: return QCamera::FocusModeAuto;
  }
  // Reached only for a value outside the enum; it falls back to auto.
  return QCamera::FocusModeAuto;
}

// What the media thread may reach: the session's sink, cleared under the lock on stop, so that
// no frame is handed over once stopDelivering has returned.
struct FrameGate {
  std::mutex mu;
  CaptureDevice::FrameSink sink;
};

}  // namespace

struct QtCameraFrameSource::Impl {
  QCameraDevice device;
  std::unique_ptr<QCamera> camera;
  std::unique_ptr<QMediaCaptureSession> capture;
  std::unique_ptr<QVideoSink> videoSink;
  // The frame callback holds this only weakly. A frame that arrives after this object is gone
  // finds no gate and is dropped.
  std::shared_ptr<FrameGate> gate = std::make_shared<FrameGate>();
  CaptureDevice::ErrorSink errors;
  bool delivering = false;
};

QtCameraFrameSource::QtCameraFrameSource(const QCameraDevice& device) : d_(std::make_unique<Impl>()) {
  d_->device = device;
}

// Clears both sinks and stops the camera, so nothing reaches a caller after destruction.
QtCameraFrameSource::~QtCameraFrameSource() { stopDelivering(); }

bool QtCameraFrameSource::hasCamera() { return !QMediaDevices::videoInputs().isEmpty(); }

std::shared_ptr<QtCameraFrameSource> QtCameraFrameSource::makeDefault() {
  if (!hasCamera()) return nullptr;
  return std::make_shared<QtCameraFrameSource>(QMediaDevices::defaultVideoInput());
}

QString QtCameraFrameSource::localizedName() const { return d_->device.description(); }

// Tries the running format first, then the device's first listed format, then 1280×720 when
// neither reports a size.
Size QtCameraFrameSource::activeFormatDimensions() const {
  QSize size;
  if (d_->camera) size = d_->camera->cameraFormat().resolution();
  if (size.isEmpty() && !d_->device.videoFormats().isEmpty()) size = d_->device.videoFormats().first().resolution();
  if (size.isEmpty()) size = QSize(1280, 720);
  return Size(size.width(), size.height());
}

double QtCameraFrameSource::maxVideoZoomFactor() const {
  // Never below 1: a reported maximum of 0.5 gives 1.0, and so does having no camera yet.
  return d_->camera ? std::max(1.0f, d_->camera->maximumZoomFactor()) : 1.0;
}

bool QtCameraFrameSource::isFocusModeSupported(FocusMode mode) const {
  // False until openInput has made the camera.
  return d_->camera && d_->camera->isFocusModeSupported(qtFocusMode(mode));
}

bool QtCameraFrameSource::openInput(Error* error) {
  if (!d_->camera) {
    d_->camera = std::make_unique<QCamera>(d_->device);
    // Connected once, when the camera is made. It forwards to whatever error sink is current when
    // the error happens.
    QObject::connect(d_->camera.get(), &QCamera::errorOccurred, [this](QCamera::Error, const QString& text) {
      log(QStringLiteral("camera %1: %2").arg(localizedName(), text));
      if (d_->errors) d_->errors(Error(ErrorDomain, Unavailable, text));
    });
  }
  // Checked on every call, not only when the camera is new, so a camera that failed or went away
  // later is refused again.
  if (d_->camera->error() != QCamera::NoError || !d_->camera->isAvailable()) {
    const QString why =
        d_->camera->errorString().isEmpty() ? QStringLiteral("camera not available") : d_->camera->errorString();
    if (error) *error = Error(ErrorDomain, Unavailable, QStringLiteral("%1: %2").arg(localizedName(), why));
    return false;
  }
  return true;
}

void QtCameraFrameSource::startDelivering(FrameSink frames, ErrorSink errors) {
  {
    std::lock_guard lock(d_->gate->mu);
    // The sinks are replaced even while delivering. A second call therefore redirects frames and
    // errors without restarting the camera.
    d_->gate->sink = std::move(frames);
  }
  d_->errors = std::move(errors);
  if (d_->delivering) return;
  Error error;
  // The failure goes to the new error sink. delivering stays false, so a later call tries to open
  // again.
  if (!openInput(&error)) {
    if (d_->errors) d_->errors(error);
    return;
  }
  // The session and video sink are made once and reused across stops and starts.
  if (!d_->capture) {
    d_->capture = std::make_unique<QMediaCaptureSession>();
    d_->videoSink = std::make_unique<QVideoSink>();
    d_->capture->setCamera(d_->camera.get());
    d_->capture->setVideoSink(d_->videoSink.get());
    std::weak_ptr<FrameGate> weakGate = d_->gate;
    QObject::connect(
        d_->videoSink.get(), &QVideoSink::videoFrameChanged, d_->videoSink.get(),
        [weakGate](const QVideoFrame& videoFrame) {
          auto gate = weakGate.lock();
          if (!gate) return;
          std::lock_guard lock(gate->mu);
          if (!gate->sink) return;
          // The frame is converted only once a sink is known to be set. Frames that convert to a
          // null image are dropped.
          const QImage image = videoFrame.toImage();
          if (!image.isNull()) gate->sink(VideoFrame{image, QString()});
        },
        Qt::DirectConnection);
  }
  d_->camera->start();
  d_->delivering = true;
}

void QtCameraFrameSource::stopDelivering() {
  {
    std::lock_guard lock(d_->gate->mu);
    // Cleared under the lock first, so once this returns no frame callback can reach the old sink.
    d_->gate->sink = nullptr;
  }
  d_->errors = nullptr;
  // The sinks are cleared even when not delivering, for example after a failed start.
  if (!d_->delivering) return;
  d_->delivering = false;
  if (d_->camera) d_->camera->stop();
}

bool QtCameraFrameSource::isDelivering() const { return d_->delivering; }

void QtCameraFrameSource::applyVideoZoomFactor(double factor) {
  if (d_->camera) d_->camera->setZoomFactor(float(factor));
}

void QtCameraFrameSource::applyFocusMode(FocusMode mode) {
  if (d_->camera) d_->camera->setFocusMode(qtFocusMode(mode));
}

}  // namespace kit
