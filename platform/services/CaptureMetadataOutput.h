#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"
#include "platform/services/CaptureDevice.h"
#include "platform/services/CaptureMetadataOutputObjectsDelegate.h"

namespace kit {

class Queue;

// A capture session's output that looks for machine-readable codes in the frames and tells its
// delegate what it found, on the delegate's queue. Frames that arrive while one is still being
// read replace each other (the late ones are dropped), so a slow reader never falls behind the
// camera. Only the rectangle of interest is read, and only the object types asked for.
class CaptureMetadataOutput : public std::enable_shared_from_this<CaptureMetadataOutput> {
public:
  // One start-to-stop span of a session: frames and results of an earlier span are dropped, and
  // a still picture without a code is reported once per span.
  struct Run {
    std::atomic<bool> live{true};
    // Reports a failure to the session (any thread; the session moves it to the main thread).
    std::function<void(const Error& error)> report;
    std::mutex mu;
    QSet<QString> reportedStills;
  };

  static std::shared_ptr<CaptureMetadataOutput> make() { return std::make_shared<CaptureMetadataOutput>(); }
  CaptureMetadataOutput() = default;

  // --- Delegate (any thread) ---
  // The delegate is held weakly. No queue: a serial queue of the output's own.
  void setMetadataObjectsDelegate(std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate,
                                  std::shared_ptr<Queue> queue);
  [[nodiscard]] std::shared_ptr<CaptureMetadataOutputObjectsDelegate> metadataObjectsDelegate() const;
  [[nodiscard]] std::shared_ptr<Queue> metadataObjectsCallbackQueue() const;

  // --- What to look for ---
  // Empty until the output is in a session; then every type the reader knows.
  [[nodiscard]] QStringList availableMetadataObjectTypes() const;
  [[nodiscard]] QStringList metadataObjectTypes() const;
  // Types that are not available are left out (logged).
  void setMetadataObjectTypes(const QStringList& types);
  // Normalized in the frame: (0, 0, 1, 1), the whole frame, unless set; kept within the frame.
  [[nodiscard]] Rect rectOfInterest() const;
  void setRectOfInterest(const Rect& rect);

  // --- For the session ---
  void setAttachedToSession(bool attached);
  // Takes a frame to read (any thread); never waits for the delegate's queue.
  void consume(const VideoFrame& frame, const std::shared_ptr<Run>& run);
  // Frames read so far (diagnostics and tests).
  [[nodiscard]] unsigned long long framesRead() const { return framesRead_.load(); }

private:
  void drain();
  void read(const VideoFrame& frame, const std::shared_ptr<Run>& run);

  mutable std::mutex mu_;
  std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate_;
  std::shared_ptr<Queue> queue_;
  QStringList types_;
  Rect rectOfInterest_ = Rect(0, 0, 1, 1);
  bool attached_ = false;
  // The newest frame waiting to be read, and whether a read is queued.
  std::optional<std::pair<VideoFrame, std::shared_ptr<Run>>> pending_;
  bool scheduled_ = false;
  std::atomic<unsigned long long> framesRead_{0};
};

}  // namespace kit
