// URL text helpers: percent-encoding, parts as written, query items.
#include "platform/foundation/Url.h"

#include <gtest/gtest.h>

namespace {

namespace url = kit::url;

// By default every character except the unreserved ones is escaped, so space, &, = and / become
// %XX while ~ stays. The query-value set keeps / and ? but escapes + and #. The path set keeps &,
// =, + and /. Non-ASCII text is escaped as its UTF-8 bytes.
TEST(UrlTest, PercentEncodingUsesUtf8AndTheAllowedSet) {
  EXPECT_EQ(url::percentEncode(QString::fromUtf8("a b&c=d/中~")), "a%20b%26c%3Dd%2F%E4%B8%AD~");
  EXPECT_EQ(url::percentEncode(QString::fromUtf8("a b&c=d/?+#"), url::Allowed::QueryValue), "a%20b%26c%3Dd/?%2B%23");
  EXPECT_EQ(url::percentEncode("a b&c=d/+", url::Allowed::Path), "a%20b&c=d/+");
}

TEST(UrlTest, PercentDecodingIsStrictUtf8) {
  // Any bad escape, cut or overlong sequence, encoded surrogate or invalid byte makes the whole
  // result nullopt. A + is not turned into a space, and empty input gives an empty string rather
  // than nullopt.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"%E4%B8%AD%E6%96%87", QString::fromUtf8("中文")},
      {"setTitle%23p%23%E6%A0%87%E9%A2%98", QString::fromUtf8("setTitle#p#标题")},
      {"a+b", QStringLiteral("a+b")},
      {"%41%62c", QStringLiteral("Abc")},
      {"plain", QStringLiteral("plain")},
      {"", QString()},
      {"%zz", std::nullopt},
      {"%E4%B8", std::nullopt},  // a cut sequence
      {"%E4x%B8%AD", std::nullopt},
      {"%C0%AF", std::nullopt},     // overlong
      {"%ED%A0%80", std::nullopt},  // a surrogate
      {"%FF", std::nullopt},
      {"100%", std::nullopt},
      {"%4", std::nullopt},
      // U+FEFF is a character like any other, first in a run or not (it was dropped there).
      {"%EF%BB%BFa", QString(QChar(0xFEFF)) + "a"},
      {"a%EF%BB%BF%EF%BB%BF", QString("a") + QChar(0xFEFF) + QChar(0xFEFF)},
      {"%F0%9F%98%80", QString::fromUtf8("\xF0\x9F\x98\x80")},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(url::percentDecode(QString::fromUtf8(input)), expected) << input;
  }
  // Characters that are already outside ASCII pass through, while the escape between them is
  // decoded.
  EXPECT_EQ(url::percentDecode(QString::fromUtf8("中%20文")), QString::fromUtf8("中 文"));
}

TEST(UrlTest, PartsKeepTheirCaseAndText) {
  // Each part comes back as written, case included. The fragment starts at the first #, so the ?
  // after it belongs to the fragment and not to the query.
  const QString address = "HTTP://User:pw@Example.COM:8081/Path/To?a=1&B=2#Frag?x";
  EXPECT_EQ(url::scheme(address), "HTTP");
  EXPECT_EQ(url::resourceSpecifier(address), "//User:pw@Example.COM:8081/Path/To?a=1&B=2#Frag?x");
  EXPECT_EQ(url::host(address), "Example.COM");
  EXPECT_EQ(url::port(address), 8081);
  EXPECT_EQ(url::path(address), "/Path/To");
  EXPECT_EQ(url::query(address), QStringLiteral("a=1&B=2"));
  EXPECT_EQ(url::fragment(address), QStringLiteral("Frag?x"));

  // A scheme must start with a letter, as "1abc" shows; without a scheme, resourceSpecifier gives
  // the whole text. An IPv6 host keeps its brackets, and a port above 65535 gives no port at all.
  EXPECT_EQ(url::scheme("jscall://setTitle#p#x"), "jscall");
  EXPECT_EQ(url::resourceSpecifier("jscall:setTitle"), "setTitle");
  EXPECT_EQ(url::host("jscall://setTitle#p#x"), "setTitle");
  EXPECT_EQ(url::scheme("no scheme here"), QString());
  EXPECT_EQ(url::scheme("1abc:x"), QString());
  EXPECT_EQ(url::resourceSpecifier("no scheme"), "no scheme");
  EXPECT_EQ(url::host("http://[::1]:80/x"), "[::1]");
  EXPECT_EQ(url::port("http://[::1]:80/x"), 80);
  EXPECT_FALSE(url::port("http://h/x").has_value());
  EXPECT_FALSE(url::port("http://h:99999/").has_value());
  EXPECT_FALSE(url::query("http://h/p#a?b").has_value());
  EXPECT_EQ(url::path("mailto:a@b"), "a@b");
}

