#pragma once

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/foundation/Dispatch.h"

// The one way back to the main thread for a screen (or any object held by a shared_ptr): a
// callback bound to a weak owner runs on the main queue with the owner, and is dropped when the
// owner is gone by then. The server client calls its success and failure callbacks on the
// request queue; a screen passes MainThread::bind(...) as those callbacks instead of hopping by
// hand, and never keeps itself alive for a reply.
//
//   WebService::sharedInstance().asyncHomePageWithisNew(isNew,
//       MainThread::bind(weakSelf, [](Home_ViewController& self, const homeModel& model) { ... }),
//       MainThread::bind(weakSelf, [](Home_ViewController& self, const kit::Error& error) { ... }));
namespace MainThread {

// A callable for any thread. Each call copies its arguments and queues them on the main queue
// (always later, even from the main thread); there, while the owner is alive, it runs
// callback(owner, arguments...) with the owner held for the whole call. When the owner is gone
// the call is dropped. The callback and the arguments must be copyable.
template <class Owner, class Callback>
[[nodiscard]] auto bind(std::weak_ptr<Owner> owner, Callback callback) {
  return [owner = std::move(owner), callback = std::move(callback)](auto&&... arguments) {
    kit::mainQueue().async(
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
// request.
template <class Owner, class Callback>
[[nodiscard]] auto bindRetaining(std::shared_ptr<Owner> owner, Callback callback) {
  return [owner = std::move(owner), callback = std::move(callback)](auto&&... arguments) {
    kit::mainQueue().async(
        [owner, callback,
         values = std::make_tuple(std::decay_t<decltype(arguments)>(std::forward<decltype(arguments)>(arguments))...)] {
          std::apply([&](const auto&... unpacked) { callback(*owner, unpacked...); }, values);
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
