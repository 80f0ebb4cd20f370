#include "core/log/ConsoleLine.h"

#include <memory>

#include "core/secrets/SecretMask.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"

namespace ConsoleLine {
namespace {

kit::Queue& lineQueue() {
  // Never destroyed: workers write lines until the process ends.
  static kit::NoDestructor<std::shared_ptr<kit::Queue>> queue(kit::makeSerialQueue());
  return **queue;
}

}  // namespace

void write(const QString& format, const QVariant& value) {
  lineQueue().async([format, value] { kit::log(format, SecretMask::masked(value)); });
}

void write(const QString& line) {
  lineQueue().async([line] { kit::log(SecretMask::maskedText(line)); });
}

void flush() {
  lineQueue().sync([] {});
}

}  // namespace ConsoleLine
