#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/model/ReplyModels.h"
#include "core/service/HttpTransport.h"
#include "core/service/SessionRenewal.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NoDestructor.h"

class UserProfile;

// The one client of the operator's interface server: one operation per command word, each sending
// the common parameters, the command word and its own parameters in a request envelope, and the
// avatar uploads.
//
// Every operation returns at once; the request runs on a worker of kit::globalQueue(), and the
// callbacks run there too, never on the main thread. Exactly one callback runs per request, except
// for the list commands, which report every element that does not fit its model through the
// failure callback and then still call success with the rest. Unset callbacks are skipped.
//
// One session rule holds for every request, commands and uploads alike (runExchange is its one
// place). A request goes in the session it was asked in (UserProfile::sessionSerial) or not at all:
// it takes that session's token as it goes, and once that session has ended before it could go it
// is not sent (never with the next session's token), and failure hears kSessionChangedCode. Its
// answer acts only in that session: when the session has ended by the time the answer comes (a
// sign-out, an expiry, a sign-in of the same or another number), nothing of it acts: no reply side
// effect on the profile (message count, beans), no success, no expiry handling; failure alone
// hears kSessionChangedCode, once, whatever the answer was (a success, a refusal, an expiry, a
// network failure). The callbacks run inside a SessionScope of that session, so what they do later
// acts in it only: MainThread drops the calls they carry to the main thread once it has ended
// (with them any error a screen would show), and the profile takes no write for it. The session's
// own commands (the sign-in and its renewal, the sign-out) and the sign-in's code request are
// outside the binding and keep their own.
//
// Result codes 1006 and 1008 (the session expired), to a command or an upload, reach the failure
// callback first; then each such reply read while its session is held queues a handler of its own
// on the main queue, which clears the local session, shows the expiry text over the window and
// presents a sign-in screen through the registered SessionUI (the platform refuses one over a
// sign-in screen that is up, so the user sees one). A reply read after its session ended (by an
// earlier expired reply's handler, say) does neither again. While the stored session is owed a
// renewal (SessionRenewal), an expired reply to a request of that session waits for the renewal
// instead and the request goes once more with the renewed session; only a refused renewal ends
// the session as above.
class WebService {
public:
  using Failure = std::function<void(const kit::Error& error)>;
  using Done = std::function<void()>;
  using PayloadSuccess = std::function<void(const QVariant& payload)>;
  // A success reply as its caller may show it: the payload, and the reply's own description
  // ("respDesc"; none when it is missing, not a text, empty or only blanks). A screen that shows the
  // server's words reads them here, from its own answer: respDesc() is whichever reply was read
  // last, by any request.
  struct Answer {
    QVariant payload;
    std::optional<QString> description;
    // The reply's count of unread messages ("msgCount"), which every reply leaves in the profile.
    qint64 unread = 0;
  };
  using AnswerSuccess = std::function<void(const Answer& answer)>;
  template <class M>
  using ModelSuccess = std::function<void(const M& model)>;
  // A list of records with the payload's paging values after it.
  template <class M>
  using PagedListSuccess =
      std::function<void(const std::vector<M>& list, qint64 pageNo, qint64 totalPages, qint64 totalCount)>;
  // A whole-payload model with the payload's paging values after it.
  template <class M>
  using PagedModelSuccess = std::function<void(const M& model, qint64 pageNo, qint64 totalPages, qint64 totalCount)>;

  // The domain of the client's own failures (unreadable replies, image-code failures, uploads).
  static inline const QString kResponseErrorDomain = QStringLiteral("WebService response");
  // The code of kResponseErrorDomain for a reply that cannot be read as the server's reply: it
  // cannot be deciphered, is no JSON object, or carries no result code.
  static constexpr long kUnreadableReplyCode = -2;
  // What the user reads of it; the technical reason goes to the log (kUnparsableText for a reply
  // that cannot be deciphered or is no object, the JSON reader's own text for one that is no JSON).
  static inline const QString kUnreadableReplyText = QStringLiteral("返回数据错误");
  static inline const QString kUnparsableText = QStringLiteral("Response can't be parsed!");
  // The domain of an HTTP status outside 200-299 (the status is the code), and the text it shows.
  static inline const QString kHttpErrorDomain = QStringLiteral("Http response");
  static inline const QString kHttpErrorText = QStringLiteral("无法连接到服务器,请检查网络或稍后再试");

