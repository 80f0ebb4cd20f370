#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

class QKeyEvent;

namespace kit {

// What each key meant when it was pressed. The window reads a key on the main thread, which may come
// to it late (a long frame held it up): the toolkit then reads the key with the keymap of that later
// moment, and on-screen and remote keyboards change the keymap between keys (each character bound to
// a spare key just before its press), so a late key means the next character, or none. A watcher
// that is never held up (X11KeyWatch) records here what each press meant at once; a key bound anew
// since its press is read from here instead. Any thread.
class KeyPressLog {
public:
  static constexpr std::size_t kKept = 64;

  static KeyPressLog& shared();

  // A press at the display's time (milliseconds) of the key code, which meant the text then (empty:
  // not known, such as a key with Control held).
  void pressed(std::uint64_t time, std::uint32_t keycode, const QString& text);
  // The keys from `first` on, `count` of them, were bound anew.
  void remapped(std::uint32_t first, std::uint32_t count);
  // The text the event's key meant when it was pressed, where that key has been bound anew since and
  // its text is known; none otherwise, when the event's own text is the key's.
  [[nodiscard]] std::optional<QString> textWhenPressed(const QKeyEvent& event) const;
  // Forgets every press (tests).
  void clear();

private:
  struct Press {
    std::uint64_t time = 0;
    std::uint32_t keycode = 0;
    QString text;
    bool remapped = false;
  };
  mutable std::mutex mutex_;
  // Oldest first, at most kKept.
  std::deque<Press> presses_;
};

}  // namespace kit
