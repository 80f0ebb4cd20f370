// The command URL and the avatar upload URL of InterfaceServer.
#include <QDebug>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <chrono>
#include <httplib.h>

#include "core/crypto/ServerEnvelope.h"
#include "core/secrets/SecretMask.h"
#include "server/CommandRegistry.h"
#include "server/InterfaceServer.h"
#include "server/ServerStore.h"

namespace {

// Builds the compact JSON reply. The four fixed members are always present, and data is added only
// when it holds a valid QVariant, so an invalid data means the member is absent rather than null.
QByteArray replyJson(const CommandReply& reply, qint64 msgCount) {
  QJsonObject object{
      {QStringLiteral("respCode"), reply.respCode},
      {QStringLiteral("respDesc"), reply.respDesc},
      {QStringLiteral("msgCount"), msgCount},
      {QStringLiteral("respScore"), reply.respScore},
  };
  if (reply.data.isValid()) object.insert(QStringLiteral("data"), QJsonValue::fromVariant(reply.data));
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void sendText(httplib::Response& response, const QByteArray& body) {
  response.set_content(body.toStdString(), "text/plain; charset=utf-8");
}

// The avatar body's fields: "2", the token field's length, the token as lowercase hex, the PNG in Base64.
struct AvatarBody {
  // The token as raw bytes after hex decoding, and next the picture bytes after Base64 decoding.
  QByteArray token;
  QByteArray image;
};

// The length field has no fixed width, so each split is tried; the one whose token opens a session wins.
std::vector<AvatarBody> avatarBodyCandidates(const QByteArray& body) {
  std::vector<AvatarBody> candidates;
  if (!body.startsWith('2')) return candidates;
  static const QRegularExpression hexPattern(QStringLiteral("^[0-9a-f]*$"));
  // Length fields of 1 to 3 digits are tried in turn. For a body beginning "264", width 1 reads
  // length 6 and width 2 reads length 64. Every split that passes all checks becomes a candidate.
  for (int width = 1; width <= 3 && width < body.size(); ++width) {
    bool ok = false;
    const int length = body.mid(1, width).toInt(&ok);
    // The hex token must have an even length and end inside the body; otherwise this width is
    // skipped.
    if (!ok || length % 2 != 0 || 1 + width + length > body.size()) continue;
    const QByteArray hex = body.mid(1 + width, length);
    // Only lowercase hex digits pass. An empty token matches here, but it is skipped later when
    // sessions are looked up.
    if (!hexPattern.match(QString::fromLatin1(hex)).hasMatch()) continue;
    QByteArray base64 = body.mid(1 + width + length);
    // Line breaks are stripped from the Base64 text because the strict decoding below treats them
    // as invalid characters.
    base64.replace("\r", "").replace("\n", "");
    // Strict decoding gives an empty result on any invalid character, which drops this candidate.
    const auto image = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!image) continue;
    candidates.push_back(AvatarBody{QByteArray::fromHex(hex), *image});
  }
  return candidates;
}

// Whether the upload is a whole PNG. Tests hold the decode with the hold of the override
// "AvatarUpload/decode".
bool decodesAsPng(const QByteArray& image, TestControl& control) {
  // If an override for this word carries a hold, the hold runs before decoding. This lets a test
  // pause between the first session lookup and the recheck.
  if (const auto hook = control.takeOverride(QStringLiteral("AvatarUpload/decode")); hook && hook->hold) hook->hold();
  QImage decoded;
  // Fails on data that is truncated or not PNG; the caller answers such data with BadParameter.
  return decoded.loadFromData(image, "PNG");
}

}  // namespace