  // The failure an HTTP status means, or none for 200-299. A status outside that range is an
  // answer of whatever stands between the app and the server (a gateway, a proxy, a portal) or of
  // the server's web front, never a reply of the interface, whatever its body says.
  [[nodiscard]] static std::optional<kit::Error> httpStatusError(long status);
  // The error of a reply that cannot be read (kUnreadableReplyCode).
  [[nodiscard]] static kit::Error unreadableReplyError();
  // Whether a failure is the client's own (a transport failure, an HTTP status, a reply it cannot
  // read, its own negative codes) rather than a result code the server answered with: only the
  // server's code says anything about what the request named.
  [[nodiscard]] static bool isClientFailure(const kit::Error& error);
  // What a caller gets for a reply whose payload does not fit the model it expects: the mapper's
  // domain and code, and kUnreadableReplyText for the user to read. The mapper's own text, what it
  // expected and where go to the log, here.
  [[nodiscard]] static kit::Error replyModelError(const ModelError& error);
  // The reply's result code ("respCode"): a number, or a text that starts with one. None when it
  // is missing or holds anything else: such a body is not the server's reply.
  [[nodiscard]] static std::optional<qint64> resultCode(const QVariantMap& reply);
  // Shown over the window when the server ends the session.
  static inline const QString kSessionExpiredText = QStringLiteral("您的账号可能在其它设备上登录或超时");
  // Posted on the request's worker after a successful "Logout".
  static inline const QString kLogoutNotification = QStringLiteral("LogoutNotification");
  // Posted on the request's worker after every reply with result code 0, once its success
  // callback has run: the server can be reached again. Its user info holds the command word
  // under kCommandKey (absent for a request sent without one).
  static inline const QString kRequestSucceededNotification = QStringLiteral("RequestSucceededNotification");
  static inline const QString kCommandKey = QStringLiteral("cmd");
  // The sign-in's command word: its reply makes a session rather than being a request of one.
  static inline const QString kSignInCommand = QStringLiteral("Authc");
  // The sign-out's command word: its reply ends the session it was sent for, by its own rule.
  static inline const QString kSignOutCommand = QStringLiteral("Logout");

  // The shared client, made on first use with the configured server address.
  static WebService& sharedInstance();

  // ---- Addresses ----
  [[nodiscard]] QString serverAddress() const;
  // Stores the address and rebuilds both interface URLs from it.
  void setServerAddress(const QString& address);
  [[nodiscard]] QString spiUrl() const;
  [[nodiscard]] QString uploadUrl() const;

  // The "respDesc" of the last reply read, by any request; none when that one was missing, not a
  // text or blank. No caller reads it for the text of its own answer (see Answer).
  [[nodiscard]] std::optional<QString> respDesc() const;
  void setRespDesc(const std::optional<QString>& value);

  // ---- The common request path ----

  // The 13 common parameters, read afresh (profile token and number, device identifier).
  [[nodiscard]] QVariantMap commonParam() const;
  // Writes the parameters as pretty-printed JSON, enciphers them and POSTs the envelope; blocks
  // until the server answers. The reply bytes, or none with *error set.
  [[nodiscard]] std::optional<QByteArray> syncPostBodyToUrlStr(const QString& url, const QVariantMap& parameters,
                                                               kit::Error* error);
  // Queues one request: the common parameters, then "cmd" (unless none), then the caller's members.
  void commonAsyncRequestCmd(const std::optional<QString>& cmd, const QVariantMap& parameters, PayloadSuccess success,
                             Failure failure);
  // The same, with the reply's description beside the payload.
  void commonAsyncRequestCmd(const std::optional<QString>& cmd, const QVariantMap& parameters, AnswerSuccess success,
                             Failure failure);

  // ---- Account, home, messages, feedback (WebServiceAccount.cpp) ----

