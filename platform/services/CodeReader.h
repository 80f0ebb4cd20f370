#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"
#include "platform/services/MetadataObject.h"

namespace kit {

// Finds machine-readable codes in a picture (zxing-cpp underneath): what a metadata output does
// with each camera frame, usable alone for still pictures. Pure functions, any thread.
class CodeReader {
public:
  // The error domain of every failure here.
  static inline const QString ErrorDomain = QStringLiteral("kit.CodeReader");
  enum ErrorCode : long { UnreadableFile = 1, NotAPicture = 2, NoCodeFound = 3, NoRoom = 4, TooLarge = 5 };

  CodeReader() = delete;

  // The object types a reader can look for (MetadataObject::Type...).
  [[nodiscard]] static QStringList availableTypes();

  // Codes of the given types within the region of interest (normalized, (0, 0, 1, 1) is the
  // whole picture), in reading order; geometry in the whole picture's normalized space. An
  // empty type list finds nothing; a region outside the picture finds nothing.
  [[nodiscard]] static std::vector<MetadataObject> read(const QImage& picture, const QStringList& types,
                                                        const Rect& rectOfInterest = Rect(0, 0, 1, 1));

  // The codes of a picture file (read as loadPicture reads it); none with *error set
  // (UnreadableFile, NotAPicture, NoRoom, TooLarge, or NoCodeFound when it holds no code of the
  // types).
  [[nodiscard]] static std::vector<MetadataObject> readFile(const QString& path, const QStringList& types,
                                                            Error* error = nullptr);

  // A picture file decoded upright, no larger than the screen and counted in the shared picture
  // budget (premultiplied 32-bit pixels), or a null image with *error set (UnreadableFile,
  // NotAPicture, NoRoom when the budget has no room for it now, TooLarge when no time will have:
  // see PictureFile).
  [[nodiscard]] static QImage loadPicture(const QString& path, Error* error = nullptr);
};

}  // namespace kit
