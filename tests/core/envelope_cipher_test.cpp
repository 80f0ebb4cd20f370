// Known answers for the client half of the envelopes: header, request and reply keys, whole request
// envelopes, replies and the password cipher, checked against texts the openssl and md5sum tools made.
#include <gtest/gtest.h>

#include "core/crypto/EnvelopeCipher.h"
#include "tests/core/envelope_fixtures.h"

using envelopetest::expected;
using envelopetest::fixtureToken;
using envelopetest::readFixture;
using envelopetest::testSettings;

namespace {

// Stands in for the token while signed out: nine '0' characters after the nine-character numeric
// prefix give the 18-character header text that the tests below expect.
const QByteArray kNoToken = "000000000";

// Maps a case label to the token argument. "none" means signed out (no token). "empty" means a
// token that is present but has no characters, which the tests keep apart from no token. Any other
// label gives the fixture token.
std::optional<QByteArray> tokenFor(const char* kind) {
  const QByteArray k(kind);
  if (k == "none") return std::nullopt;
  if (k == "empty") return QByteArray("");
  return fixtureToken();
}

// Moves the process-wide counter to the wanted position by making throw-away envelopes.
void advanceCounterTo(int position) {
  // Each throw-away envelope takes the next position. At most one full round of
  // kKeyRotationPositions calls can reach any position, so the bound also stops the loop when the
  // position is out of range.
  for (int i = 0; i < kKeyRotationPositions && keyRotationCounter() != position; ++i) {
    ASSERT_TRUE(encryptRequestEnvelope(std::nullopt, "{}", testSettings()));
  }
  // Fails the calling test when the loop ran out before the counter showed the wanted position.
  ASSERT_EQ(keyRotationCounter(), position);
}

}  // namespace

// --- Building blocks against reference vectors

TEST(EnvelopeCipherPrimitives, Md5AndHexMatchReferenceVectors) {
  // md5ToHex gives the digest as 32 uppercase hex characters, and md5Digest gives the raw 16
  // bytes. Both are checked against the standard MD5 vectors for "" and "abc".
  EXPECT_EQ(md5ToHex(""), QByteArray("D41D8CD98F00B204E9800998ECF8427E"));
  EXPECT_EQ(md5ToHex("abc"), QByteArray("900150983CD24FB0D6963F7D28E17F72"));
  EXPECT_EQ(md5Digest("abc"), QByteArray::fromHex("900150983cd24fb0d6963f7d28e17f72"));
  // The explicit size 4 keeps the leading and embedded zero bytes, which a plain C string would
  // cut off. Each byte becomes two uppercase hex digits, and an empty input gives an empty output.
  EXPECT_EQ(hexUpperFromBytes(QByteArray("\x00\xff\x1a\x09", 4)), QByteArray("00FF1A09"));
  EXPECT_EQ(hexUpperFromBytes(QByteArray()), QByteArray());
}

TEST(EnvelopeCipherPrimitives, AesMatchesFips197AndPadsWholeBlock) {
  // FIPS-197 appendix C.1: AES-128 of 00112233... under 00010203...; PKCS#7 then adds a block of 16s.
  const QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
  const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
  const QByteArray cipher = aesEncryptPadded(key, plain);
  // A 16-byte plaintext already fills a block, so PKCS#7 adds a whole block: 16 + 16 = 32 bytes.
  ASSERT_EQ(cipher.size(), 32);
  EXPECT_EQ(cipher.left(16).toHex(), QByteArray("69c4e0d86a7b0430d8cdb78070b4c55a"));
  EXPECT_EQ(aesDecryptPadded(key, cipher), plain);
  // aesEncryptHex is the same cipher written as uppercase hex, 64 characters here.
  EXPECT_EQ(aesEncryptHex(key, plain), cipher.toHex().toUpper());
  // Only the first 16 bytes of a key text count.
  EXPECT_EQ(aesEncryptPadded(key + "ignored tail", plain), cipher);
}