  // "SmsVcode": the payload, and the description the screen shows or takes the code from.
  void asyncGetVcode(const QString& mobile, int sendNum, AnswerSuccess success, Failure failure);
  void asyncGetVcode(const QString& mobile, int sendNum, PayloadSuccess success, Failure failure);
  // "Authc": fills the profile from the reply, then hands the reply on. A reply that holds no
  // session (an access token and the user's secret) fails as an unreadable reply and leaves the
  // profile as it was. With a code it is a sign-in, whose session takes the place of any other;
  // without one, a renewal of the session the profile holds now (asyncRenewSession).
  void asyncLoginWithvcode(const QString& vcode, const QString& secret, ModelSuccess<LoginResponse> success,
                           Failure failure);
  // "Authc" with the user's secret and no code: renews the session the profile held at `session`
  // (UserProfile::sessionSerial). Its reply is stored only while the profile still holds that
  // session; after a sign-out or another sign-in meanwhile nothing is written and failure hears
  // kSessionChangedCode.
  void asyncRenewSession(const QString& secret, quint64 session, ModelSuccess<LoginResponse> success, Failure failure);
  // The code of kResponseErrorDomain for an answer (a renewal's too) whose request's session was no
  // longer held when it came: it says nothing about the session held now, and nothing of it acts.
  static constexpr long kSessionChangedCode = -4;
  [[nodiscard]] static kit::Error sessionChangedError();
  void asyncHomePageWithisNew(qint64 isNew, ModelSuccess<homeModel> success, Failure failure);
  void asyncRequestCustomerInfoPostWithName(const QString& nickName, const QString& realName, qint64 sex,
                                            const QString& birthday, const QString& qq, const QString& email,
                                            const QString& school, const QString& userLike, qint64 constellId,
                                            qint64 zodiacId, qint64 jobTypeId, qint64 provinceId, qint64 cityId,
                                            const QString& address, const QString& contactNumber, Done success,
                                            Failure failure);
  // "CustomerDetail": the payload's "userInfo".
  void asyncRequstCustomerDetailWithCDM(ModelSuccess<UserMsgInfoModel> success, Failure failure);
  void asyncReqeutCustomerFeedbackListPageNo(qint64 pageNo, PagedModelSuccess<CustomerFeedbackPost> success,
                                             Failure failure);
  void asyncCustomerFeedbackPostaskContent(const QString& askContent, const QString& clientVersion, Done success,
                                           Failure failure);
  // "Logout": posts kLogoutNotification on success, before calling success.
  void loginoutSuccess(Done success, Failure failure);
  void asyncReqeutMessageListPageNo(qint64 pageNo, PagedModelSuccess<MessageListModel> success, Failure failure);
  void asyncBindBaiduPushChannelId(const QString& channelId, const QString& userId, Done success, Failure failure);
  void asyncMessageDeleteWithmsgId(qint64 msgId, Done success, Failure failure);
  void asyncMessageReadAllPostWithmsgId(qint64 msgId, Done success, Failure failure);
  void asyncMessageDetailWithmsgId(qint64 msgId, ModelSuccess<MessageListElements> success, Failure failure);
  // "MessagePushScore": the description is what the claim's success shows.
  void asyncMessagePushScoreWithmsgId(qint64 msgId, AnswerSuccess success, Failure failure);

  // ---- Data-plan products and coupons (WebServiceProducts.cpp) ----

  void asyncRequestFlowCenterWithCategoryId(qint64 categoryId, ModelSuccess<FlowListModel> success, Failure failure);
  void asyncRequestOrderFlowScore(std::function<void(qint64 orderScore, qint64 monthScore, qint64 receiveId)> success,
                                  Failure failure);
  void asyncRequestOrderFlowScorePost(Done success, Failure failure);
  void asyncRequestFlowOrderStorePostWithReceiveId(qint64 receiveId, Done success, Failure failure);
  void asyncRequestFlowOrderDetailWithID(qint64 id, qint64 msgId, ModelSuccess<FlowOrderDetailModel> success,
                                         Failure failure);
  void asyncRequestFlowExchangeDetailWithID(qint64 id, qint64 msgId, ModelSuccess<FlowExchangeDetailModel> success,
                                            Failure failure);
  void asyncRequetFlowTradingHistoryListWithId(qint64 id, qint64 optType, qint64 pageNo,
                                               PagedListSuccess<FlowTradingHistoryModel> success, Failure failure);
  // "FlowPay": the payload's "adInfo" as a model, then its "flowUrl" unchanged.
  void asyncReqeustFlowPayWithCmd(std::function<void(const AdInfoModel& adInfo, const QVariant& flowUrl)> success,
                                  Failure failure);
  void asyncRequstFlowOrderValidateWithFlowId(
      qint64 flowId, std::function<void(const QVariant& imageData, qint64 isDisplay, qint64 verifyType)> success,
      Failure failure);
  using CardSuccess = std::function<void(const QVariant& number, const QVariant& password, const QVariant& desc)>;
  void asyncRequstFlowOrderPostWithFlowId(qint64 flowId, const QString& authCode, qint64 verifyType, qint64 relationId,
                                          CardSuccess success, Failure failure);
  void asyncRequstFlowExchangePostWithFlowId(qint64 flowId, CardSuccess success, Failure failure);
  // "DiscountProductList": the records of the payload's "agioList".
  void asyncRequetDiscountProductListWithagioType(qint64 agioType,
                                                  std::function<void(const std::vector<AgioListModel>&)> success,
                                                  Failure failure);
  void asyncRequetDiscountAccessNumWithagioID(qint64 agioId, Done success, Failure failure);
  void asyncRequetAgioPraiseagioID(qint64 agioId, Done success, Failure failure);
  void asyncFlowDetailPagesuccess(ModelSuccess<FlowQueryNewModel> success, Failure failure);
  void asyncFlowTicketPagesuccess(ModelSuccess<TicketListNewModel> success, Failure failure);
  void asyncTicketUsePageticketId(qint64 ticketId, qint64 useType, const QString& sendMobile, Done success,
                                  Failure failure);

