#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace flowtest {

// The process's file-creation mask for one test (what a user's shell would have set), the earlier
// one put back after.
class UmaskScope {
public:
  explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
  ~UmaskScope() { ::umask(previous_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

private:
  mode_t previous_;
};

}  // namespace flowtest