TEST(UrlTest, AnOriginHasOneFormHoweverTheAddressWritesIt) {
  // Origins are lowercased and lose userinfo, path, query and fragment. Each origin given carries
  // a port, 80 or 443 when none is written, and a non-ASCII host becomes its punycode form. The
  // ftp, file, data and about addresses, a missing host, a bare host name and hosts written
  // ambiguously give the empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1:8081/share-interface/x?a=1#f", "http://127.0.0.1:8081"},
      {"HTTP://Act.Example.COM/page", "http://act.example.com:80"},
      {"http://act.example.com:80", "http://act.example.com:80"},
      {"https://act.example.com", "https://act.example.com:443"},
      {"https://act.example.com:8443/", "https://act.example.com:8443"},
      {"http://user:pw@act.example.com:81/", "http://act.example.com:81"},
      {"http://[::1]:8081/", "http://[::1]:8081"},
      {"http://中文.example/", "http://xn--fiq228c.example:80"},
      // No origin to compare.
      {"ftp://act.example.com/", ""},
      {"file:///tmp/a.html", ""},
      {"data:text/html,<p>x</p>", ""},
      {"about:blank", ""},
      {"http:///path", ""},
      {"act.example.com", ""},
      {"", ""},
      // Written so that two readers would see two hosts.
      {"http://a.example\\@b.example/", ""},
      {"http://a.example:99999/", ""},
  };
  for (const auto& [address, origin] : cases) {
    EXPECT_EQ(url::origin(QString::fromUtf8(address)), QString::fromUtf8(origin)) << address;
  }
}

TEST(UrlTest, QueryValuesAreReadDecoded) {
  // The first of two items with the same name wins, so x is 1. A bare name or an empty value gives
  // an empty string, not nullopt. Names match case-sensitively, and y=3 in the fragment is not
  // read.
  const QString address = "http://h/a?x=1&sessionid=AB%20C&flag&e=&x=2#y=3";
  EXPECT_EQ(url::queryValue(address, "sessionid"), QStringLiteral("AB C"));
  EXPECT_EQ(url::queryValue(address, "x"), QStringLiteral("1"));
  EXPECT_EQ(url::queryValue(address, "flag"), QString());
  EXPECT_EQ(url::queryValue(address, "e"), QString());
  EXPECT_FALSE(url::queryValue(address, "y").has_value());
  EXPECT_FALSE(url::queryValue(address, "SessionID").has_value());
  EXPECT_FALSE(url::queryValue("http://h/a", "x").has_value());
}

TEST(UrlTest, SettingAndRemovingItemsKeepsTheRestAsWritten) {
  struct Case {
    const char* address;
    const char* expected;
  };
  // Setting replaces the first matching item in place and drops any later ones ("b=1" becomes the
  // new b, "b=3" goes). Other items keep their escapes. A missing item is added before the
  // fragment, or right after a bare ?.
  const Case sets[] = {
      {"http://Ex.COM/p?a=1&b=2#frag", "http://Ex.COM/p?a=1&b=%E4%B8%AD#frag"},
      {"http://Ex.COM/p#f", "http://Ex.COM/p?b=%E4%B8%AD#f"},
      {"http://Ex.COM/p?", "http://Ex.COM/p?b=%E4%B8%AD"},
      {"http://Ex.COM/p?b=1&a=%2F&b=3", "http://Ex.COM/p?b=%E4%B8%AD&a=%2F"},
      {"http://Ex.COM/p?a=x%20y", "http://Ex.COM/p?a=x%20y&b=%E4%B8%AD"},
  };
  for (const Case& c : sets) {
    EXPECT_EQ(url::setQueryValue(c.address, "b", QString::fromUtf8("中")), QString::fromUtf8(c.expected)) << c.address;
  }
  // & and = in the value are escaped, so it cannot split into new items.
  EXPECT_EQ(url::setQueryValue("http://h/?a=1", "a", "x&y=z"), "http://h/?a=x%26y%3Dz");
  // Every matching item is removed. When none are left the ? goes too, and an address without a
  // query comes back unchanged.
  EXPECT_EQ(url::removeQueryItem("http://h/p?a=1&b=2&a=3#f", "a"), "http://h/p?b=2#f");
  EXPECT_EQ(url::removeQueryItem("http://h/p?a=1#f", "a"), "http://h/p#f");
  EXPECT_EQ(url::removeQueryItem("http://h/p", "a"), "http://h/p");
}

}  // namespace
