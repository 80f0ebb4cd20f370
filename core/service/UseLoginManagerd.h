#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "core/model/AccountModels.h"
#include "platform/foundation/Error.h"

class UserProfile;
namespace kit {
class ViewController;
}

// The session manager: what the app does with the sign-in state. Class operations only; the state
// lives in the user profile and in three user-defaults keys.
class UseLoginManagerd {
public:
  // The user-defaults keys that belong to the local session: the message centre's deleted and
  // read lists and the home screen's last pop-up advertisement.
  static inline const QStringList kSessionDefaultsKeys{QStringLiteral("MsgDeleArray"), QStringLiteral("MsgReadArray"),
                                                       QStringLiteral("PopAdAddress")};

  // Posted once a local session has been cleared (whatever cleared it: the settings' sign-out, an
  // expired session, a refused renewal), on the thread that cleared it and before anything else
  // hears of it: what belongs to the session (the push stream) ends with it.
  static inline const QString kSignedOutNotification = QStringLiteral("UseLoginManagerdSignedOutNotification");

  // Signed in: the profile holds an access token (an empty one counts).
  [[nodiscard]] static bool isLogin();

  // The one way the profile's session is replaced, by a sign-in's or by none: clears the local
  // session (as setToLogoutWithoutRequest says: whatever a sign-out clears, a sign-in over a
  // session clears too), runs `steps` (the setters that store the new session; may be empty) and
  // moves the profile on to a new session (UserProfile::beginSession) as one step, in which the
  // objects that outlive sessions are told to forget the account before (AccountEnd), then tells
  // SessionRenewal, whose renewal under way and waiting requests belong to the session before. With
  // `held`, only while the profile still holds that session (UserProfile::sessionSerial); false when
  // it did nothing. From then on no answer to a request of the session before acts (SessionScope).
  static bool replaceSession(std::optional<quint64> held, const std::function<void(UserProfile&)>& steps);

  // Clears the local session without asking the server (replaceSession with no new session):
  // removes the session's user-defaults keys, then sets the profile's user record, access token and
  // phone number to none and its unread flag and message counts to 0, each written through. The
  // new-user flag, invitation code, prefixes, gift address and ios_status stay. The profile steps
  // run as one, so a sign-in on another thread never interleaves with them.
  static void setToLogoutWithoutRequest();
  // The same for an answer about the session `session` (UserProfile::sessionSerial when its
  // request went out): it clears only while the profile still holds that session, so an answer
  // that comes after a sign-out or another sign-in leaves the newer state alone. False when it
  // did nothing.
  static bool setToLogoutWithoutRequest(quint64 session);

  // ---- Signing out with the server, and the sign-in screen ----

  using LoginSuccess = std::function<void(const LoginResponse& response)>;
  using LoginCanceled = std::function<void()>;
  using LoginFailure = std::function<void(const kit::Error& error)>;
  using Finish = std::function<void()>;

  // Sends "Logout"; on success clears the local session it was sent for (on the request's
  // worker), unless another took its place meanwhile. A failure leaves the session as it is and
  // reports nothing.
  static void loginOutrequest();
  // The same, then calls finish after clearing; finish is not called on failure.
  static void loginOutrequestWithBlock(Finish finish);
  static void logoutWithFinish(Finish finish);
  // Sends "Logout" for the session held now. On success, on the request's worker, clears that
  // session unless another took its place meanwhile, then tells signedOut whether it cleared it;
  // a failure goes to failure, with the session as it is.
  using SignedOut = std::function<void(bool cleared)>;
  static void signOut(SignedOut signedOut, LoginFailure failure);

  // Signed in: hands success, on a later turn of the main queue, a sign-in reply made from the
  // stored user record and token (nothing happens without a success callback). Signed out:
  // presents the sign-in screen on the controller, and each of its callbacks reaches the given one
  // on a later turn of the main queue. Main thread only.
  static void checkToLoginWithBaseController(const std::shared_ptr<kit::ViewController>& controller,
                                             LoginSuccess successed, LoginCanceled canceled, LoginFailure failure);
  // Presents a new sign-in screen carrying the three callbacks (each may be unset) on the
  // controller, modally and animated, through the shell's SessionUI. Main thread only.
  static void presentInCtrl(const std::shared_ptr<kit::ViewController>& controller, LoginSuccess loginSuccess,
                            LoginCanceled canceled, LoginFailure failure);
};
