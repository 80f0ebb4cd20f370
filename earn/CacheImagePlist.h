#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "platform/graphics/Image.h"

// The file "CacheImagePlist" in the documents folder: the QR pictures the user chose for
// recommended-follow tasks, an XML property list from "<task id>.png" to the Base64 text of the
// PNG (64-character lines separated by CR LF, no line end after the last), each picture 480 x 320
// pixels. Written whole and atomically after every replacement; entries are never removed and
// outlive sign-out. Main thread.
class CacheImagePlist {
public:
  static inline const QString kFileName = QStringLiteral("CacheImagePlist");
  static constexpr double kPictureWidth = 480;
  static constexpr double kPictureHeight = 320;
  static constexpr int kLineLength = 64;

  CacheImagePlist() = delete;

  [[nodiscard]] static QString path();
  // "%ld.png" of the task's id.
  [[nodiscard]] static QString keyFor(qint64 taskId);
  // The file's dictionary; empty when the file is missing or unreadable.
  [[nodiscard]] static QVariantMap read();
  // The PNG bytes as Base64 text in 64-character lines joined by CR LF.
  [[nodiscard]] static QString encode(const QByteArray& png);
  // Base64 text back to bytes, skipping every character outside the alphabet (the line ends).
  [[nodiscard]] static QByteArray decode(const QString& text);
  // The chosen picture stretched to 480 x 320 pixels (the aspect is not kept).
  [[nodiscard]] static kit::Image fitted(const kit::Image& picture);
  // The stored picture of the task; none when there is no entry or it does not decode to a
  // picture (so the server's picture shows instead).
  [[nodiscard]] static std::optional<kit::Image> pictureFor(const QVariantMap& entries, qint64 taskId);
  // Reads the file anew, puts the picture's entry in and writes the whole file; the dictionary
  // written, or none when the picture has no PNG form or the file could not be written.
  static std::optional<QVariantMap> store(qint64 taskId, const kit::Image& picture);
};
