/*
 * Keeps one registration per observer, each with its own lock, condition variable and list of
 * threads now calling it. post copies the matching registrations under the center's lock, then
 * calls each observer with no center lock held, recording the calling thread before the call and
 * erasing it after. removeObserver unlinks the registration at once, then waits until the only
 * calls left are on its own thread. Whichever side finds the registration removed with no callers
 * moves the observer out, so its captures are destroyed outside every lock.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <thread>

#include "platform/foundation/Log.h"

namespace kit {

// Shared between the center's list and any post in progress, so a post that copied it keeps it
// alive after removal unlinks it.
struct NotificationCenter::Registration {
  std::uint64_t id = 0;
  QString name;
  Observer observer;

  std::mutex mu;
  std::condition_variable idle;
  bool removed = false;
  // An observer that posts to its own name again holds this thread's id twice; each finished call
  // erases just one entry.
  std::vector<std::thread::id> callers;  // threads inside the observer right now
};

void ObserverHandle::reset() {
  if (center_ != nullptr && token_.isValid()) {
    center_->removeObserver(token_);
  }
  center_ = nullptr;
  token_ = {};
}

NotificationCenter& NotificationCenter::defaultCenter() {
  // Made on the heap and never deleted, so observers removed during static destruction still find
  // the center.
  static auto* center = new NotificationCenter;  // never released: observers may go at exit
  return *center;
}

ObserverToken NotificationCenter::addObserver(const QString& name, Observer observer) {
  auto registration = std::make_shared<Registration>();
  registration->name = name;
  registration->observer = std::move(observer);
  std::lock_guard lock(mu_);
  // Ids start at 1, so a token of 0 stays invalid and reset() skips it.
  registration->id = nextId_++;
  registrations_.push_back(registration);
  return ObserverToken{registration->id};
}

ObserverHandle NotificationCenter::observe(const QString& name, Observer observer) {
  return ObserverHandle(*this, addObserver(name, std::move(observer)));
}

void NotificationCenter::removeObserver(ObserverToken token) {
  std::shared_ptr<Registration> registration;
  {
    std::lock_guard lock(mu_);
    auto it =
        std::find_if(registrations_.begin(), registrations_.end(), [&](const auto& r) { return r->id == token.id; });
    // An unknown or already removed token returns without waiting for anything.
    if (it == registrations_.end()) {
      return;
    }
    registration = *it;
    registrations_.erase(it);
  }
  Observer released;
  {
    std::unique_lock lock(registration->mu);
    registration->removed = true;
    // A call running on this very thread (the observer removing itself or another observer
    // removing it) cannot be waited for; others finish first.
    const auto self = std::this_thread::get_id();
    // Waits while any other thread is inside the observer: with callers {this thread, T2}, it
    // waits until T2 leaves; with {this thread} it goes on at once.
    registration->idle.wait(lock, [&] {
      return std::all_of(registration->callers.begin(), registration->callers.end(),
                         [&](std::thread::id id) { return id == self; });
    });
    // When this thread is itself inside the call, the observer is not moved here; that post moves
    // it out once its call returns.
    if (registration->callers.empty()) {
      released = std::move(registration->observer);
    }
  }
  // The observer's captures go outside every lock.
}

void NotificationCenter::post(const QString& name, std::any object, QVariantMap userInfo) {
  std::vector<std::shared_ptr<Registration>> targets;
  {
    std::lock_guard lock(mu_);
    for (const auto& registration : registrations_) {
      // A registration with an empty name receives every post.
      if (registration->name.isEmpty() || registration->name == name) {
        targets.push_back(registration);
      }
    }
  }
  const Notification notification{name, std::move(object), std::move(userInfo)};
  const auto self = std::this_thread::get_id();
  for (const auto& registration : targets) {
    {
      std::lock_guard lock(registration->mu);
      // A registration removed after it was copied into targets is skipped.
      if (registration->removed || !registration->observer) {
        continue;
      }
      // Recorded before the lock is released, so a removeObserver on another thread waits for this
      // call.
      registration->callers.push_back(self);
    }
    // Safe without a copy: removal never releases the observer while a call is running.
    try {
      // Exceptions are logged and not propagated, so the observers after this one still get the
      // notification.
      registration->observer(notification);
    } catch (const std::exception& e) {
      log(QStringLiteral("uncaught exception in an observer of %1: %2").arg(name, QString::fromUtf8(e.what())));
    } catch (...) {
      log(QStringLiteral("uncaught exception in an observer of %1").arg(name));
    }
    Observer released;
    {
      std::lock_guard lock(registration->mu);
      auto it = std::find(registration->callers.begin(), registration->callers.end(), self);
      if (it != registration->callers.end()) {
        registration->callers.erase(it);
      }
      // Releases the observer when removal came during this call; if removeObserver also sees no
      // callers, it moves an already empty observer.
      if (registration->removed && registration->callers.empty()) {
        released = std::move(registration->observer);
      }
    }
    // Wakes a removeObserver waiting for the callers to drain, after the registration lock is
    // released.
    registration->idle.notify_all();
  }
}

size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(mu_);
  // Removed registrations are erased at once, so only live ones are counted.
  return registrations_.size();
}

}  // namespace kit
