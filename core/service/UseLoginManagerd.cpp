#include "core/service/UseLoginManagerd.h"

#include "core/profile/UserProfile.h"
#include "core/service/AccountEnd.h"
#include "core/service/SessionRenewal.h"
#include "core/service/SessionUI.h"
#include "core/service/WebService.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

bool UseLoginManagerd::isLogin() { return UserProfile::sharedInstance().accessToken().has_value(); }

namespace {

// What the device keeps of the account that ends: the local session's keys and fields, cleared
// the same way at every sign-out and every sign-in (one over a session too). The caller holds the
// profile's lock.
void clearSession(UserProfile& profile) {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  for (const QString& key : UseLoginManagerd::kSessionDefaultsKeys) {
    defaults.removeObjectForKey(key);
  }
  profile.setUserInfo(nullptr);
  profile.setAccessToken(std::nullopt);
  profile.setUnReadMessageCount(0);
  // The unread counts were the account's: the home's message dot must not show them to the next.
  profile.setMsgCount_dan(0);
  profile.setMsgCount_qun(0);
  profile.setMobile(std::nullopt);
}

// After the profile's lock is let go: the observers may take locks of their own.
void announceSignOut() { kit::NotificationCenter::defaultCenter().post(UseLoginManagerd::kSignedOutNotification); }

}  // namespace

bool UseLoginManagerd::replaceSession(std::optional<quint64> held, const std::function<void(UserProfile&)>& steps) {
  auto replace = [&steps](UserProfile& profile) {
    clearSession(profile);
    if (steps) steps(profile);
    profile.beginSession();
    // Under the profile's lock: no request of the new session has read it yet, so none of its
    // answers reaches the main queue before the objects that outlive sessions have forgotten the
    // account before.
    AccountEnd::take();
  };
  UserProfile& profile = UserProfile::sharedInstance();
  if (!held) {
    profile.performAtomically(replace);
  } else if (!profile.performForSession(*held, replace)) {
    return false;
  }
  SessionRenewal::sharedInstance().sessionReplaced();
  return true;
}

void UseLoginManagerd::setToLogoutWithoutRequest() {
  replaceSession(std::nullopt, nullptr);
  announceSignOut();
}

bool UseLoginManagerd::setToLogoutWithoutRequest(quint64 session) {
  if (!replaceSession(session, nullptr)) {
    kit::log(QStringLiteral("the answer came for a session that is no longer held: nothing cleared"));
    return false;
  }
  announceSignOut();
  return true;
}

void UseLoginManagerd::loginOutrequest() { loginOutrequestWithBlock(nullptr); }

void UseLoginManagerd::loginOutrequestWithBlock(Finish finish) {
  signOut(
      [finish = std::move(finish)](bool) {
        if (finish) finish();
      },
      [](const kit::Error&) {});
}

void UseLoginManagerd::signOut(SignedOut signedOut, LoginFailure failure) {
  const quint64 session = UserProfile::sharedInstance().sessionSerial();
  WebService::sharedInstance().loginoutSuccess(
      [session, signedOut = std::move(signedOut)] {
        const bool cleared = setToLogoutWithoutRequest(session);
        if (signedOut) signedOut(cleared);
      },
      std::move(failure));
}

void UseLoginManagerd::logoutWithFinish(Finish finish) {
  loginOutrequestWithBlock([finish = std::move(finish)] {
    if (finish) finish();
  });
}

void UseLoginManagerd::checkToLoginWithBaseController(const std::shared_ptr<kit::ViewController>& controller,
                                                      LoginSuccess successed, LoginCanceled canceled,
                                                      LoginFailure failure) {
  if (isLogin()) {
    if (!successed) return;
    kit::mainQueue().async([successed = std::move(successed)] {
      UserProfile& profile = UserProfile::sharedInstance();
      LoginResponse response{};
      if (const auto user = profile.userInfo()) response.userInfo = *user;
      response.accessToken = profile.accessToken();
      successed(response);
    });
    return;
  }
  // The screen calls back on the main thread; the caller hears of it on a later turn of the loop.
  LoginSuccess onSuccess;
  if (successed) {
    onSuccess = [successed = std::move(successed)](const LoginResponse& response) {
      kit::mainQueue().async([successed, response] { successed(response); });
    };
  }
  LoginCanceled onCancel;
  if (canceled) {
    onCancel = [canceled = std::move(canceled)] { kit::mainQueue().async(canceled); };
  }
  LoginFailure onFailure;
  if (failure) {
    onFailure = [failure = std::move(failure)](const kit::Error& error) {
      kit::mainQueue().async([failure, error] { failure(error); });
    };
  }
  presentInCtrl(controller, std::move(onSuccess), std::move(onCancel), std::move(onFailure));
}

void UseLoginManagerd::presentInCtrl(const std::shared_ptr<kit::ViewController>& controller, LoginSuccess loginSuccess,
                                     LoginCanceled canceled, LoginFailure failure) {
  const std::shared_ptr<SessionUI> ui = SessionUI::shared();
  if (!ui) {
    kit::log(QStringLiteral("no sign-in screen is registered"));
    return;
  }
  SessionUI::LoginCallbacks callbacks;
  callbacks.failure = std::move(failure);
  callbacks.success = std::move(loginSuccess);
  callbacks.cancel = std::move(canceled);
  ui->presentLoginScreen(controller, std::move(callbacks));
}
