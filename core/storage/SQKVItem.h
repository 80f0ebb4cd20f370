#pragma once

#include <QString>
#include <QVariant>

#include "platform/foundation/Text.h"

// One row of the key-value store as read back: its id, its value and its time text.
struct SQKVItem {
  QString itemId;
  // The parsed JSON value; in getAllItemsFromTable the raw text where parsing failed.
  QVariant itemObject;
  QString createdTime;

  [[nodiscard]] QString description() const {
    return kit::text::format(QStringLiteral("id=%@, value=%@, timeStamp=%@"), itemId, itemObject, createdTime);
  }
};
