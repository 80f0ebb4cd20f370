#include "core/service/SessionRenewal.h"

#include "core/model/ResultCode.h"
#include "core/profile/UserProfile.h"
#include "core/service/UseLoginManagerd.h"
#include "core/service/WebService.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

SessionRenewal& SessionRenewal::sharedInstance() {
  // Never destroyed: a renewal's answer may still arrive on a worker while the process exits.
  static kit::NoDestructor<SessionRenewal> instance;
  return *instance;
}

SessionRenewal::SessionRenewal() {
  requestObserver_ = kit::NotificationCenter::defaultCenter().observe(
      WebService::kRequestSucceededNotification,
      [this](const kit::Notification& notification) { requestSucceeded(notification); });
}

bool SessionRenewal::failureKeepsSession(const kit::Error& error) {
  // The client's own failures carry codes of other kinds: only a result code of the server can
  // void the session.
  if (WebService::isClientFailure(error)) return true;
  return !ResultCode::voidsSession(error.code);
}

SessionRenewal::State SessionRenewal::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void SessionRenewal::renew() {
  // The token, the secret and which session they are, read as one.
  std::optional<QString> token;
  std::shared_ptr<const UserInfo> user;
  quint64 session = 0;
  UserProfile::sharedInstance().performAtomically([&](UserProfile& profile) {
    token = profile.accessToken();
    user = profile.userInfo();
    session = profile.sessionSerial();
  });
  const bool stored = token && user;
  unsigned serial = 0;
  std::vector<Waiter> waiters;
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::Running) return;
    serial = ++serial_;
    if (stored) {
      state_ = State::Running;
      token_ = *token;
      session_ = session;
    } else {
      state_ = State::None;
      waiters.swap(waiters_);
    }
  }
  if (!stored) {
    for (const Waiter& waiter : waiters) waiter(Event::NoSession, kit::Error());
    post(Change{Event::NoSession, kit::Error()});
    return;
  }
  post(Change{Event::Started, kit::Error()});
  WebService::sharedInstance().asyncRenewSession(
      user->secret, session,
      [serial](const LoginResponse&) { sharedInstance().finished(serial, Event::Renewed, kit::Error()); },
      [serial](const kit::Error& error) {
        const bool keeps = failureKeepsSession(error);
        sharedInstance().finished(serial, keeps ? Event::Kept : Event::Refused, error);
      });
}

void SessionRenewal::finished(unsigned serial, Event outcome, const kit::Error& error) {
  UserProfile& profile = UserProfile::sharedInstance();
  // After a renewal the profile holds the session it gave.
  const std::optional<QString> renewed = outcome == Event::Renewed ? profile.accessToken() : std::nullopt;
  const quint64 held = profile.sessionSerial();
  std::vector<Waiter> waiters;
  quint64 session = 0;
  {
    std::lock_guard lock(mutex_);
    if (serial != serial_) return;
    if (held != session_) {
      // Signed out or replaced just now, before sessionReplaced was told: whatever the answer
      // says is about a session that is gone.
      state_ = State::None;
      waiters.swap(waiters_);
      outcome = Event::NoSession;
    } else {
      state_ = outcome == Event::Kept ? State::Owed : State::None;
    }
    session = session_;
    if (outcome != Event::NoSession) {
      if (renewed) {
        renewedFrom_ = token_;
        renewedTo_ = renewed;
      }
      waiters.swap(waiters_);
    }
  }
  if (outcome == Event::NoSession) {
    for (const Waiter& waiter : waiters) waiter(Event::NoSession, kit::Error());
    return;
  }
  const Change change{outcome, error};
  if (outcome == Event::Refused) {
    // Cleared before the screens hear of it, on the main thread as they are; a session signed in
    // since is not the one refused, and neither it nor the screens hear of the refusal.
    kit::mainQueue().async([change, session] {
      if (!UseLoginManagerd::setToLogoutWithoutRequest(session)) return;
      kit::NotificationCenter::defaultCenter().post(kChangedNotification, change);
    });
  } else {
    post(change);
  }
  for (const Waiter& waiter : waiters) waiter(outcome, error);
}

bool SessionRenewal::awaitRenewal(const QString& token, Waiter waiter) {
  const std::optional<QString> stored = UserProfile::sharedInstance().accessToken();
  bool start = false;
  bool renewedAlready = false;
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::None) {
      // Sent before the last renewal, answered after it: the renewed session is there to use.
      if (!renewedFrom_ || token != *renewedFrom_ || stored != renewedTo_) return false;
      renewedAlready = true;
    } else {
      if (token != token_) return false;
      waiters_.push_back(std::move(waiter));
      start = state_ == State::Owed;
    }
  }
  if (renewedAlready) {
    waiter(Event::Renewed, kit::Error());
  } else if (start) {
    renew();
  }
  return true;
}

void SessionRenewal::sessionReplaced() {
  std::vector<Waiter> waiters;
  {
    std::lock_guard lock(mutex_);
    ++serial_;
    state_ = State::None;
    renewedFrom_.reset();
    renewedTo_.reset();
    waiters.swap(waiters_);
  }
  for (const Waiter& waiter : waiters) waiter(Event::NoSession, kit::Error());
}

void SessionRenewal::resetForTesting() {
  std::lock_guard lock(mutex_);
  ++serial_;
  state_ = State::None;
  token_.clear();
  renewedFrom_.reset();
  renewedTo_.reset();
  waiters_.clear();
}

void SessionRenewal::requestSucceeded(const kit::Notification& notification) {
  // A sign-in's own reply is no sign of the server: one without a session would renew again and
  // again.
  if (notification.userInfo.value(WebService::kCommandKey).toString() == WebService::kSignInCommand) return;
  const std::optional<QString> token = UserProfile::sharedInstance().accessToken();
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::Owed) return;
    // Owed to a session that is gone (signed out, or another signed in): nothing to renew.
    if (token != token_) {
      state_ = State::None;
      return;
    }
  }
  renew();
}

void SessionRenewal::post(const Change& change) {
  kit::mainQueue().async([change] { kit::NotificationCenter::defaultCenter().post(kChangedNotification, change); });
}
