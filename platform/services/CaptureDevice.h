#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"

namespace kit {

// One picture from a capture device. `stillName` names the picture file a still source shows
// (empty for a live camera), so that a frame without a code can be reported once per picture.
struct VideoFrame {
  QImage image;
  QString stillName;
};

// A source of video frames, as the platform's capture device: a camera, or pictures from files
// on machines without one. It is configured (zoom, focus) while locked for configuration, gives
// its frames to the capture session that runs it, and reports its failures there.
//
// Threads: configuration and start/stop on the main thread; frames may arrive on any thread.
class CaptureDevice : public std::enable_shared_from_this<CaptureDevice> {
public:
  enum class FocusMode { Locked, AutoFocus, ContinuousAutoFocus };
  // The session's side: frames (any thread) and failures (main thread).
  using FrameSink = std::function<void(const VideoFrame& frame)>;
  using ErrorSink = std::function<void(const Error& error)>;
  using Provider = std::function<std::shared_ptr<CaptureDevice>()>;

  // The error domain of device failures.
  static inline const QString ErrorDomain = QStringLiteral("kit.CaptureDevice");
  enum ErrorCode : long { NotAuthorized = 1, Unavailable = 2, LockRefused = 3, PictureUnreadable = 4, NoPictures = 5 };

  virtual ~CaptureDevice();

  // --- Finding a device ---
  // The default video device: the provider's when one is set; else the first camera Qt
  // Multimedia knows; else pictures from files: $FLOWAPP_SCANNER_IMAGES (a picture or a folder)
  // or the folder "scanner" in the app home. None only when a provider says so.
  [[nodiscard]] static std::shared_ptr<CaptureDevice> defaultVideoDevice();
  // For tests and the tour, which show their own pictures; an empty provider goes back to the
  // built-in choice.
  static void setDefaultVideoDeviceProviderForTesting(Provider provider);

  [[nodiscard]] virtual QString localizedName() const = 0;
  // The frame size the device delivers, in pixels.
  [[nodiscard]] virtual Size activeFormatDimensions() const = 0;

  // --- Configuration (main thread) ---
  // Needed before zoom or focus change; taking a lock already held is fine. False, with the
  // error, when the device refuses.
  bool lockForConfiguration(Error* error = nullptr);
  void unlockForConfiguration();
  [[nodiscard]] bool isLockedForConfiguration() const;
  [[nodiscard]] double videoZoomFactor() const;
  // Limited to 1 ... maxVideoZoomFactor(); ignored (logged) without the lock.
  void setVideoZoomFactor(double factor);
  // The largest zoom of the active format.
  [[nodiscard]] virtual double maxVideoZoomFactor() const = 0;
  [[nodiscard]] virtual bool isFocusModeSupported(FocusMode mode) const = 0;
  [[nodiscard]] FocusMode focusMode() const;
  // Ignored (logged) without the lock or for a mode the device lacks.
  void setFocusMode(FocusMode mode);

  // --- Running (for the capture session; main thread) ---
  // Whether an input can be made on the device now: false, with the error, when the user did
  // not allow it or the device is gone.
  virtual bool openInput(Error* error) = 0;
  // Starts frames towards the sinks. Starting a running device changes its sinks only.
  virtual void startDelivering(FrameSink frames, ErrorSink errors) = 0;
  // No frame is handed to the sinks once this returns.
  virtual void stopDelivering() = 0;
  [[nodiscard]] virtual bool isDelivering() const = 0;

protected:
  CaptureDevice() = default;
  // Hooks for devices that take part in configuration.
  [[nodiscard]] virtual bool canLockForConfiguration(Error* error) { return true; }
  virtual void applyVideoZoomFactor(double factor) {}
  virtual void applyFocusMode(FocusMode mode) {}

private:
  mutable std::mutex mu_;
  bool locked_ = false;
  double zoom_ = 1.0;
  FocusMode focus_ = FocusMode::Locked;
};

}  // namespace kit
