// The avatar upload body and its hex token field, built without a server. The expected bodies were
// made by tests/fixtures/client/make-fixtures.py with Python's own Base64 and hex code.
#include <QFile>

#include <gtest/gtest.h>

#include "core/service/WebService.h"
#include "tests/support/TestHome.h"

namespace {

QByteArray fixture(const QString& name) {
  QFile file(flowtest::fixturePath(QStringLiteral("client/") + name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return file.readAll();
}

const QString kToken = QStringLiteral("0123456789abcdef0123456789ABCDEF");

TEST(AvatarUploadBody, MatchesTheIndependentlyMadeBodyByteForByte) {
  const QByteArray png = fixture(QStringLiteral("avatar.png"));
  EXPECT_EQ(WebService::avatarUploadBody(kToken, png), fixture(QStringLiteral("avatar-body.txt")));
  EXPECT_EQ(WebService::avatarUploadBody(std::nullopt, png), fixture(QStringLiteral("avatar-body-signed-out.txt")));
}

TEST(AvatarUploadBody, FieldsAndLines) {
  const QByteArray png = fixture(QStringLiteral("avatar.png"));
  const QByteArray body = WebService::avatarUploadBody(kToken, png);
  // "2", "64", 64 lowercase hex digits, then Base64 lines.
  EXPECT_TRUE(body.startsWith("264" + QByteArray("30313233343536373839616263646566")));
  const QList<QByteArray> lines = body.mid(1 + 2 + 64).split('\n');
  ASSERT_GT(lines.size(), 2);
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), 65) << "line " << i;  // 64 characters and the CR
    EXPECT_TRUE(lines[i].endsWith('\r'));
  }
  EXPECT_FALSE(lines.last().endsWith('\r'));
  EXPECT_LE(lines.last().size(), 64);
  EXPECT_EQ(QByteArray::fromBase64(body.mid(1 + 2 + 64).replace("\r\n", "")), png);
}

TEST(AvatarUploadBody, LengthFieldGetsALeadingZeroOnlyBelowTwo) {
  struct Case {
    std::optional<QString> token;
    const char* prefix;
  };
  const Case cases[] = {
      {std::nullopt, "200"},                // signed out: no token field at all
      {QString(""), "200"},                 // an empty token is written as no digits
      {QString("A"), "2241"},               // two hex digits: "2", not "02"
      {QString("abcde"), "2106162636465"},  // ten digits
  };
  for (const Case& c : cases) {
    const QByteArray body = WebService::avatarUploadBody(c.token, QByteArray("\x01", 1));
    EXPECT_TRUE(body.startsWith(c.prefix)) << body.constData();
    EXPECT_TRUE(body.endsWith("AQ==")) << body.constData();
  }
}

TEST(HexStringFromString, TwoLowercaseDigitsPerUtf8Byte) {
  EXPECT_EQ(WebService::hexStringFromString(std::nullopt), QString(""));
  EXPECT_EQ(WebService::hexStringFromString(QString("")), QString(""));
  EXPECT_EQ(WebService::hexStringFromString(QString("\n")), QString("0a"));
  EXPECT_EQ(WebService::hexStringFromString(QString("AZ")), QString("415a"));
  EXPECT_EQ(WebService::hexStringFromString(QString::fromUtf8("豆")), QString("e8b186"));
}

}  // namespace
