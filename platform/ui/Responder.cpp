/*
 * Touch events go up the next-responder chain unless a subclass handles them. First responders are
 * tracked per window in a static map keyed by the window's address, and each entry weakly holds
 * both the window and the responder. becomeFirstResponder asks the window's current responder to
 * resign first, then records itself and tells the observer. resignFirstResponder drops every entry
 * naming this responder, along with entries whose window is gone. It then calls the observer once
 * for each window it left, after the map is updated.
 */
#include "platform/ui/Responder.h"

#include <unordered_map>
#include <vector>

#include "platform/ui/View.h"

namespace kit {

void Responder::touchesBegan(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

// --- First responder ---

namespace {

// Main thread only, like every view. The window is kept weakly next to its key, so that a new
// window at the address of a gone one never inherits its first responder.
struct FirstResponderSlot {
  std::weak_ptr<Responder> window;
  std::weak_ptr<Responder> responder;
};

std::unordered_map<const View*, FirstResponderSlot>& responderSlots() {
  static std::unordered_map<const View*, FirstResponderSlot> map;
  return map;
}

FirstResponderSlot* slotOf(const View* window) {
  auto& map = responderSlots();
  const auto it = map.find(window);
  if (it == map.end()) return nullptr;
  const auto owner = it->second.window.lock();
  // An entry is dropped when its window is gone or another object now lives at that address.
  if (!owner || owner.get() != static_cast<const Responder*>(window)) {
    map.erase(it);
    return nullptr;
  }
  return &it->second;
}

}  // namespace

std::shared_ptr<View> Responder::firstResponderWindow() const {
  // A responder that is not a view has no window and so can never be first responder.
  if (const auto* view = dynamic_cast<const View*>(this)) return view->window();
  return nullptr;
}

std::shared_ptr<Responder> Responder::firstResponderOf(const View* window) {
  if (!window) return nullptr;
  FirstResponderSlot* slot = slotOf(window);
  if (!slot) return nullptr;
  auto responder = slot->responder.lock();
  if (!responder) return nullptr;
  // A responder that moved to another window (or out of any) no longer counts here.
  const auto now = responder->firstResponderWindow();
  // The slot may still name a responder that has since moved to another window, so the window is
  // checked again here.
  if (now.get() != window) return nullptr;
  return responder;
}

bool Responder::isFirstResponder() const {
  const auto window = firstResponderWindow();
  return window && firstResponderOf(window.get()).get() == this;
}

namespace {
// There is one observer for the whole process; setting a new one replaces the old.
Responder::FirstResponderObserver gFirstResponderObserver = nullptr;
}  // namespace

void Responder::setFirstResponderObserver(FirstResponderObserver observer) { gFirstResponderObserver = observer; }

bool Responder::becomeFirstResponder() {
  // Already first: it returns true without resigning anything or telling the observer.
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  const auto window = firstResponderWindow();
  if (!window) return false;
  // The responder must be owned by a shared_ptr; one that is not cannot become first responder.
  auto self = weak_from_this().lock();
  if (!self) return false;
  if (auto old = firstResponderOf(window.get())) {
    // If the current responder refuses to resign, this one is not made first.
    if (!old->resignFirstResponder()) return false;
  }
  // Resigning may have moved this responder elsewhere.
  if (firstResponderWindow() != window) return false;
  std::shared_ptr<Responder> windowResponder = window;
  responderSlots()[window.get()] = FirstResponderSlot{windowResponder, self};
  if (gFirstResponderObserver) gFirstResponderObserver(window.get());
  return true;
}

bool Responder::resignFirstResponder() {
  if (!canResignFirstResponder()) return false;
  std::vector<std::shared_ptr<Responder>> left;
  // Erasing through the iterator that erase returns keeps the loop valid while it removes entries.
  for (auto it = responderSlots().begin(); it != responderSlots().end();) {
    const bool mine = it->second.responder.lock().get() == this;
    if (mine || it->second.window.expired()) {
      if (mine) {
        if (auto window = it->second.window.lock()) left.push_back(window);
      }
      it = responderSlots().erase(it);
    } else {
      ++it;
    }
  }
  if (gFirstResponderObserver) {
    for (const auto& window : left) gFirstResponderObserver(static_cast<View*>(window.get()));
  }
  return true;
}

}  // namespace kit
