/*
 * Adds a value to a variant map only when it is a non-empty string.
 */
#include "core/util/SafeCheck.h"

namespace SafeCheck {

void safelySetValue(QVariantMap& dictionary, const QVariant& value, const QString& key) {
  if (value.typeId() != QMetaType::QString || value.toString().isEmpty()) return;
  dictionary.insert(key, value);
}

}  // namespace SafeCheck
