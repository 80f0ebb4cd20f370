#pragma once

#include <QString>

#include "platform/foundation/Error.h"

namespace kit {

// The failures a web view reports to its delegate: domain "WebView" with the codes below, or
// the browser engine's own network error code (negative) with its text.
namespace web_error {

inline const QString domain = QStringLiteral("WebView");

enum Code : long {
  Cancelled = -999,        // stopLoading() ended the load
  TimedOut = -1001,        // the request's time-out passed before the page finished
  UnsupportedURL = -1002,  // a scheme the engine cannot load (the desktop is never asked to open it)
  TooLarge = -1103,        // HTML text over the engine's limit for text without an address
};

inline Error make(long code, const QString& text) { return Error(domain, code, text); }

}  // namespace web_error
}  // namespace kit
