#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

#include "core/config/Settings.h"

// The envelope cipher: plain functions over byte buffers that make request envelopes, open reply
// envelopes and cipher the stored password, on AES-128-ECB (PKCS#7) and MD5 from OpenSSL.
//
// Request envelope:  D + H + B + L, all ASCII
//   H  uppercase hex of AES(header key, header text "%d%d%05d%02d%s": client type, 0, version,
//      rotation position, token or "000000000")
//   B  uppercase hex of AES(request key, UTF-8 JSON text)
//   L  length of H, three decimal digits
//   D  uppercase hex MD5 of H + B + L
// Reply envelope: Base64 of AES(reply key, JSON text) followed by one flag byte (0: default key
// material, otherwise the access token).
//
// Keys come from Settings. Tokens travel as bytes; std::nullopt means "no token" (signed out),
// which differs from an empty token.

// The placeholder the header carries when there is no access token.
inline constexpr QByteArrayView kNoTokenPlaceholder = "000000000";
// The three-digit length field holds H up to 999 characters: header texts up to 495 bytes, so
// tokens up to 486 bytes. A longer token cannot be described and gets no envelope.
inline constexpr int kMaxEnvelopeTokenLength = 486;
// Number of rotation positions of the request key (0 to 31).
inline constexpr int kKeyRotationPositions = 32;

// --- Hex and MD5

// Two uppercase hex digits per byte, high nibble first.
[[nodiscard]] QByteArray hexUpperFromBytes(QByteArrayView bytes);
// The 16 raw bytes of the MD5 digest; empty only if the crypto library fails.
[[nodiscard]] QByteArray md5Digest(QByteArrayView data);
// The MD5 digest as 32 uppercase hex characters.
[[nodiscard]] QByteArray md5ToHex(QByteArrayView data);

// --- Base64

// The bytes of a padded Base64 text (standard alphabet): none for a length that is not a multiple
// of 4 (missing padding included), any character outside the alphabet (blanks and line breaks
// included), "=" anywhere but at the end, or more than two of them. Otherwise what Qt's
// AbortOnBase64DecodingErrors reads. Ours because it is several times faster, and every reply is
// decoded on a request worker.
[[nodiscard]] std::optional<QByteArray> base64DecodeStrict(QByteArrayView text);

// --- AES-128-ECB with PKCS#7 padding
// The AES key is the first 16 bytes of the key text (a shorter key text is filled with zero bytes).

// Ciphertext of source; always a whole block longer than source when source is a multiple of 16.
// Empty only if the crypto library fails.
[[nodiscard]] QByteArray aesEncryptPadded(QByteArrayView key, QByteArrayView source);
// Plain text, or none when the length is not a positive multiple of 16 or the last byte is not a
// pad length 1 to 16. Only that last byte is tested; the other pad bytes are not compared.
[[nodiscard]] std::optional<QByteArray> aesDecryptPadded(QByteArrayView key, QByteArrayView source);
// hexUpperFromBytes(aesEncryptPadded(key, source)).
[[nodiscard]] QByteArray aesEncryptHex(QByteArrayView key, QByteArrayView source);

// --- Key derivation and the header

// The 16-character request key: MD5 hex of salt + material + client type + version ("%s%s%d%05d"),
// read from index position, wrapping to the start after index 31.
[[nodiscard]] QByteArray deriveRequestKey(QByteArrayView material, int position, QByteArrayView salt, int clientType,
                                          int appVersion);
// The 32-character reply key text: MD5 hex of material + salt; the AES key is its first 16 characters.
[[nodiscard]] QByteArray deriveResponseKey(QByteArrayView material, QByteArrayView salt);
// The plain header text "%d%d%05d%02d%s": client type, 0, version, position, header token.
[[nodiscard]] QByteArray envelopeHeaderText(int clientType, int appVersion, int position, QByteArrayView headerToken);
// H: the header text enciphered with the header key, uppercase hex.
[[nodiscard]] QByteArray encryptEnvelopeHeader(QByteArrayView headerToken, int position, int clientType, int appVersion,
                                               QByteArrayView headerKey);

// --- Request envelopes

// One request envelope and the rotation position its header carries.
struct RequestEnvelope {
  QByteArray text;
  int position = 0;
};

// The envelope of body at the given position and version, touching no process state. None, with
// the reason in *error, for a token longer than kMaxEnvelopeTokenLength or a position outside 0..31.
[[nodiscard]] std::optional<RequestEnvelope> composeRequestEnvelope(const std::optional<QByteArray>& token,
                                                                    QByteArrayView body, int position, int appVersion,
                                                                    const Settings& settings, QString* error = nullptr);

// The envelope of body at the next rotation position, with the cipher's application version
// (cipherSetAppVersion; the settings' version until that is called). Taking the position and
// advancing the counter is one atomic step, so concurrent envelopes each get their own position;
// a refused envelope does not advance it.
[[nodiscard]] std::optional<RequestEnvelope> encryptRequestEnvelope(const std::optional<QByteArray>& token,
                                                                    QByteArrayView body, const Settings& settings,
                                                                    QString* error = nullptr);

// The position the next envelope will carry, 0 to 31.
[[nodiscard]] int keyRotationCounter();

// --- Replies

// The plain reply of decoded bytes (ciphertext + flag byte). Key material: the default when the
// flag is 0 or token is none, else token. None when there is no ciphertext or the cipher refuses
// it. The plain text ends at its first zero byte.
[[nodiscard]] std::optional<QByteArray> decryptResponseBody(const std::optional<QByteArray>& token,
                                                            QByteArrayView decoded, const Settings::EnvelopeKeys& keys);

// A reply body as the server client receives it: a body beginning with "{" unchanged, otherwise
// strict Base64 decoded and deciphered by decryptResponseBody. None when it cannot be read.
[[nodiscard]] std::optional<QByteArray> decryptReplyText(const std::optional<QByteArray>& token, const QByteArray& body,
                                                         const Settings::EnvelopeKeys& keys);

// --- Password cipher

// 96 uppercase hex characters: MD5 hex of the password, enciphered with the first 16 bytes of the
// device identifier (cipherSetDeviceGuid) followed by the header key.
[[nodiscard]] QByteArray encryptPasswordDigest(QByteArrayView password, const Settings::EnvelopeKeys& keys);

// --- Process-wide cipher state

// The version the envelopes carry; false (and no change) outside 0..99999, which five digits cannot hold.
bool cipherSetAppVersion(int version);
// The version set, or -1 while none was set.
[[nodiscard]] int cipherAppVersion();
// A copy of the device identifier for the password cipher; replaces the previous copy.
void cipherSetDeviceGuid(const QByteArray& guid);
[[nodiscard]] QByteArray cipherDeviceGuid();
