/*
 * Answers availability from an installed override when one is set, otherwise by walking the
 * system's interface list once per call. The override lives in a function-local static, so both
 * public calls share it.
 */
#include "ui/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace {

std::function<bool()>& overrideTest() {
  static std::function<bool()> test;
  return test;
}

bool anyInterfaceConnected() {
  ifaddrs* list = nullptr;
  // When the list cannot be read the answer is no connection.
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  // The loop stops at the first matching interface because the condition also tests found.
  for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
    if (!entry->ifa_addr) continue;
    const int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = entry->ifa_flags;
    found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  // The list is freed on every path after a successful getifaddrs, including an early stop.
  freeifaddrs(list);
  return found;
}

}  // namespace

bool NetworkReachability::isNetworkAvailable() {
  if (const auto& test = overrideTest()) return test();
  return anyInterfaceConnected();
}

void NetworkReachability::setAvailabilityTestForTesting(std::function<bool()> test) {
  overrideTest() = std::move(test);
}