// Order of work: open the envelope, parse the JSON body, record and log the request, apply any
// test override for this word, run the command under the state lock, then seal the reply with the
// header token of the request.
void InterfaceServer::handleCommand(const httplib::Request& request, httplib::Response& response) {
  const QByteArray raw = QByteArray::fromStdString(request.body);
  const OpenRequestResult opened = openRequestEnvelope(raw, *settings_);
  // An envelope that cannot be opened is still recorded with its raw bytes. It is answered with a
  // sealed BadEnvelope reply that has no token and a message count of zero.
  if (!opened) {
    qWarning().noquote() << "refused a request envelope:" << opened.error;
    control_.record(TestControl::RecordedRequest{QString(), QVariantMap(), std::nullopt, raw});
    const CommandReply reply = CommandReply::fail(ResultCode::BadEnvelope, QStringLiteral("请求无法解析"));
    sendText(response, sealReplyEnvelope(replyJson(reply, 0), std::nullopt, *settings_));
    return;
  }
  const std::optional<QByteArray> headerToken = opened.envelope->token;
  std::optional<QString> token;
  if (headerToken) token = QString::fromUtf8(*headerToken);

  const QJsonDocument document = QJsonDocument::fromJson(opened.envelope->body);
  // A body that is not a JSON object yields empty params and an empty cmd; the branch under the
  // lock answers it with BadParameter.
  QVariantMap params = document.isObject() ? document.object().toVariantMap() : QVariantMap();
  const QString cmd = params.value(QStringLiteral("cmd")).toString();
  control_.record(TestControl::RecordedRequest{cmd, params, token, raw});
  // Parameters pass through SecretMask::masked before logging, so masked fields never reach the
  // log in clear.
  qInfo().noquote()
      << "request" << cmd
      << QJsonDocument(QJsonObject::fromVariantMap(SecretMask::masked(params).toMap())).toJson(QJsonDocument::Compact);

  // An override for this command word can add a delay, run a hold, force a raw HTTP status or a
  // result code, or damage the reply body.
  const std::optional<TestControl::Override> override = control_.takeOverride(cmd);
  if (override && override->delayMs > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(override->delayMs));
  }
  if (override && override->hold) override->hold();
  // A forced HTTP status returns before the command runs and before any envelope is built. An
  // empty override body is replaced by a small HTML page.
  if (override && override->httpStatus) {
    response.status = *override->httpStatus;
    response.set_content(override->httpBody.isEmpty() ? std::string("<html><body>error</body></html>")
                                                      : override->httpBody.toStdString(),
                         "text/html; charset=utf-8");
    return;
  }

  CommandReply reply;
  qint64 msgCount = 0;
  {
    // One lock covers the session lookup, the dispatch and the unread count, so all three see the
    // same store state.
    std::lock_guard lock(stateMutex_);
    CommandContext context{cmd,
                           params,
                           token,
                           std::nullopt,
                           *store_,
                           control_,
                           options_.revealCodes,
                           QString::fromStdString(request.remote_addr),
                           &attempts_,
                           push_.get()};
    if (!document.isObject()) {
      reply = CommandReply::fail(ResultCode::BadParameter, QStringLiteral("请求参数格式错误"));
    } else if (override && override->respCode) {
      reply = CommandReply::fail(*override->respCode, override->respDesc, override->data);
      if (token) context.userId = store_->sessionUser(*token);
    } else {
      reply = CommandRegistry::standard().dispatch(context);
    }
    // Left at zero when no session was resolved.
    if (context.userId) msgCount = store_->unreadSingleMessages(*context.userId);
  }
  // With --reveal-codes the code-request description holds the code itself.
  const bool secretDesc = cmd == QLatin1String("SmsVcode") && options_.revealCodes;
  // Only the description is hidden; the result code is still logged.
  qInfo().noquote() << "reply" << cmd << reply.respCode << (secretDesc ? QStringLiteral("***") : reply.respDesc);

  const QByteArray json = replyJson(reply, msgCount);
  // Overrides can send a body that is not an envelope, an envelope around non-JSON text, or the
  // JSON unsealed. Otherwise the reply is sealed with the request's header token.
  if (override && override->brokenBody) {
    sendText(response, QByteArrayLiteral("%%not an envelope%%"));
  } else if (override && override->nonJsonBody) {
    sendText(response, sealReplyEnvelope(QByteArrayLiteral("<html>not json</html>"), headerToken, *settings_));
  } else if (override && override->plainJson) {
    sendText(response, json);
  } else {
    sendText(response, sealReplyEnvelope(json, headerToken, *settings_));
  }
}

