/*
 * Implements a one-slot frame pipeline. consume puts the newest frame and its run in pending_ and
 * posts drain to the queue only if no read is scheduled; drain reads the frame and reposts itself
 * while more frames arrive. The run's live flag is checked before reading and again before
 * reporting or calling the delegate.
 */
#include "platform/services/CaptureMetadataOutput.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/services/CodeReader.h"

namespace kit {

void CaptureMetadataOutput::setMetadataObjectsDelegate(std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate,
                                                       std::shared_ptr<Queue> queue) {
  std::lock_guard lock(mu_);
  delegate_ = std::move(delegate);
  queue_ = queue ? std::move(queue) : makeSerialQueue();
}

std::shared_ptr<CaptureMetadataOutputObjectsDelegate> CaptureMetadataOutput::metadataObjectsDelegate() const {
  std::lock_guard lock(mu_);
  return delegate_.lock();
}

std::shared_ptr<Queue> CaptureMetadataOutput::metadataObjectsCallbackQueue() const {
  std::lock_guard lock(mu_);
  return queue_;
}

QStringList CaptureMetadataOutput::availableMetadataObjectTypes() const {
  std::lock_guard lock(mu_);
  // A detached output offers no types, so types set before attaching are all left out.
  return attached_ ? CodeReader::availableTypes() : QStringList();
}

QStringList CaptureMetadataOutput::metadataObjectTypes() const {
  std::lock_guard lock(mu_);
  return types_;
}

void CaptureMetadataOutput::setMetadataObjectTypes(const QStringList& types) {
  // Read before taking mu_, because availableMetadataObjectTypes locks it too; duplicates
  // collapse, so A, A, B with both available becomes A, B.
  const QStringList available = availableMetadataObjectTypes();
  QStringList kept;
  for (const QString& type : types) {
    if (available.contains(type)) {
      if (!kept.contains(type)) kept << type;
    } else {
      log(QStringLiteral("metadata output: object type %1 is not available, left out").arg(type));
    }
  }
  std::lock_guard lock(mu_);
  types_ = kept;
}

Rect CaptureMetadataOutput::rectOfInterest() const {
  std::lock_guard lock(mu_);
  return rectOfInterest_;
}

void CaptureMetadataOutput::setRectOfInterest(const Rect& rect) {
  // A null or non-finite rect means the whole frame; otherwise it is clipped to the unit square.
  // For example, (0.5, 0.5, 1, 1) becomes (0.5, 0.5, 0.5, 0.5), and a rect wholly outside becomes
  // (0, 0, 0, 0).
  Rect kept = Rect(0, 0, 1, 1);
  if (!rect.isNull() && std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
      std::isfinite(rect.height())) {
    kept = rect.standardized().intersection(Rect(0, 0, 1, 1));
    if (kept.isNull()) kept = Rect(0, 0, 0, 0);
  }
  std::lock_guard lock(mu_);
  rectOfInterest_ = kept;
}

void CaptureMetadataOutput::setAttachedToSession(bool attached) {
  std::lock_guard lock(mu_);
  attached_ = attached;
  // Leaving a session drops the asked-for types, so a later session must set them again.
  if (!attached) types_.clear();
}

void CaptureMetadataOutput::consume(const VideoFrame& frame, const std::shared_ptr<Run>& run) {
  std::shared_ptr<Queue> queue;
  {
    std::lock_guard lock(mu_);
    // A newer frame replaces any waiting one; only the first frame after an idle spell posts a
    // drain.
    pending_.emplace(frame, run);
    if (scheduled_) return;
    if (!queue_) queue_ = makeSerialQueue();
    scheduled_ = true;
    queue = queue_;
  }
  queue->async([self = shared_from_this()] { self->drain(); });
}

void CaptureMetadataOutput::drain() {
  std::optional<std::pair<VideoFrame, std::shared_ptr<Run>>> next;
  {
    std::lock_guard lock(mu_);
    // Swapping empties the slot, so frames arriving during the read fill pending_ afresh.
    next.swap(pending_);
  }
  if (next) read(next->first, next->second);
  std::shared_ptr<Queue> queue;
  {
    std::lock_guard lock(mu_);
    // scheduled_ is cleared under the same lock that consume checks, so a frame arriving now is
    // either seen here or posts its own drain.
    if (!pending_) {
      scheduled_ = false;
      return;
    }
    queue = queue_;
  }
  // Frames came in while this one was read: the newest is read in a block of its own, so that
  // other work on the delegate's queue is not held up.
  queue->async([self = shared_from_this()] { self->drain(); });
}

void CaptureMetadataOutput::read(const VideoFrame& frame, const std::shared_ptr<Run>& run) {
  if (!run || !run->live.load()) return;
  QStringList types;
  Rect roi;
  {
    std::lock_guard lock(mu_);
    types = types_;
    roi = rectOfInterest_;
  }
  const std::vector<MetadataObject> objects = CodeReader::read(frame.image, types, roi);
  framesRead_.fetch_add(1);
  if (objects.empty()) {
    // A still picture stays the same: saying once that it holds no code is enough.
    if (!frame.stillName.isEmpty() && !types.isEmpty() && run->live.load()) {
      bool first = false;
      {
        std::lock_guard lock(run->mu);
        first = !run->reportedStills.contains(frame.stillName);
        run->reportedStills.insert(frame.stillName);
      }
      if (first && run->report) {
        run->report(Error(CodeReader::ErrorDomain, CodeReader::NoCodeFound,
                          QStringLiteral("图片中没有二维码: %1").arg(frame.stillName)));
      }
    }
    return;
  }
  // The delegate is fetched only after the read, and liveness is checked again, so a run stopped
  // during a slow read never reaches the delegate.
  std::shared_ptr<CaptureMetadataOutputObjectsDelegate> delegate = metadataObjectsDelegate();
  if (!delegate || !run->live.load()) return;
  delegate->captureOutput(*this, objects);
  // The delegate is often a screen: its last reference must not go on this queue's thread.
  mainQueue().async([keep = std::move(delegate)] {});
}

}  // namespace kit
