#pragma once

#include <memory>

#include "platform/services/CaptureDevice.h"

class QCameraDevice;

namespace kit {

// A capture device over a real camera, through Qt Multimedia: frames from the camera's video
// sink, zoom and focus from the camera's controls, failures (the camera is gone, the user did
// not allow it) as errors. Frames arrive on Qt's media thread.
class QtCameraFrameSource : public CaptureDevice {
public:
  explicit QtCameraFrameSource(const QCameraDevice& device);
  ~QtCameraFrameSource() override;
  // The system's default camera; none when the machine has no camera.
  [[nodiscard]] static std::shared_ptr<QtCameraFrameSource> makeDefault();
  [[nodiscard]] static bool hasCamera();

  // --- CaptureDevice ---
  [[nodiscard]] QString localizedName() const override;
  [[nodiscard]] Size activeFormatDimensions() const override;
  [[nodiscard]] double maxVideoZoomFactor() const override;
  [[nodiscard]] bool isFocusModeSupported(FocusMode mode) const override;
  bool openInput(Error* error) override;
  void startDelivering(FrameSink frames, ErrorSink errors) override;
  void stopDelivering() override;
  [[nodiscard]] bool isDelivering() const override;

protected:
  void applyVideoZoomFactor(double factor) override;
  void applyFocusMode(FocusMode mode) override;

private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace kit
