#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

#include "platform/foundation/Error.h"

// Hides the session's secrets before a value reaches a console line: the access token, the user's
// secret, SMS codes, order verification codes and passwords become "***", wherever they sit in a
// parameter set or a reply. The app's console and the stand-in server's log share it.
namespace SecretMask {

// What a hidden value is written as.
inline const QString kMasked = QStringLiteral("***");

// The member names whose values are never logged. A constant array: workers still mask lines while
// the process exits, after any list would have been destroyed.
inline constexpr std::array<QLatin1String, 5> kSecretKeys{QLatin1String("accessToken"), QLatin1String("secret"),
                                                          QLatin1String("vcode"), QLatin1String("authCode"),
                                                          QLatin1String("password")};

// True for the names of kSecretKeys, case ignored ("AccessToken" counts too).
[[nodiscard]] bool isSecretKey(const QString& key);

// A copy of the value with every secret member (at any depth of maps and lists) replaced by "***",
// and texts masked as maskedText does. Other values stay as they are.
[[nodiscard]] QVariant masked(const QVariant& value);

// A free text (a log line, a reply printed whole, an address) with its secrets hidden: SMS codes
// ("验证码:123456", "您的验证码是 123456", "验证码为 654321") and the values written after a secret
// name ("accessToken":"…", secret=…, password: '…').
[[nodiscard]] QString maskedText(const QString& text);

// The console form of an error value, "Error Domain=... Code=... \"...\"", with secrets hidden.
[[nodiscard]] QString describeError(const kit::Error& error);

}  // namespace SecretMask
