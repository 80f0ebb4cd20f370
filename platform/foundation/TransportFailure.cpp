/*
 * Maps a libcurl result code, plus the system error number of a failed connection, to one of the
 * Failure kinds, and each kind to a fixed sentence for the user. classify picks the kind, userText
 * gives the sentence, and describe chains the two.
 */
#include "platform/foundation/TransportFailure.h"

#include <cerrno>
#include <curl/curl.h>

namespace kit::transport {

// Each listed code maps to exactly one kind; every other code, including any that is not a
// failure, gives Other. osErrno is read only for CURLE_COULDNT_CONNECT:
// classify(CURLE_COULDNT_CONNECT, ENETDOWN) is NoConnection, while the default osErrno of 0 gives
// CannotConnect.
Failure classify(long curlCode, long osErrno) {
  switch (curlCode) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return Failure::BadAddress;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return Failure::HostNotFound;
    case CURLE_COULDNT_CONNECT:
      // A network that is down fails the connection before any server could refuse it.
      return osErrno == ENETUNREACH || osErrno == ENETDOWN ? Failure::NoConnection : Failure::CannotConnect;
    case CURLE_OPERATION_TIMEDOUT: return Failure::TimedOut;
    // Every secure-connection and certificate failure collapses into the one Secure kind, so the
    // user sees a single sentence for all of them.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT: return Failure::Secure;
    // Failures after the exchange has started, such as a short body, a send or receive error, an
    // empty reply or a broken HTTP/2 stream, all count as a lost connection.
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_HTTP2_STREAM: return Failure::ConnectionLost;
    case CURLE_ABORTED_BY_CALLBACK: return Failure::Cancelled;
    case CURLE_FILESIZE_EXCEEDED: return Failure::TooLarge;
    case CURLE_TOO_MANY_REDIRECTS: return Failure::TooManyRedirects;
    default: return Failure::Other;
  }
}

// Each named kind returns its own sentence, so adding a kind needs a case here.
QString userText(Failure failure) {
  switch (failure) {
    case Failure::NoConnection: return QStringLiteral("似乎已断开与互联网的连接。");
    case Failure::CannotConnect: return QStringLiteral("未能连接到服务器。");
    case Failure::HostNotFound: return QStringLiteral("未能找到使用指定主机名的服务器。");
    case Failure::TimedOut: return QStringLiteral("请求超时。");
    case Failure::Secure: return QStringLiteral("发生了SSL错误，无法建立与该服务器的安全连接。");
    case Failure::ConnectionLost: return QStringLiteral("网络连接已中断。");
    case Failure::Cancelled: return QStringLiteral("已取消");
    case Failure::TooLarge: return QStringLiteral("资源超过了最大大小。");
    case Failure::TooManyRedirects: return QStringLiteral("重定向次数过多。");
    case Failure::BadAddress: return QStringLiteral("不支持的网址。");
    case Failure::Other: break;
  }
  // Reached for Other and for any value the switch does not match.
  return QStringLiteral("发生了未知错误。");
}

QString describe(long curlCode, long osErrno) { return userText(classify(curlCode, osErrno)); }

}  // namespace kit::transport
