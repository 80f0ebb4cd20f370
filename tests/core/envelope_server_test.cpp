// The server's half of the envelopes: it opens what the client makes, seals what the client reads,
// and names the fault of every envelope it cannot open.
#include <gtest/gtest.h>

#include "core/crypto/EnvelopeCipher.h"
#include "core/crypto/ServerEnvelope.h"
#include "tests/core/envelope_fixtures.h"

using envelopetest::expected;
using envelopetest::fixtureToken;
using envelopetest::readFixture;
using envelopetest::testSettings;

namespace {

// An envelope from given H and B hex texts, with a correct L and D, so that a test can reach the
// checks behind the digest.
QByteArray assemble(const QByteArray& headerHex, const QByteArray& bodyHex) {
  // The envelope layout is D, H, B, then L. L is H's length as three digits, and D is md5ToHex
  // over H+B+L. A test can therefore change H or B and still pass the length and digest checks.
  const QByteArray length = QByteArray::number(headerHex.size()).rightJustified(3, '0');
  return md5ToHex(headerHex + bodyHex + length) + headerHex + bodyHex + length;
}

// Lets a test build a header from any text under the test header key, including texts the layout
// does not allow.
QByteArray headerHex(const QByteArray& headerText) {
  return aesEncryptHex(testSettings().envelope().headerKey, headerText);
}

}  // namespace

// These are the envelopes the client tests compared with known answers. The "empty" token opens as
// a present but empty token, not as no token.
TEST(ServerEnvelopeOpen, OpensTheKnownAnswerEnvelopes) {
  const QByteArray body = readFixture(QStringLiteral("body-small.json"));
  struct Case {
    const char* name;
    int position;
    std::optional<QByteArray> token;
    QByteArray body;
  };
  const std::vector<Case> cases = {
      {"envelope_signed_out_p00", 0, std::nullopt, body},
      {"envelope_signed_out_p31", 31, std::nullopt, body},
      {"envelope_token_p20", 20, fixtureToken(), body},
      {"envelope_empty_token_p16", 16, QByteArray(""), body},
      {"envelope_body16_p05", 5, std::nullopt, readFixture(QStringLiteral("body-16.json"))},
  };
  for (const Case& c : cases) {
    const OpenRequestResult opened = openRequestEnvelope(expected(c.name), testSettings());
    ASSERT_TRUE(opened) << c.name << ": " << opened.error.toStdString();
    EXPECT_EQ(opened.fault, EnvelopeFault::None);
    EXPECT_EQ(opened.envelope->clientType, 4) << c.name;
    EXPECT_EQ(opened.envelope->appVersion, 410) << c.name;
    EXPECT_EQ(opened.envelope->position, c.position) << c.name;
    EXPECT_EQ(opened.envelope->token, c.token) << c.name;
    EXPECT_EQ(opened.envelope->body, c.body) << c.name;
  }
}

// This covers every combination: three versions, four tokens (up to the longest allowed), five
// bodies (including empty, one whole block and 4000 bytes) and three positions. That makes 180
// envelopes.
TEST(ServerEnvelopeOpen, RoundTripsWhatTheClientMakes) {
  const QByteArray unicode = QStringLiteral("{\"nickName\":\"智慧豆 流量券\"}").toUtf8();
  const std::vector<std::optional<QByteArray>> tokens = {std::nullopt, QByteArray(""), fixtureToken(),
                                                         QByteArray(kMaxEnvelopeTokenLength, 'z')};
  const std::vector<QByteArray> bodies = {"", "{}", QByteArray(16, 'x'), unicode, QByteArray(4000, '7')};
  for (int version : {0, 410, 99999}) {
    for (const auto& token : tokens) {
      for (const QByteArray& body : bodies) {
        for (int position : {0, 17, 31}) {
          const auto envelope = composeRequestEnvelope(token, body, position, version, testSettings());
          ASSERT_TRUE(envelope);
          const OpenRequestResult opened = openRequestEnvelope(envelope->text, testSettings());
          ASSERT_TRUE(opened) << opened.error.toStdString();
          EXPECT_EQ(opened.envelope->appVersion, version);
          EXPECT_EQ(opened.envelope->position, position);
          EXPECT_EQ(opened.envelope->token, token);
          EXPECT_EQ(opened.envelope->body, body);
        }
      }
    }
  }
}

