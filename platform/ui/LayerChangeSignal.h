#pragma once

#include <functional>

namespace kit {

// Tells a window the moment a layer changes after it drew, so that it draws again at once rather
// than at its next frame tick. Once armed, the receiver runs on the first change (on the thread
// that made it) and the signal disarms; the window arms it again after each frame. One receiver
// at a time.
class LayerChangeSignal {
public:
  using Receiver = std::function<void()>;
  // `owner` names who set it, so that a receiver another window set since is not cleared.
  static void setReceiver(const void* owner, Receiver receiver);
  static void clearReceiver(const void* owner);
  static void arm();
};

}  // namespace kit
