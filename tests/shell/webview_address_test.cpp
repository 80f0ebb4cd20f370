// The web view's address rewriting: the operator's pages get "sessionid" replaced by the digest
// of the subscriber's number and the old value, and the number as "mobile"; other addresses load
// as they are.
#include <gtest/gtest.h>

#include "core/model/UserInfo.h"
#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "shell/WebViewBridge.h"
#include "shell/WebViewController.h"
#include "tests/support/TestHome.h"

namespace {

// The number every test signs in with; each expected digest hashes this number followed by the old
// session value, so a rewritten address is tied to the subscriber.
const QString kMobile = QStringLiteral("13800138000");

// Each test starts from a fresh profile holding kMobile, with the shared web service pointed at
// the operator's address and no configured origins. This leaves the server address as the only
// operator origin until a test sets its own.
class AddressTest : public ::testing::Test {
protected:
  void SetUp() override {
    UserProfile::resetForTesting();
    previousServer_ = WebService::sharedInstance().serverAddress();
    WebService::sharedInstance().setServerAddress(QStringLiteral("http://act.example.com:8081"));
    // Clears origins a previous test may have set
    // (TheOperatorsOriginsComeFromTheSettingOrTheServerAddress sets some); TearDown clears them
    // again, so the fallback holds in either order.
    WebViewBridge::setOperatorOriginsForTesting(std::nullopt);
    setMobile(kMobile);
  }
  void TearDown() override {
    WebViewBridge::setOperatorOriginsForTesting(std::nullopt);
    // WebService is a shared instance, so the address is put back for the suites that run after
    // this one.
    WebService::sharedInstance().setServerAddress(previousServer_);
    UserProfile::resetForTesting();
  }
  // An empty optional removes the user info altogether, and urlTransform then writes the number as
  // "(null)". Otherwise a profile is stored holding only the number and a placeholder secret.
  static void setMobile(const std::optional<QString>& mobile) {
    if (!mobile) {
      UserProfile::sharedInstance().setUserInfo(nullptr);
      return;
    }
    UserInfo info;
    info.mobile = *mobile;
    info.secret = QStringLiteral("s");
    UserProfile::sharedInstance().setUserInfo(std::make_shared<const UserInfo>(info));
  }
  // The expectations go through the controller's own digest, so they check the rewriting alone;
  // Md5IsUppercaseHexOfTheUtf8Bytes pins down the digest itself.
  static QString md5(const QString& text) { return WebViewController::md532BitUpper(text); }

  flowtest::TestHome home_;
  QString previousServer_;
};

}  // namespace

