#include "core/crypto/EnvelopeCipher.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <openssl/evp.h>
#include <vector>

#include "platform/foundation/NoDestructor.h"

namespace {

constexpr int kBlock = 16;
constexpr int kMd5Size = 16;

// --- OpenSSL plumbing
// Algorithms are fetched once and kept for the process (fetching per call costs more than a block
// of AES). Contexts are per thread: requests run on several workers at once.

const EVP_CIPHER* aes128Ecb() {
  static const EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
  return cipher;
}

const EVP_MD* md5Algorithm() {
  static const EVP_MD* const md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return md;
}

EVP_CIPHER_CTX* threadCipherContext() {
  thread_local const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                             &EVP_CIPHER_CTX_free);
  return context.get();
}

EVP_MD_CTX* threadDigestContext() {
  thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                                     &EVP_MD_CTX_free);
  return context.get();
}

// The 16 AES key bytes of a key text; a short text is filled with zero bytes.
std::array<unsigned char, kBlock> aesKeyBytes(QByteArrayView key) {
  std::array<unsigned char, kBlock> bytes{};
  std::memcpy(bytes.data(), key.data(), static_cast<size_t>(std::min<qsizetype>(key.size(), kBlock)));
  return bytes;
}

const unsigned char* u8(QByteArrayView view) { return reinterpret_cast<const unsigned char*>(view.data()); }

// MD5 over pieces taken back to back, so that callers need not join them first.
bool md5Into(std::initializer_list<QByteArrayView> pieces, unsigned char* out) {
  EVP_MD_CTX* context = threadDigestContext();
  const EVP_MD* md = md5Algorithm();
  if (!context || !md || EVP_DigestInit_ex2(context, md, nullptr) != 1) {
    return false;
  }
  for (const QByteArrayView piece : pieces) {
    if (!piece.isEmpty() && EVP_DigestUpdate(context, piece.data(), static_cast<size_t>(piece.size())) != 1) {
      return false;
    }
  }
  unsigned int length = 0;
  return EVP_DigestFinal_ex(context, out, &length) == 1 && length == kMd5Size;
}

// Both hex digits of every byte value, so that each byte costs one two-byte copy.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
  constexpr char digits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> pairs{};
  for (int i = 0; i < 256; ++i) {
    pairs[i] = {digits[i >> 4], digits[i & 0x0F]};
  }
  return pairs;
}();

void writeHexUpper(const unsigned char* bytes, qsizetype count, char* out) {
  for (qsizetype i = 0; i < count; ++i) {
    std::memcpy(out + 2 * i, kHexPairs[bytes[i]].data(), 2);
  }
}

QByteArray md5HexOf(std::initializer_list<QByteArrayView> pieces) {
  unsigned char digest[kMd5Size];
  if (!md5Into(pieces, digest)) {
    return QByteArray();
  }
  QByteArray hex(2 * kMd5Size, Qt::Uninitialized);
  writeHexUpper(digest, kMd5Size, hex.data());
  return hex;
}

// The digests behind the request and reply keys depend only on the key material (the session's
// token) and the settings, and each runs MD5 over the kilobyte of salt: every request of a session
// would work out the same two again. One memo per kind of key keeps its last inputs and digest.
class DigestMemo {
public:
  QByteArray hexOf(std::initializer_list<QByteArrayView> pieces) {
    {
      std::lock_guard lock(mutex_);
      if (holds(pieces)) return hex_;
    }
    QByteArray hex = md5HexOf(pieces);
    if (hex.isEmpty()) return hex;
    std::lock_guard lock(mutex_);
    inputs_.clear();
    for (const QByteArrayView piece : pieces) inputs_.push_back(piece.toByteArray());
    hex_ = hex;
    return hex;
  }

private:
  bool holds(std::initializer_list<QByteArrayView> pieces) const {
    if (inputs_.size() != pieces.size()) return false;
    auto input = inputs_.begin();
    for (const QByteArrayView piece : pieces) {
      if (*input++ != piece) return false;
    }
    return true;
  }

  std::mutex mutex_;
  std::vector<QByteArray> inputs_;
  QByteArray hex_;
};

// Kept to the end of the process: request workers may still send at exit.
DigestMemo& requestKeyDigests() {
  static kit::NoDestructor<DigestMemo> memo;
  return *memo;
}

DigestMemo& responseKeyDigests() {
  static kit::NoDestructor<DigestMemo> memo;
  return *memo;
}

