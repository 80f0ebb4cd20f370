// Sign-in by SMS code, sessions and tokens, and the refusal of bad envelopes.
#include "core/crypto/ServerEnvelope.h"
#include "core/model/ReplyModels.h"
#include "tests/server/ServerHarness.h"

using servertest::Reply;
using servertest::ServerFixture;

namespace {

const QString kMobile = QStringLiteral("13800001111");

class SignInTest : public ServerFixture {};

TEST_F(SignInTest, NewNumberSignsInWithItsCodeAndGetsAWorkingToken) {
  const Reply login = signIn(kMobile);
  ASSERT_EQ(login.code(), 0);
  const auto model = ModelMapper::fill<LoginResponse>(login.data());
  ASSERT_TRUE(model.ok()) << model.error().description.toStdString();
  EXPECT_EQ(model->isNew, 1);
  EXPECT_EQ(model->userInfo.mobile, kMobile);
  EXPECT_FALSE(model->userInfo.secret.isEmpty());
  EXPECT_EQ(model->sysConfigList.ios_status, 1);
  ASSERT_TRUE(model->accessToken.has_value());
  EXPECT_FALSE(model->accessToken->isEmpty());

  // The reply to a signed-out request is sealed with the default key material (flag byte 0).
  const QByteArray decoded = QByteArray::fromBase64(login.body);
  EXPECT_EQ(decoded.back(), '\0');

  const Reply home = call(QStringLiteral("Home"), {{QStringLiteral("isNew"), QStringLiteral("1")}});
  EXPECT_EQ(home.code(), 0) << home.desc().toStdString();
  // Signed in, replies are sealed with the token (flag byte 1) and carry the unread count.
  EXPECT_EQ(QByteArray::fromBase64(home.body).back(), '\x01');
  EXPECT_EQ(home.msgCount(), 3);
}

TEST_F(SignInTest, SecondSignInIsNotNewAndEndsTheEarlierSession) {
  signIn(kMobile);
  const QString first = *token_;
  const Reply again = signIn(kMobile);
  EXPECT_EQ(again.map().value(QStringLiteral("isNew")).toInt(), 0);
  EXPECT_NE(*token_, first);
  EXPECT_EQ(call(QStringLiteral("Home"), {}, first).code(), 1006);
  EXPECT_EQ(call(QStringLiteral("Home")).code(), 0);
}

TEST_F(SignInTest, SilentSignInWithTheSecretAndAnEmptyCode) {
  const QString secret =
      signIn(kMobile).map().value(QStringLiteral("userInfo")).toMap().value(QStringLiteral("secret")).toString();
  const Reply silent =
      call(QStringLiteral("Authc"), {{QStringLiteral("vcode"), QString()}, {QStringLiteral("secret"), secret}});
  ASSERT_EQ(silent.code(), 0) << silent.desc().toStdString();
  EXPECT_EQ(silent.map().value(QStringLiteral("isNew")).toInt(), 0);

  const Reply wrong = call(QStringLiteral("Authc"),
                           {{QStringLiteral("vcode"), QString()}, {QStringLiteral("secret"), QStringLiteral("nope")}});
  EXPECT_EQ(wrong.code(), 1103);
  const Reply empty =
      call(QStringLiteral("Authc"), {{QStringLiteral("vcode"), QString()}, {QStringLiteral("secret"), QString()}});
  EXPECT_EQ(empty.code(), 1103);
}

TEST_F(SignInTest, CodesAreCheckedUsedOnceAndExpire) {
  mobile_ = kMobile;
  ASSERT_EQ(
      call(QStringLiteral("SmsVcode"), {{QStringLiteral("mobile"), kMobile}, {QStringLiteral("sendNum"), 1}}).code(),
      0);
  const QString code = *server->lastSmsCode(kMobile);
  const QString wrongCode = code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
  EXPECT_EQ(call(QStringLiteral("Authc"), {{QStringLiteral("vcode"), wrongCode}, {QStringLiteral("secret"), QString()}})
                .code(),
            1102);
  EXPECT_EQ(
      call(QStringLiteral("Authc"), {{QStringLiteral("vcode"), code}, {QStringLiteral("secret"), QString()}}).code(),
      0);
  token_.reset();
  EXPECT_EQ(
      call(QStringLiteral("Authc"), {{QStringLiteral("vcode"), code}, {QStringLiteral("secret"), QString()}}).code(),
      1102)
      << "a code signs in once";

  ASSERT_EQ(
      call(QStringLiteral("SmsVcode"), {{QStringLiteral("mobile"), kMobile}, {QStringLiteral("sendNum"), 1}}).code(),
      0);
  server->advanceClock(301);
  EXPECT_EQ(call(QStringLiteral("Authc"),
                 {{QStringLiteral("vcode"), *server->lastSmsCode(kMobile)}, {QStringLiteral("secret"), QString()}})
                .code(),
            1102)
      << "codes last five minutes";
}

// Guessing: a code is void after five wrong tries, and code requests and failed sign-ins are
// limited per number and per source, answered with the protocol's "too many tries" code.
class SignInTriesTest : public SignInTest {
protected:
  Reply requestCode(const QString& mobile) {
    mobile_ = mobile;
    return call(QStringLiteral("SmsVcode"), {{QStringLiteral("mobile"), mobile}, {QStringLiteral("sendNum"), 1}});
  }
  Reply tryCode(const QString& mobile, const QString& code) {
    mobile_ = mobile;
    token_.reset();
    return call(QStringLiteral("Authc"), {{QStringLiteral("vcode"), code}, {QStringLiteral("secret"), QString()}});
  }
  static QString wrongFor(const QString& code, int i) {
    QString wrong = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
    return wrong == code ? QStringLiteral("999999") : wrong;
  }
};

TEST_F(SignInTriesTest, ACodeIsVoidAfterFiveWrongTries) {
  struct Case {
    const char* name;
    int wrongTries;
    int rightCode;
  };
  const Case cases[] = {{"four wrong tries", 4, 0}, {"five wrong tries", 5, 1102}};
  qint64 mobile = 13800005550;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString number = QString::number(++mobile);
    ASSERT_EQ(requestCode(number).code(), 0);
    const QString code = *server->lastSmsCode(number);
    for (int i = 0; i < c.wrongTries; ++i) EXPECT_EQ(tryCode(number, wrongFor(code, i)).code(), 1102);
    EXPECT_EQ(tryCode(number, code).code(), c.rightCode);
  }
  // A new code starts with its own tries.
  const QString number = QString::number(mobile);
  ASSERT_EQ(requestCode(number).code(), 0);
  EXPECT_EQ(tryCode(number, *server->lastSmsCode(number)).code(), 0);
}

