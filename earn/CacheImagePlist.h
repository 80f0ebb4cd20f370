#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "platform/graphics/Image.h"

// The file "CacheImagePlist" in the documents folder: the QR pictures the users chose for
// recommended-follow tasks, kept for each signed-in number apart (one account never sees or hands
// on the picture another chose on the same device). An XML property list whose root is a
// dictionary from the number to that number's pictures: a dictionary from "<task id>.png" to the
// Base64 text of the PNG (64-character lines separated by CR LF, no line end after the last),
// each picture 480 x 320 pixels. Written whole and atomically after every replacement; a number's
// entries are never removed and outlive its sign-out, so the user finds them again at the next
// sign-in.
//
// A picture stored directly under "<task id>.png" at the root is of the one list the whole device
// kept before: whose it was cannot be told, so it is shown to no one, and the file is written
// again without it the first time it is read. Main thread.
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
  // The pictures of the number (its dictionary); empty for no number, and when the file is
  // missing, cannot be read or is damaged. Drops the pictures of the whole device, as above.
  [[nodiscard]] static QVariantMap read(const QString& account);
  // The PNG bytes as Base64 text in 64-character lines joined by CR LF.
  [[nodiscard]] static QString encode(const QByteArray& png);
  // Base64 text back to bytes, skipping every character outside the alphabet (the line ends).
  [[nodiscard]] static QByteArray decode(const QString& text);
  // The chosen picture stretched to 480 x 320 pixels (the aspect is not kept).
  [[nodiscard]] static kit::Image fitted(const kit::Image& picture);
  // The stored picture of the task among a number's pictures; none when there is no entry or it
  // does not decode to a picture (so the server's picture shows instead).
  [[nodiscard]] static std::optional<kit::Image> pictureFor(const QVariantMap& entries, qint64 taskId);
  // Reads the file anew, puts the picture in the number's entries and writes the whole file; the
  // number's dictionary as written. None, with nothing written, for no number, when the picture
  // has no PNG form, when the file is there but cannot be read now (the other numbers' pictures
  // in it are not written over) or cannot be written. A damaged file is moved aside first.
  static std::optional<QVariantMap> store(const QString& account, qint64 taskId, const kit::Image& picture);
};