  // ---- Earning and sharing (WebServiceEarn.cpp) ----

  void asyncRequetPlayHomeWithCmd(ModelSuccess<PlayHomeModel> success, Failure failure);
  void asyncReqeutPlayListWithDoType(qint64 doType, qint64 pageNo, PagedListSuccess<FollowListModel> success,
                                     Failure failure);
  // "PlayBind": the payload (the invitation text for the SMS).
  void asyncRequestPlayBindWithplayId(const QString& playId, qint64 doType, const QString& toMobile,
                                      PayloadSuccess success, Failure failure);
  void asyncRequestPlayFromListWithdoType(
      qint64 doType, qint64 pageNo,
      std::function<void(qint64 allCount, qint64 monthCount, qint64 weekCount, const PlayInfo& playInfo)> success,
      Failure failure);
  // "PlayToList": the task kind is not sent; the server lists all of the user's own tasks.
  void asyncReqeutPlayToListWithDoType(qint64 doType, qint64 pageNo, PagedListSuccess<PlayToListModel> success,
                                       Failure failure);
  void asyncRequetPlaySmsSendWithMoblie(const QString& toMobile, Done success, Failure failure);
  void asyncReqeustShareList410WithPageNo(qint64 pageNo, ModelSuccess<ShareListModel> success, Failure failure);
  // "ShareWayList": "sourceCode" as unsigned and "objId" cut to 32 bits.
  void ShareTypeListWithSourceCode(quint64 sourceCode, qint64 objId, ModelSuccess<ShareTypeListResponse> success,
                                   Failure failure);
  // "ShareRecordPost": "objId" cut to 32 bits; an absent name or account travels as "(null)".
  void ShareRecordSaveWithObjId(qint64 objId, const std::optional<QString>& objName, qint64 sourceCode,
                                qint64 shareTypeId, qint64 shareConfigId, const std::optional<QString>& account,
                                qint64 type, PayloadSuccess success, Failure failure);
  void asyncDailySignInfosuccess(ModelSuccess<DailySignInfo> success, Failure failure);
  void asyncDailySignPostsuccess(ModelSuccess<DailySignPostModel> success, Failure failure);
  void asyncReqeutCustomerScoreHistoryPageNo(qint64 pageNo, PagedModelSuccess<CustomerScoreHistoryModel> success,
                                             Failure failure);

  // ---- Avatar upload (WebServiceUpload.cpp) ----

  // The text's UTF-8 bytes as lowercase hex, two digits per byte; empty for none or empty.
  [[nodiscard]] static QString hexStringFromString(const std::optional<QString>& text);
  // Base64 in lines of 64 characters separated by CR LF (the upload body's form, and the copy of
  // the avatar the profile keeps).
  [[nodiscard]] static QByteArray base64Lines(const QByteArray& data);
  // The plain upload body: "2", the token field's length, the token as hex, the PNG in Base64 lines.
  [[nodiscard]] static QByteArray avatarUploadBody(const std::optional<QString>& accessToken,
                                                   const QByteArray& pngData);
  // Sends the avatar (PNG bytes) to the upload URL, not enciphered, with the token of the session
  // it goes in. Result codes 0 and 10 succeed with the reply's "data" (the new avatar's address);
  // the session rule above applies as to a command, 1006 and 1008 included.
  void submmitUserHeaderImg(const QByteArray& pngData, PayloadSuccess success, Failure failure);
  // POSTs the body (up to its first zero byte) and returns the response whatever its HTTP status;
  // none on a transport error.
  [[nodiscard]] std::optional<HttpTransport::Response> post(const QByteArray& body, const QString& url,
                                                            kit::Error* error);
  // The multipart form upload: the body with the token itself, as the form part "params". Success
  // (result code 0) gives the payload's "id" and "imgPath"; the session rule applies as above.
  void asyncUpdateImageWithImageType(qint64 imageType, const QByteArray& pngData,
                                     std::function<void(qint64 imageId, const QString& imgPath)> success,
                                     Failure failure);

