// WebService commands of the account, the home page, messages, feedback and the push binding.
#include "core/log/ConsoleLine.h"
#include "core/profile/UserProfile.h"
#include "core/secrets/SecretMask.h"
#include "core/service/UseLoginManagerd.h"
#include "core/service/WebService.h"
#include "core/service/WebServiceReplies.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

using namespace webservice_detail;

namespace {

// The session fields of a sign-in reply, stored in the order the profile expects them: the number
// first, the token in the middle (from then on new requests carry it), the in-memory status last.
void fillProfile(UserProfile& profile, const LoginResponse& response) {
  profile.setMobile(response.userInfo.mobile);
  // The profile gets its own immutable UserInfo built from the reply's copy, held by shared
  // pointer, so later readers can share it without the reply staying alive.
  profile.setUserInfo(std::make_shared<const UserInfo>(response.userInfo));
  profile.setAccessToken(response.accessToken);
  profile.setInviteCode(response.inviteCode);
  profile.setMobiPrefix(response.mobiPrefix);
  profile.setUnicPrefix(response.unicPrefix);
  profile.setCdmaPrefix(response.cdmaPrefix);
  profile.setIpPrefix(response.ipPrefix);
  profile.setIsNewUser(response.isNew);
  profile.setIos_status(response.sysConfigList.ios_status);
}

// Stores the reply's session. A sign-in (no session renewed) starts a new one in place of any
// other, clearing first what the account before kept, as a sign-out does
// (UseLoginManagerd::replaceSession); a renewal writes only while the session it renews is still
// held. False when nothing was written. The reply's unread count is the new account's: it is written
// again after the clearing, which took the one the reply itself had left.
bool storeSession(const LoginResponse& response, qint64 unread, std::optional<quint64> renewing) {
  // The lambda captures the reply and the unread count by reference, so it has to run before
  // storeSession returns; its result is the bool the session call gives back.
  const auto fill = [&](UserProfile& profile) {
    fillProfile(profile, response);
    // The unread count comes from the Answer that carried the reply, not from LoginResponse, and
    // goes in after fillProfile so nothing in the fill overwrites it.
    profile.setMsgCount_dan(unread);
  };
  // A renewal passes the serial taken when it started. If that session was signed out or replaced
  // meanwhile, performForSession writes nothing and returns false.
  if (renewing) return UserProfile::sharedInstance().performForSession(*renewing, fill);
  return UseLoginManagerd::replaceSession(std::nullopt, fill);
}

// A session is its access token (what requests carry) and the user's secret (what renews it).
bool carriesSession(const LoginResponse& response) {
  // Both halves must hold. A token that is present but only whitespace, such as " \n", trims to
  // empty and counts as no session. An empty secret fails too, even with a good token.
  return response.accessToken && !kit::text::trimWhitespaceAndNewlines(*response.accessToken).isEmpty() &&
         !response.userInfo.secret.isEmpty();
}

}  // namespace

// Adapts a payload-only callback to the Answer overload, dropping the Answer's other fields such
// as its unread count. A null success is tolerated and the reply is then ignored.
void WebService::asyncGetVcode(const QString& mobile, int sendNum, PayloadSuccess success, Failure failure) {
  asyncGetVcode(mobile, sendNum, AnswerSuccess([success = std::move(success)](const Answer& answer) {
                  if (success) success(answer.payload);
                }),
                std::move(failure));
}

void WebService::asyncGetVcode(const QString& mobile, int sendNum, AnswerSuccess success, Failure failure) {
  // sendNum is widened to qlonglong so the map holds a 64-bit integer like the other numeric
  // parameters.
  const QVariantMap parameters{{QStringLiteral("mobile"), mobile}, {QStringLiteral("sendNum"), qlonglong(sendNum)}};
  commonAsyncRequestCmd(QStringLiteral("SmsVcode"), parameters, std::move(success),
                        [failure = std::move(failure)](const kit::Error& error) {
                          // The error is logged through SecretMask::describeError before the
                          // caller's failure sees the original error.
                          ConsoleLine::write(QStringLiteral("failed with error: %@"), SecretMask::describeError(error));
                          report(failure, error);
                        });
}

