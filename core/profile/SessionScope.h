#pragma once

#include <QtGlobal>

#include <optional>

// Which session the code running on this thread acts for (a UserProfile::sessionSerial). The server
// client names the session a request went out in while it hands that request's answer to its
// callbacks, and MainThread names it again while it runs a callback it carried to the main thread.
// While a session is named, the user profile takes a write only as long as it still holds that
// session, and MainThread drops a carried call once that session has ended: an answer that comes
// after its session ended acts in no later one, whatever the callback does. Outside any scope (or
// in one that names none) code acts for whatever session is held.
//
// A scope lasts as long as the object, on its own thread only; scopes nest, the innermost counts.
class SessionScope {
public:
  explicit SessionScope(std::optional<quint64> session);
  ~SessionScope();
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;

  // The session the innermost scope of this thread names; none outside any scope.
  [[nodiscard]] static std::optional<quint64> current();
  // Whether code acting for `session` may still act: it names none, or the profile still holds it.
  [[nodiscard]] static bool holds(std::optional<quint64> session);

private:
  std::optional<quint64> outer_;
};
