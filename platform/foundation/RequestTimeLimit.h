#pragma once

#include <chrono>

namespace kit::transport {

// However its bytes move, a request (connecting, sending and reading its reply) that lasts this
// long fails as timed out (Failure::TimedOut), as on the phone: a reply that trickles must not
// hold a screen's progress overlay, or a worker, for ever. The push event stream, open by design,
// is the one exchange without it.
inline constexpr std::chrono::seconds kRequestTimeLimit{60};

// The limit a request starting now gets: kRequestTimeLimit unless a test set another. Any thread.
[[nodiscard]] std::chrono::milliseconds requestTimeLimit();

// For tests against a peer that trickles, which then end in a second instead of a minute. Zero or
// less restores kRequestTimeLimit. Requests under way keep the limit they started with.
void setRequestTimeLimitForTesting(std::chrono::milliseconds limit);

}  // namespace kit::transport
