#include "platform/foundation/ProcessMemory.h"

#include <malloc.h>

namespace kit {

void returnLargeBlocksWhenFreed() {
#ifdef __GLIBC__
  // A threshold set by hand is no longer raised by what is freed.
  mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

}  // namespace kit
