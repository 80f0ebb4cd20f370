/*
 * Keeps one process-wide table of system sounds, keyed by identifiers handed out from 1 upward,
 * with 0 meaning that no sound is registered. soundIdWithName loads a bundle resource and
 * registers it. playNewMessageSound registers the new-message sound on first use, then plays it.
 * One mutex guards the table, the counter and the cached identifier. Loading and playback both run
 * outside that lock.
 */
#include "core/util/MySoundUtil.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/services/SystemSound.h"

MySoundUtil& MySoundUtil::sharedInstance() {
  // Never released: its players must not go after the toolkit at exit.
  static kit::NoDestructor<MySoundUtil> instance(Key{});
  return *instance;
}

MySoundUtil::~MySoundUtil() {
  for (auto& [id, sound] : sounds_) sound->dispose();
}

std::uint32_t MySoundUtil::soundIdWithName(const QString& name, const QString& extension) {
  const QString path = kit::Bundle::pathForResource(name, extension);
  kit::Error error;
  // An empty path skips creation entirely; a failed creation leaves the sound null with the reason
  // in error.
  auto sound = path.isEmpty() ? nullptr : kit::SystemSound::create(path, &error);
  if (!sound) {
    kit::log(QStringLiteral("sound %1.%2 not available: %3").arg(name, extension, error.description));
    return 0;
  }
  // The lock is taken only after the file is loaded, so a slow load never blocks other callers.
  std::lock_guard lock(mutex_);
  // Numbering starts at 1, so 0 stays free as the "not available" answer: the first sound gets 1,
  // the next 2.
  const std::uint32_t id = nextId_++;
  sounds_[id] = std::move(sound);
  return id;
}

void MySoundUtil::playNewMessageSound() {
  std::uint32_t id = newMessageSoundId();
  // Still 0 after an earlier failed registration, so a missing resource is tried again on every
  // play.
  if (id == 0) {
    id = soundIdWithName(QStringLiteral("youhavemessage"), QStringLiteral("wav"));
    std::lock_guard lock(mutex_);
    newMessageSoundId_ = id;
  }
  std::shared_ptr<kit::SystemSound> sound;
  {
    // The sound is copied out under the lock and played after release, so playback never holds the
    // mutex.
    std::lock_guard lock(mutex_);
    const auto found = sounds_.find(id);
    if (found != sounds_.end()) sound = found->second;
  }
  if (sound) sound->playAlert();
}

void MySoundUtil::vibrate() { kit::SystemSound::vibrate(); }

std::uint32_t MySoundUtil::newMessageSoundId() const {
  std::lock_guard lock(mutex_);
  return newMessageSoundId_;
}
