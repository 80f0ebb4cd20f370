/*
 * Opens the text envelopes the app sends and seals the Base64 replies it reads. A request is D + H
 * + B + L: D is 32 hex characters of MD5, H and B are uppercase hex of AES ciphertext, and L is
 * H's length in three digits. openRequestEnvelope checks the digest before deciphering anything.
 * It then deciphers the header with the shared header key; the header's numbers and token pick the
 * key for the body. sealReplyEnvelope derives a reply key from the token, or from the default
 * material, and adds a flag byte saying which one it used.
 */
#include "core/crypto/ServerEnvelope.h"

#include "core/crypto/EnvelopeCipher.h"

namespace {

// Length of an MD5 digest written as hex.
constexpr int kDigestLength = 32;
constexpr int kLengthFieldLength = 3;
constexpr int kHexBlock = 32;  // one enciphered block as hex
constexpr int kHeaderFixedLength = 9;

// Every failure path returns through this helper, so a failed result never holds an envelope.
OpenRequestResult refuse(EnvelopeFault fault, const QString& reason) {
  OpenRequestResult result;
  result.fault = fault;
  result.error = reason;
  return result;
}

// Lowercase letters give -1 just like any other character, so lowercase hex is refused.
int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Uppercase hex only: that is the only form the app writes.
std::optional<QByteArray> bytesFromHexUpper(QByteArrayView hex) {
  // An odd count would leave a half byte, so it is refused rather than truncated.
  if (hex.size() % 2 != 0) {
    return std::nullopt;
  }
  QByteArray bytes(hex.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const int high = hexValue(hex[2 * i]);
    const int low = hexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    bytes[i] = static_cast<char>(high << 4 | low);
  }
  return bytes;
}

bool allDigits(QByteArrayView text) {
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

bool isAscii(const QByteArray& text) {
  for (const char c : text) {
    // Casting to unsigned char lets bytes 0x80 to 0xFF compare as greater than 0x7F rather than as
    // negative values.
    if (static_cast<unsigned char>(c) > 0x7F) {
      return false;
    }
  }
  return true;
}

}  // namespace

OpenRequestResult openRequestEnvelope(const QByteArray& text, const Settings& settings) {
  const Settings::EnvelopeKeys& keys = settings.envelope();
  // 32 + 2 × 32 + 3 = 99: a digest, one header block, one body block and the length field.
  constexpr int shortest = kDigestLength + 2 * kHexBlock + kLengthFieldLength;
  if (text.size() < shortest || !isAscii(text)) {
    return refuse(EnvelopeFault::Malformed, QStringLiteral("request envelope is not ASCII or too short"));
  }

  // L, then the split into D, H and B it implies.
  const QByteArrayView lengthField = QByteArrayView(text).last(kLengthFieldLength);
  if (!allDigits(lengthField)) {
    return refuse(EnvelopeFault::BadLength, QStringLiteral("request envelope length field is not three digits"));
  }
  // Three digits give a value from 0 to 999.
  const int headerLength = QByteArray(lengthField.data(), kLengthFieldLength).toInt();
  // Whatever follows the digest and header, minus the length field. If L is larger than the text
  // allows, this comes out negative and the next check refuses it.
  const qsizetype bodyLength = text.size() - kDigestLength - headerLength - kLengthFieldLength;
  // For example, a 163-character text with L "032" gives a header of 32 and a body of 163 − 32 −
  // 32 − 3 = 96, which is three whole blocks.
  if (headerLength == 0 || headerLength % kHexBlock != 0 || bodyLength < kHexBlock || bodyLength % kHexBlock != 0) {
    return refuse(EnvelopeFault::BadLength,
                  QStringLiteral("request envelope length field %1 does not fit an envelope of %2 characters")
                      .arg(headerLength)
                      .arg(text.size()));
  }
  // The signed part runs to the end of the text, so the digest covers H, B and L.
  const QByteArrayView signedPart = QByteArrayView(text).sliced(kDigestLength);
  const QByteArrayView headerHex = signedPart.first(headerLength);
  const QByteArrayView bodyHex = signedPart.sliced(headerLength, bodyLength);

  // The digest is compared as text, so it must match md5ToHex's letter case exactly.
  if (md5ToHex(signedPart) != QByteArrayView(text).first(kDigestLength)) {
    return refuse(EnvelopeFault::BadDigest, QStringLiteral("request envelope digest does not match"));
  }

  // The header: fixed-width numbers, then the token.
  const auto headerCipher = bytesFromHexUpper(headerHex);
  if (!headerCipher) {
    return refuse(EnvelopeFault::BadHeader, QStringLiteral("request envelope header is not uppercase hex"));
  }
  const auto header = aesDecryptPadded(keys.headerKey, *headerCipher);
  if (!header) {
    return refuse(EnvelopeFault::BadHeader, QStringLiteral("request envelope header does not decipher"));
  }
  // The first nine characters must be digits, and the second must be '0'. This makes mid() and
  // toInt() below read only digits.
  if (header->size() < kHeaderFixedLength || !allDigits(QByteArrayView(*header).first(kHeaderFixedLength)) ||
      header->at(1) != '0') {
    return refuse(EnvelopeFault::BadHeader, QStringLiteral("request envelope header is not a header text"));
  }
  OpenedRequestEnvelope envelope;
  // For example, the header "1" "0" "00123" "07" followed by the token gives client type 1, app
  // version 123 and position 7.
  envelope.clientType = header->at(0) - '0';
  envelope.appVersion = header->mid(2, 5).toInt();
  envelope.position = header->mid(7, 2).toInt();
  // Two digits allow up to 99, so positions the key rotation has no slot for are refused here.
  if (envelope.position >= kKeyRotationPositions) {
    return refuse(EnvelopeFault::BadHeader,
                  QStringLiteral("request envelope header position %1 is above 31").arg(envelope.position));
  }
  // A header of exactly nine characters gives an empty token. That token still counts as present
  // and is used as key material.
  const QByteArray headerToken = header->mid(kHeaderFixedLength);
  if (headerToken != kNoTokenPlaceholder) {
    envelope.token = headerToken;
  }

  // The body, with the request key the header selects.
  const auto bodyCipher = bytesFromHexUpper(bodyHex);
  if (!bodyCipher) {
    return refuse(EnvelopeFault::BadBody, QStringLiteral("request envelope body is not uppercase hex"));
  }
  // The body key comes from the header's token when there is one, and from the shared default
  // material otherwise.
  const QByteArrayView material =
      envelope.token ? QByteArrayView(*envelope.token) : QByteArrayView(keys.defaultKeyMaterial);
  const QByteArray requestKey =
      deriveRequestKey(material, envelope.position, keys.salt, envelope.clientType, envelope.appVersion);
  auto body = aesDecryptPadded(requestKey, *bodyCipher);
  if (!body) {
    return refuse(EnvelopeFault::BadBody, QStringLiteral("request envelope body does not decipher"));
  }
  envelope.body = std::move(*body);

  OpenRequestResult result;
  result.envelope = std::move(envelope);
  return result;
}

QByteArray sealReplyEnvelope(const QByteArray& json, const std::optional<QByteArray>& token, const Settings& settings) {
  const Settings::EnvelopeKeys& keys = settings.envelope();
  // An empty token counts as a token: it gives its own key material and flag 1.
  const QByteArray material = token ? *token : keys.defaultKeyMaterial;
  const QByteArray keyText = deriveResponseKey(material, keys.salt);
  QByteArray sealed = aesEncryptPadded(keyText, json);
  // The encryption runs first, and either an empty key or empty ciphertext gives the empty result.
  if (keyText.isEmpty() || sealed.isEmpty()) {
    return QByteArray();
  }
  // The flag byte goes after the ciphertext and is Base64-encoded along with it.
  sealed.append(token ? '\x01' : '\x00');
  return sealed.toBase64();
}