// Avatar uploads get plain JSON rather than an envelope. They have their own override word and
// their replies carry no msgCount or respScore.
void InterfaceServer::handleUpload(const httplib::Request& request, httplib::Response& response) {
  const QByteArray raw = QByteArray::fromStdString(request.body);
  static const QString word = QStringLiteral("AvatarUpload");
  control_.record(TestControl::RecordedRequest{word, QVariantMap(), std::nullopt, raw});
  const auto override = control_.takeOverride(word);
  if (override && override->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(override->delayMs));
  if (override && override->hold) override->hold();
  if (override && override->httpStatus) {
    response.status = *override->httpStatus;
    response.set_content(override->httpBody.toStdString(), "text/html; charset=utf-8");
    return;
  }
  // Writes the reply; data is included only when it is valid, as in replyJson.
  auto answer = [&response](int code, const QString& description, const QVariant& data = QVariant()) {
    QJsonObject object{{QStringLiteral("respCode"), code}, {QStringLiteral("respDesc"), description}};
    if (data.isValid()) object.insert(QStringLiteral("data"), QJsonValue::fromVariant(data));
    response.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json; charset=utf-8");
  };
  if (override && override->respCode) {
    answer(*override->respCode, override->respDesc, override->data);
    return;
  }

  // The session the body is for, looked up under the state lock; the body is split and the picture
  // decoded outside it, as a large one takes long and commands go on meanwhile.
  const std::vector<AvatarBody> candidates = avatarBodyCandidates(raw);
  std::optional<qint64> userId;
  QString token;
  QByteArray image;
  {
    std::lock_guard lock(stateMutex_);
    // The first candidate whose non-empty token names a live session wins, and the rest are
    // ignored.
    for (const AvatarBody& candidate : candidates) {
      if (candidate.token.isEmpty()) continue;
      if (const auto user = store_->sessionUser(QString::fromUtf8(candidate.token))) {
        userId = user;
        token = QString::fromUtf8(candidate.token);
        image = candidate.image;
        break;
      }
    }
  }
  // Also reached when the body had no valid split, because then there are no candidates to look
  // up.
  if (!userId) {
    answer(ResultCode::SessionInvalid, QStringLiteral("登录已失效,请重新登录"));
    return;
  }
  if (!decodesAsPng(image, control_)) {
    answer(ResultCode::BadParameter, QStringLiteral("图片格式错误"));
    return;
  }
  // The lock is taken again and held to the end of the handler, covering the recheck, the store
  // change and the cache update.
  std::lock_guard lock(stateMutex_);
  // The session may have ended while the picture was decoded.
  if (store_->sessionUser(token) != userId) {
    answer(ResultCode::SessionInvalid, QStringLiteral("登录已失效,请重新登录"));
    return;
  }
  // Any std::exception from storing the picture becomes a ServerFault reply rather than leaving
  // the HTTP handler.
  try {
    const ServerStore::StoredAvatar stored = store_->replaceAvatar(*userId, image);
    // Under the state lock, as the store changed: a picture read before it is not kept after.
    avatars_.forget(stored.replaced);
    avatars_.keep(stored.token, std::make_shared<const QByteArray>(image));
    // The reply's data is the absolute address of the stored picture.
    answer(ResultCode::Ok, QStringLiteral("上传成功"), store_->url(stored.path));
  } catch (const std::exception& fault) {
    qWarning().noquote() << "avatar upload failed:" << fault.what();
    answer(ResultCode::ServerFault, QStringLiteral("服务器繁忙,请稍后再试"));
  }
}
