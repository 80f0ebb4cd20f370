#pragma once

// The real sign-in exchange with the stand-in server, as the sign-in screen makes it: the code the
// server sends the number by SMS ("SmsVcode"), then the sign-in with that code ("Authc"), after
// which the profile holds the new session. The requests' callbacks report into state they share
// (tests/support/Reported.h), never into the helper's frame: a wait that an earlier failure cut
// short returns while they are still under way.

#include <QString>

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <source_location>
#include <string>

#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "platform/foundation/Error.h"
#include "server/InterfaceServer.h"
#include "tests/support/Reported.h"
#include "tests/support/Wait.h"

namespace flowtest {

// How the test waits for what worker threads bring: true once `came` holds, false when the wait
// ended otherwise (cut short, or out of time). None: waitUntil, which serves the main queue; a
// test that drives a display gives its own.
using AnswerWait =
    std::function<bool(const std::function<bool()>& came, const std::string& what, std::source_location where)>;

namespace detail {

// How a request ended: nothing for a success, else its error.
using RequestEnd = Reported<std::optional<kit::Error>>;

// Waits for the request's end; false, failing the test where the helper was called, when it
// failed or never came (a wait cut short says so itself, after the failure that cut it).
inline bool awaitEnd(const RequestEnd& end, const std::string& what, const AnswerWait& wait,
                     const std::source_location& where) {
  const auto came = [end] { return end.came(); };
  if (!(wait ? wait(came, what, where) : waitUntil(came, what, where))) {
    if (!waitsCutShort()) ADD_FAILURE_AT(where.file_name(), int(where.line())) << "no " << what << " came";
    return false;
  }
  if (const std::optional<kit::Error> error = *end.value()) {
    ADD_FAILURE_AT(where.file_name(), int(where.line()))
        << what << " was a failure: " << error->code << " " << error->description.toStdString();
    return false;
  }
  return true;
}

}  // namespace detail

// Asks the server to send the number its sign-in code and returns the code, as the user's phone
// gets it; nothing, and the test has failed, when the request failed or no code was sent.
inline std::optional<QString> requestSmsCode(const InterfaceServer& server, const QString& mobile,
                                             const AnswerWait& wait = {},
                                             std::source_location where = std::source_location::current()) {
  const detail::RequestEnd sent;
  WebService::sharedInstance().asyncGetVcode(
      mobile, 1, [sent](const QVariant&) { sent.report(std::nullopt); },
      [sent](const kit::Error& error) { sent.report(error); });
  if (!detail::awaitEnd(sent, "answer to the code request", wait, where)) return std::nullopt;
  std::optional<QString> code = server.lastSmsCode(mobile);
  if (!code) ADD_FAILURE_AT(where.file_name(), int(where.line())) << "no code sent to " << mobile.toStdString();
  return code;
}

// Signs the number in with the code the server sends it; the profile holds the session afterwards.
// False, and the test has failed, when a step failed.
inline bool signInThroughExchange(const InterfaceServer& server, const QString& mobile, const AnswerWait& wait = {},
                                  std::source_location where = std::source_location::current()) {
  const std::optional<QString> code = requestSmsCode(server, mobile, wait, where);
  if (!code) return false;
  UserProfile::sharedInstance().setMobile(mobile);
  const detail::RequestEnd signedIn;
  WebService::sharedInstance().asyncLoginWithvcode(
      *code, QString(), [signedIn](const LoginResponse&) { signedIn.report(std::nullopt); },
      [signedIn](const kit::Error& error) { signedIn.report(error); });
  return detail::awaitEnd(signedIn, "answer to the sign-in", wait, where);
}

}  // namespace flowtest
