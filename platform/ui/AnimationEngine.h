#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/ui/DynamicAnimation.h"
#include "platform/ui/FrameLink.h"

namespace kit {

class Timer;

// The one frame clock of the platform: it runs the engine's animations (springs, timed
// animations, decays) and calls the frame links (the other motions: scrolling, picker wheels,
// rows, drawn sweeps) frame by frame on the main run loop's clock, 60 frames a second while any
// runs, in every run-loop mode, so they go on while the user drags. Animations are kept per
// object under a key: adding one under a key already in use on that object replaces (and stops)
// the running one. An object that goes away takes its animations with it, without callbacks.
class AnimationEngine {
public:
  static constexpr double FrameInterval = 1.0 / 60.0;

  static AnimationEngine& shared();

  // Starts the animation on the object (an empty key makes a new one). The start value is read
  // at once; the first frame follows on the next tick.
  void addAnimation(const std::shared_ptr<void>& object, const QString& key,
                    std::shared_ptr<DynamicAnimation> animation);
  [[nodiscard]] std::shared_ptr<DynamicAnimation> animationForKey(const void* object, const QString& key) const;
  [[nodiscard]] QStringList animationKeys(const void* object) const;
  // Stops with finished = false.
  void removeAnimation(const void* object, const QString& key);
  void removeAllAnimations(const void* object);
  [[nodiscard]] size_t runningCount() const;

  // --- Frame links ---
  // Calls the callback on every frame from the next one on, until the link is invalidated or
  // released (the engine holds it weakly).
  [[nodiscard]] std::shared_ptr<FrameLink> addFrameLink(FrameLink::Callback callback);
  [[nodiscard]] size_t frameLinkCount() const;
  // One extra frame at the clock time now + seconds, so that a timed motion lands on its end
  // exactly rather than on the next regular frame.
  void requestFrameAfter(double seconds);
  // The part of a timed motion done at the clock time, from 0 to 1. A hair before the end
  // counts as the end: the clock's sums drift by a few ulps, and the requested end frame must
  // land the motion.
  [[nodiscard]] static double timedProgress(double start, double duration, double now);

  // One frame at the clock's time: every animation moves on, writes, and those at rest finish;
  // then every frame link is called.
  void tick();

  AnimationEngine(const AnimationEngine&) = delete;
  AnimationEngine& operator=(const AnimationEngine&) = delete;

private:
  AnimationEngine() = default;
  struct Entry {
    std::weak_ptr<void> owner;
    const void* object = nullptr;
    QString key;
    std::shared_ptr<DynamicAnimation> animation;
  };
  void ensureTicking();
  void stopTickingIfIdle();
  void dropGoneOwners();
  void dropGoneLinks();
  [[nodiscard]] bool isCurrent(const Entry& entry) const;

  std::vector<Entry> entries_;
  std::vector<std::weak_ptr<FrameLink>> links_;
  std::shared_ptr<Timer> timer_;
  unsigned long long nextKey_ = 0;
};

}  // namespace kit
