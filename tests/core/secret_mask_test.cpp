// Secrets never reach a console line: what the masking hides and what it leaves alone.
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/secrets/SecretMask.h"

namespace {

// Turns JSON text into the nested QVariant maps and lists that SecretMask takes; text that does
// not parse gives a null variant.
QVariant json(const char* text) { return QJsonDocument::fromJson(text).toVariant(); }
// Compact JSON from a QVariantMap lists its keys in sorted order, which is why each expected
// output is sorted, for example pageNo after mobile.
QByteArray text(const QVariant& value) { return QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact); }

TEST(SecretMask, HidesSecretMembersAtAnyDepth) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  };
  // Keys are matched without regard to case, and any value under a secret key becomes "***",
  // whether a string, a number or empty. A null stays null, and keys such as mobile and flowId
  // keep their values.
  const Case cases[] = {
      {"request", R"({"accessToken":"tok","vcode":"123456","secret":"s","mobile":"13800138000","pageNo":1})",
       R"({"accessToken":"***","mobile":"13800138000","pageNo":1,"secret":"***","vcode":"***"})"},
      {"sign-in reply", R"({"data":{"accessToken":"t2","userInfo":{"secret":"s2","score":5}},"respCode":0})",
       R"({"data":{"accessToken":"***","userInfo":{"score":5,"secret":"***"}},"respCode":0})"},
      {"card in a list", R"({"data":[{"number":"86","password":"7788"}]})",
       R"({"data":[{"number":"86","password":"***"}]})"},
      {"case ignored", R"({"AccessToken":"x","PASSWORD":"y"})", R"({"AccessToken":"***","PASSWORD":"***"})"},
      {"order verification code", R"({"authCode":"Qx7k","flowId":"12"})", R"({"authCode":"***","flowId":"12"})"},
      {"absent stays absent", R"({"accessToken":null,"secret":""})", R"({"accessToken":null,"secret":"***"})"},
      {"numbers hidden too", R"({"vcode":123456})", R"({"vcode":"***"})"},
      {"nothing secret", R"({"msgId":"44","desc":"ok"})", R"({"desc":"ok","msgId":"44"})"},
  };
  for (const Case& c : cases) {
    // Each case runs masked on the parsed input and compares the compact text of the result.
    EXPECT_EQ(text(SecretMask::masked(json(c.in))), QByteArray(c.out)) << c.name;
  }
}

TEST(SecretMask, HidesSmsCodesInsideTexts) {
  // Only the digits that follow the verification-code label are replaced; the rest of the
  // sentence, such as the validity note, stays as it is.
  EXPECT_EQ(SecretMask::maskedText(QString::fromUtf8("验证码:123456")), QString::fromUtf8("验证码:***"));
  EXPECT_EQ(SecretMask::maskedText(QString::fromUtf8("您的验证码：654321,5分钟内有效")),
            QString::fromUtf8("您的验证码：***,5分钟内有效"));
  // The label with no digits after it, and the same six digits without the label, are both left
  // untouched.
  EXPECT_EQ(SecretMask::maskedText(QString::fromUtf8("验证码已发送")), QString::fromUtf8("验证码已发送"));
  EXPECT_EQ(SecretMask::maskedText(QStringLiteral("order 123456")), QStringLiteral("order 123456"));
  const QVariant reply = json(R"({"respDesc":"验证码:246810"})");
  // masked also rewrites free text inside string values, not just the values under secret keys.
  EXPECT_EQ(text(SecretMask::masked(reply)), QByteArray(R"({"respDesc":"验证码:***"})"));
}

TEST(SecretMask, DescribesErrorsWithoutSecrets) {
  // The error carries a user-info map, the code 3001 and a description, and describeError has to
  // mask both the map and the text.
  const kit::Error error(json(R"({"accessToken":"tok","text":"邀请"})"), 3001,
                         QString::fromUtf8("验证码:111222 已过期"));
  const QString line = SecretMask::describeError(error);
  // The word boundary limits the check to the token value on its own, so letters inside a longer
  // word do not count as a leak.
  EXPECT_FALSE(line.contains(QRegularExpression(QStringLiteral("\\btok\\b")))) << line.toStdString();
  EXPECT_TRUE(line.contains(QStringLiteral("***")));
  EXPECT_FALSE(line.contains(QStringLiteral("111222")));
  EXPECT_TRUE(line.contains(QStringLiteral("Code=3001")));
  // Values that are not secret still appear in the line.
  EXPECT_TRUE(line.contains(QString::fromUtf8("邀请")));
}

}  // namespace
