#pragma once

#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ObserverHandle.h"

namespace kit {
struct Notification;
}

// The silent renewal of the stored session with the user's secret ("Authc" with an empty code),
// and what its answer means for the session. A renewal that gets no answer about the session (no
// network, the server away or busy, a page or body that is no reply, any result code but those
// that void the session: see failureKeepsSession) keeps it and owes another; the owed renewal runs
// again on a retry, after the next request that succeeds, or when the server turns a request of
// that session away as expired (the request then waits for it and is sent once more). Only a
// renewal the server refuses as void clears the local session.
//
// Thread-safe. The screens hear of each step through kChangedNotification, posted on the main
// queue with a Change as its object, in the order the steps happened.
class SessionRenewal {
public:
  enum class State {
    None,     // nothing owed: the session is fresh, or there is none
    Running,  // a renewal is on its way to the server
    Owed,     // the last renewal got no answer about the session, which stands meanwhile
  };
  enum class Event {
    Started,    // a renewal went out
    Renewed,    // the server renewed the session (the profile holds the new one)
    Kept,       // no answer about the session: it stands, a renewal is owed (error says why)
    Refused,    // the server refused the session or its secret: the local session is cleared
    NoSession,  // there was no stored session to renew (signed out meanwhile)
  };
  struct Change {
    Event event = Event::Started;
    // Why, for Kept and Refused.
    kit::Error error;
  };
  static inline const QString kChangedNotification = QStringLiteral("SessionRenewalChangedNotification");

  static SessionRenewal& sharedInstance();

  // Whether a renewal that failed with this error leaves the session standing: always, but for the
  // server's answer that the session or its secret is void (ResultCode::voidsSession). No reply
  // (no network, refused, unknown host, timed out, connection lost), an HTTP error page, a body
  // that is no reply of the server, a reply that came for a session no longer held, a busy or
  // failing server, too many tries and any other result code say nothing about the session.
  [[nodiscard]] static bool failureKeepsSession(const kit::Error& error);

  // Renews the stored session, unless a renewal is under way already. Without a stored session
  // (no token, or no user record with the secret) there is nothing to renew: NoSession.
  void renew();
  [[nodiscard]] State state() const;

  // ---- For the server client ----

  // What became of the renewal a request waited for: Renewed (send it again), Kept (the error
  // says why the session could not be renewed), Refused or NoSession (the session is gone).
  using Waiter = std::function<void(Event outcome, const kit::Error& error)>;
  // A request sent with this access token was turned away as expired. While a renewal of that
  // session is running or owed, the waiter is kept until it ends (an owed one starts now) and
  // true is returned. When the last renewal renewed that very session and the profile still holds
  // what it gave (the reply was on its way meanwhile), the waiter hears Renewed at once. Otherwise
  // false: the expiry takes its usual course.
  bool awaitRenewal(const QString& token, Waiter waiter);
  // A sign-in with a code stored a new session, or the session was cleared (told by
  // UseLoginManagerd::replaceSession, the one place that does either): a renewal under way
  // belongs to the one before, and its answer is dropped; nothing is owed any more, and the
  // requests waiting for it hear NoSession.
  void sessionReplaced();

  // Forgets the state and drops the answer of a renewal still under way (a test's leftovers).
  void resetForTesting();

  SessionRenewal(const SessionRenewal&) = delete;
  SessionRenewal& operator=(const SessionRenewal&) = delete;

private:
  friend class kit::NoDestructor<SessionRenewal>;
  SessionRenewal();

  // The renewal's answer, on the request's worker; dropped when a newer renewal or a sign-in began.
  void finished(unsigned serial, Event outcome, const kit::Error& error);
  // Once the server answers a request (other than a sign-in) again.
  void requestSucceeded(const kit::Notification& notification);
  // Tells the screens, on the main queue.
  static void post(const Change& change);

  mutable std::mutex mutex_;
  State state_ = State::None;
  // Moves on with every renewal and every new session.
  unsigned serial_ = 0;
  // The access token of the session being renewed or owed a renewal, and which session of the
  // profile it is (UserProfile::sessionSerial).
  QString token_;
  quint64 session_ = 0;
  // The last renewal: the token it replaced and the one it gave.
  std::optional<QString> renewedFrom_;
  std::optional<QString> renewedTo_;
  std::vector<Waiter> waiters_;
  kit::ObserverHandle requestObserver_;
};
