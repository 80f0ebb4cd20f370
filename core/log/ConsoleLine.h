#pragma once

#include <QString>
#include <QVariant>

// The server client's console lines ("request parameter: %@", "responseData: %@", ...), with every
// secret hidden (SecretMask). Lines are formatted and written in order on a serial queue of their
// own, so that describing a large reply never delays the request it belongs to.
namespace ConsoleLine {

// Queues one line: the format with "%@" standing for the masked value.
void write(const QString& format, const QVariant& value);
// Queues one line as it stands (texts are masked for SMS codes too).
void write(const QString& line);
// Waits until every line queued so far has been written (tests read the log after this).
void flush();

}  // namespace ConsoleLine
