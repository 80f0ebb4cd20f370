#pragma once

#include <memory>

namespace kit {

// Watches the key presses of a window on the X display, on a connection and a thread of its own that
// nothing holds up, and records in KeyPressLog what each press meant at that moment and which keys
// were bound anew since. Nothing on another windowing system.
class X11KeyWatch {
public:
  // Watching the native window; none when the application does not run on X or the display cannot be
  // reached.
  [[nodiscard]] static std::unique_ptr<X11KeyWatch> start(unsigned long window);
  // Stops the thread and closes the connection.
  ~X11KeyWatch();

  X11KeyWatch(const X11KeyWatch&) = delete;
  X11KeyWatch& operator=(const X11KeyWatch&) = delete;

  struct State;
  explicit X11KeyWatch(std::unique_ptr<State> state);

private:
  std::unique_ptr<State> state_;
};

}  // namespace kit
