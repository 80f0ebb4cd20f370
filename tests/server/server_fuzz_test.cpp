// Parameters of the wrong kind, out of range or hostile never crash the server: every request gets a
// reply the app can read, and the server keeps answering.
#include <QRandomGenerator>

#include "server/CommandRegistry.h"
#include "tests/server/ServerHarness.h"

using servertest::Reply;
using servertest::ServerFixture;

namespace {

// The same value goes into every one of these keys in each request; "cmd" is in the list but the
// loop below leaves it out.
const char* const kKeys[] = {
    "mobile",     "sendNum",     "vcode",         "secret",  "categoryId", "receiveId",  "id",
    "msgId",      "pageNo",      "optType",       "flowId",  "authCode",   "verifyType", "relationId",
    "agioType",   "agioId",      "doType",        "playId",  "toMobile",   "sourceCode", "objId",
    "objName",    "shareTypeId", "shareConfigId", "account", "type",       "nickName",   "realName",
    "sex",        "birthday",    "provinceId",    "cityId",  "isNew",      "ticketId",   "useType",
    "sendMobile", "askContent",  "clientVersion", "channel", "machine",    "cmd",
};

// The values cover null, a list, a map, non-numeric text, an oversized double, -1, 0, the 64-bit
// limits as text, a fraction, 5000 characters, quotes, printf specifiers and a bool.
QList<QVariant> hostileValues() {
  return {
      QVariant(),
      QVariantList{1, 2, 3},
      QVariantMap{{QStringLiteral("a"), 1}},
      QStringLiteral("abc"),
      1e30,
      -1,
      0,
      QStringLiteral("9223372036854775807"),
      QStringLiteral("-9223372036854775808"),
      1.5,
      QString(5000, u'字'),
      QStringLiteral("1' OR '1'='1"),
      QStringLiteral("%s%n%x"),
      true,
  };
}

class FuzzTest : public ServerFixture {};

TEST_F(FuzzTest, EveryCommandSurvivesHostileParameters) {
  signIn(QStringLiteral("13800001111"));
  const QList<QVariant> values = hostileValues();
  const QStringList commands = CommandRegistry::standard().commands();
  for (const QString& cmd : commands) {
    // Both are left out because they would end the session the other commands run in.
    if (cmd == QLatin1String("Logout") || cmd == QLatin1String("Authc")) continue;  // they would end the session
    for (const QVariant& value : values) {
      QVariantMap params;
      for (const char* key : kKeys) {
        if (QLatin1String(key) != QLatin1String("cmd")) params.insert(QString::fromLatin1(key), value);
      }
      const Reply reply = call(cmd, params);
      // The first failure stops the test and reports the command and the first 20 characters of
      // the value.
      ASSERT_TRUE(reply.deciphered) << cmd.toStdString() << " " << value.toString().left(20).toStdString();
      ASSERT_TRUE(reply.json.contains(QStringLiteral("respCode"))) << cmd.toStdString();
      EXPECT_NE(reply.code(), 9999) << cmd.toStdString() << " answered with a server fault";
    }
  }
  // After every command has received every value, the server must still answer Home.
  EXPECT_EQ(call(QStringLiteral("Home")).code(), 0);
}

TEST_F(FuzzTest, RandomBodiesGetTheEnvelopeRefusal) {
  auto* random = QRandomGenerator::global();
  for (int i = 0; i < 200; ++i) {
    // bounded(0, 400) gives lengths from 0 to 399, so an empty body is among the cases.
    QByteArray body(random->bounded(0, 400), '\0');
    for (char& byte : body) byte = static_cast<char>(random->bounded(256));
    // Half of them look like envelopes: uppercase hex with a plausible length field.
    if (i % 2 == 0) {
      // Each random byte becomes one of the 16 digits through its value modulo 16, so the body
      // stays random while its characters are valid.
      for (char& byte : body) byte = "0123456789ABCDEF"[quint8(byte) % 16];
      body += "064";
    }
    const Reply reply = postRaw(body, std::nullopt);
    ASSERT_TRUE(reply.deciphered);
    // Every body, whether pure noise or shaped like an envelope, must get the 1002 reply.
    EXPECT_EQ(reply.code(), 1002);
  }
}

}  // namespace