TEST_F(SignInTriesTest, CodeRequestsAndFailedSignInsAreLimitedPerNumberAndPerSource) {
  // Five codes to one number in ten minutes; the sixth is refused and no code is sent.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(requestCode(kMobile).code(), 0) << i;
  const QString fifth = *server->lastSmsCode(kMobile);
  const Reply refused = requestCode(kMobile);
  EXPECT_EQ(refused.code(), 1104);
  EXPECT_FALSE(refused.desc().isEmpty());
  EXPECT_EQ(*server->lastSmsCode(kMobile), fifth);
  // Another number is still served; after the window the number is again.
  EXPECT_EQ(requestCode(QStringLiteral("13800002222")).code(), 0);
  server->advanceClock(601);
  EXPECT_EQ(requestCode(kMobile).code(), 0);

  // Ten failed sign-ins for one number (codes renewed so none goes void first): then even the
  // right code waits for the window.
  server->advanceClock(601);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(requestCode(kMobile).code(), 0);
    const QString code = *server->lastSmsCode(kMobile);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tryCode(kMobile, wrongFor(code, i)).code(), 1102);
  }
  ASSERT_EQ(requestCode(kMobile).code(), 0);
  const QString code = *server->lastSmsCode(kMobile);
  EXPECT_EQ(tryCode(kMobile, wrongFor(code, 1)).code(), 1102);
  EXPECT_EQ(tryCode(kMobile, wrongFor(code, 2)).code(), 1102);
  EXPECT_EQ(tryCode(kMobile, code).code(), 1104);
  server->advanceClock(601);
  ASSERT_EQ(requestCode(kMobile).code(), 0);
  EXPECT_EQ(tryCode(kMobile, *server->lastSmsCode(kMobile)).code(), 0);

  // One source asking codes for ever new numbers is stopped as well.
  server->advanceClock(601);
  int sent = 0;
  for (qint64 number = 13900000000; number < 13900000040; ++number) {
    if (requestCode(QString::number(number)).code() == 0) ++sent;
  }
  EXPECT_EQ(sent, 30);
}

