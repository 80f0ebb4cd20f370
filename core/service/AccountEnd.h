#pragma once

#include <functional>

#include "platform/foundation/ObserverHandle.h"

// The one step at which the app lets go of what it holds of an account. Every sign-in and every
// session end (the settings' sign-out, an expired session, a refused renewal) goes through
// UseLoginManagerd::replaceSession, which takes this step; nothing else does.
//
// An object that lives longer than a session (a screen kept for the whole process, a shared
// overlay, a list or cache kept by account) joins it once and, when the step is taken, forgets
// what it holds of the account before: it knows of no sign-in, sign-out or expiry, and a screen
// written tomorrow gets the same by joining. What is forgotten is the state the object shows or
// keeps; answers of the ended session are dropped elsewhere (SessionScope).
//
// The joined callbacks run on the main thread, where views are touched, on a later turn of the
// main queue. The turn is queued while the profile moves on to the new session, so it comes
// before anything of the new session reaches the main queue (its answers, its sign-in's
// notification): the new account's first figures are never forgotten in its place.
class AccountEnd {
public:
  using Forget = std::function<void()>;

  // Runs `forget` on the main thread at every step from now on, until the handle goes. Any thread.
  [[nodiscard]] static kit::ObserverHandle join(Forget forget);

  // The step: queues one turn of the main queue in which every joined callback runs. Only
  // UseLoginManagerd::replaceSession calls it, inside the step that moves the profile on.
  static void take();

  AccountEnd() = delete;
};
