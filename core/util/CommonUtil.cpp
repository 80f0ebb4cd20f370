#include "core/util/CommonUtil.h"

#include <QUuid>

#include <mutex>

#include "core/util/KestrunKeyChainUtil.h"
#include "platform/foundation/Text.h"

namespace {

// None, not a text, empty, or only white space and line ends.
bool isBlankText(const QVariant& value) {
  return value.typeId() != QMetaType::QString || kit::text::trimWhitespaceAndNewlines(value.toString()).isEmpty();
}

}  // namespace

QString CommonUtil::gen_uuid() {
  QString text = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  text.remove(QLatin1Char('-'));
  return kit::text::trimWhitespace(text);
}

QString CommonUtil::getGUIDFromKeychain() {
  // Request workers read this at the same time; without the lock two first readers could each
  // make and send a different identifier, and only the last one saved would stay.
  static std::mutex readMakeSave;
  std::lock_guard lock(readMakeSave);
  const QVariant stored = KestrunKeyChainUtil::getGUIDFromKeyChain();
  if (!isBlankText(stored)) {
    return stored.toString();
  }
  const QString guid = gen_uuid();
  KestrunKeyChainUtil::saveguid(guid);
  return guid;
}
