#pragma once

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/services/CaptureDeviceInput.h"
#include "platform/services/CaptureMetadataOutput.h"

namespace kit {

class CaptureVideoPreviewLayer;

// A camera capture session: runs its input device, shows the frames in its preview layers (on
// the main thread) and hands them to its metadata outputs, which read them and call their
// delegates on their own queues. Configuration, start and stop happen on the main thread.
//
// Stopping never waits for an output's queue: a delegate call that is under way (and that may
// itself be waiting for the main thread) finishes on its own, and no new one begins for the
// frames of the stopped run.
class CameraCapture : public std::enable_shared_from_this<CameraCapture> {
public:
  enum class Preset { High, Medium, Low };
  using RuntimeErrorHandler = std::function<void(const Error& error)>;

  static std::shared_ptr<CameraCapture> make();
  CameraCapture();
  ~CameraCapture();
  CameraCapture(const CameraCapture&) = delete;
  CameraCapture& operator=(const CameraCapture&) = delete;

  // --- Configuration ---
  // Kept for the device; a still source ignores it.
  [[nodiscard]] Preset sessionPreset() const { return preset_; }
  void setSessionPreset(Preset preset) { preset_ = preset; }
  // One input at a time.
  [[nodiscard]] bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
  void addInput(const std::shared_ptr<CaptureDeviceInput>& input);
  void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
  [[nodiscard]] const std::vector<std::shared_ptr<CaptureDeviceInput>>& inputs() const { return inputs_; }
  [[nodiscard]] bool canAddOutput(const std::shared_ptr<CaptureMetadataOutput>& output) const;
  void addOutput(const std::shared_ptr<CaptureMetadataOutput>& output);
  void removeOutput(const std::shared_ptr<CaptureMetadataOutput>& output);
  [[nodiscard]] const std::vector<std::shared_ptr<CaptureMetadataOutput>>& outputs() const { return outputs_; }

  // --- Running ---
  void startRunning();
  void stopRunning();
  [[nodiscard]] bool isRunning() const { return running_; }

  // --- Failures ---
  // The device's failures and, for still pictures, "no code in this picture", on the main
  // thread, once per run each.
  void setRuntimeErrorHandler(RuntimeErrorHandler handler);

  // --- What it shows ---
  // The newest frame that reached the main thread (null before the first).
  [[nodiscard]] QImage latestFrame() const;
  // The frame size the input device delivers; zero without one.
  [[nodiscard]] Size frameDimensions() const;

  struct Hub;  // opaque: shared with the device's frame thread

private:
  friend class CaptureVideoPreviewLayer;
  void addPreviewLayer(const std::shared_ptr<CaptureVideoPreviewLayer>& layer);

  std::shared_ptr<Hub> hub_;
  Preset preset_ = Preset::High;
  std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
  std::vector<std::shared_ptr<CaptureMetadataOutput>> outputs_;
  std::shared_ptr<CaptureMetadataOutput::Run> run_;
  bool running_ = false;
};

}  // namespace kit
