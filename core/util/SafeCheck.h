#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// A guarded setter for dictionaries.
namespace SafeCheck {

// Stores the value under the key only when it is a text of length 1 or more; none, an empty text
// or any other kind of value leaves the dictionary as it was (an entry already there stays).
void safelySetValue(QVariantMap& dictionary, const QVariant& value, const QString& key);

}  // namespace SafeCheck
