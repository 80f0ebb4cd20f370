#pragma once

#include <QString>

namespace kit::transport {

// What went wrong with a request that got no HTTP reply, as the user is told it. The technical
// text (libcurl's message) is for the log only: a user sees one of these, in Chinese, as the
// phone's own network layer words it.
enum class Failure {
  NoConnection,    // the device has no network at all
  CannotConnect,   // the server refused the connection or cannot be reached
  HostNotFound,    // the server's name does not resolve
  TimedOut,        // connecting or the exchange took too long
  Secure,          // no trusted secure connection could be made
  ConnectionLost,  // the connection broke during the exchange
  Cancelled,       // the app called the request off
  TooLarge,        // the reply is larger than the app reads
  TooManyRedirects,
  BadAddress,  // not an address the app can request
  Other,
};

// The kind of failure of libcurl's result code; osErrno is the system's error number of the failed
// connection (libcurl's CURLINFO_OS_ERRNO, 0 when unknown), which tells a network that is down
// from a server that refuses.
[[nodiscard]] Failure classify(long curlCode, long osErrno = 0);

// The sentence shown to the user for the kind.
[[nodiscard]] QString userText(Failure failure);

// userText(classify(curlCode, osErrno)).
[[nodiscard]] QString describe(long curlCode, long osErrno = 0);

}  // namespace kit::transport