void WebService::asyncLoginWithvcode(const QString& vcode, const QString& secret, ModelSuccess<LoginResponse> success,
                                     Failure failure) {
  // An empty vcode means renewing rather than signing in. The serial is read now, so a sign-out or
  // new sign-in before the reply arrives makes storeSession refuse it, and the failure gets
  // sessionChangedError.
  if (vcode.isEmpty()) {
    asyncRenewSession(secret, UserProfile::sharedInstance().sessionSerial(), std::move(success), std::move(failure));
    return;
  }
  // A non-empty vcode is a fresh sign-in: no serial, so storeSession replaces whatever session is
  // held.
  signIn(vcode, secret, std::nullopt, std::move(success), std::move(failure));
}

void WebService::asyncRenewSession(const QString& secret, quint64 session, ModelSuccess<LoginResponse> success,
                                   Failure failure) {
  // Both keys are always sent, so a renewal reaches the server as the sign-in command with an
  // empty vcode.
  signIn(QString(), secret, session, std::move(success), std::move(failure));
}

void WebService::signIn(const QString& vcode, const QString& secret, std::optional<quint64> renewing,
                        ModelSuccess<LoginResponse> success, Failure failure) {
  const QVariantMap parameters{{QStringLiteral("vcode"), vcode}, {QStringLiteral("secret"), secret}};
  // failure is copied, not moved, because the same callback is also passed as the request's own
  // failure on the last line.
  auto signedIn = [success = std::move(success), failure, renewing](const Answer& answer) {
    const QVariant& payload = answer.payload;
    // Only a reply that holds a session replaces the stored one: anything else says nothing
    // about it (a gateway's or a broken server's answer) and must not sign the user out.
    ModelResult<LoginResponse> filled = ModelMapper::fill<LoginResponse>(payload);
    if (!filled.ok() || !carriesSession(filled.value())) {
      // The log tells the two cases apart: the mapper's error description, or a reply that mapped
      // but lacks a token or secret.
      ConsoleLine::write(QStringLiteral("the sign-in reply carries no session: %@"),
                         filled.ok() ? QStringLiteral("no token or secret") : filled.error().description);
      // The caller gets a single unreadableReplyError for both cases rather than the mapper's
      // error.
      report(failure, unreadableReplyError());
      return;
    }
    // The session is stored before success runs, so the caller's callback already sees the filled
    // profile.
    if (!storeSession(filled.value(), answer.unread, renewing)) {
      ConsoleLine::write(QStringLiteral("the renewal's reply came after its session was signed out or replaced"));
      report(failure, sessionChangedError());
      return;
    }
    // On success the caller gets the mapped reply as well as the stored profile.
    if (success) success(filled.value());
  };
  commonAsyncRequestCmd(kSignInCommand, parameters, std::move(signedIn), failure);
}

void WebService::asyncHomePageWithisNew(qint64 isNew, ModelSuccess<homeModel> success, Failure failure) {
  // The same failure is handed to modelOf and to the request, which is why it is copied here
  // rather than moved.
  commonAsyncRequestCmd(QStringLiteral("Home"), {{QStringLiteral("isNew"), ld(isNew)}},
                        modelOf<homeModel>(std::move(success), failure), failure);
}

void WebService::asyncRequestCustomerInfoPostWithName(const QString& nickName, const QString& realName, qint64 sex,
                                                      const QString& birthday, const QString& qq, const QString& email,
                                                      const QString& school, const QString& userLike, qint64 constellId,
                                                      qint64 zodiacId, qint64 jobTypeId, qint64 provinceId,
                                                      qint64 cityId, const QString& address,
                                                      const QString& contactNumber, Done success, Failure failure) {
  // All fifteen fields are always sent, empty strings included. The numeric ids go through the
  // same wrapper as the other integer parameters here.
  const QVariantMap parameters{
      {QStringLiteral("nickName"), nickName},
      {QStringLiteral("realName"), realName},
      {QStringLiteral("sex"), ld(sex)},
      {QStringLiteral("birthday"), birthday},
      {QStringLiteral("qq"), qq},
      {QStringLiteral("email"), email},
      {QStringLiteral("school"), school},
      {QStringLiteral("userLike"), userLike},
      {QStringLiteral("constellId"), ld(constellId)},
      {QStringLiteral("zodiacId"), ld(zodiacId)},
      {QStringLiteral("jobTypeId"), ld(jobTypeId)},
      {QStringLiteral("provinceId"), ld(provinceId)},
      {QStringLiteral("cityId"), ld(cityId)},
      {QStringLiteral("address"), address},
      {QStringLiteral("contactNumber"), contactNumber},
  };
  // Done takes no arguments, so the reply body never reaches the caller; only completion does.
  commonAsyncRequestCmd(QStringLiteral("CustomerInfoPost"), parameters, nothing(std::move(success)),
                        std::move(failure));
}