// The first two are the well-known MD5 digests of the empty string and "abc". The third shows that
// a non-ASCII character is hashed as its UTF-8 bytes, with the hex in upper case.
TEST_F(AddressTest, Md5IsUppercaseHexOfTheUtf8Bytes) {
  EXPECT_EQ(md5(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
  EXPECT_EQ(md5(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
  EXPECT_EQ(md5(QStringLiteral("中")), QStringLiteral("AED1DFBC31703955E64806B799B67645"));
}

// Example, from the third case: in "?SessionId=A&b=2&xsessionid=B", both session items contain
// "sessionid" when case is ignored, so both are removed. The last value, B, is hashed after
// kMobile, and b=2 keeps its place ahead of the appended sessionid and mobile pair.
TEST_F(AddressTest, OperatorAddressesAreRewrittenAsThePageExpects) {
  const QString host = QStringLiteral("http://act.example.com:8081/pages/a.html");
  struct Case {
    const char* what;
    QString url;
    QString expected;
  };
  // Any session item that is missing or has no value is hashed as the text "(null)" after the
  // number. Non-operator addresses come back exactly as given.
  const Case cases[] = {
      {"no query: unchanged", host, host},
      {"a query item, then the session", host + QStringLiteral("?a=1&sessionid=XYZ"),
       host + QStringLiteral("?a=1&sessionid=%1&mobile=%2").arg(md5(kMobile + QStringLiteral("XYZ")), kMobile)},
      {"any case, any item containing the word; the last one's value counts",
       host + QStringLiteral("?SessionId=A&b=2&xsessionid=B"),
       host + QStringLiteral("?b=2&sessionid=%1&mobile=%2").arg(md5(kMobile + QStringLiteral("B")), kMobile)},
      {"no session item: the old value is \"(null)\"", host + QStringLiteral("?a=1"),
       host + QStringLiteral("?a=1&sessionid=%1&mobile=%2").arg(md5(kMobile + QStringLiteral("(null)")), kMobile)},
      {"an existing mobile item stays where it was", host + QStringLiteral("?mobile=1&sessionid=Q"),
       host + QStringLiteral("?mobile=1&sessionid=%1&mobile=%2").arg(md5(kMobile + QStringLiteral("Q")), kMobile)},
      {"a fragment stays in front of the new pair", host + QStringLiteral("?a=1#top"),
       host + QStringLiteral("?a=1#top&sessionid=%1&mobile=%2").arg(md5(kMobile + QStringLiteral("(null)")), kMobile)},
      {"text after a second \"?\" is lost", host + QStringLiteral("?sessionid=S?x=1"),
       host + QStringLiteral("?sessionid=%1&mobile=%2").arg(md5(kMobile + QStringLiteral("S")), kMobile)},
      {"an address ending in \"?\" gets a query beginning with \"&\"", host + QStringLiteral("?"),
       host + QStringLiteral("?&sessionid=%1&mobile=%2").arg(md5(kMobile + QStringLiteral("(null)")), kMobile)},
      {"the value is the text between the first and the second \"=\"", host + QStringLiteral("?sessionid=a=b"),
       host + QStringLiteral("?sessionid=%1&mobile=%2").arg(md5(kMobile + QStringLiteral("a")), kMobile)},
      {"a session item without \"=\" has no value", host + QStringLiteral("?sessionid"),
       host + QStringLiteral("?sessionid=%1&mobile=%2").arg(md5(kMobile + QStringLiteral("(null)")), kMobile)},
      {"the host compares without case", QStringLiteral("HTTP://ACT.Example.com:8081/p?sessionid=1"),
       QStringLiteral("HTTP://ACT.Example.com:8081/p?sessionid=%1&mobile=%2")
           .arg(md5(kMobile + QStringLiteral("1")), kMobile)},
      {"https on the same host is another origin", QStringLiteral("https://act.example.com/p?sessionid=1"),
       QStringLiteral("https://act.example.com/p?sessionid=1")},
      {"a foreign host is left alone", QStringLiteral("http://other.example.net/p?a=1&sessionid=XYZ"),
       QStringLiteral("http://other.example.net/p?a=1&sessionid=XYZ")},
      {"a host that only ends like the operator's is foreign",
       QStringLiteral("http://evil-act.example.com/p?sessionid=1"),
       QStringLiteral("http://evil-act.example.com/p?sessionid=1")},
      {"the operator's host as user name of another host is foreign",
       QStringLiteral("http://act.example.com@other.example.net/p?sessionid=1"),
       QStringLiteral("http://act.example.com@other.example.net/p?sessionid=1")},
      {"a backslash trick is foreign", QStringLiteral("http://other.example.net\\@act.example.com/p?sessionid=1"),
       QStringLiteral("http://other.example.net\\@act.example.com/p?sessionid=1")},
      {"another scheme is left alone", QStringLiteral("ftp://act.example.com/p?sessionid=1"),
       QStringLiteral("ftp://act.example.com/p?sessionid=1")},
  };
  // All cases share one expectation, so the trace labels a failure with the case's description.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WebViewController::urlTransform(c.url), c.expected);
  }
}

// With no profile, the number is "(null)" both in the digest input, giving md5("(null)7"), and in
// the mobile item.
TEST_F(AddressTest, AnAbsentNumberIsWrittenAsNull) {
  setMobile(std::nullopt);
  EXPECT_EQ(
      WebViewController::urlTransform(QStringLiteral("http://act.example.com:8081/p?sessionid=7")),
      QStringLiteral("http://act.example.com:8081/p?sessionid=%1&mobile=(null)").arg(md5(QStringLiteral("(null)7"))));
}

TEST_F(AddressTest, TheOperatorsOriginsComeFromTheSettingOrTheServerAddress) {
  // Without configured origins: the server address's origin.
  EXPECT_EQ(WebViewBridge::operatorOrigins(), QStringList{QStringLiteral("http://act.example.com:8081")});
  EXPECT_TRUE(WebViewBridge::isOperatorAddress(QStringLiteral("http://act.example.com:8081/x")));

  WebViewBridge::setOperatorOriginsForTesting(QStringList{
      QStringLiteral("http://a.example"), QStringLiteral("https://B.example:8443/"), QStringLiteral("b.example")});
  EXPECT_EQ(WebViewBridge::operatorOrigins(),
            (QStringList{QStringLiteral("http://a.example:80"), QStringLiteral("https://b.example:8443")}));
  struct Case {
    QString url;
    bool allowed;
  };
  // A match needs the same scheme, host and port. A subdomain, a different scheme, a file or about
  // address, an empty string, and an address whose real host comes after a user-info part are all
  // refused.
  const Case cases[] = {
      {QStringLiteral("http://a.example/p"), true},
      {QStringLiteral("http://a.example:80/p"), true},
      {QStringLiteral("https://b.example:8443/p?q#f"), true},
      {QStringLiteral("https://a.example/p"), false},
      {QStringLiteral("https://b.example/p"), false},
      {QStringLiteral("http://act.example.com:8081/p"), false},
      {QStringLiteral("http://sub.a.example/p"), false},
      {QStringLiteral("file:///tmp/a.example"), false},
      {QStringLiteral("about:blank"), false},
      {QString(), false},
      {QStringLiteral("http://a.example%2F@b/"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    EXPECT_EQ(WebViewBridge::isOperatorAddress(c.url), c.allowed);
  }
  // Rewriting follows the same origins.
  EXPECT_EQ(WebViewController::urlTransform(QStringLiteral("http://act.example.com:8081/p?sessionid=1")),
            QStringLiteral("http://act.example.com:8081/p?sessionid=1"));
  EXPECT_NE(WebViewController::urlTransform(QStringLiteral("http://a.example/p?sessionid=1")),
            QStringLiteral("http://a.example/p?sessionid=1"));
}

// Each case is run through both the bridge check and the rewriting, so the two can only agree on
// what counts as an operator page.
TEST_F(AddressTest, TheOperatorIsAnOriginNotAHost) {
  // The server address http://act.example.com:8081 is the operator's only origin: the same host
  // under another scheme or port is someone else's server, and gets neither the subscriber's
  // number nor the bridge.
  struct Case {
    QString url;
    bool operatorPage;
  };
  const Case cases[] = {
      {QStringLiteral("http://act.example.com:8081/p?sessionid=1"), true},
      {QStringLiteral("HTTP://Act.Example.COM:8081/p?sessionid=1"), true},
      {QStringLiteral("http://act.example.com/p?sessionid=1"), false},
      {QStringLiteral("http://act.example.com:80/p?sessionid=1"), false},
      {QStringLiteral("http://act.example.com:8082/p?sessionid=1"), false},
      {QStringLiteral("https://act.example.com:8081/p?sessionid=1"), false},
      {QStringLiteral("https://act.example.com/p?sessionid=1"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    EXPECT_EQ(WebViewBridge::isOperatorAddress(c.url), c.operatorPage);
    // Every case has a session item, so an operator page always comes back changed and any other
    // page comes back exactly equal.
    EXPECT_EQ(WebViewController::urlTransform(c.url) != c.url, c.operatorPage);
  }
}

// The first argument is the pair to append and the second is the old address. "mySessionID" is
// removed because it contains the word when case is ignored, while x=1 and y=3 keep their order in
// front of the new pair.
TEST_F(AddressTest, NewPairReplacesEverySessionItem) {
  EXPECT_EQ(WebViewController::creatNewUrlwithhandlesessionidwitholdUrl(
                QStringLiteral("sessionid=D&mobile=M"), QStringLiteral("http://h/p?x=1&mySessionID=2&y=3")),
            QStringLiteral("http://h/p?x=1&y=3&sessionid=D&mobile=M"));
}