  WebService(const WebService&) = delete;
  WebService& operator=(const WebService&) = delete;

private:
  friend class kit::NoDestructor<WebService>;
  WebService();

  // commonParam and syncPostBodyToUrlStr with the given access token (none: signed out) in place
  // of the profile's.
  [[nodiscard]] QVariantMap commonParam(const std::optional<QString>& token) const;
  [[nodiscard]] std::optional<QByteArray> syncPost(const QString& url, const QVariantMap& parameters,
                                                   const std::optional<QString>& token, kit::Error* error);

  // Whether the request's answers act only in the session it went out in: all but the session's
  // own commands (sign-in and renewal, sign-out) and the sign-in's code request.
  [[nodiscard]] static bool boundToItsSession(const QString& command);
  // Hands a failure of a request bound to `boundTo` (none: to no session) to the caller, or
  // kSessionChangedCode in its place once that session has ended. True when the failure went as it is.
  static bool answerFailure(const Failure& failure, const kit::Error& error, std::optional<quint64> boundTo);

  // One readable reply of the server: its members, with the result code it carries.
  struct ServerReply {
    QVariantMap members;
    qint64 code = 0;
  };
  // One request as the session rule runs it: a command or an upload.
  struct Exchange {
    // The command word, or the upload's name: whether the request is bound to its session
    // (boundToItsSession), and what the log calls it.
    QString name;
    // Its steps are written as console lines (the command path); an upload's go to the log only.
    bool console = false;
    // Sends the request with the token of the session it goes in (none: signed out): the reply, or
    // none with *error set.
    std::function<std::optional<ServerReply>(const std::optional<QString>& token, kit::Error* error)> send;
    // What every readable reply leaves behind, success or not, written only while the request's
    // session is held (under the profile's lock); may be unset.
    std::function<void(UserProfile& profile, const ServerReply& reply)> touch;
    // The error the caller gets for a reply that is no success; none for a success.
    std::function<std::optional<kit::Error>(const ServerReply& reply)> refusal;
    // Hands a success to the caller.
    std::function<void(const ServerReply& reply)> success;
    Failure failure;
  };
  // An upload's reply: a JSON object with a result code, or none with *error set (an HTTP status
  // outside 200-299, or a body that is no such object).
  [[nodiscard]] static std::optional<ServerReply> readUploadReply(const HttpTransport::Response& response,
                                                                  kit::Error* error);
  // What the session rule and the log call either upload.
  static inline const QString kAvatarUploadName = QStringLiteral("AvatarUpload");
  // Queues the exchange on a worker, asked in the session held now.
  void queue(std::shared_ptr<const Exchange> exchange);
  // The session rule for one sending of a request asked in the session `askedIn`, on a worker.
  // `resending`: it goes once more after that session's renewal; an expired reply to a first
  // sending may wait for the renewal owed to it.
  void runExchange(const std::shared_ptr<const Exchange>& exchange, quint64 askedIn, bool resending);
  // An expired request that waited for the session's renewal: sent once more after a renewal,
  // failed otherwise (with the renewal's error when the session stands).
  void afterRenewal(SessionRenewal::Event outcome, const kit::Error& why,
                    const std::shared_ptr<const Exchange>& exchange, const kit::Error& refused, quint64 session,
                    std::optional<quint64> boundTo);
  // On the main queue: clears the session the expired request was sent with
  // (UserProfile::sessionSerial), shows the expiry text and presents the sign-in screen; nothing
  // when a session signed in after that one is held.
  void sessionExpiredHandler(quint64 session);
  // "Authc" with a code (a sign-in) or renewing the given session.
  void signIn(const QString& vcode, const QString& secret, std::optional<quint64> renewing,
              ModelSuccess<LoginResponse> success, Failure failure);

  mutable std::mutex mutex_;
  QString serverAddress_;
  QString SPIUrl_;
  QString uploadUrl_;
  std::optional<QString> respDesc_;
};
