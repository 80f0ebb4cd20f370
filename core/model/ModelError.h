#pragma once

#include <QString>
#include <QStringList>

#include "platform/foundation/Error.h"

// The failure of filling a reply model: a kit::Error in the mapper's own domain, plus the details that
// say where the payload went wrong.
struct ModelError : kit::Error {
  // The mapper's error domain and codes. The descriptions are fixed texts for logs and tests: a
  // failure callback of the server client gets the reply error's text in their place
  // (WebService::replyModelError).
  static inline const QString kDomain = QStringLiteral("ReplyModelMapper");
  static constexpr long kInvalidData = 1;
  static constexpr long kNoInput = 5;

  // Required keys that the object lacked (missing-keys failures only), in field order.
  QStringList missingKeys;
  // Where the failing value sits below the filled model: "adInfo.adInfoList[1]"; empty at the top.
  QString keyPath;
  // What was expected and what came, for logs and tests (type mismatches and non-objects).
  QString detail;

  [[nodiscard]] static ModelError noInput();
  [[nodiscard]] static ModelError notAnObject(const QString& gotKind);
  [[nodiscard]] static ModelError requiredKeysMissing(QStringList keys);
  [[nodiscard]] static ModelError requiredValueNull(const QString& key);
  [[nodiscard]] static ModelError typeMismatch(const QString& expected, const QString& gotKind);

  // Key-path building while an error travels up from a nested record or an array element.
  void prependKey(const QString& key);
  void prependIndex(qsizetype index);
};
