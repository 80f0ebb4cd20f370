// The shared cipher as the server client uses it: the token comes from the user profile at each
// call, and what it makes and reads matches the server's half under the app's own settings.
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/crypto/EnvelopeCipher.h"
#include "core/crypto/ServerEnvelope.h"
#include "core/profile/UserProfile.h"
#include "core/service/EncrypteWrapper.h"
#include "tests/support/TestHome.h"

namespace {

const QString kToken = QStringLiteral("c0ffee00c0ffee00c0ffee00c0ffee00");
const QString kJson = QStringLiteral("{\n  \"cmd\" : \"Home\",\n  \"nickName\" : \"智慧豆\"\n}");

class EnvelopeWrapper : public ::testing::Test {
protected:
  void SetUp() override { UserProfile::resetForTesting(); }

  static void signIn(const std::optional<QString>& token) { UserProfile::sharedInstance().setAccessToken(token); }

  static OpenedRequestEnvelope open(const QByteArray& text) {
    const OpenRequestResult opened = openRequestEnvelope(text, Settings::shared());
    EXPECT_TRUE(opened) << opened.error.toStdString();
    return opened ? *opened.envelope : OpenedRequestEnvelope{};
  }

  flowtest::TestHome home_;
};

}  // namespace

TEST_F(EnvelopeWrapper, RequestCarriesTheProfilesTokenAtTheTimeOfTheCall) {
  const EncrypteWrapper& wrapper = EncrypteWrapper::sharedInstance();
  struct Case {
    const char* what;
    std::optional<QString> token;
    std::optional<QByteArray> headerToken;
  };
  const std::vector<Case> cases = {
      {"signed out", std::nullopt, std::nullopt},
      {"signed in", kToken, kToken.toUtf8()},
      {"empty token counts as a token", QString(""), QByteArray("")},
      {"signed out again", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    signIn(c.token);
    kit::Error error;
    const auto envelope = wrapper.encryptContent(kJson, &error);
    ASSERT_TRUE(envelope) << c.what << ": " << error.description.toStdString();
    const OpenedRequestEnvelope opened = open(*envelope);
    EXPECT_EQ(opened.token, c.headerToken) << c.what;
    EXPECT_EQ(opened.body, kJson.toUtf8()) << c.what;
    EXPECT_EQ(opened.clientType, Settings::shared().clientType());
    EXPECT_EQ(opened.appVersion, Settings::shared().appVersion());
    if (!c.token) {
      EXPECT_EQ(envelope->right(3), QByteArray("064")) << c.what;
    }
    // The UTF-8 entry makes the same envelope body and header from the same bytes.
    const auto fromUtf8 = wrapper.encryptContentUtf8(kJson.toUtf8(), &error);
    ASSERT_TRUE(fromUtf8) << c.what << ": " << error.description.toStdString();
    const OpenedRequestEnvelope openedUtf8 = open(*fromUtf8);
    EXPECT_EQ(openedUtf8.token, c.headerToken) << c.what;
    EXPECT_EQ(openedUtf8.body, kJson.toUtf8()) << c.what;
  }
}

TEST_F(EnvelopeWrapper, RepliesAreReadWithTheKeyTheFlagAndProfileSelect) {
  const EncrypteWrapper& wrapper = EncrypteWrapper::sharedInstance();
  const QByteArray reply = QStringLiteral("{\"respCode\":0,\"respDesc\":\"成功\"}").toUtf8();
  const QByteArray sealedForToken = sealReplyEnvelope(reply, kToken.toUtf8(), Settings::shared());
  const QByteArray sealedDefault = sealReplyEnvelope(reply, std::nullopt, Settings::shared());

  signIn(kToken);
  EXPECT_EQ(wrapper.decryptContent(sealedForToken), reply);
  EXPECT_EQ(wrapper.decryptContent(sealedDefault), reply);
  EXPECT_EQ(wrapper.decryptContent(reply), reply) << "plain JSON passes unchanged";
  EXPECT_FALSE(wrapper.decryptContent(std::nullopt));
  EXPECT_FALSE(wrapper.decryptContent(" " + reply));
  EXPECT_FALSE(wrapper.decryptContent(QByteArray("<html>502 Bad Gateway</html>")));

  // The session ended while the request ran: the token's reply is now read with the default
  // material and does not come out as the reply.
  signIn(std::nullopt);
  EXPECT_NE(wrapper.decryptContent(sealedForToken), std::optional<QByteArray>(reply));
  EXPECT_EQ(wrapper.decryptContent(sealedDefault), reply);
}

TEST_F(EnvelopeWrapper, ARequestsReplyIsReadWithTheTokenItWasSentWith) {
  const EncrypteWrapper& wrapper = EncrypteWrapper::sharedInstance();
  const QByteArray reply = QStringLiteral("{\"respCode\":0}").toUtf8();
  const QByteArray sealed = sealReplyEnvelope(reply, kToken.toUtf8(), Settings::shared());
  // Renewed while the request ran: the profile holds another token now.
  signIn(QStringLiteral("renewed-token"));
  EXPECT_EQ(wrapper.decryptContent(sealed, kToken), reply);
  EXPECT_NE(wrapper.decryptContent(sealed, QStringLiteral("renewed-token")), std::optional<QByteArray>(reply));
  EXPECT_EQ(wrapper.decryptContent(sealReplyEnvelope(reply, std::nullopt, Settings::shared()), std::nullopt), reply);
  // A request enciphered for a given token carries it in its header, whatever the profile holds.
  kit::Error error;
  const auto envelope = wrapper.encryptContentUtf8(kJson.toUtf8(), kToken, &error);
  ASSERT_TRUE(envelope) << error.description.toStdString();
  EXPECT_EQ(open(*envelope).token, kToken.toUtf8());
}

TEST_F(EnvelopeWrapper, TokenTooLongForAnEnvelopeFailsClearly) {
  signIn(QString(kMaxEnvelopeTokenLength + 1, u'k'));
  const int before = keyRotationCounter();
  kit::Error error;
  EXPECT_FALSE(EncrypteWrapper::sharedInstance().encryptContent(kJson, &error));
  EXPECT_EQ(error.domainText(), EncrypteWrapper::kErrorDomain);
  EXPECT_EQ(error.code, EncrypteWrapper::kEncipherErrorCode);
  EXPECT_FALSE(error.description.contains(QStringLiteral("kkkk")));
  EXPECT_EQ(keyRotationCounter(), before);

  signIn(QString(kMaxEnvelopeTokenLength, u'k'));
  const auto envelope = EncrypteWrapper::sharedInstance().encryptContent(kJson, &error);
  ASSERT_TRUE(envelope);
  EXPECT_EQ(open(*envelope).token, QByteArray(kMaxEnvelopeTokenLength, 'k'));
}

TEST_F(EnvelopeWrapper, PasswordIsTheDigestUnderTheDeviceIdentifier) {
  const EncrypteWrapper& wrapper = EncrypteWrapper::sharedInstance();
  const QByteArray guid = cipherDeviceGuid();
  EXPECT_EQ(guid.size(), 32);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(QString::fromLatin1(guid)).hasMatch());
  const QString password = QStringLiteral(" secret 1 ");
  const QString cipher = wrapper.encryptPassword(password);
  EXPECT_EQ(cipher.size(), 96);
  // AES under the identifier's first 16 characters of the MD5 text; the last block is all padding.
  const QByteArray plain = aesDecryptPadded(guid.left(16), QByteArray::fromHex(cipher.toLatin1())).value_or("");
  EXPECT_EQ(plain, md5ToHex(password.toUtf8()));
  EXPECT_NE(wrapper.encryptPassword(QStringLiteral("secret 1")), cipher) << "the text is not trimmed";
}
