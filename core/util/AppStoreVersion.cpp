/*
 * Builds an AppStoreVersion from one look-up result, reading each field by key and turning the
 * price into a number.
 */
#include "core/util/AppStoreVersion.h"

#include <QVariantMap>

#include "platform/foundation/Text.h"

std::optional<AppStoreVersion> AppStoreVersion::initWithDictionary(const QVariant& dictionary) {
  // Only a QVariantMap passes; any other type, a hash included, gives none, as does an empty map.
  if (dictionary.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = dictionary.toMap();
  if (map.isEmpty()) return std::nullopt;
  // Texts as they come (a number becomes its text); only the price is converted.
  auto text = [&](const char* key) {
    const QVariant value = map.value(QString::fromLatin1(key));
    return value.isValid() ? kit::text::describe(value) : QString();
  };
  AppStoreVersion version;
  version.appId = text("trackId");
  version.artistName = text("artistName");
  version.appDescription = text("description");
  version.price = float(kit::text::doubleValue(map.value(QStringLiteral("price"))));
  version.releaseNotes = text("releaseNotes");
  version.minimumOsVersion = text("minimumOsVersion");
  version.trackViewUrl = text("trackViewUrl");
  version.version = text("version");
  return version;
}
