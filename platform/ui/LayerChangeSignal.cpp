#include "platform/ui/LayerChangeSignal.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/foundation/NoDestructor.h"

namespace kit {

struct LayerChangeSignal::Subscription::State {
  explicit State(Receiver receiver) : receiver(std::move(receiver)) {}
  // Held while the receiver runs and while the subscription ends, so that it never runs after.
  std::mutex calling;
  Receiver receiver;  // cleared when the subscription ends
  std::atomic<bool> armed{false};
};

namespace {

using State = LayerChangeSignal::Subscription::State;

// Every window's subscription. Changes are many and frames few: while nothing is armed a change
// costs one load.
struct Subscriptions {
  std::mutex mutex;
  std::vector<std::shared_ptr<State>> all;
  std::atomic<int> armed{0};
};

Subscriptions& subscriptions() {
  static NoDestructor<Subscriptions> shared;  // layers change until the process ends
  return *shared;
}

}  // namespace

LayerChangeSignal::Subscription::Subscription(std::shared_ptr<State> state) : state_(std::move(state)) {}

LayerChangeSignal::Subscription::~Subscription() {
  Subscriptions& shared = subscriptions();
  {
    std::lock_guard lock(shared.mutex);
    std::erase(shared.all, state_);
    if (state_->armed.exchange(false)) shared.armed.fetch_sub(1);
  }
  std::lock_guard calling(state_->calling);
  state_->receiver = nullptr;
}

void LayerChangeSignal::Subscription::arm() {
  if (!state_->armed.exchange(true)) subscriptions().armed.fetch_add(1);
}

std::unique_ptr<LayerChangeSignal::Subscription> LayerChangeSignal::subscribe(Receiver receiver) {
  auto state = std::make_shared<State>(std::move(receiver));
  Subscriptions& shared = subscriptions();
  std::lock_guard lock(shared.mutex);
  shared.all.push_back(state);
  return std::unique_ptr<Subscription>(new Subscription(std::move(state)));
}

void LayerChangeSignal::changed() {
  Subscriptions& shared = subscriptions();
  if (shared.armed.load(std::memory_order_relaxed) == 0) return;
  std::vector<std::shared_ptr<State>> due;
  {
    std::lock_guard lock(shared.mutex);
    for (const auto& state : shared.all) {
      if (state->armed.exchange(false)) {
        shared.armed.fetch_sub(1);
        due.push_back(state);
      }
    }
  }
  // Outside the list's lock (a receiver may subscribe or end another window), each under its own.
  for (const auto& state : due) {
    std::lock_guard calling(state->calling);
    if (state->receiver) state->receiver();
  }
}

}  // namespace kit