TEST(ServerEnvelopeOpen, NamesTheFaultOfBrokenEnvelopes) {
  const QByteArray good = expected("envelope_signed_out_p00");
  // A signed-out H is 64 characters, directly after the 32-character digest.
  const QByteArray goodHeader = good.mid(32, 64);
  // B is everything between the 96 characters of D and H and the three-character L.
  const QByteArray goodBody = good.mid(96, good.size() - 96 - 3);
  const auto& keys = testSettings().envelope();
  // This is the key the good envelope's body was made with: default material at position 0.
  const QByteArray requestKey = deriveRequestKey(keys.defaultKeyMaterial, 0, keys.salt, 4, 410);

  QByteArray flippedDigest = good;
  flippedDigest[0] = flippedDigest[0] == 'A' ? 'B' : 'A';
  QByteArray flippedBody = good;
  // Index 200 lies in B, which starts at 96.
  flippedBody[200] = flippedBody[200] == '0' ? '1' : '0';
  QByteArray nonAscii = good;
  // Index 100 lies in H. 0xC3 is not an ASCII character.
  nonAscii[100] = '\xC3';
  // ECB: the first cipher block of a padded text is the cipher of its first 16 bytes, so this block
  // deciphers to a text whose last byte, 0, is no pad length.
  const QByteArray unpaddableBlock =
      aesEncryptPadded(requestKey, QByteArray("{\"a\":1}\0\0\0\0\0\0\0\0\0", 16)).left(16);

  struct Case {
    const char* what;
    QByteArray text;
    EnvelopeFault fault;
  };
  // "Truncated by one block" removes L plus 32 hex characters (one block) and then restores "064",
  // so only the digest disagrees. "065" is odd, so it cannot be whole blocks of hex. "992" points
  // past the end of the text. The header cases each break one part of the layout: the length, the
  // '0' digit, a position of 32, or a blank inside the digits.
  const std::vector<Case> cases = {
      {"empty", "", EnvelopeFault::Malformed},
      {"too short", good.left(98), EnvelopeFault::Malformed},
      {"not ASCII", nonAscii, EnvelopeFault::Malformed},
      {"length field not digits", good.chopped(3) + "06x", EnvelopeFault::BadLength},
      {"length field not whole blocks", good.chopped(3) + "065", EnvelopeFault::BadLength},
      {"length field zero", good.chopped(3) + "000", EnvelopeFault::BadLength},
      {"length field longer than the text", good.chopped(3) + "992", EnvelopeFault::BadLength},
      {"truncated by one block", good.left(good.size() - 35) + "064", EnvelopeFault::BadDigest},
      {"digest changed", flippedDigest, EnvelopeFault::BadDigest},
      {"body changed", flippedBody, EnvelopeFault::BadDigest},
      {"header lowercase hex", assemble(goodHeader.toLower(), goodBody), EnvelopeFault::BadHeader},
      {"header under another key", assemble(aesEncryptHex("0000000000000000", "400041000000000000"), goodBody),
       EnvelopeFault::BadHeader},
      {"header text too short", assemble(headerHex("40004100"), goodBody), EnvelopeFault::BadHeader},
      {"header second digit not 0", assemble(headerHex("410041000000000000"), goodBody), EnvelopeFault::BadHeader},
      {"header position above 31", assemble(headerHex("400041032000000000"), goodBody), EnvelopeFault::BadHeader},
      {"header numbers not digits", assemble(headerHex("4000 41000000000000"), goodBody), EnvelopeFault::BadHeader},
      {"body not hex", assemble(goodHeader, QByteArray(64, 'G')), EnvelopeFault::BadBody},
      {"body does not decipher", assemble(goodHeader, hexUpperFromBytes(unpaddableBlock)), EnvelopeFault::BadBody},
  };
  for (const Case& c : cases) {
    const OpenRequestResult opened = openRequestEnvelope(c.text, testSettings());
    EXPECT_FALSE(opened) << c.what;
    EXPECT_EQ(opened.fault, c.fault) << c.what << ": " << opened.error.toStdString();
    EXPECT_FALSE(opened.error.isEmpty()) << c.what;
  }
}

