/*
 * Keeps each thread's innermost named session in a thread-local. Each scope saves the outer value
 * when built and restores it when destroyed, so nested scopes unwind in order.
 */
#include "core/profile/SessionScope.h"

#include "core/profile/UserProfile.h"

namespace {

thread_local std::optional<quint64> tActing;

}  // namespace

SessionScope::SessionScope(std::optional<quint64> session) : outer_(tActing) { tActing = session; }

SessionScope::~SessionScope() { tActing = outer_; }

std::optional<quint64> SessionScope::current() { return tActing; }

bool SessionScope::holds(std::optional<quint64> session) {
  return !session || UserProfile::sharedInstance().sessionSerial() == *session;
}
