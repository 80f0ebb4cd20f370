#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "core/config/Settings.h"

// The server's half of the envelopes: opens the request envelopes the app makes and seals the
// replies it reads. Exact inverses of the client functions in EnvelopeCipher.h.

// Why a request envelope could not be opened.
enum class EnvelopeFault {
  None,
  Malformed,  // not ASCII, or too short to hold D, H, B and L
  BadLength,  // L is not three digits, or does not split the text into whole H and B parts
  BadDigest,  // D is not the MD5 of H + B + L
  BadHeader,  // H is not hex, does not decipher, or its text is not a header
  BadBody,    // B is not hex or does not decipher with the key the header selects
};

// What a request envelope carries.
struct OpenedRequestEnvelope {
  int clientType = 0;
  int appVersion = 0;
  int position = 0;                 // rotation position 0 to 31
  std::optional<QByteArray> token;  // none when the header holds "000000000"
  QByteArray body;                  // the UTF-8 JSON text of the parameter set
};

// An opened envelope, or the fault and a readable reason (which never quotes the token).
struct OpenRequestResult {
  std::optional<OpenedRequestEnvelope> envelope;
  EnvelopeFault fault = EnvelopeFault::None;
  QString error;

  [[nodiscard]] explicit operator bool() const { return envelope.has_value(); }
};

// Opens a request envelope with the shared keys of settings. The request key is derived from the
// client type and version the header names, so an envelope of any app version opens.
[[nodiscard]] OpenRequestResult openRequestEnvelope(const QByteArray& text, const Settings& settings);

// The reply envelope of a JSON text: Base64 of AES(reply key) + flag byte. With a token (an empty
// one included) the key comes from the token and the flag is 1; without, from the default key
// material and the flag is 0. Empty only if the crypto library fails.
[[nodiscard]] QByteArray sealReplyEnvelope(const QByteArray& json, const std::optional<QByteArray>& token,
                                           const Settings& settings);
