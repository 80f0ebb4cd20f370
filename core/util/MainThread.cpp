/*
 * Lets a callback owner's last reference go on the main queue when dropped elsewhere.
 */
#include "core/util/MainThread.h"

namespace MainThread::detail {

void letGoOnMain(std::shared_ptr<void> last) {
  if (!last || kit::isMainThread()) return;
  kit::mainQueue().async([last = std::move(last)] {});
}

}  // namespace MainThread::detail
