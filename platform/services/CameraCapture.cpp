/*
 * Connects one capture device to metadata outputs and preview layers. startRunning makes a fresh
 * Run token and has each input's device deliver frames into the shared Hub. On the device's
 * thread, the Hub hands each frame to a snapshot of the outputs and keeps it as the latest. It
 * posts at most one pending preview update to the main queue. stopRunning marks the run dead
 * before stopping the devices, so frames and errors still in transit are ignored. Output changes
 * are copied into the Hub under its mutex, because the frame thread reads that copy.
 */
#include "platform/services/CameraCapture.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/services/CaptureVideoPreviewLayer.h"

namespace kit {

// What the device's frame thread reaches: the outputs to feed and the newest frame for the
// preview; the layers and the error handler are used on the main thread only.
struct CameraCapture::Hub {
  std::mutex mu;
  std::vector<std::shared_ptr<CaptureMetadataOutput>> outputs;
  QImage latest;
  bool previewQueued = false;
  // Main thread only.
  std::vector<std::weak_ptr<CaptureVideoPreviewLayer>> layers;
  QImage shown;
  RuntimeErrorHandler errorHandler;

  void takeFrame(const VideoFrame& frame, const std::shared_ptr<CaptureMetadataOutput::Run>& run,
                 const std::shared_ptr<Hub>& self) {
    // Frames for a run that has ended are dropped here, even if the device is slow to stop.
    if (!run->live.load() || frame.image.isNull()) return;
    std::vector<std::shared_ptr<CaptureMetadataOutput>> feed;
    bool queuePreview = false;
    {
      std::lock_guard lock(mu);
      latest = frame.image;
      // Copied under the lock and fed outside it, so a slow output does not hold up changes to the
      // list.
      feed = outputs;
      // Only the first frame since the last showLatest queues an update; later ones just replace
      // latest.
      queuePreview = !previewQueued;
      previewQueued = true;
    }
    for (const auto& output : feed) output->consume(frame, run);
    if (queuePreview) mainQueue().async([self] { self->showLatest(); });
  }

  // Main thread: the newest frame into every preview layer; frames that came in between are
  // skipped, as a display would.
  void showLatest() {
    {
      std::lock_guard lock(mu);
      shown = latest;
      previewQueued = false;
    }
    // shown is set under the lock, so main-thread readers such as latestFrame use it without
    // locking.
    const Image picture(shown, 1.0);
    // Layers that have been released are pruned as a side effect.
    std::erase_if(layers, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : layers) {
      if (auto layer = weak.lock()) layer->showFrame(picture);
    }
  }

  void reportError(const Error& error) {
    if (errorHandler) errorHandler(error);
  }
};

std::shared_ptr<CameraCapture> CameraCapture::make() { return std::make_shared<CameraCapture>(); }

CameraCapture::CameraCapture() : hub_(std::make_shared<Hub>()) {}

CameraCapture::~CameraCapture() { stopRunning(); }

bool CameraCapture::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
  // At most one input, and only one that has a device.
  return input && input->device() && inputs_.empty();
}

void CameraCapture::addInput(const std::shared_ptr<CaptureDeviceInput>& input) {
  if (!canAddInput(input)) {
    log(QStringLiteral("capture session: input refused"));
    return;
  }
  inputs_.push_back(input);
  if (running_) {
    // A running session starts the new device at once.
    stopRunning();
    startRunning();
  }
}

void CameraCapture::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
  auto found = std::find(inputs_.begin(), inputs_.end(), input);
  if (found == inputs_.end()) return;
  // Only this device is stopped; running_ is left as it was.
  if (running_) (*found)->device()->stopDelivering();
  inputs_.erase(found);
}

bool CameraCapture::canAddOutput(const std::shared_ptr<CaptureMetadataOutput>& output) const {
  return output && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void CameraCapture::addOutput(const std::shared_ptr<CaptureMetadataOutput>& output) {
  if (!canAddOutput(output)) {
    log(QStringLiteral("capture session: output refused"));
    return;
  }
  outputs_.push_back(output);
  output->setAttachedToSession(true);
  std::lock_guard lock(hub_->mu);
  // The Hub's copy is replaced under its mutex, because takeFrame reads it on the frame thread.
  hub_->outputs = outputs_;
}

void CameraCapture::removeOutput(const std::shared_ptr<CaptureMetadataOutput>& output) {
  auto found = std::find(outputs_.begin(), outputs_.end(), output);
  if (found == outputs_.end()) return;
  outputs_.erase(found);
  output->setAttachedToSession(false);
  std::lock_guard lock(hub_->mu);
  hub_->outputs = outputs_;
}

void CameraCapture::startRunning() {
  if (running_) return;
  running_ = true;
  // A new Run on each start, so callbacks tied to an earlier run see it dead.
  run_ = std::make_shared<CaptureMetadataOutput::Run>();
  std::weak_ptr<Hub> weakHub = hub_;
  std::weak_ptr<CaptureMetadataOutput::Run> weakRun = run_;
  // report posts errors to the main queue and drops them if the hub is gone or the run has ended.
  run_->report = [weakHub, weakRun](const Error& error) {
    mainQueue().async([weakHub, weakRun, error] {
      auto hub = weakHub.lock();
      auto run = weakRun.lock();
      if (hub && run && run->live.load()) hub->reportError(error);
    });
  };
  for (const auto& input : inputs_) {
    std::shared_ptr<Hub> hub = hub_;
    std::shared_ptr<CaptureMetadataOutput::Run> run = run_;
    input->device()->startDelivering([hub, run](const VideoFrame& frame) { hub->takeFrame(frame, run, hub); },
                                     [weakHub, weakRun](const Error& error) {
                                       auto hub = weakHub.lock();
                                       auto run = weakRun.lock();
                                       if (hub && run && run->live.load()) hub->reportError(error);
                                     });
  }
}

void CameraCapture::stopRunning() {
  if (!running_) return;
  running_ = false;
  // Marked dead before the devices stop, so frames and posted errors that arrive afterwards are
  // ignored.
  if (run_) run_->live.store(false);
  run_.reset();
  for (const auto& input : inputs_) input->device()->stopDelivering();
}

void CameraCapture::setRuntimeErrorHandler(RuntimeErrorHandler handler) { hub_->errorHandler = std::move(handler); }

// The frame last shown to the previews, not the device's newest. It is null before the first
// showLatest.
QImage CameraCapture::latestFrame() const { return hub_->shown; }

Size CameraCapture::frameDimensions() const {
  if (!hub_->shown.isNull()) return Size(hub_->shown.width(), hub_->shown.height());
  // Before any frame has been shown, the device's format size is used; with no input, the size is
  // empty.
  if (!inputs_.empty()) return inputs_.front()->device()->activeFormatDimensions();
  return Size();
}

void CameraCapture::addPreviewLayer(const std::shared_ptr<CaptureVideoPreviewLayer>& layer) {
  hub_->layers.push_back(layer);
  // A layer added while running shows the current frame at once instead of waiting for the next.
  if (!hub_->shown.isNull()) layer->showFrame(Image(hub_->shown, 1.0));
}

}  // namespace kit