TEST(EnvelopeCipherPrimitives, DecryptRefusesBadLengthsAndPads) {
  const QByteArray key = "0123456789ABCDEF";
  // "sixteen bytes..." is exactly 16 characters, so the ciphertext is two blocks.
  const QByteArray twoBlocks = aesEncryptPadded(key, "sixteen bytes...");
  ASSERT_EQ(twoBlocks.size(), 32);
  // Empty input and lengths of 15, 31 and 33 bytes are refused because they are not whole 16-byte
  // blocks.
  EXPECT_FALSE(aesDecryptPadded(key, QByteArray()));
  EXPECT_FALSE(aesDecryptPadded(key, twoBlocks.left(15)));
  EXPECT_FALSE(aesDecryptPadded(key, twoBlocks.left(31)));
  EXPECT_FALSE(aesDecryptPadded(key, twoBlocks + "x"));
  // First block alone deciphers to text whose last byte '.' (46) is no pad length.
  EXPECT_FALSE(aesDecryptPadded(key, twoBlocks.left(16)));
}

// --- Header and keys

TEST(EnvelopeCipherKeys, SignedOutHeaderIsEighteenCharactersAtAnyPosition) {
  // The header text follows this layout: client type, '0', five-digit version, two-digit position,
  // then the token. For example, 4, 410, 7 and "" give "4"+"0"+"00410"+"07" = "400041007".
  EXPECT_EQ(envelopeHeaderText(4, 410, 0, kNoToken), expected("header_text_signed_out_p00"));
  for (int position : {0, 9, 31}) {
    // Nine layout characters plus the nine of kNoToken always make 18, because the position is
    // always written as two digits.
    EXPECT_EQ(envelopeHeaderText(4, 410, position, kNoToken).size(), 18) << position;
    // 18 header bytes pad to 32, which is 64 hex characters.
    EXPECT_EQ(encryptEnvelopeHeader(kNoToken, position, 4, 410, testSettings().envelope().headerKey).size(), 64);
  }
  EXPECT_EQ(envelopeHeaderText(4, 410, 7, ""), QByteArray("400041007"));
  // The version is zero-filled to five digits ("00007"), and the token is appended as it is.
  EXPECT_EQ(envelopeHeaderText(4, 7, 31, "abc"), QByteArray("400000731abc"));
}

TEST(EnvelopeCipherKeys, HeaderMatchesKnownAnswers) {
  struct Case {
    const char* token;
    int position;
    const char* name;
  };
  const Case cases[] = {
      {"none", 0, "header_signed_out_p00"},
      {"none", 31, "header_signed_out_p31"},
      {"token", 7, "header_token_p07"},
      {"empty", 3, "header_empty_token_p03"},
  };
  for (const Case& c : cases) {
    const auto token = tokenFor(c.token);
    // A signed-out case sends kNoToken in the header. The "empty" case sends "", giving a
    // nine-character header text.
    const QByteArray headerToken = token ? *token : kNoToken;
    EXPECT_EQ(encryptEnvelopeHeader(headerToken, c.position, 4, 410, testSettings().envelope().headerKey),
              expected(c.name))
        << c.name;
  }
}

// The key is 16 characters of a 32-character digest. 16 is the last start at which 16 characters
// fit, so starts 17, 20 and 31 cover positions past it.
TEST(EnvelopeCipherKeys, RequestKeyStartsAtPositionAndWraps) {
  struct Case {
    const char* material;
    int position;
    const char* name;
  };
  const Case cases[] = {
      {"default", 0, "request_key_default_p00"},  {"default", 16, "request_key_default_p16"},
      {"default", 17, "request_key_default_p17"}, {"default", 20, "request_key_default_p20"},
      {"default", 31, "request_key_default_p31"}, {"token", 0, "request_key_token_p00"},
      {"token", 16, "request_key_token_p16"},     {"token", 17, "request_key_token_p17"},
      {"token", 20, "request_key_token_p20"},     {"token", 31, "request_key_token_p31"},
      {"empty", 0, "request_key_empty_p00"},
  };
  const auto& keys = testSettings().envelope();
  for (const Case& c : cases) {
    // "default" selects the settings' default material, "token" selects the fixture token, and any
    // other label selects empty material.
    const QByteArray material = QByteArray(c.material) == "default" ? keys.defaultKeyMaterial
                                : QByteArray(c.material) == "token" ? fixtureToken()
                                                                    : QByteArray();
    EXPECT_EQ(deriveRequestKey(material, c.position, keys.salt, 4, 410), expected(c.name)) << c.name;
  }
}

TEST(EnvelopeCipherKeys, ResponseKeyIsMaterialThenSalt) {
  const auto& keys = testSettings().envelope();
  EXPECT_EQ(deriveResponseKey(keys.defaultKeyMaterial, keys.salt), expected("response_key_default"));
  EXPECT_EQ(deriveResponseKey(fixtureToken(), keys.salt), expected("response_key_token"));
}

