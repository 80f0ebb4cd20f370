// The envelopes with the keys of config/app.json. The first byte picks what the rest is:
//   0  a reply body: deciphered or refused, never a crash; its Base64 reading agrees with Qt's
//      for padded texts and refuses all others
//   1  a request envelope: opened or refused with a fault; an opened one composes back to an
//      envelope that opens to the same fields
//   2  a request to compose (token, position, version, body): it composes exactly when they fit
//      and opens to the same fields
//   3  a reply to seal (token, JSON text): it deciphers to the text, up to a first zero byte
#include "core/config/Settings.h"
#include "core/crypto/EnvelopeCipher.h"
#include "core/crypto/ServerEnvelope.h"
#include "fuzz/FuzzCheck.h"

namespace {

const Settings& settings() {
  static const Settings loaded = [] {
    QString error;
    std::optional<Settings> read = Settings::fromFile(QStringLiteral(FLOW_SOURCE_DIR "/config/app.json"), &error);
    FUZZ_CHECK(read.has_value(), error);
    return *read;
  }();
  return loaded;
}

// None, an empty token, or a token of up to 511 bytes (past the longest an envelope holds).
std::optional<QByteArray> token(fuzz::Input& in) {
  const uint8_t pick = in.byte();
  if (pick % 3 == 0) return std::nullopt;
  if (pick % 3 == 1) return QByteArray("");
  return in.bytes(in.byte() * 2 + (pick >> 7));
}

QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.left(64).toHex()); }

void checkSameFields(const OpenedRequestEnvelope& opened, const std::optional<QByteArray>& token,
                     const QByteArray& body, int position, int version) {
  FUZZ_CHECK(opened.token == token, hex(token.value_or("(none)")));
  FUZZ_CHECK(opened.body == body, hex(opened.body) + QStringLiteral(" against ") + hex(body));
  FUZZ_CHECK(
      opened.position == position && opened.appVersion == version && opened.clientType == settings().clientType(),
      QStringLiteral("position %1 version %2 client %3")
          .arg(opened.position)
          .arg(opened.appVersion)
          .arg(opened.clientType));
}

void replyBody(fuzz::Input& in) {
  const std::optional<QByteArray> material = token(in);
  const QByteArray body = in.rest();
  const std::optional<QByteArray> plain = decryptReplyText(material, body, settings().envelope());
  if (plain && !body.startsWith('{')) {
    FUZZ_CHECK(!plain->contains('\0'), hex(*plain));
  }
  // Our strict Base64 reading takes padded texts only, and of those refuses and reads exactly
  // what Qt's strict mode does.
  const auto ours = base64DecodeStrict(body);
  const auto qt = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
  if (body.size() % 4 != 0) {
    FUZZ_CHECK(!ours, QString::fromLatin1(body.left(80)));
    return;
  }
  FUZZ_CHECK(ours.has_value() == bool(qt), QString::fromLatin1(body.left(80)));
  if (ours) {
    FUZZ_CHECK(*ours == *qt, QString::fromLatin1(body.left(80)));
  }
}

void requestEnvelope(fuzz::Input& in) {
  const QByteArray text = in.rest();
  const OpenRequestResult opened = openRequestEnvelope(text, settings());
  if (!opened) {
    FUZZ_CHECK(opened.fault != EnvelopeFault::None && !opened.error.isEmpty(), opened.error);
    return;
  }
  FUZZ_CHECK(opened.fault == EnvelopeFault::None, opened.error);
  const OpenedRequestEnvelope& envelope = *opened.envelope;
  FUZZ_CHECK(envelope.position >= 0 && envelope.position < kKeyRotationPositions, QString::number(envelope.position));
  if (envelope.clientType != settings().clientType()) {
    return;  // composing uses the settings' client type
  }
  const auto again =
      composeRequestEnvelope(envelope.token, envelope.body, envelope.position, envelope.appVersion, settings());
  if (envelope.token && envelope.token->size() > kMaxEnvelopeTokenLength) {
    FUZZ_CHECK(!again, QStringLiteral("a token too long for the length field was composed"));
    return;
  }
  FUZZ_CHECK(again.has_value(), hex(text));
  const OpenRequestResult reopened = openRequestEnvelope(again->text, settings());
  FUZZ_CHECK(bool(reopened), reopened.error);
  checkSameFields(*reopened.envelope, envelope.token, envelope.body, envelope.position, envelope.appVersion);
}

void composeThenOpen(fuzz::Input& in) {
  const std::optional<QByteArray> material = token(in);
  const int position = in.byte() % 40;  // 32 to 39 must be refused
  int version = in.byte();
  version = version << 8 | in.byte();
  version = (version << 8 | in.byte()) % 110000;  // above 99999 refused
  const QByteArray body = in.rest();
  QString error;
  const auto envelope = composeRequestEnvelope(material, body, position, version, settings(), &error);
  const bool fits = (!material || material->size() <= kMaxEnvelopeTokenLength) && position < kKeyRotationPositions &&
                    version <= 99999;
  FUZZ_CHECK(envelope.has_value() == fits, error);
  if (!envelope) {
    FUZZ_CHECK(!error.isEmpty(), QStringLiteral("refused without a reason"));
    return;
  }
  FUZZ_CHECK(envelope->position == position, QString::number(envelope->position));
  const OpenRequestResult opened = openRequestEnvelope(envelope->text, settings());
  if (material == QByteArray(kNoTokenPlaceholder.data(), kNoTokenPlaceholder.size())) {
    // The header cannot tell a token spelled like the placeholder from none, so the body is opened
    // with the default key: refused, or (when the wrong key's last byte happens to pass for padding)
    // opened as a signed-out request.
    FUZZ_CHECK(opened ? !opened.envelope->token : opened.fault == EnvelopeFault::BadBody, opened.error);
    return;
  }
  FUZZ_CHECK(bool(opened), opened.error);
  checkSameFields(*opened.envelope, material, body, position, version);
}

void sealThenDecipher(fuzz::Input& in) {
  const std::optional<QByteArray> material = token(in);
  const QByteArray json = in.rest();
  const QByteArray sealed = sealReplyEnvelope(json, material, settings());
  FUZZ_CHECK(!sealed.isEmpty(), QStringLiteral("nothing sealed"));
  const std::optional<QByteArray> plain = decryptReplyText(material, sealed, settings().envelope());
  FUZZ_CHECK(plain.has_value(), hex(json));
  const qsizetype zero = json.indexOf('\0');
  FUZZ_CHECK(*plain == (zero < 0 ? json : json.left(zero)), hex(*plain) + QStringLiteral(" against ") + hex(json));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  switch (in.byte() % 4) {
    case 0: replyBody(in); break;
    case 1: requestEnvelope(in); break;
    case 2: composeThenOpen(in); break;
    default: sealThenDecipher(in); break;
  }
  return 0;
}