void WebService::asyncRequstCustomerDetailWithCDM(ModelSuccess<UserMsgInfoModel> success, Failure failure) {
  // Unlike the other model commands here, modelOf is also given the key userInfo.
  commonAsyncRequestCmd(QStringLiteral("CustomerDetail"), {},
                        modelOf<UserMsgInfoModel>(std::move(success), failure, QStringLiteral("userInfo")), failure);
}

void WebService::asyncReqeutCustomerFeedbackListPageNo(qint64 pageNo, PagedModelSuccess<CustomerFeedbackPost> success,
                                                       Failure failure) {
  // pageNo is sent as given, and the page's elements are mapped as CustomerFeedbackPost.
  commonAsyncRequestCmd(QStringLiteral("CustomerFeedbackList"), {{QStringLiteral("pageNo"), ld(pageNo)}},
                        pagedModelOf<CustomerFeedbackPost>(std::move(success), failure), failure);
}

void WebService::asyncCustomerFeedbackPostaskContent(const QString& askContent, const QString& clientVersion,
                                                     Done success, Failure failure) {
  const QVariantMap parameters{{QStringLiteral("askContent"), askContent},
                               {QStringLiteral("clientVersion"), clientVersion}};
  commonAsyncRequestCmd(QStringLiteral("CustomerFeedbackPost"), parameters, nothing(std::move(success)),
                        std::move(failure));
}

void WebService::loginoutSuccess(Done success, Failure failure) {
  // The payload is ignored. Only a successful reply posts kLogoutNotification, and it is posted
  // before the caller's success runs; on failure only the caller's failure hears of it.
  auto loggedOut = [success = std::move(success)](const QVariant&) {
    kit::NotificationCenter::defaultCenter().post(kLogoutNotification);
    if (success) success();
  };
  commonAsyncRequestCmd(kSignOutCommand, {}, std::move(loggedOut), std::move(failure));
}

void WebService::asyncReqeutMessageListPageNo(qint64 pageNo, PagedModelSuccess<MessageListModel> success,
                                              Failure failure) {
  // The same paging pattern as the feedback list, with elements mapped as MessageListModel.
  commonAsyncRequestCmd(QStringLiteral("MessageList"), {{QStringLiteral("pageNo"), ld(pageNo)}},
                        pagedModelOf<MessageListModel>(std::move(success), failure), failure);
}

void WebService::asyncBindBaiduPushChannelId(const QString& channelId, const QString& userId, Done success,
                                             Failure failure) {
  // The server keys differ from the argument names: channelId is sent as channel and userId as
  // machine.
  const QVariantMap parameters{{QStringLiteral("channel"), channelId}, {QStringLiteral("machine"), userId}};
  commonAsyncRequestCmd(QStringLiteral("CustomerPushAccountPost"), parameters, nothing(std::move(success)),
                        std::move(failure));
}

void WebService::asyncMessageDeleteWithmsgId(qint64 msgId, Done success, Failure failure) {
  // The reply body is dropped; Done only reports that the delete completed.
  commonAsyncRequestCmd(QStringLiteral("MessageDelete"), {{QStringLiteral("msgId"), ld(msgId)}},
                        nothing(std::move(success)), std::move(failure));
}

void WebService::asyncMessageReadAllPostWithmsgId(qint64 msgId, Done success, Failure failure) {
  // Unlike the other message commands here, this one sends msgId under the key id.
  commonAsyncRequestCmd(QStringLiteral("MessageReadAllPost"), {{QStringLiteral("id"), ld(msgId)}},
                        nothing(std::move(success)), std::move(failure));
}

void WebService::asyncMessageDetailWithmsgId(qint64 msgId, ModelSuccess<MessageListElements> success, Failure failure) {
  // The detail reply is mapped as a single MessageListElements, and failure is shared with modelOf
  // as in the other model commands.
  commonAsyncRequestCmd(QStringLiteral("MessageDetail"), {{QStringLiteral("msgId"), ld(msgId)}},
                        modelOf<MessageListElements>(std::move(success), failure), failure);
}

void WebService::asyncMessagePushScoreWithmsgId(qint64 msgId, AnswerSuccess success, Failure failure) {
  // success receives the whole Answer, payload and all, with no model mapping.
  commonAsyncRequestCmd(QStringLiteral("MessagePushScore"), {{QStringLiteral("msgId"), ld(msgId)}}, std::move(success),
                        std::move(failure));
}
