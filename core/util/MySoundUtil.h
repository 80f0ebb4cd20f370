#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace kit {
class SystemSound;
}

// Plays the new-message sound (the bundle's "youhavemessage.wav", registered on first use) and
// the vibration.
class MySoundUtil {
public:
  static MySoundUtil& sharedInstance();
  ~MySoundUtil();

  // Registers the bundle resource as a system sound; its identifier, or 0 when the resource is
  // missing or no PCM WAV (playing 0 plays nothing).
  std::uint32_t soundIdWithName(const QString& name, const QString& extension);
  // Registers the sound on the first call, then plays it.
  void playNewMessageSound();
  // The vibration signal.
  static void vibrate();

  // The identifier of the new-message sound (0 before the first play).
  [[nodiscard]] std::uint32_t newMessageSoundId() const;

private:
  struct Key {};

public:
  explicit MySoundUtil(Key) {}

private:
  mutable std::mutex mutex_;
  std::uint32_t newMessageSoundId_ = 0;
  std::uint32_t nextId_ = 1;
  std::map<std::uint32_t, std::shared_ptr<kit::SystemSound>> sounds_;
};
