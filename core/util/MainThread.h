#pragma once

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/profile/SessionScope.h"
#include "platform/foundation/Dispatch.h"

// The one way back to the main thread for a screen (or any object held by a shared_ptr): a
// callback bound to a weak owner runs on the main queue with the owner, and is dropped when the
// owner is gone by then. The server client calls its success and failure callbacks on the
// request queue; a screen passes MainThread::bind(...) as those callbacks instead of hopping by
// hand, and never keeps itself alive for a reply.
//
// A call made while the server client hands over an answer carries the answer's session
// (SessionScope) to the main thread: once that session has ended (signed out, expired, another
// sign-in) the call is dropped there, success and failure alike, so a late answer neither fills a
// screen of the next session nor shows an error in it; while it runs, the callback acts for that
// session only (the profile takes no write once it has ended).
//
//   WebService::sharedInstance().asyncHomePageWithisNew(isNew,
//       MainThread::bind(weakSelf, [](Home_ViewController& self, const homeModel& model) { ... }),
//       MainThread::bind(weakSelf, [](Home_ViewController& self, const kit::Error& error) { ... }));
namespace MainThread {

namespace detail {

// Lets `last` go on the main thread: at once when called there, otherwise queued to it.
void letGoOnMain(std::shared_ptr<void> last);

// An owner shared by the copies of a callable, which may be let go on any thread (the server
// client lets its callbacks go on its worker); the owner itself is let go on the main thread, where
// a screen's last reference must go.
template <class Owner>
std::shared_ptr<const std::shared_ptr<Owner>> heldForMain(std::shared_ptr<Owner> owner) {
  return std::shared_ptr<const std::shared_ptr<Owner>>(new std::shared_ptr<Owner>(std::move(owner)),
                                                       [](const std::shared_ptr<Owner>* held) {
                                                         std::shared_ptr<Owner> last = *held;
                                                         delete held;
                                                         letGoOnMain(std::move(last));
                                                       });
}

}  // namespace detail

// Queues callback() on the main queue (always later, even from the main thread) for the session the
// calling code acts for (SessionScope::current()): there it is dropped once that session has ended,
// and otherwise runs acting for that session only. Every hop below goes through it; code with no
// owner to bind (an outcome shown on whatever screen is in front) calls it directly.
template <class Callback>
void inSession(Callback callback) {
  kit::mainQueue().async([callback = std::move(callback), session = SessionScope::current()] {
    if (!SessionScope::holds(session)) return;
    const SessionScope scope(session);
    callback();
  });
}

// A callable for any thread. Each call copies its arguments and queues them on the main queue
// (always later, even from the main thread); there, while the owner is alive and the session of
// the answer it carries (if any) is held, it runs callback(owner, arguments...) with the owner
// held for the whole call. Otherwise the call is dropped. The callback and the arguments must be
// copyable.
template <class Owner, class Callback>
[[nodiscard]] auto bind(std::weak_ptr<Owner> owner, Callback callback) {
  return [owner = std::move(owner), callback = std::move(callback)](auto&&... arguments) {
    inSession(
        [owner, callback,
         values = std::make_tuple(std::decay_t<decltype(arguments)>(std::forward<decltype(arguments)>(arguments))...)] {
          const std::shared_ptr<Owner> alive = owner.lock();
          if (!alive) return;
          std::apply([&](const auto&... unpacked) { callback(*alive, unpacked...); }, values);
        });
  };
}

template <class Owner, class Callback>
[[nodiscard]] auto bind(const std::shared_ptr<Owner>& owner, Callback callback) {
  return bind(std::weak_ptr<Owner>(owner), std::move(callback));
}

// As bind, but the callable holds its owner until it has been called and has run: for a reply
// that must still land on its screen when the user has left it meanwhile (what it spends, such
// as beans, is spent either way). Only where that is wanted: the screen lives as long as the
// request. Wherever its last copy goes, the owner is let go on the main thread. A call whose
// answer's session has ended is dropped as bind drops it.
template <class Owner, class Callback>
[[nodiscard]] auto bindRetaining(std::shared_ptr<Owner> owner, Callback callback) {
  return [held = detail::heldForMain(std::move(owner)), callback = std::move(callback)](auto&&... arguments) {
    inSession(
        [held, callback,
         values = std::make_tuple(std::decay_t<decltype(arguments)>(std::forward<decltype(arguments)>(arguments))...)] {
          std::apply([&](const auto&... unpacked) { callback(**held, unpacked...); }, values);
        });
  };
}

// Queues callback(owner) on the main queue now, on the same terms as bind.
template <class Owner, class Callback>
void post(std::weak_ptr<Owner> owner, Callback callback) {
  bind(std::move(owner), std::move(callback))();
}

template <class Owner, class Callback>
void post(const std::shared_ptr<Owner>& owner, Callback callback) {
  bind(std::weak_ptr<Owner>(owner), std::move(callback))();
}

}  // namespace MainThread