// The renewal with the stored secret ("Authc" with an empty code) guesses no code: it is neither
// counted nor refused by the limits on failed sign-ins, which on loopback every client shares.
TEST_F(SignInTriesTest, RenewalsWithTheStoredSecretStayOutOfTheCodeGuessingLimits) {
  const QString secret =
      signIn(kMobile).map().value(QStringLiteral("userInfo")).toMap().value(QStringLiteral("secret")).toString();
  ASSERT_FALSE(secret.isEmpty());
  auto renew = [&](const QString& mobile, const QString& withSecret) {
    mobile_ = mobile;
    token_.reset();
    return call(QStringLiteral("Authc"),
                {{QStringLiteral("vcode"), QString()}, {QStringLiteral("secret"), withSecret}});
  };

  // Forty renewals with a stale secret are refused as such, and count as no failed sign-in of the
  // number: its code still signs in.
  const QString other = QStringLiteral("13800003333");
  int refusedAsStale = 0;
  for (int i = 0; i < 40; ++i) refusedAsStale += renew(other, QStringLiteral("stale")).code() == 1103 ? 1 : 0;
  EXPECT_EQ(refusedAsStale, 40);
  ASSERT_EQ(requestCode(other).code(), 0);
  EXPECT_EQ(tryCode(other, *server->lastSmsCode(other)).code(), 0);

  // Thirty wrong codes for as many numbers from this source: the next code, even a right one, is
  // refused for the window (a spray must not learn which code is right) ...
  for (int i = 0; i < 30; ++i) {
    const QString number = QString::number(13900000100LL + i);
    ASSERT_EQ(tryCode(number, QStringLiteral("000000")).code(), 1102) << i;
  }
  const QString late = QStringLiteral("13900000200");
  ASSERT_EQ(requestCode(late).code(), 0);
  EXPECT_EQ(tryCode(late, *server->lastSmsCode(late)).code(), 1104);
  // ... but the renewals go on: the right secret signs in, a wrong one is refused as before.
  const Reply renewed = renew(kMobile, secret);
  EXPECT_EQ(renewed.code(), 0) << renewed.desc().toStdString();
  EXPECT_FALSE(renewed.map().value(QStringLiteral("accessToken")).toString().isEmpty());
  EXPECT_EQ(renew(kMobile, QStringLiteral("stale")).code(), 1103);
  EXPECT_EQ(renew(kMobile, secret).code(), 0);
}

TEST_F(SignInTest, MalformedNumbersAreRefused) {
  const QString numbers[] = {QStringLiteral("1380000111"),   QStringLiteral("23800001111"),
                             QStringLiteral("138000011112"), QStringLiteral("13800001111' OR '1'='1"),
                             QStringLiteral("1380000111a"),  QString()};
  for (const QString& number : numbers) {
    const Reply reply =
        call(QStringLiteral("SmsVcode"), {{QStringLiteral("mobile"), number}, {QStringLiteral("sendNum"), 1}});
    EXPECT_EQ(reply.code(), 1101) << number.toStdString();
  }
  EXPECT_FALSE(server->lastSmsCode().has_value());
}

TEST_F(SignInTest, CodeStaysOutOfTheReplyUnlessRevealed) {
  mobile_ = kMobile;
  const Reply hidden =
      call(QStringLiteral("SmsVcode"), {{QStringLiteral("mobile"), kMobile}, {QStringLiteral("sendNum"), 1}});
  EXPECT_FALSE(hidden.desc().contains(*server->lastSmsCode(kMobile)));
  EXPECT_FALSE(hidden.desc().contains(u':'));

  server->stop();
  InterfaceServer::Options options;
  options.revealCodes = true;
  startServer(options);
  const Reply shown =
      call(QStringLiteral("SmsVcode"), {{QStringLiteral("mobile"), kMobile}, {QStringLiteral("sendNum"), 1}});
  EXPECT_EQ(shown.desc(), QStringLiteral("验证码:") + *server->lastSmsCode(kMobile));
}

TEST_F(SignInTest, BadOrExpiredTokensAnswer1006) {
  signIn(kMobile);
  EXPECT_EQ(call(QStringLiteral("MessageList"), {}, QStringLiteral("0123456789ABCDEF0123456789ABCDEF")).code(), 1006);
  // Signed out, a command that needs a session is refused too.
  EXPECT_EQ(postRaw(envelope(
                        [] {
                          QVariantMap p = servertest::commonParams(std::nullopt, kMobile);
                          p.insert(QStringLiteral("cmd"), QStringLiteral("Home"));
                          return p;
                        }(),
                        std::nullopt),
                    std::nullopt)
                .code(),
            1006);
  EXPECT_EQ(call(QStringLiteral("Home")).code(), 0);
  server->advanceClock(ServerStore::kSessionSeconds + 1);
  EXPECT_EQ(call(QStringLiteral("Home")).code(), 1006);
}

