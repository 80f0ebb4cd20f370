#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "core/config/Settings.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NoDestructor.h"

// The shared cipher of the request and reply envelopes, as the server client reaches it: it reads
// the access token from the user profile at every call and the keys from the app's settings.
class EncrypteWrapper {
public:
  // Domain and code of an envelope that cannot be made (a token too long for its length field).
  static inline const QString kErrorDomain = QStringLiteral("WebService request");
  static constexpr long kEncipherErrorCode = -3;

  // The one cipher, made on first use: sets the cipher's application version from the settings
  // and keeps a copy of the device identifier for the password cipher.
  static EncrypteWrapper& sharedInstance();

  // The request envelope of the text's UTF-8 bytes (ASCII, no terminating zero), with the profile's
  // access token when there is one (an empty token counts as one). None, with *error set, when the
  // token is too long to be described by the envelope.
  [[nodiscard]] std::optional<QByteArray> encryptContent(const QString& text, kit::Error* error = nullptr) const;
  // The same for a text already in UTF-8 (the request's JSON as written), without going through
  // UTF-16 and back.
  [[nodiscard]] std::optional<QByteArray> encryptContentUtf8(const QByteArray& utf8, kit::Error* error = nullptr) const;
  // The same with the given access token (none: signed out) in place of the profile's.
  [[nodiscard]] std::optional<QByteArray> encryptContentUtf8(const QByteArray& utf8,
                                                             const std::optional<QString>& token,
                                                             kit::Error* error = nullptr) const;

  // None for none; a body beginning with "{" unchanged; otherwise the deciphered reply envelope,
  // or none when it cannot be deciphered. The key material follows the flag byte and the token the
  // profile holds now.
  [[nodiscard]] std::optional<QByteArray> decryptContent(const std::optional<QByteArray>& body) const;
  // The same with the token the request was sent with: its reply is sealed with that one, also
  // when the profile took another meanwhile (a renewal while the request ran).
  [[nodiscard]] std::optional<QByteArray> decryptContent(const std::optional<QByteArray>& body,
                                                         const std::optional<QString>& token) const;

  // The stored-password cipher: 96 uppercase hex characters.
  [[nodiscard]] QString encryptPassword(const QString& password) const;

  EncrypteWrapper(const EncrypteWrapper&) = delete;
  EncrypteWrapper& operator=(const EncrypteWrapper&) = delete;

private:
  friend class kit::NoDestructor<EncrypteWrapper>;
  EncrypteWrapper();

  const Settings& settings_;
};