// Each derivation follows all of its inputs from one call to the next, going back to earlier
// ones included (the digests of the last inputs are kept).
TEST(EnvelopeCipherKeys, KeysFollowEveryInputFromCallToCall) {
  const auto& keys = testSettings().envelope();
  struct Step {
    QByteArray material;
    QByteArray salt;
    int clientType;
    int version;
  };
  // Only the first character changes, to 'f'. The salt then differs from keys.salt, unless that
  // salt already begins with 'f'.
  const QByteArray otherSalt = QByteArray(keys.salt).replace(0, 1, "f");
  // The steps change one input at a time, then return to inputs used earlier. A result that
  // matched only the first call, or the previous one, would fail a later step.
  const Step steps[] = {
      {fixtureToken(), keys.salt, 4, 410}, {keys.defaultKeyMaterial, keys.salt, 4, 410},
      {fixtureToken(), keys.salt, 4, 410}, {fixtureToken(), keys.salt, 4, 411},
      {fixtureToken(), keys.salt, 5, 411}, {fixtureToken(), otherSalt, 5, 411},
      {QByteArray(), keys.salt, 4, 410},   {fixtureToken(), keys.salt, 4, 410},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.material.left(8).toStdString() + " " + std::to_string(step.version));
    // The tail is the client type followed by the version zero-filled to five digits: 4 and 410
    // give "400410", 5 and 411 give "500411".
    const QByteArray tail =
        QByteArray::number(step.clientType) + QByteArray::number(step.version).rightJustified(5, '0');
    // At position 3 the request key is characters 3 to 18 of md5ToHex(salt + material + tail).
    EXPECT_EQ(deriveRequestKey(step.material, 3, step.salt, step.clientType, step.version),
              md5ToHex(step.salt + step.material + tail).mid(3, 16));
    EXPECT_EQ(deriveResponseKey(step.material, step.salt), md5ToHex(step.material + step.salt));
  }
}

// --- Request envelopes

TEST(EnvelopeCipherRequest, WholeEnvelopesMatchKnownAnswers) {
  struct Case {
    const char* token;
    int position;
    const char* body;
    const char* name;
    const char* lengthField;
  };
  // L is the header's hex length. Signed out, 18 bytes pad to 32 bytes, which is "064". An empty
  // token leaves 9 bytes, which pad to 16 bytes, which is "032". The token header pads to 64
  // bytes, which is "128".
  const Case cases[] = {
      {"none", 0, "body-small.json", "envelope_signed_out_p00", "064"},
      {"none", 31, "body-small.json", "envelope_signed_out_p31", "064"},
      {"token", 20, "body-small.json", "envelope_token_p20", "128"},
      {"token", 17, "body-small.json", "envelope_token_p17", "128"},
      {"empty", 16, "body-small.json", "envelope_empty_token_p16", "032"},
      {"none", 5, "body-16.json", "envelope_body16_p05", "064"},
  };
  for (const Case& c : cases) {
    QString error;
    const auto envelope =
        composeRequestEnvelope(tokenFor(c.token), readFixture(c.body), c.position, 410, testSettings(), &error);
    ASSERT_TRUE(envelope) << c.name << ": " << error.toStdString();
    EXPECT_EQ(envelope->text, expected(c.name)) << c.name;
    EXPECT_EQ(envelope->text.right(3), QByteArray(c.lengthField)) << c.name;
    EXPECT_EQ(envelope->position, c.position);
  }
}

TEST(EnvelopeCipherRequest, BodyOfWholeBlocksGainsAFullPaddingBlock) {
  const QByteArray body = readFixture(QStringLiteral("body-16.json"));
  ASSERT_EQ(body.size() % 16, 0);
  const auto envelope = composeRequestEnvelope(std::nullopt, body, 5, 410, testSettings());
  ASSERT_TRUE(envelope);
  // D(32) + H(64) + B + L(3), and B is the hex of body + 16 pad bytes.
  EXPECT_EQ(envelope->text.size() - 32 - 64 - 3, 2 * (body.size() + 16));
  // Removing one byte drops the body below a whole number of blocks, so its padding fits in the
  // last block. For example, 32 bytes encrypt to 48, while 31 bytes encrypt to 32. The 16-byte
  // difference is 32 hex characters.
  const auto oneShorter = composeRequestEnvelope(std::nullopt, body.chopped(1), 5, 410, testSettings());
  ASSERT_TRUE(oneShorter);
  EXPECT_EQ(envelope->text.size() - oneShorter->text.size(), 32);
}

