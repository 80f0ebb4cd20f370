/*
 * Keeps a list of entries (owner held weakly, the object's address, a key and the animation) and a
 * list of weakly held frame links, both driven by one repeating timer on the main run loop.
 * addAnimation reads the start value, records an entry and makes sure the timer runs. Each tick
 * advances every current animation and writes its value, then finishes and removes those at rest,
 * then calls the live links. Removal finishes with false only while the owner lives; entries whose
 * owner expired are dropped silently. The timer is made on demand and invalidated by
 * stopTickingIfIdle once nothing runs and no live link is left.
 */
#include "platform/ui/AnimationEngine.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/TweenAnimation.h"

namespace kit {

AnimationEngine& AnimationEngine::shared() {
  static AnimationEngine* engine = new AnimationEngine();  // lives as long as the process
  return *engine;
}

void AnimationEngine::addAnimation(const std::shared_ptr<void>& object, const QString& key,
                                   std::shared_ptr<DynamicAnimation> animation) {
  if (!object || !animation) return;
  // A second begin would put the same animation under two entries, advancing it twice per tick.
  if (animation->isRunning()) {
    log(QStringLiteral("AnimationEngine: an animation that already runs was added again; ignored"));
    return;
  }
  // The counter is bumped before use, so each keyless add gets a fresh key and never replaces
  // another. The loop below gives up after 8 rounds so a callback that keeps re-adding under the
  // key cannot spin forever.
  const QString k = key.isEmpty() ? QStringLiteral("\x01engine%1").arg(++nextKey_) : key;
  // Stopping the old one may run a callback that adds under the key again: that one goes too.
  for (int guard = 0; guard < 8 && animationForKey(object.get(), k); ++guard) removeAnimation(object.get(), k);
  // Read after the old animation was removed, so the start is wherever the replaced one left the
  // property.
  const auto start = animation->property().read();
  // The replaced animation stays removed even though nothing new is added.
  if (!start) return;  // its object is gone
  const double now = RunLoop::main().now();
  entries_.push_back(Entry{object, object.get(), k, animation});
  animation->begin(*start, now);
  // An explicit start shows at once rather than a frame later.
  if (animation->fromValue()) animation->property().write(animation->currentValue());
  ensureTicking();
  // Timed animations get a frame exactly at their end, between the regular frames.
  if (const auto* tween = dynamic_cast<const TweenAnimation*>(animation.get())) {
    requestFrameAfter(tween->duration());
  }
}

// Entries whose owner has expired are invisible here even before dropGoneOwners has run.
std::shared_ptr<DynamicAnimation> AnimationEngine::animationForKey(const void* object, const QString& key) const {
  for (const auto& e : entries_) {
    if (e.object == object && e.key == key && !e.owner.expired()) return e.animation;
  }
  return nullptr;
}

QStringList AnimationEngine::animationKeys(const void* object) const {
  QStringList keys;
  for (const auto& e : entries_) {
    if (e.object == object && !e.owner.expired()) keys << e.key;
  }
  return keys;
}

void AnimationEngine::removeAnimation(const void* object, const QString& key) {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.object == object && e.key == key; });
  if (it == entries_.end()) return;
  // Copied before erasing so the animation stays alive through finish, and a callback run by
  // finish no longer finds this entry.
  const Entry gone = *it;
  entries_.erase(it);
  if (!gone.owner.expired()) gone.animation->finish(false);
  stopTickingIfIdle();
}

void AnimationEngine::removeAllAnimations(const void* object) {
  // Collected first and finished afterwards, so callbacks that add or remove cannot upset the
  // erase loop.
  std::vector<Entry> gone;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->object == object) {
      gone.push_back(*it);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& e : gone) {
    if (!e.owner.expired()) e.animation->finish(false);
  }
  stopTickingIfIdle();
}

size_t AnimationEngine::runningCount() const {
  return size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.owner.expired(); }));
}

