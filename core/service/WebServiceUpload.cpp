// WebService's avatar upload: a plain text body of the token and the image, not enciphered, to the
// second interface URL. None of the command path's reply side effects apply here, but its answer
// acts only in the session it was sent in, as a command's does.
#include "core/model/ResultCode.h"
#include "core/profile/SessionScope.h"
#include "core/profile/UserProfile.h"
#include "core/service/HttpTransport.h"
#include "core/service/WebService.h"
#include "core/service/WebServiceReplies.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

using namespace webservice_detail;

namespace {

// The length field counts the token field's characters; a leading "0" only below 2.
QByteArray lengthField(qsizetype length) {
  const QByteArray digits = QByteArray::number(qint64(length));
  return length < 2 ? "0" + digits : digits;
}

QString replyText(const QVariantMap& reply, const QString& key) {
  const QVariant value = reply.value(key);
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// The reply as a JSON object with its result code, or the error the caller gets instead.
struct Reply {
  QVariantMap members;
  qint64 code = 0;
};
std::optional<Reply> readReply(const HttpTransport::Response& response, kit::Error* error) {
  if (std::optional<kit::Error> failed = WebService::httpStatusError(response.status)) {
    *error = *failed;
    return std::nullopt;
  }
  const QVariant parsed = kit::json::parse(response.body, error);
  if (!parsed.isValid()) {
    kit::log(QStringLiteral("upload reply: %1").arg(error->description));
    *error = WebService::unreadableReplyError();
    return std::nullopt;
  }
  const QVariantMap members = parsed.toMap();
  const std::optional<qint64> code =
      parsed.typeId() == QMetaType::QVariantMap ? WebService::resultCode(members) : std::nullopt;
  if (!code) {
    *error = WebService::unreadableReplyError();
    return std::nullopt;
  }
  return Reply{members, *code};
}

}  // namespace

QByteArray WebService::base64Lines(const QByteArray& data) {
  const QByteArray plain = data.toBase64();
  QByteArray out;
  out.reserve(plain.size() + plain.size() / 32 + 2);
  for (qsizetype i = 0; i < plain.size(); i += 64) {
    if (i > 0) out.append("\r\n");
    out.append(plain.mid(i, 64));
  }
  return out;
}

QString WebService::hexStringFromString(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return QStringLiteral("");
  return QString::fromLatin1(text->toUtf8().toHex());
}

QByteArray WebService::avatarUploadBody(const std::optional<QString>& accessToken, const QByteArray& pngData) {
  const QByteArray tokenField = hexStringFromString(accessToken).toLatin1();
  return "2" + lengthField(tokenField.size()) + tokenField + base64Lines(pngData);
}

void WebService::submmitUserHeaderImg(const QByteArray& pngData, PayloadSuccess success, Failure failure) {
  std::optional<QString> token;
  quint64 session = 0;
  UserProfile::sharedInstance().performAtomically([&](UserProfile& profile) {
    token = profile.accessToken();
    session = profile.sessionSerial();
  });
  const QByteArray body = avatarUploadBody(token, pngData);
  auto judged = [success = std::move(success), failure, session](const QVariantMap& reply) {
    const qint64 code = resultCode(reply).value_or(kUnreadableReplyCode);
    if (code == ResultCode::Ok || code == ResultCode::UploadAccepted) {
      if (success) success(reply.value(QStringLiteral("data")));
      return;
    }
    answerFailure(failure, kit::Error(kResponseErrorDomain, long(code), replyText(reply, QStringLiteral("respDesc"))),
                  session);
  };
  postFor(body, uploadUrl(), session, std::move(judged), failure);
}

void WebService::asyncPost(const QByteArray& body, const QString& url,
                           std::function<void(const QVariantMap& reply)> success, Failure failure) {
  postFor(body, url, UserProfile::sharedInstance().sessionSerial(), std::move(success), std::move(failure));
}

void WebService::postFor(const QByteArray& body, const QString& url, quint64 session,
                         std::function<void(const QVariantMap& reply)> success, Failure failure) {
  kit::globalQueue().async([this, body, url, session, success = std::move(success), failure = std::move(failure)] {
    const SessionScope scope(session);
    kit::Error error;
    std::optional<Reply> reply;
    if (const std::optional<HttpTransport::Response> response = post(body, url, &error)) {
      reply = readReply(*response, &error);
    }
    if (!reply || !SessionScope::holds(session)) {
      answerFailure(failure, error, session);
      return;
    }
    if (success) success(reply->members);
  });
}

std::optional<HttpTransport::Response> WebService::post(const QByteArray& body, const QString& url, kit::Error* error) {
  // The body is sent as a zero-terminated text would be: up to its first zero byte.
  const qsizetype end = body.indexOf('\0');
  return HttpTransport::post(url, end < 0 ? body : body.left(end), error);
}

void WebService::asyncUpdateImageWithImageType(qint64 /*imageType*/, const QByteArray& pngData,
                                               std::function<void(qint64 imageId, const QString& imgPath)> success,
                                               Failure failure) {
  const quint64 session = UserProfile::sharedInstance().sessionSerial();
  kit::globalQueue().async([this, pngData, session, success = std::move(success), failure = std::move(failure)] {
    const SessionScope scope(session);
    QByteArray token;
    bool held = false;
    UserProfile::sharedInstance().performAtomically([&](UserProfile& profile) {
      token = profile.accessToken().value_or(QString()).toUtf8();
      held = profile.sessionSerial() == session;
    });
    // Asked for in a session that has ended before it could go: it does not go in the next.
    if (!held) {
      answerFailure(failure, sessionChangedError(), session);
      return;
    }
    const QByteArray body = "2" + lengthField(QString::fromUtf8(token).size()) + token + base64Lines(pngData);
    kit::Error error;
    std::optional<Reply> reply;
    if (auto response = HttpTransport::postForm(uploadUrl(), QStringLiteral("params"), body, &error)) {
      reply = readReply(*response, &error);
    }
    if (!reply || !SessionScope::holds(session)) {
      answerFailure(failure, error, session);
      return;
    }
    if (reply->code != ResultCode::Ok) {
      answerFailure(
          failure,
          kit::Error(kResponseErrorDomain, long(reply->code), replyText(reply->members, QStringLiteral("respDesc"))),
          session);
      return;
    }
    const QVariant data = reply->members.value(QStringLiteral("data"));
    if (success) success(integerMember(data, QStringLiteral("id")), member(data, QStringLiteral("imgPath")).toString());
  });
}
