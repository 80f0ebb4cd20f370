#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// One result of the application store's look-up: the version and what comes with it.
struct AppStoreVersion {
  QString appId;  // "trackId"
  QString artistName;
  QString appDescription;  // "description"
  float price = 0;         // "price", 0 when missing
  QString releaseNotes;
  QString minimumOsVersion;
  QString trackViewUrl;
  QString version;

  // None for a value that is missing, not a dictionary, or empty.
  [[nodiscard]] static std::optional<AppStoreVersion> initWithDictionary(const QVariant& dictionary);
};
