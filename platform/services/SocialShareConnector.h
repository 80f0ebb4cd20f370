#pragma once

#include <QString>

#include <functional>

#include "platform/foundation/Error.h"
#include "platform/services/SocialShareService.h"

namespace kit {

// What carries a share to one platform for the social share service: the desktop's way (web share
// pages, QR codes, the message program) or a stand-in. Each operation reports exactly once,
// on the main queue, with a state of SocialShareService::State.
class SocialShareConnector {
public:
  using Result = SocialShareService::Result;

  virtual ~SocialShareConnector() = default;

  virtual void share(const SocialShareService::Content& content, int platformType, Result result) = 0;
  // Following an account; by default no platform offers it here (state 2).
  virtual void follow(int platformType, const QString& account, Result result);
  // Signing in to the platform to read the user's profile; by default none offers it (state 2).
  virtual void authorize(int platformType, Result result);
};

}  // namespace kit