// Value of each Base64 character, -1 for the rest.
constexpr std::array<signed char, 256> kBase64Values = [] {
  constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::array<signed char, 256> values{};
  values.fill(-1);
  for (int i = 0; i < 64; ++i) {
    values[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
  }
  return values;
}();

// printf's "%0<width>d", as the header and key formats state it.
void appendZeroPadded(QByteArray& out, int value, int width) {
  char digits[16];
  const int written = std::snprintf(digits, sizeof digits, "%0*d", width, value);
  out.append(digits, written);
}

// --- Process-wide state

std::atomic<int> rotationCounter{0};
std::atomic<int> appVersionSetting{-1};

std::mutex& guidMutex() {
  static std::mutex mutex;
  return mutex;
}

QByteArray& guidCopy() {
  static kit::NoDestructor<QByteArray> guid;  // read by requests on workers until the process ends
  return *guid;
}

// Fetch the position and advance the counter in one step: above 30 it wraps to 0.
int takeRotationPosition() {
  int position = rotationCounter.load(std::memory_order_relaxed);
  while (
      !rotationCounter.compare_exchange_weak(position, position > 30 ? 0 : position + 1, std::memory_order_relaxed)) {}
  return position;
}

bool fail(QString* error, const QString& reason) {
  if (error) {
    *error = reason;
  }
  return false;
}

bool tokenFits(const std::optional<QByteArray>& token, QString* error) {
  if (token && token->size() > kMaxEnvelopeTokenLength) {
    return fail(error, QStringLiteral("Request can't be enciphered: the access token is longer than %1 bytes")
                           .arg(kMaxEnvelopeTokenLength));
  }
  return true;
}

}  // namespace

// --- Hex and MD5

QByteArray hexUpperFromBytes(QByteArrayView bytes) {
  QByteArray hex(2 * bytes.size(), Qt::Uninitialized);
  writeHexUpper(u8(bytes), bytes.size(), hex.data());
  return hex;
}

QByteArray md5Digest(QByteArrayView data) {
  QByteArray digest(kMd5Size, Qt::Uninitialized);
  if (!md5Into({data}, reinterpret_cast<unsigned char*>(digest.data()))) {
    return QByteArray();
  }
  return digest;
}

QByteArray md5ToHex(QByteArrayView data) { return md5HexOf({data}); }

// --- Base64

std::optional<QByteArray> base64DecodeStrict(QByteArrayView text) {
  // Replies are padded: a text whose length is not a multiple of 4 is not one.
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  qsizetype length = text.size();
  int padding = 0;
  while (length > 0 && text[length - 1] == '=' && padding < 3) {
    --length;
    ++padding;
  }
  // Three "=" would leave a lone last character, which carries fewer than 8 bits.
  if (padding > 2) {
    return std::nullopt;
  }
  QByteArray out(length / 4 * 3 + (length % 4 > 1 ? length % 4 - 1 : 0), Qt::Uninitialized);
  const auto* in = u8(text);
  char* o = out.data();
  qsizetype i = 0;
  for (; i + 4 <= length; i += 4) {
    const int a = kBase64Values[in[i]], b = kBase64Values[in[i + 1]];
    const int c = kBase64Values[in[i + 2]], d = kBase64Values[in[i + 3]];
    if ((a | b | c | d) < 0) {
      return std::nullopt;
    }
    const unsigned int triple = static_cast<unsigned int>(a << 18 | b << 12 | c << 6 | d);
    *o++ = static_cast<char>(triple >> 16);
    *o++ = static_cast<char>(triple >> 8);
    *o++ = static_cast<char>(triple);
  }
  const qsizetype rest = length - i;
  if (rest == 1 && kBase64Values[in[i]] < 0) {
    return std::nullopt;
  }
  if (rest > 1) {
    const int a = kBase64Values[in[i]], b = kBase64Values[in[i + 1]];
    const int c = rest == 3 ? kBase64Values[in[i + 2]] : 0;
    if ((a | b | c) < 0) {
      return std::nullopt;
    }
    const unsigned int triple = static_cast<unsigned int>(a << 18 | b << 12 | c << 6);
    *o++ = static_cast<char>(triple >> 16);
    if (rest == 3) {
      *o++ = static_cast<char>(triple >> 8);
    }
  }
  return out;
}

// --- AES-128-ECB with PKCS#7 padding

