#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/foundation/Error.h"

namespace kit {

// Short system sounds (a PCM WAV file) and the vibration signal. Playing never fails: without
// an audio output (a server, a test) the sound is only logged, and its completion still comes
// once the sound's length has passed on the main run loop's clock. Any thread; the playing
// itself happens on the main thread (Qt Multimedia).
class SystemSound : public std::enable_shared_from_this<SystemSound> {
public:
  static inline const QString ErrorDomain = QStringLiteral("kit.SystemSound");
  enum ErrorCode : long { FileUnreadable = 1, NotPcmWav = 2 };

  // A sound for the file; none (with the error) when it is missing or no PCM WAV.
  [[nodiscard]] static std::shared_ptr<SystemSound> create(const QString& path, Error* error = nullptr);
  // The vibration signal; on machines that cannot vibrate it is logged.
  static void vibrate();

  // Plays the sound as an alert; completion (optional) on the main thread when it has ended. A
  // disposed sound plays nothing and completes at once.
  void playAlert(std::function<void()> completion = {});
  // Lets go of the sound's player; playing after this does nothing.
  void dispose();
  [[nodiscard]] bool isDisposed() const;

  [[nodiscard]] const QString& path() const { return path_; }
  // Seconds of sound in the file.
  [[nodiscard]] double duration() const { return duration_; }

  // --- The machine ---
  // Whether sounds are heard: an audio output exists and playing is not switched off.
  [[nodiscard]] static bool isAudible();
  // Switches real playing off (tests that must not depend on the machine) or back on.
  static void setAudioOutputEnabledForTesting(bool enabled);

  // --- Counters (diagnostics and tests) ---
  [[nodiscard]] static int alertsPlayed();
  [[nodiscard]] static int vibrations();
  static void resetCounters();

  SystemSound(QString path, double duration);
  ~SystemSound();

private:
  struct Player;
  void playOnMain(std::function<void()> completion);

  QString path_;
  double duration_ = 0;
  std::shared_ptr<Player> player_;  // main thread only
  std::atomic<bool> disposed_{false};
};

}  // namespace kit
