#pragma once

#include <functional>
#include <memory>

namespace kit {

// Tells each window the moment a layer changes after it drew, so that it draws again at once
// rather than at its next frame tick. A window subscribes once and arms its subscription after
// each frame; the first change after that runs its receiver (on the thread that made the change)
// and disarms it. Every window has its own subscription, and none is called once its subscription
// is gone.
class LayerChangeSignal {
public:
  using Receiver = std::function<void()>;

  class Subscription {
  public:
    // Waits for a call of the receiver under way on another thread: after it, none comes.
    ~Subscription();
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    // The next change runs the receiver once.
    void arm();

    struct State;  // opaque, shared with the signal's list

  private:
    friend class LayerChangeSignal;
    explicit Subscription(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
  };

  [[nodiscard]] static std::unique_ptr<Subscription> subscribe(Receiver receiver);
  // A layer changed: runs every armed receiver once.
  static void changed();
};

}  // namespace kit
