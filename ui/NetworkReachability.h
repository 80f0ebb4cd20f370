#pragma once

#include <functional>

// The network-availability test: whether the machine has a connection right now, taken as
// at least one interface that is up and running, is not the loopback and carries an IPv4 or
// IPv6 address. Asked synchronously; cheap enough for the main thread.
class NetworkReachability {
public:
  NetworkReachability() = delete;

  [[nodiscard]] static bool isNetworkAvailable();

  // Replaces the answer; an empty function restores the interface check. Main thread.
  static void setAvailabilityTestForTesting(std::function<bool()> test);
};