TEST(EnvelopeCipherRequest, CounterPathUsesTheCurrentPositionAndCipherVersion) {
  // encryptRequestEnvelope reads this process-wide version, and another test in this file sets it
  // to 99999 before restoring it.
  cipherSetAppVersion(410);
  // The counter is shared by every test in the process, so it is moved to a known place first.
  advanceCounterTo(20);
  const auto envelope =
      encryptRequestEnvelope(fixtureToken(), readFixture(QStringLiteral("body-small.json")), testSettings());
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope->position, 20);
  EXPECT_EQ(envelope->text, expected("envelope_token_p20"));
  // Each successful call advances the counter by one.
  EXPECT_EQ(keyRotationCounter(), 21);
}

TEST(EnvelopeCipherRequest, ThirtyThirdEnvelopeIsBackAtPositionZero) {
  advanceCounterTo(0);
  std::vector<int> positions;
  // 33 calls make one full round of 32 positions plus one more.
  for (int i = 0; i < 33; ++i) {
    const auto envelope = encryptRequestEnvelope(std::nullopt, "{}", testSettings());
    ASSERT_TRUE(envelope);
    positions.push_back(envelope->position);
  }
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(positions[i], i);
  }
  EXPECT_EQ(positions[32], 0);
  EXPECT_EQ(keyRotationCounter(), 1);
}

TEST(EnvelopeCipherRequest, TokenLongerThanTheLengthFieldCanHoldIsRefused) {
  const QByteArray longest(kMaxEnvelopeTokenLength, 'T');
  const auto fits = composeRequestEnvelope(longest, "{}", 3, 410, testSettings());
  ASSERT_TRUE(fits);
  // 9 + 486 header bytes pad to 496: H is 992 characters, the largest L can state.
  EXPECT_EQ(fits->text.right(3), QByteArray("992"));

  // The counter value is kept so that a refused envelope can be shown to have taken no position.
  const int before = keyRotationCounter();
  QString error;
  // One character over kMaxEnvelopeTokenLength is refused.
  EXPECT_FALSE(encryptRequestEnvelope(longest + "T", "{}", testSettings(), &error));
  // The error states the limit but none of the token's characters.
  EXPECT_TRUE(error.contains(QStringLiteral("486"))) << error.toStdString();
  EXPECT_FALSE(error.contains(QStringLiteral("TTTT"))) << "the token must not appear in the error";
  EXPECT_EQ(keyRotationCounter(), before) << "a refused envelope must not take a position";
}

TEST(EnvelopeCipherRequest, VersionSettingRejectsWhatFiveDigitsCannotHold) {
  // The version is written as five digits, so only 0 to 99999 is accepted.
  EXPECT_FALSE(cipherSetAppVersion(100000));
  EXPECT_FALSE(cipherSetAppVersion(-1));
  EXPECT_TRUE(cipherSetAppVersion(99999));
  EXPECT_EQ(cipherAppVersion(), 99999);
  // Restores 410 for the tests that read the process-wide version later.
  EXPECT_TRUE(cipherSetAppVersion(410));
  EXPECT_EQ(cipherAppVersion(), 410);
  // Positions outside 0 to 31 are refused.
  EXPECT_FALSE(composeRequestEnvelope(std::nullopt, "{}", 32, 410, testSettings()));
  EXPECT_FALSE(composeRequestEnvelope(std::nullopt, "{}", -1, 410, testSettings()));
}

// --- Replies

