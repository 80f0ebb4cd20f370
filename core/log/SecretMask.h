#pragma once

#include <QString>
#include <QVariant>

#include "platform/foundation/Error.h"

// Hides the session's secrets before a value reaches a console line: the access token, the user's
// secret, SMS codes and passwords become "***", wherever they sit in a parameter set or a reply.
namespace SecretMask {

// What a hidden value is written as.
inline const QString kMasked = QStringLiteral("***");

// True for the member names whose values are never logged ("accessToken", "secret", "vcode",
// "password"; case is ignored, so "AccessToken" counts too).
[[nodiscard]] bool isSecretKey(const QString& key);

// A copy of the value with every secret member (at any depth of maps and lists) replaced by "***",
// and with SMS codes inside texts ("验证码:123456") hidden as well. Other values stay as they are.
[[nodiscard]] QVariant masked(const QVariant& value);

// A text with SMS codes ("验证码:123456", "验证码：123456") hidden.
[[nodiscard]] QString maskedText(const QString& text);

// The console form of an error value, "Error Domain=... Code=... \"...\"", with secrets hidden.
[[nodiscard]] QString describeError(const kit::Error& error);

}  // namespace SecretMask
