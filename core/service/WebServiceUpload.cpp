// WebService's avatar uploads: a plain text body of the token and the image, not enciphered, to the
// second interface URL. None of the command path's reply side effects apply here; the session rule
// does, as to a command (WebService::runExchange): the body is made with the token of the session
// the upload goes in, and its answer acts in that session only.
#include "core/model/ResultCode.h"
#include "core/service/HttpTransport.h"
#include "core/service/WebService.h"
#include "core/service/WebServiceReplies.h"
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

// The error of an upload reply whose result code is no success.
kit::Error uploadRefusal(const QVariantMap& reply, qint64 code) {
  return kit::Error(WebService::kResponseErrorDomain, long(code), replyText(reply, QStringLiteral("respDesc")));
}

}  // namespace

std::optional<WebService::ServerReply> WebService::readUploadReply(const HttpTransport::Response& response,
                                                                   kit::Error* error) {
  if (std::optional<kit::Error> failed = httpStatusError(response.status)) {
    *error = *failed;
    return std::nullopt;
  }
  const QVariant parsed = kit::json::parse(response.body, error);
  if (!parsed.isValid()) {
    kit::log(QStringLiteral("upload reply: %1").arg(error->description));
    *error = unreadableReplyError();
    return std::nullopt;
  }
  const QVariantMap members = parsed.toMap();
  const std::optional<qint64> code = parsed.typeId() == QMetaType::QVariantMap ? resultCode(members) : std::nullopt;
  if (!code) {
    *error = unreadableReplyError();
    return std::nullopt;
  }
  return ServerReply{members, *code};
}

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
  auto exchange = std::make_shared<Exchange>();
  exchange->name = kAvatarUploadName;
  exchange->send = [this, pngData](const std::optional<QString>& token,
                                   kit::Error* error) -> std::optional<ServerReply> {
    const std::optional<HttpTransport::Response> response = post(avatarUploadBody(token, pngData), uploadUrl(), error);
    if (!response) return std::nullopt;
    return readUploadReply(*response, error);
  };
  exchange->refusal = [](const ServerReply& reply) -> std::optional<kit::Error> {
    if (reply.code == ResultCode::Ok || reply.code == ResultCode::UploadAccepted) return std::nullopt;
    return uploadRefusal(reply.members, reply.code);
  };
  exchange->success = [success = std::move(success)](const ServerReply& reply) {
    if (success) success(reply.members.value(QStringLiteral("data")));
  };
  exchange->failure = std::move(failure);
  queue(std::move(exchange));
}

std::optional<HttpTransport::Response> WebService::post(const QByteArray& body, const QString& url, kit::Error* error) {
  // The body is sent as a zero-terminated text would be: up to its first zero byte.
  const qsizetype end = body.indexOf('\0');
  return HttpTransport::post(url, end < 0 ? body : body.left(end), error);
}

void WebService::asyncUpdateImageWithImageType(qint64 /*imageType*/, const QByteArray& pngData,
                                               std::function<void(qint64 imageId, const QString& imgPath)> success,
                                               Failure failure) {
  auto exchange = std::make_shared<Exchange>();
  exchange->name = kAvatarUploadName;
  exchange->send = [this, pngData](const std::optional<QString>& token,
                                   kit::Error* error) -> std::optional<ServerReply> {
    const QByteArray tokenField = token.value_or(QString()).toUtf8();
    const QByteArray body = "2" + lengthField(QString::fromUtf8(tokenField).size()) + tokenField + base64Lines(pngData);
    const std::optional<HttpTransport::Response> response =
        HttpTransport::postForm(uploadUrl(), QStringLiteral("params"), body, error);
    if (!response) return std::nullopt;
    return readUploadReply(*response, error);
  };
  exchange->refusal = [](const ServerReply& reply) -> std::optional<kit::Error> {
    if (reply.code == ResultCode::Ok) return std::nullopt;
    return uploadRefusal(reply.members, reply.code);
  };
  exchange->success = [success = std::move(success)](const ServerReply& reply) {
    const QVariant data = reply.members.value(QStringLiteral("data"));
    if (success) success(integerMember(data, QStringLiteral("id")), member(data, QStringLiteral("imgPath")).toString());
  };
  exchange->failure = std::move(failure);
  queue(std::move(exchange));
}
