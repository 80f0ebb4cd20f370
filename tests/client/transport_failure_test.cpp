// Requests that get no HTTP reply: the user reads what failed in Chinese, as the phone's network
// layer words it, while the log keeps libcurl's own message.
#include <cerrno>
#include <curl/curl.h>

#include "core/service/HttpTransport.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/TransportFailure.h"
#include "tests/client/ClientHarness.h"

using namespace clienttest;
using kit::transport::Failure;

namespace {

// One table row: a libcurl code and the errno seen beside it go in, and the expected Failure kind
// and user text come out.
struct ClassifyCase {
  const char* what;
  long code;
  // The errno separates rows that share a code. CURLE_COULDNT_CONNECT with ECONNREFUSED,
  // EHOSTUNREACH or 0 is CannotConnect, but with ENETUNREACH or ENETDOWN it is NoConnection.
  long osErrno;
  Failure failure;
  const char* text;
};

// Every row with the same Failure has the same text. The row with code 9999 is no libcurl code and
// checks the fallback to Other.
const ClassifyCase kCases[] = {
    {"refused", CURLE_COULDNT_CONNECT, ECONNREFUSED, Failure::CannotConnect, "未能连接到服务器。"},
    {"no route to the server", CURLE_COULDNT_CONNECT, EHOSTUNREACH, Failure::CannotConnect, "未能连接到服务器。"},
    {"connect without a system error", CURLE_COULDNT_CONNECT, 0, Failure::CannotConnect, "未能连接到服务器。"},
    {"network unreachable", CURLE_COULDNT_CONNECT, ENETUNREACH, Failure::NoConnection, "似乎已断开与互联网的连接。"},
    {"network down", CURLE_COULDNT_CONNECT, ENETDOWN, Failure::NoConnection, "似乎已断开与互联网的连接。"},
    {"host not found", CURLE_COULDNT_RESOLVE_HOST, 0, Failure::HostNotFound, "未能找到使用指定主机名的服务器。"},
    {"proxy not found", CURLE_COULDNT_RESOLVE_PROXY, 0, Failure::HostNotFound, "未能找到使用指定主机名的服务器。"},
    {"timed out", CURLE_OPERATION_TIMEDOUT, 0, Failure::TimedOut, "请求超时。"},
    {"handshake", CURLE_SSL_CONNECT_ERROR, 0, Failure::Secure, "发生了SSL错误，无法建立与该服务器的安全连接。"},
    {"untrusted certificate", CURLE_PEER_FAILED_VERIFICATION, 0, Failure::Secure,
     "发生了SSL错误，无法建立与该服务器的安全连接。"},
    {"pinned key", CURLE_SSL_PINNEDPUBKEYNOTMATCH, 0, Failure::Secure, "发生了SSL错误，无法建立与该服务器的安全连接。"},
    {"nothing came back", CURLE_GOT_NOTHING, 0, Failure::ConnectionLost, "网络连接已中断。"},
    {"reset while reading", CURLE_RECV_ERROR, ECONNRESET, Failure::ConnectionLost, "网络连接已中断。"},
    {"broken while sending", CURLE_SEND_ERROR, EPIPE, Failure::ConnectionLost, "网络连接已中断。"},
    {"cut short", CURLE_PARTIAL_FILE, 0, Failure::ConnectionLost, "网络连接已中断。"},
    {"cancelled", CURLE_ABORTED_BY_CALLBACK, 0, Failure::Cancelled, "已取消"},
    {"too large", CURLE_FILESIZE_EXCEEDED, 0, Failure::TooLarge, "资源超过了最大大小。"},
    {"redirect loop", CURLE_TOO_MANY_REDIRECTS, 0, Failure::TooManyRedirects, "重定向次数过多。"},
    {"other scheme", CURLE_UNSUPPORTED_PROTOCOL, 0, Failure::BadAddress, "不支持的网址。"},
    {"malformed", CURLE_URL_MALFORMAT, 0, Failure::BadAddress, "不支持的网址。"},
    {"library missing", CURLE_FAILED_INIT, 0, Failure::Other, "发生了未知错误。"},
    {"unknown code", 9999, 0, Failure::Other, "发生了未知错误。"},
};

// Both checks run for each row in one loop. SCOPED_TRACE puts the row's name into any failure
// message.
TEST(TransportFailureTest, EachLibcurlFailureReadsAsThePhoneWouldSayIt) {
  for (const ClassifyCase& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(kit::transport::classify(c.code, c.osErrno), c.failure);
    EXPECT_EQ(kit::transport::describe(c.code, c.osErrno), QString::fromUtf8(c.text));
  }
}

// The refused connection of a port nobody listens on.
int closedPort() {
  // gone holds its port only while it lives. It is destroyed before the number is returned, so a
  // connection to that port is expected to be refused.
  RawServer gone;
  return gone.port();
}

// Two clients, HttpTransport::post and HttpClient::get, are checked. Each must report
// CURLE_COULDNT_CONNECT under its own domain, show the same Chinese text, and log libcurl's
// message exactly once.
TEST(TransportFailureTest, ARefusedConnectionReadsInChineseAndTheLogKeepsLibcurlsMessage) {
  const QString address = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort());
  {
    // Each LogCapture is scoped to its own block, so a count of 1 covers only that client's
    // request.
    LogCapture log;
    kit::Error error;
    EXPECT_FALSE(HttpTransport::post(address, "body", &error).has_value());
    EXPECT_EQ(error.domainText(), HttpTransport::kErrorDomain);
    EXPECT_EQ(error.code, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(error.description, QStringLiteral("未能连接到服务器。"));
    EXPECT_EQ(log.count(QStringLiteral("Failed to connect to 127.0.0.1")), 1) << log.all().toStdString();
  }
  {
    LogCapture log;
    kit::Error error;
    EXPECT_FALSE(kit::HttpClient::get(address, &error).has_value());
    EXPECT_EQ(error.domainText(), kit::HttpClient::kErrorDomain);
    EXPECT_EQ(error.code, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(error.description, QStringLiteral("未能连接到服务器。"));
    EXPECT_EQ(log.count(QStringLiteral("Failed to connect to 127.0.0.1")), 1) << log.all().toStdString();
  }
}

// These failures come from HttpClient's own checks, so their codes are HttpClient enum values, not
// CURLE codes.
TEST(TransportFailureTest, TheHttpClientsOwnFailuresReadInChinese) {
  RawServer raw;
  // The 4096-byte reply is well beyond the 100-byte limits the options below set.
  raw.reply(200, QByteArray(4096, 'r'));
  struct Case {
    const char* what;
    QString url;
    kit::HttpClient::Options options;
    long code;
    const char* text;
    const char* logged;  // empty: nothing worth a line
  };
  kit::HttpClient::Options small;
  small.maxBodyBytes = 100;
  kit::HttpClient::Options cancelled;
  // This callback reports cancelled from the start, so the request is called off and nothing is
  // worth a log line.
  cancelled.cancelled = [] { return true; };
  kit::HttpClient::Options noRoom;
  // mayHold is asked about a byte count and refuses anything over 100. This case reports Refused
  // but shows the same text as TooLarge.
  noRoom.mayHold = [](qsizetype bytes) { return bytes <= 100; };
  const Case cases[] = {
      {"reply past its bound", raw.baseUrl() + QStringLiteral("/x"), small, kit::HttpClient::TooLarge,
       "资源超过了最大大小。", "larger than 100 bytes"},
      {"called off", raw.baseUrl() + QStringLiteral("/x"), cancelled, kit::HttpClient::Cancelled, "已取消", ""},
      {"no room to hold the reply", raw.baseUrl() + QStringLiteral("/x"), noRoom, kit::HttpClient::Refused,
       "资源超过了最大大小。", "no room for more than"},
      {"another scheme",
       QStringLiteral("ftp://127.0.0.1/x"),
       {},
       kit::HttpClient::BadAddress,
       "不支持的网址。",
       "not an http or https address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    kit::Error error;
    EXPECT_FALSE(kit::HttpClient::post(c.url, "body", "text/plain", c.options, &error).has_value());
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.description, QString::fromUtf8(c.text));
    // The log is checked only for rows that name a line, and then exactly one matching line is
    // expected.
    if (*c.logged) EXPECT_EQ(log.count(QString::fromUtf8(c.logged)), 1) << log.all().toStdString();
  }
}

}  // namespace