// The header opens, so the token is already known when the body fails. Neither of the body faults
// may quote the token.
TEST(ServerEnvelopeOpen, ErrorsNeverQuoteTheToken) {
  const QByteArray token = "SECRET-TOKEN-VALUE";
  const auto envelope = composeRequestEnvelope(token, "{}", 4, 410, testSettings());
  ASSERT_TRUE(envelope);
  // L gives the length of H, so the header can be reused with a different body.
  const int headerLength = envelope->text.right(3).toInt();
  const QByteArray header = envelope->text.mid(32, headerLength);
  // The header opens (so the token is known), then the body fails.
  const auto& keys = testSettings().envelope();
  // The key the server derives for this header: the token as material at position 4.
  const QByteArray requestKey = deriveRequestKey(token, 4, keys.salt, 4, 410);
  // The first cipher block of 16 zero bytes deciphers to a block ending in 0, which is no pad
  // length.
  const QByteArray unpaddable = aesEncryptPadded(requestKey, QByteArray(16, '\0')).left(16);
  for (const QByteArray& body : {QByteArray(32, 'G'), hexUpperFromBytes(unpaddable)}) {
    const OpenRequestResult opened = openRequestEnvelope(assemble(header, body), testSettings());
    EXPECT_EQ(opened.fault, EnvelopeFault::BadBody);
    EXPECT_FALSE(opened.error.contains(QStringLiteral("SECRET"))) << opened.error.toStdString();
  }
}

TEST(ServerEnvelopeSeal, SealsTheKnownAnswerReplies) {
  const QByteArray json = readFixture(QStringLiteral("reply.json"));
  // Sealing is deterministic, so the server reproduces the client's known answers exactly.
  EXPECT_EQ(sealReplyEnvelope(json, std::nullopt, testSettings()), expected("reply_flag0"));
  EXPECT_EQ(sealReplyEnvelope(json, fixtureToken(), testSettings()), expected("reply_flag1"));
  EXPECT_EQ(sealReplyEnvelope(json, QByteArray(""), testSettings()), expected("reply_empty_token"));
}

TEST(ServerEnvelopeSeal, ClientReadsWhatTheServerSeals) {
  const std::vector<QByteArray> replies = {
      "{}",
      QByteArray(15, 'a'),
      QByteArray(16, 'b'),
      QByteArray(17, 'c'),
      QStringLiteral("{\"respDesc\":\"您的账号可能在其它设备上登录或超时\"}").toUtf8(),
      QByteArray(70000, 'd')};
  for (const auto& token : std::vector<std::optional<QByteArray>>{std::nullopt, QByteArray(""), fixtureToken()}) {
    for (const QByteArray& json : replies) {
      const QByteArray sealed = sealReplyEnvelope(json, token, testSettings());
      const QByteArray decoded = QByteArray::fromBase64(sealed);
      ASSERT_FALSE(decoded.isEmpty());
      // The last decoded byte is the flag: 1 when a token (even an empty one) was given, 0 when
      // signed out.
      EXPECT_EQ(decoded.back(), token ? '\x01' : '\x00');
      // Without the flag byte, what remains is whole 16-byte cipher blocks.
      EXPECT_EQ((decoded.size() - 1) % 16, 0);
      EXPECT_EQ(decryptReplyText(token, sealed, testSettings().envelope()), json);
    }
  }
}