bool AnimationEngine::isCurrent(const Entry& entry) const {
  // Matches by animation and object, not key: an entry replaced under the same key by another
  // animation counts as gone.
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.animation == entry.animation && e.object == entry.object; });
}

void AnimationEngine::dropGoneOwners() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.owner.expired(); }),
                 entries_.end());
}

std::shared_ptr<FrameLink> AnimationEngine::addFrameLink(FrameLink::Callback callback) {
  auto link = std::make_shared<FrameLink>(std::move(callback));
  links_.push_back(link);
  ensureTicking();
  return link;
}

size_t AnimationEngine::frameLinkCount() const {
  return size_t(std::count_if(links_.begin(), links_.end(), [](const std::weak_ptr<FrameLink>& weak) {
    const auto link = weak.lock();
    return link && link->isValid();
  }));
}

void AnimationEngine::requestFrameAfter(double seconds) {
  RunLoop::main().schedule(seconds, [] { AnimationEngine::shared().tick(); });
}

double AnimationEngine::timedProgress(double start, double duration, double now) {
  constexpr double kSlack = 1e-9;
  // Example: start 0, duration 0.3: now 0.15 gives 0.5; now 0.2999999999 already gives 1. A zero,
  // negative or NaN duration gives 1.
  if (!(duration > 0) || now - start >= duration - kSlack) return 1;
  return std::clamp((now - start) / duration, 0.0, 1.0);
}

void AnimationEngine::dropGoneLinks() {
  links_.erase(std::remove_if(links_.begin(), links_.end(),
                              [](const std::weak_ptr<FrameLink>& weak) {
                                const auto link = weak.lock();
                                return !link || !link->isValid();
                              }),
               links_.end());
}

void AnimationEngine::tick() {
  // Dropped first so the snapshot holds only entries with a living owner.
  dropGoneOwners();
  const double now = RunLoop::main().now();
  // Callbacks may add, replace or remove animations: work on a copy and skip what left.
  const std::vector<Entry> snapshot = entries_;
  for (const Entry& entry : snapshot) {
    if (!isCurrent(entry)) continue;
    const auto owner = entry.owner.lock();
    if (!owner) continue;
    DynamicAnimation& animation = *entry.animation;
    if (!animation.isRunning()) continue;
    const bool done = animation.advance(now);
    // Written on the final frame too, so the property holds the end value before finish runs.
    animation.property().write(animation.currentValue());
    animation.notifyApplied();
    // If notifyApplied removed or replaced it, it is neither erased nor finished here.
    if (!done || !isCurrent(entry)) continue;
    // Erased before finish(true) so a completion callback can add under the same key.
    entries_.erase(std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
      return e.animation == entry.animation && e.object == entry.object;
    }));
    animation.finish(true);
  }
  // Links added by a callback start on the next frame; one invalidated meanwhile is skipped.
  const std::vector<std::weak_ptr<FrameLink>> links = links_;
  for (const auto& weak : links) {
    const auto link = weak.lock();  // kept alive while its callback runs
    if (link && link->isValid() && link->callback_) link->callback_(now);
  }
  stopTickingIfIdle();
}

void AnimationEngine::ensureTicking() {
  // One timer at a time; an invalidated one is replaced.
  if (timer_ && timer_->isValid()) return;
  timer_ = Timer::make(FrameInterval, true, [](Timer&) { AnimationEngine::shared().tick(); });
  // Common mode keeps frames coming in every run-loop mode, such as during a drag.
  RunLoop::main().addTimer(timer_, RunLoopMode::Common);
}

void AnimationEngine::stopTickingIfIdle() {
  dropGoneOwners();
  dropGoneLinks();
  // Entries that are not running do not keep the timer alive; live links do.
  bool anyRunning = !links_.empty();
  for (const auto& e : entries_) anyRunning = anyRunning || e.animation->isRunning();
  if (anyRunning || !timer_) return;
  timer_->invalidate();
  timer_.reset();
}

}  // namespace kit
