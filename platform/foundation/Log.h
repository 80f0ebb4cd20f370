#pragma once

#include <QString>
#include <QVariant>

#include <functional>

#include "platform/foundation/Text.h"

namespace kit {

// Console lines: one line per call on stderr, stamped with the local time and the process and
// thread ids; lines from several threads never interleave.
void log(const QString& line);

// Makes the statics that stamping a line uses now. Statics made later are destroyed at exit before
// the exit work registered after this call runs, so a thread still writing lines then would use
// destroyed ones.
void prepareLogging();

// A printf-like line: "%@" takes any value (text::describe), "%d", "%ld", "%03d", "%.2f", "%s"
// and the like take numbers and texts (see text::format).
template <typename Arg, typename... Args>
void log(const QString& format, Arg&& first, Args&&... rest) {
  log(text::format(
      format, QVariantList{text::argument(std::forward<Arg>(first)), text::argument(std::forward<Args>(rest))...}));
}

// Where lines go instead of stderr (tests capture them); an empty sink restores stderr.
// Returns the sink that was set before. A sink must not log itself.
using LogSink = std::function<void(const QString& line)>;
LogSink setLogSinkForTesting(LogSink sink);

}  // namespace kit