TEST(EnvelopeCipherReply, RepliesMatchKnownAnswers) {
  const QByteArray json = readFixture(QStringLiteral("reply.json"));
  struct Case {
    const char* what;
    QByteArray body;
    std::optional<QByteArray> token;
    std::optional<QByteArray> plain;
  };
  // A std::nullopt token means signed out, and a std::nullopt plain text means the reply is
  // refused. Flag 0 always uses the default material, and a non-zero flag uses the token only when
  // there is one. After deciphering, only the last pad byte is checked: 0 and 17 are refused, and
  // 16 empties the text. Text starting with '{' passes through unchanged.
  const std::vector<Case> cases = {
      {"flag 0, signed out", expected("reply_flag0"), std::nullopt, json},
      {"flag 0 uses the default material even with a token", expected("reply_flag0"), fixtureToken(), json},
      {"flag 1 with the token", expected("reply_flag1"), fixtureToken(), json},
      {"non-zero flag while signed out uses the default material", expected("reply_flag7_default"), std::nullopt, json},
      {"empty token is a token", expected("reply_empty_token"), QByteArray(""), json},
      {"plain text cut at the first zero byte", expected("reply_zero"), std::nullopt, QByteArray("{\"respCode\":0}")},
      {"pad byte 0 refused", expected("reply_pad00"), std::nullopt, std::nullopt},
      {"pad byte 17 refused", expected("reply_pad11"), std::nullopt, std::nullopt},
      {"a whole block of padding leaves an empty text", expected("reply_pad10"), std::nullopt, QByteArray("")},
      {"only the last pad byte is tested", expected("reply_pad_mixed"), std::nullopt, QByteArray("{\"r\":1}ABCDEFG")},
      {"plain JSON passes unchanged", "{\"respCode\":1}", fixtureToken(), QByteArray("{\"respCode\":1}")},
      {"a blank before the brace is not plain JSON", " {\"respCode\":1}", std::nullopt, std::nullopt},
      {"a blank before Base64 is refused", " " + expected("reply_flag0"), std::nullopt, std::nullopt},
      {"one decoded byte has no ciphertext", "AA==", std::nullopt, std::nullopt},
      {"empty body", "", std::nullopt, std::nullopt},
      {"not Base64", "!!!!", std::nullopt, std::nullopt},
      {"ciphertext not a multiple of 16", QByteArray(18, 'A').toBase64(), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decryptReplyText(c.token, c.body, testSettings().envelope()), c.plain) << c.what;
  }
}

TEST(EnvelopeCipherReply, Base64MustBePadded) {
  // Only padded texts of a length divisible by four are read. The empty text decodes to empty
  // bytes, while "QQ" and "QUJDRA=" are refused.
  const std::pair<QByteArray, std::optional<QByteArray>> texts[] = {
      {"", QByteArray()},          {"QQ==", QByteArray("A")}, {"QUI=", QByteArray("AB")},
      {"QUJD", QByteArray("ABC")}, {"QQ", std::nullopt},      {"QUI", std::nullopt},
      {"Q", std::nullopt},         {"QUJDRA", std::nullopt},  {"QUJDRA=", std::nullopt},
  };
  for (const auto& [text, bytes] : texts) EXPECT_EQ(base64DecodeStrict(text), bytes) << text.constData();

  // A reply whose padding was dropped is no reply.
  int checked = 0;
  for (const char* name : {"reply_flag0", "reply_flag1", "reply_empty_token", "reply_zero", "reply_pad10"}) {
    const QByteArray body = expected(name);
    // Only replies that end in '=' show what happens when the padding is dropped. The checked
    // count makes sure at least one of them did.
    if (!body.endsWith('=')) continue;
    ++checked;
    QByteArray unpadded = body;
    while (unpadded.endsWith('=')) unpadded.chop(1);
    EXPECT_TRUE(decryptReplyText(fixtureToken(), body, testSettings().envelope()).has_value()) << name;
    EXPECT_FALSE(decryptReplyText(fixtureToken(), unpadded, testSettings().envelope()).has_value()) << name;
  }
  EXPECT_GT(checked, 0);
}

TEST(EnvelopeCipherReply, WrongKeyMaterialDoesNotYieldTheText) {
  // Sealed with the token but read while signed out: deciphered with the default material.
  const auto plain = decryptReplyText(std::nullopt, expected("reply_flag1"), testSettings().envelope());
  // The assertion holds whether the reply is refused or deciphers to other text.
  EXPECT_NE(plain, readFixture(QStringLiteral("reply.json")));
}

// --- Password cipher

TEST(EnvelopeCipherPassword, DigestMatchesKnownAnswer) {
  // UTF-8 bytes, so the digest also covers non-ASCII characters.
  const QByteArray password = QStringLiteral("p@ss word 密码").toUtf8();
  // The device GUID is a process-wide setting and is read back unchanged.
  cipherSetDeviceGuid(expected("guid"));
  EXPECT_EQ(cipherDeviceGuid(), expected("guid"));
  EXPECT_EQ(md5ToHex(password), expected("password_md5"));
  const QByteArray digest = encryptPasswordDigest(password, testSettings().envelope());
  EXPECT_EQ(digest.size(), 96);
  EXPECT_EQ(digest, expected("password_digest"));
}