QByteArray aesEncryptPadded(QByteArrayView key, QByteArrayView source) {
  EVP_CIPHER_CTX* context = threadCipherContext();
  const EVP_CIPHER* cipher = aes128Ecb();
  const auto keyBytes = aesKeyBytes(key);
  if (!context || !cipher || EVP_EncryptInit_ex2(context, cipher, keyBytes.data(), nullptr, nullptr) != 1) {
    return QByteArray();
  }
  // The context is shared with deciphering, which turns padding off; a re-init keeps that flag.
  EVP_CIPHER_CTX_set_padding(context, 1);
  QByteArray out((source.size() / kBlock + 1) * kBlock, Qt::Uninitialized);
  auto* destination = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  int finalWritten = 0;
  if (EVP_EncryptUpdate(context, destination, &written, u8(source), static_cast<int>(source.size())) != 1 ||
      EVP_EncryptFinal_ex(context, destination + written, &finalWritten) != 1 || written + finalWritten != out.size()) {
    return QByteArray();
  }
  return out;
}

std::optional<QByteArray> aesDecryptPadded(QByteArrayView key, QByteArrayView source) {
  if (source.isEmpty() || source.size() % kBlock != 0) {
    return std::nullopt;
  }
  EVP_CIPHER_CTX* context = threadCipherContext();
  const EVP_CIPHER* cipher = aes128Ecb();
  const auto keyBytes = aesKeyBytes(key);
  if (!context || !cipher || EVP_DecryptInit_ex2(context, cipher, keyBytes.data(), nullptr, nullptr) != 1) {
    return std::nullopt;
  }
  // The pad is checked here, by its last byte only, so the library's own (stricter) check is off.
  EVP_CIPHER_CTX_set_padding(context, 0);
  QByteArray out(source.size(), Qt::Uninitialized);
  auto* destination = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  int finalWritten = 0;
  if (EVP_DecryptUpdate(context, destination, &written, u8(source), static_cast<int>(source.size())) != 1 ||
      EVP_DecryptFinal_ex(context, destination + written, &finalWritten) != 1 || written + finalWritten != out.size()) {
    return std::nullopt;
  }
  const int pad = static_cast<unsigned char>(out.back());
  if (pad < 1 || pad > kBlock) {
    return std::nullopt;
  }
  out.truncate(out.size() - pad);
  return out;
}

QByteArray aesEncryptHex(QByteArrayView key, QByteArrayView source) {
  const QByteArray cipherText = aesEncryptPadded(key, source);
  return cipherText.isEmpty() ? QByteArray() : hexUpperFromBytes(cipherText);
}

// --- Key derivation and the header

QByteArray deriveRequestKey(QByteArrayView material, int position, QByteArrayView salt, int clientType,
                            int appVersion) {
  QByteArray tail = QByteArray::number(clientType);
  appendZeroPadded(tail, appVersion, 5);
  const QByteArray hex = requestKeyDigests().hexOf({salt, material, tail});
  if (hex.isEmpty()) {
    return QByteArray();
  }
  const int start = ((position % 32) + 32) % 32;
  if (start <= 16) {
    return hex.mid(start, 16);
  }
  return hex.mid(start) + hex.left(start - 16);
}

QByteArray deriveResponseKey(QByteArrayView material, QByteArrayView salt) {
  return responseKeyDigests().hexOf({material, salt});
}

QByteArray envelopeHeaderText(int clientType, int appVersion, int position, QByteArrayView headerToken) {
  QByteArray text;
  text.reserve(9 + headerToken.size());
  text.append(QByteArray::number(clientType));
  text.append('0');
  appendZeroPadded(text, appVersion, 5);
  appendZeroPadded(text, position, 2);
  text.append(headerToken);
  return text;
}

QByteArray encryptEnvelopeHeader(QByteArrayView headerToken, int position, int clientType, int appVersion,
                                 QByteArrayView headerKey) {
  return aesEncryptHex(headerKey, envelopeHeaderText(clientType, appVersion, position, headerToken));
}

// --- Request envelopes

