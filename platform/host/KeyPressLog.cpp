/*
 * A list of recent key presses, guarded by one mutex. The key watcher's thread adds presses and
 * marks remapped keys, and the main thread looks a press up by key code and timestamp.
 */
#include "platform/host/KeyPressLog.h"

#include <QKeyEvent>

#include "platform/foundation/NoDestructor.h"

namespace kit {

KeyPressLog& KeyPressLog::shared() {
  static NoDestructor<KeyPressLog> log;
  return *log;
}

void KeyPressLog::pressed(std::uint64_t time, std::uint32_t keycode, const QString& text) {
  std::lock_guard lock(mutex_);
  // The new press is added before trimming, so the 65th press drops the oldest and the list never
  // holds more than kKept.
  presses_.push_back({time, keycode, text, false});
  while (presses_.size() > kKept) presses_.pop_front();
}

void KeyPressLog::remapped(std::uint32_t first, std::uint32_t count) {
  std::lock_guard lock(mutex_);
  for (Press& press : presses_) {
    // The keycode >= first check comes first, so the unsigned subtraction cannot wrap; first 10
    // and count 3 mark keys 10, 11 and 12.
    if (press.keycode >= first && press.keycode - first < count) press.remapped = true;
  }
}

std::optional<QString> KeyPressLog::textWhenPressed(const QKeyEvent& event) const {
  const std::uint32_t keycode = event.nativeScanCode();
  if (keycode == 0) return std::nullopt;
  std::lock_guard lock(mutex_);
  // The search runs from newest to oldest, so the latest of two presses with the same key and time
  // decides.
  for (auto it = presses_.rbegin(); it != presses_.rend(); ++it) {
    if (it->keycode != keycode || it->time != std::uint64_t(event.timestamp())) continue;
    if (!it->remapped || it->text.isEmpty()) return std::nullopt;
    return it->text;
  }
  return std::nullopt;
}

void KeyPressLog::clear() {
  std::lock_guard lock(mutex_);
  presses_.clear();
}

}  // namespace kit