// A renewal refused for the number ends the session it was sent with, when that is the number's:
// its app signs out, and the server no longer takes the session for a live one. Another number's
// session sent with it stays.
TEST_F(SignInTest, ARefusedRenewalEndsTheSessionItCameWithWhenItIsTheNumbers) {
  const QString other = QStringLiteral("13800007777");
  signIn(other);
  const QString othersToken = *token_;
  signIn(kMobile);
  const QString mine = *token_;
  struct Case {
    const char* name;
    QString token;
    bool ends;
  };
  const Case cases[] = {
      {"another number's session", othersToken, false},
      {"the number's own session", mine, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(QStringLiteral("Authc"),
                   {{QStringLiteral("vcode"), QString()}, {QStringLiteral("secret"), QStringLiteral("stale")}}, c.token)
                  .code(),
              1103);
    EXPECT_EQ(call(QStringLiteral("Home"), {}, c.token).code(), c.ends ? 1006 : 0);
  }
}

TEST_F(SignInTest, LogoutEndsTheSession) {
  signIn(kMobile);
  EXPECT_EQ(call(QStringLiteral("Logout")).code(), 0);
  EXPECT_EQ(call(QStringLiteral("Home")).code(), 1006);
}

TEST_F(SignInTest, TamperedOrForeignEnvelopesAreRefusedWithAReadableReply) {
  restartWithTestControl();
  signIn(kMobile);
  QVariantMap params = servertest::commonParams(token_, kMobile);
  params.insert(QStringLiteral("cmd"), QStringLiteral("Home"));
  const QByteArray good = envelope(params, token_);

  QByteArray badDigest = good;
  badDigest[0] = badDigest[0] == 'A' ? 'B' : 'A';
  // A body one byte short of whole AES blocks, under a digest that fits it.
  QByteArray cut = good.mid(32);
  cut.remove(cut.size() - 5, 2);
  const QByteArray badBody = md5ToHex(cut) + cut;

  const QByteArray cases[] = {badDigest, badBody, QByteArrayLiteral("garbage"), QByteArray(),
                              good.left(good.size() - 1)};
  for (const QByteArray& body : cases) {
    // A refused envelope names no session, so its reply is sealed without a token.
    const Reply reply = postRaw(body, std::nullopt);
    EXPECT_EQ(reply.httpStatus, 200);
    ASSERT_TRUE(reply.deciphered) << body.left(40).toStdString();
    EXPECT_EQ(reply.code(), 1002);
    EXPECT_EQ(reply.desc(), QStringLiteral("请求无法解析"));
  }
  const auto recorded = server->control().requests();
  EXPECT_TRUE(recorded.back().cmd.isEmpty());
  EXPECT_EQ(recorded.back().rawBody, good.left(good.size() - 1));
  EXPECT_EQ(postRaw(good, token_).code(), 0);
}

TEST_F(SignInTest, UnknownCommandWordsAndNonObjectBodiesAreRefused) {
  signIn(kMobile);
  EXPECT_EQ(call(QStringLiteral("DropTables")).code(), 1003);
  const QByteArray json = "[1,2,3]";
  const auto made = composeRequestEnvelope(token_->toUtf8(), json, 3, 410, servertest::testSettings());
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(postRaw(made->text, token_).code(), 1001);
}

TEST_F(SignInTest, RecordsEveryRequestWithItsParametersAndToken) {
  restartWithTestControl();
  signIn(kMobile);
  server->control().clearRequests();
  call(QStringLiteral("FlowOrderDetail"),
       {{QStringLiteral("id"), QStringLiteral("1")}, {QStringLiteral("msgId"), QStringLiteral("0")}});
  const auto recorded = server->control().requests(QStringLiteral("FlowOrderDetail"));
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].params.value(QStringLiteral("id")).toString(), QStringLiteral("1"));
  EXPECT_EQ(recorded[0].params.value(QStringLiteral("pageSize")).toInt(), 10);
  ASSERT_TRUE(recorded[0].token.has_value());
  EXPECT_EQ(*recorded[0].token, *token_);
  const auto opened = openRequestEnvelope(recorded[0].rawBody, servertest::testSettings());
  EXPECT_TRUE(opened);
}

}  // namespace