std::optional<RequestEnvelope> composeRequestEnvelope(const std::optional<QByteArray>& token, QByteArrayView body,
                                                      int position, int appVersion, const Settings& settings,
                                                      QString* error) {
  if (!tokenFits(token, error)) {
    return std::nullopt;
  }
  if (position < 0 || position >= kKeyRotationPositions || appVersion < 0 || appVersion > 99999) {
    fail(error, QStringLiteral("Request can't be enciphered: position or version out of range"));
    return std::nullopt;
  }
  const Settings::EnvelopeKeys& keys = settings.envelope();
  const QByteArrayView material = token ? QByteArrayView(*token) : QByteArrayView(keys.defaultKeyMaterial);
  const QByteArrayView headerToken = token ? QByteArrayView(*token) : kNoTokenPlaceholder;

  const QByteArray requestKey = deriveRequestKey(material, position, keys.salt, settings.clientType(), appVersion);
  const QByteArray header =
      encryptEnvelopeHeader(headerToken, position, settings.clientType(), appVersion, keys.headerKey);
  const QByteArray cipherBody = requestKey.isEmpty() ? QByteArray() : aesEncryptPadded(requestKey, body);
  if (header.isEmpty() || cipherBody.isEmpty()) {
    fail(error, QStringLiteral("Request can't be enciphered: the crypto library failed"));
    return std::nullopt;
  }

  QByteArray lengthField;
  appendZeroPadded(lengthField, static_cast<int>(header.size()), 3);

  // Built in place: the body's hex is written straight into the envelope, and the digest is taken
  // over the finished H + B + L span instead of a joined copy.
  RequestEnvelope envelope;
  envelope.position = position;
  QByteArray& text = envelope.text;
  const qsizetype bodyHexSize = 2 * cipherBody.size();
  text.resize(32 + header.size() + bodyHexSize + 3);
  char* out = text.data();
  std::memcpy(out + 32, header.constData(), static_cast<size_t>(header.size()));
  writeHexUpper(u8(cipherBody), cipherBody.size(), out + 32 + header.size());
  std::memcpy(out + 32 + header.size() + bodyHexSize, lengthField.constData(), 3);
  unsigned char digest[kMd5Size];
  if (!md5Into({QByteArrayView(out + 32, text.size() - 32)}, digest)) {
    fail(error, QStringLiteral("Request can't be enciphered: the crypto library failed"));
    return std::nullopt;
  }
  writeHexUpper(digest, kMd5Size, out);
  return envelope;
}

std::optional<RequestEnvelope> encryptRequestEnvelope(const std::optional<QByteArray>& token, QByteArrayView body,
                                                      const Settings& settings, QString* error) {
  // Checked before a position is taken, so that a refused envelope leaves the counter alone.
  if (!tokenFits(token, error)) {
    return std::nullopt;
  }
  const int setVersion = cipherAppVersion();
  const int version = setVersion >= 0 ? setVersion : settings.appVersion();
  return composeRequestEnvelope(token, body, takeRotationPosition(), version, settings, error);
}

int keyRotationCounter() { return rotationCounter.load(std::memory_order_relaxed); }

// --- Replies

std::optional<QByteArray> decryptResponseBody(const std::optional<QByteArray>& token, QByteArrayView decoded,
                                              const Settings::EnvelopeKeys& keys) {
  if (decoded.size() < 2) {
    return std::nullopt;
  }
  const bool defaultMaterial = decoded.back() == 0 || !token;
  const QByteArrayView material = defaultMaterial ? QByteArrayView(keys.defaultKeyMaterial) : QByteArrayView(*token);
  const QByteArray keyText = deriveResponseKey(material, keys.salt);
  if (keyText.isEmpty()) {
    return std::nullopt;
  }
  auto plain = aesDecryptPadded(keyText, decoded.first(decoded.size() - 1));
  if (!plain) {
    return std::nullopt;
  }
  const qsizetype zero = plain->indexOf('\0');
  if (zero >= 0) {
    plain->truncate(zero);
  }
  return plain;
}

std::optional<QByteArray> decryptReplyText(const std::optional<QByteArray>& token, const QByteArray& body,
                                           const Settings::EnvelopeKeys& keys) {
  if (body.startsWith('{')) {
    return body;
  }
  const auto decoded = base64DecodeStrict(body);
  if (!decoded || decoded->isEmpty()) {
    return std::nullopt;
  }
  return decryptResponseBody(token, *decoded, keys);
}

// --- Password cipher

QByteArray encryptPasswordDigest(QByteArrayView password, const Settings::EnvelopeKeys& keys) {
  const QByteArray digestHex = md5ToHex(password);
  if (digestHex.isEmpty()) {
    return QByteArray();
  }
  const QByteArray keyText = cipherDeviceGuid() + keys.headerKey;
  return aesEncryptHex(keyText, digestHex);
}

// --- Process-wide cipher state

bool cipherSetAppVersion(int version) {
  if (version < 0 || version > 99999) {
    return false;
  }
  appVersionSetting.store(version, std::memory_order_relaxed);
  return true;
}

int cipherAppVersion() { return appVersionSetting.load(std::memory_order_relaxed); }

void cipherSetDeviceGuid(const QByteArray& guid) {
  const std::lock_guard<std::mutex> lock(guidMutex());
  guidCopy() = guid;
}

QByteArray cipherDeviceGuid() {
  const std::lock_guard<std::mutex> lock(guidMutex());
  return guidCopy();
}
