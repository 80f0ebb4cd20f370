// The common request path of WebService: parameters, the enciphered POST, reply reading, the reply's
// side effects on the profile, the error values and the session expiry.
#include "core/service/WebService.h"

#include <QRegularExpression>
#include <QSysInfo>

#include "core/config/Settings.h"
#include "core/log/ConsoleLine.h"
#include "core/model/ResultCode.h"
#include "core/profile/SessionScope.h"
#include "core/profile/UserProfile.h"
#include "core/service/EncrypteWrapper.h"
#include "core/service/HttpTransport.h"
#include "core/service/SessionRenewal.h"
#include "core/service/SessionUI.h"
#include "core/service/UseLoginManagerd.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TransportFailure.h"

namespace {

const QString kSpiFormat = QStringLiteral("%1/share-interface/interface/spi.action");
const QString kUploadFormat = QStringLiteral("%1/share-interface/interface/upload.action");
// The header token and the "accessToken" parameter of a request made while signed out.
const QString kNoToken = QStringLiteral("000000000");

// The device's system version and model do not change while the app runs.
const QString& osVersion() {
  static kit::NoDestructor<QString> version(QSysInfo::productVersion());
  return *version;
}

const QString& phoneModel() {
  static kit::NoDestructor<QString> model(QSysInfo::kernelType());
  return *model;
}

// The text a reply member holds, or none when it is missing, not a text, empty or only blanks.
std::optional<QString> nonBlankText(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  const QString text = value.toString();
  if (kit::text::trimWhitespaceAndNewlines(text).isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<kit::Error> WebService::httpStatusError(long status) {
  if (status >= 200 && status <= 299) return std::nullopt;
  return kit::Error(kHttpErrorDomain, status, kHttpErrorText);
}

kit::Error WebService::unreadableReplyError() {
  return kit::Error(kResponseErrorDomain, kUnreadableReplyCode, kUnreadableReplyText);
}

bool WebService::isClientFailure(const kit::Error& error) {
  const QString domain = error.domainText();
  return domain == HttpTransport::kErrorDomain || domain == kHttpErrorDomain || domain == kResponseErrorDomain;
}

kit::Error WebService::sessionChangedError() {
  return kit::Error(kResponseErrorDomain, kSessionChangedCode, QString());
}

bool WebService::boundToItsSession(const QString& command) {
  // The sign-in's code request asks for a number, not in a session; the sign-in screen that sent it
  // stays up while a session is stored meanwhile.
  return command != kSignInCommand && command != kSignOutCommand && command != QStringLiteral("SmsVcode");
}

bool WebService::answerFailure(const Failure& failure, const kit::Error& error, std::optional<quint64> boundTo) {
  const bool held = SessionScope::holds(boundTo);
  if (failure) failure(held ? error : sessionChangedError());
  return held;
}

kit::Error WebService::replyModelError(const ModelError& error) {
  QString why = error.description;
  if (!error.detail.isEmpty()) why += QStringLiteral(" (%1)").arg(error.detail);
  if (!error.keyPath.isEmpty()) why += QStringLiteral(" at %1").arg(error.keyPath);
  ConsoleLine::write(QStringLiteral("the reply does not fit its model: %@"), why);
  return kit::Error(error.domain, error.code, kUnreadableReplyText);
}

std::optional<qint64> WebService::resultCode(const QVariantMap& reply) {
  const QVariant code = reply.value(QStringLiteral("respCode"));
  switch (code.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return kit::text::integerValue(code);
    case QMetaType::QString: {
      static const QRegularExpression leadingNumber(QStringLiteral("^\\s*[+-]?[0-9]"));
      if (!leadingNumber.match(code.toString()).hasMatch()) return std::nullopt;
      return kit::text::integerValue(code);
    }
    default: return std::nullopt;
  }
}

WebService& WebService::sharedInstance() {
  // Never destroyed: a worker may still be finishing a request while the process exits.
  static kit::NoDestructor<WebService> instance;
  return *instance;
}

WebService::WebService() { setServerAddress(Settings::shared().serverAddress()); }

QString WebService::serverAddress() const {
  std::lock_guard lock(mutex_);
  return serverAddress_;
}

void WebService::setServerAddress(const QString& address) {
  {
    std::lock_guard lock(mutex_);
    serverAddress_ = address;
    SPIUrl_ = kSpiFormat.arg(address);
    uploadUrl_ = kUploadFormat.arg(address);
  }
  // Connections kept open to the old server are of no further use.
  HttpTransport::closeIdleConnections();
}

QString WebService::spiUrl() const {
  std::lock_guard lock(mutex_);
  return SPIUrl_;
}

QString WebService::uploadUrl() const {
  std::lock_guard lock(mutex_);
  return uploadUrl_;
}

std::optional<QString> WebService::respDesc() const {
  std::lock_guard lock(mutex_);
  return respDesc_;
}

void WebService::setRespDesc(const std::optional<QString>& value) {
  std::lock_guard lock(mutex_);
  respDesc_ = value;
}

QVariantMap WebService::commonParam() const { return commonParam(UserProfile::sharedInstance().accessToken()); }

QVariantMap WebService::commonParam(const std::optional<QString>& token) const {
  const Settings& settings = Settings::shared();
  UserProfile& profile = UserProfile::sharedInstance();
  const std::optional<QString> mobile = profile.mobile();
  // Read from the keychain for every request: nothing keeps it in memory.
  const QString deviceId = CommonUtil::getGUIDFromKeychain();
  return QVariantMap{
      {QStringLiteral("appVersion"), qlonglong(settings.appVersion())},
      {QStringLiteral("osVersion"), osVersion()},
      {QStringLiteral("clientType"), qlonglong(settings.clientType())},
      {QStringLiteral("phoneModel"), phoneModel()},
      {QStringLiteral("accessToken"), token ? *token : kNoToken},
      {QStringLiteral("pageNo"), qlonglong(1)},
      {QStringLiteral("pageSize"), qlonglong(10)},
      {QStringLiteral("mobile"), mobile ? *mobile : QStringLiteral("")},
      {QStringLiteral("ismi"), QStringLiteral("")},
      {QStringLiteral("imei"), deviceId},
      {QStringLiteral("deviceId"), deviceId},
      {QStringLiteral("channelCode"), qlonglong(0)},
      {QStringLiteral("networkType"), qlonglong(1)},
  };
}

std::optional<QByteArray> WebService::syncPostBodyToUrlStr(const QString& url, const QVariantMap& parameters,
                                                           kit::Error* error) {
  return syncPost(url, parameters, UserProfile::sharedInstance().accessToken(), error);
}

std::optional<QByteArray> WebService::syncPost(const QString& url, const QVariantMap& parameters,
                                               const std::optional<QString>& token, kit::Error* error) {
  kit::Error failure;
  // A request that cannot be written or enciphered keeps its domain and code; the user reads the
  // words for an unknown failure, and the writer's or the cipher's own text goes to the log.
  auto unsendable = [error](const kit::Error& why) {
    ConsoleLine::write(QStringLiteral("failed with error: %@"), why.description);
    if (error) *error = kit::Error(why.domain, why.code, kit::transport::userText(kit::transport::Failure::Other));
  };
  const std::optional<QByteArray> json = kit::json::write(parameters, kit::json::Style::Pretty, &failure);
  if (!json) {
    unsendable(failure);
    return std::nullopt;
  }
  // The writer's UTF-8 goes into the envelope as it is.
  const std::optional<QByteArray> envelope =
      EncrypteWrapper::sharedInstance().encryptContentUtf8(*json, token, &failure);
  if (!envelope) {
    unsendable(failure);
    return std::nullopt;
  }
  std::optional<HttpTransport::Response> response = HttpTransport::post(url, *envelope, &failure);
  if (!response) {
    ConsoleLine::write(QStringLiteral("failed with error: %@"), failure.description);
    if (error) *error = failure;
    return std::nullopt;
  }
  if (std::optional<kit::Error> failed = httpStatusError(response->status)) {
    kit::log(QStringLiteral("HTTP status %1 from %2").arg(response->status).arg(url));
    if (error) *error = *failed;
    return std::nullopt;
  }
  return std::move(response->body);
}

void WebService::commonAsyncRequestCmd(const std::optional<QString>& cmd, const QVariantMap& parameters,
                                       PayloadSuccess success, Failure failure) {
  commonAsyncRequestCmd(cmd, parameters, AnswerSuccess([success = std::move(success)](const Answer& answer) {
                          if (success) success(answer.payload);
                        }),
                        std::move(failure));
}

void WebService::commonAsyncRequestCmd(const std::optional<QString>& cmd, const QVariantMap& parameters,
                                       AnswerSuccess success, Failure failure) {
  auto exchange = std::make_shared<Exchange>();
  // The caller's members win, "cmd" included.
  exchange->name = parameters.contains(QStringLiteral("cmd")) ? parameters.value(QStringLiteral("cmd")).toString()
                                                              : cmd.value_or(QString());
  exchange->console = true;
  exchange->send = [this, cmd, parameters](const std::optional<QString>& token,
                                           kit::Error* error) -> std::optional<ServerReply> {
    // 1. The merged parameter set, with the token of the session the request goes in; the reply is
    // sealed with the same token, whatever the profile holds by the time it is read.
    QVariantMap merged = commonParam(token);
    if (cmd) merged.insert(QStringLiteral("cmd"), *cmd);
    for (auto it = parameters.begin(); it != parameters.end(); ++it) merged.insert(it.key(), it.value());
    ConsoleLine::write(QStringLiteral("request parameter: %@"), merged);

    // 2. The exchange.
    const std::optional<QByteArray> replyBytes = syncPost(spiUrl(), merged, token, error);
    if (!replyBytes) {
      ConsoleLine::write(QStringLiteral("failed with error: %@"), error->description);
      return std::nullopt;
    }

    // 3. The reply envelope, then its JSON.
    const std::optional<QByteArray> plain = EncrypteWrapper::sharedInstance().decryptContent(replyBytes, token);
    if (!plain) {
      ConsoleLine::write(kUnparsableText);
      *error = unreadableReplyError();
      return std::nullopt;
    }
    kit::Error why;
    const QVariant parsed = kit::json::parse(*plain, &why);
    ConsoleLine::write(QStringLiteral("responseData: %@"), parsed);
    if (!parsed.isValid()) {
      ConsoleLine::write(QStringLiteral("failed with error: %@"), why.description);
      *error = unreadableReplyError();
      return std::nullopt;
    }
    // A reply that is JSON but not an object has none of the reply's members to read.
    if (parsed.typeId() != QMetaType::QVariantMap) {
      ConsoleLine::write(kUnparsableText);
      *error = unreadableReplyError();
      return std::nullopt;
    }
    const QVariantMap reply = parsed.toMap();
    // An object without a result code is someone else's answer (a gateway's message), not a
    // success: nothing of it is read.
    const std::optional<qint64> code = resultCode(reply);
    if (!code) {
      ConsoleLine::write(QStringLiteral("the reply carries no result code"));
      *error = unreadableReplyError();
      return std::nullopt;
    }
    return ServerReply{reply, *code};
  };
  // 4. Side effects of every readable reply, success or not.
  exchange->touch = [this](UserProfile& profile, const ServerReply& reply) {
    profile.setMsgCount_dan(kit::text::integerValue(reply.members.value(QStringLiteral("msgCount"))));
    setRespDesc(nonBlankText(reply.members.value(QStringLiteral("respDesc"))));
  };
  // 5. The result code.
  exchange->refusal = [](const ServerReply& reply) -> std::optional<kit::Error> {
    const QVariant data = reply.members.value(QStringLiteral("data"));
    if (reply.code == ResultCode::Ok) return std::nullopt;
    if (reply.code == ResultCode::ImageCodeFailure) {
      const QVariant imageData = data.toMap().value(QStringLiteral("imageData"));
      return kit::Error(kResponseErrorDomain, ResultCode::ImageCodeFailure,
                        imageData.typeId() == QMetaType::QString ? imageData.toString() : QString());
    }
    const QVariant description = reply.members.value(QStringLiteral("respDesc"));
    return kit::Error(data, long(reply.code),
                      description.typeId() == QMetaType::QString ? description.toString() : QString());
  };
  // The notification names the command word, unless the request was sent without one.
  const std::optional<QString> word =
      cmd || parameters.contains(QStringLiteral("cmd")) ? std::optional<QString>(exchange->name) : std::nullopt;
  exchange->success = [success = std::move(success), word](const ServerReply& reply) {
    if (success) {
      success(Answer{reply.members.value(QStringLiteral("data")),
                     nonBlankText(reply.members.value(QStringLiteral("respDesc"))),
                     kit::text::integerValue(reply.members.value(QStringLiteral("msgCount")))});
    }
    // In the request's scope: the beans land only while its session is held.
    const qint64 respScore = kit::text::integerValue(reply.members.value(QStringLiteral("respScore")));
    if (respScore != 0) UserProfile::sharedInstance().addToScore(respScore);
    QVariantMap info;
    if (word) info.insert(kCommandKey, *word);
    kit::NotificationCenter::defaultCenter().post(kRequestSucceededNotification, {}, info);
  };
  exchange->failure = std::move(failure);
  queue(std::move(exchange));
}

void WebService::queue(std::shared_ptr<const Exchange> exchange) {
  // The session the caller asks in; the request goes in that one or not at all.
  const quint64 askedIn = UserProfile::sharedInstance().sessionSerial();
  kit::globalQueue().async([this, exchange = std::move(exchange), askedIn] { runExchange(exchange, askedIn, false); });
}

void WebService::runExchange(const std::shared_ptr<const Exchange>& exchange, quint64 askedIn, bool resending) {
  const Exchange& request = *exchange;
  const auto note = [&request](const QString& text) {
    if (request.console) {
      ConsoleLine::write(text, request.name);
    } else {
      kit::log(QString(text).replace(QStringLiteral("%@"), request.name));
    }
  };
  // The token the request goes with, and which session it belongs to, read as one: an expiry ends
  // that session only, not one after it.
  std::optional<QString> token;
  quint64 session = 0;
  UserProfile::sharedInstance().performAtomically([&](UserProfile& profile) {
    token = profile.accessToken();
    session = profile.sessionSerial();
  });

  // The answer acts in the session the request went out in, or not at all: from here on every
  // callback runs in its scope, and once that session has ended the caller hears
  // kSessionChangedCode in place of whatever came.
  const bool bound = boundToItsSession(request.name);
  const std::optional<quint64> boundTo = bound ? std::optional<quint64>(askedIn) : std::nullopt;
  const SessionScope scope(boundTo);
  // Asked for in a session that has ended before it could go (or to be sent once more after that
  // session's renewal): it does not go in the one after, with that one's token.
  if ((bound || resending) && session != askedIn) {
    note(QStringLiteral("%@ not sent: the session it was asked in has ended"));
    if (request.failure) request.failure(sessionChangedError());
    return;
  }

  kit::Error error;
  const std::optional<ServerReply> reply = request.send(token, &error);
  if (!reply) {
    answerFailure(request.failure, error, boundTo);
    return;
  }

  // What every readable reply leaves behind, written only while the request's session is held,
  // which is checked as it is written: nothing of an answer of an ended session acts.
  UserProfile& profile = UserProfile::sharedInstance();
  const auto touch = [&](UserProfile& held) {
    if (request.touch) request.touch(held, *reply);
  };
  const bool held = boundTo ? profile.performForSession(*boundTo, touch) : (touch(profile), true);
  if (!held) {
    note(QStringLiteral("the answer to %@ came after its session ended: nothing of it acts"));
    if (request.failure) request.failure(sessionChangedError());
    return;
  }

  if (const std::optional<kit::Error> refusal = request.refusal(*reply)) {
    const bool expired = ResultCode::isSessionExpiry(reply->code);
    // While the stored session is owed a renewal, its expiry is what the renewal is for: the
    // request waits for it and goes once more with the renewed session. A sign-in is no request
    // of a session.
    if (expired && !resending && request.name != kSignInCommand &&
        SessionRenewal::sharedInstance().awaitRenewal(token.value_or(QString()),
                                                      [this, exchange, refused = *refusal, session, boundTo](
                                                          SessionRenewal::Event outcome, const kit::Error& why) {
                                                        afterRenewal(outcome, why, exchange, refused, session, boundTo);
                                                      })) {
      return;
    }
    // Each expired reply of a session still held queues a handler of its own; nothing merges them.
    // One read after its session ended (an earlier one's handler cleared it) ends nothing again.
    if (answerFailure(request.failure, *refusal, boundTo) && expired) {
      kit::mainQueue().async([this, session] { sessionExpiredHandler(session); });
    }
    return;
  }
  request.success(*reply);
}

void WebService::afterRenewal(SessionRenewal::Event outcome, const kit::Error& why,
                              const std::shared_ptr<const Exchange>& exchange, const kit::Error& refused,
                              quint64 session, std::optional<quint64> boundTo) {
  // On the renewal's thread, for the request's session as on its own.
  const SessionScope scope(boundTo);
  switch (outcome) {
    case SessionRenewal::Event::Renewed:
      kit::globalQueue().async([this, exchange, session] { runExchange(exchange, session, true); });
      return;
    case SessionRenewal::Event::Kept:
      // Why the session could not be renewed is why the request failed; the session stands.
      answerFailure(exchange->failure, why, boundTo);
      return;
    case SessionRenewal::Event::Refused:
      // The refusal ends this very session (its clearing is on its way to the main thread): the
      // request hears why, and the expiry shows as for an expired reply.
      if (exchange->failure) exchange->failure(refused);
      kit::mainQueue().async([this, session] { sessionExpiredHandler(session); });
      return;
    case SessionRenewal::Event::Started:
    case SessionRenewal::Event::NoSession:
      // The session ended otherwise meanwhile (signed out, or another signed in).
      answerFailure(exchange->failure, refused, boundTo);
      return;
  }
}

void WebService::sessionExpiredHandler(quint64 session) {
  // The expiry of a session that a newer one has replaced since says nothing about the newer one.
  if (!UseLoginManagerd::setToLogoutWithoutRequest(session) && UseLoginManagerd::isLogin()) return;
  const std::shared_ptr<SessionUI> ui = SessionUI::shared();
  if (!ui) {
    ConsoleLine::write(QStringLiteral("session expired; no sign-in screen is registered"));
    return;
  }
  // The text shows every time, so the user learns why even when a sign-in screen is already up;
  // the platform refuses a second sign-in screen over that one.
  ui->showErrorOverWindow(kSessionExpiredText);
  ui->presentLoginScreen(nullptr, SessionUI::LoginCallbacks{});
}
