/*
 * Gives the envelope cipher one process-wide entry point. The constructor hands the cipher the app
 * version and the device identifier once. Each method turns Qt text into UTF-8 bytes, picks the
 * access token (the profile's, read at call time, or one the caller passes) and forwards both with
 * the settings' envelope. A cipher failure becomes a kit::Error in the class's domain, and a
 * missing reply body stays none.
 */
#include "core/service/EncrypteWrapper.h"

#include "core/crypto/EnvelopeCipher.h"
#include "core/profile/UserProfile.h"
#include "core/util/CommonUtil.h"

namespace {

// A missing token stays none, while an empty token becomes an empty byte array, so the two are
// never confused.
std::optional<QByteArray> tokenBytes(const std::optional<QString>& token) {
  if (!token) {
    return std::nullopt;
  }
  return token->toUtf8();
}

// The token as the cipher takes it, read afresh at every call: the session can change between requests.
std::optional<QByteArray> currentToken() { return tokenBytes(UserProfile::sharedInstance().accessToken()); }

}  // namespace

EncrypteWrapper& EncrypteWrapper::sharedInstance() {
  static kit::NoDestructor<EncrypteWrapper> instance;  // workers may use it while the process exits
  return *instance;
}

EncrypteWrapper::EncrypteWrapper() : settings_(Settings::shared()) {
  cipherSetAppVersion(settings_.appVersion());
  cipherSetDeviceGuid(CommonUtil::getGUIDFromKeychain().toUtf8());
}

std::optional<QByteArray> EncrypteWrapper::encryptContent(const QString& text, kit::Error* error) const {
  return encryptContentUtf8(text.toUtf8(), error);
}

std::optional<QByteArray> EncrypteWrapper::encryptContentUtf8(const QByteArray& utf8, kit::Error* error) const {
  // The profile's token is read at this call, not at construction, so a renewal or sign-out
  // between requests is picked up.
  return encryptContentUtf8(utf8, UserProfile::sharedInstance().accessToken(), error);
}

std::optional<QByteArray> EncrypteWrapper::encryptContentUtf8(const QByteArray& text,
                                                              const std::optional<QString>& token,
                                                              kit::Error* error) const {
  QString reason;
  auto envelope = encryptRequestEnvelope(tokenBytes(token), text, settings_, &reason);
  // The cipher's reason becomes the error's text; with a null error pointer the failure shows only
  // as none.
  if (!envelope) {
    if (error) {
      *error = kit::Error(kErrorDomain, kEncipherErrorCode, reason);
    }
    return std::nullopt;
  }
  return std::move(envelope->text);
}

std::optional<QByteArray> EncrypteWrapper::decryptContent(const std::optional<QByteArray>& body) const {
  if (!body) {
    return std::nullopt;
  }
  return decryptReplyText(currentToken(), *body, settings_.envelope());
}

std::optional<QByteArray> EncrypteWrapper::decryptContent(const std::optional<QByteArray>& body,
                                                          const std::optional<QString>& token) const {
  if (!body) {
    return std::nullopt;
  }
  return decryptReplyText(tokenBytes(token), *body, settings_.envelope());
}

QString EncrypteWrapper::encryptPassword(const QString& password) const {
  return QString::fromLatin1(encryptPasswordDigest(password.toUtf8(), settings_.envelope()));
}
