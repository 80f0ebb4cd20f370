#pragma once

#include <QString>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

namespace kit {

// A picture file of the user's own (a photo to pick, a picture to scan) read to be shown: upright
// as the camera was held, within the limits given (by default no larger than the screen and in
// the shared picture budget), or the reason it cannot be had, in the user's words. Any thread.
class PictureFile {
public:
  static inline const QString ErrorDomain = QStringLiteral("kit.PictureFile");
  enum ErrorCode : long {
    // Missing, no file, or the system failed to read it.
    Unreadable = 1,
    NotAPicture = 2,
    // The budget has no room for it now; later it may.
    NoRoom = 3,
    // Never: the file or its pixels are beyond what is read at all, or it needs more than the
    // whole budget.
    TooLarge = 4,
  };

  PictureFile() = delete;

  // The picture, or a null image with *error set (a description naming the file).
  [[nodiscard]] static Image load(const QString& path, DecodeLimits limits = {}, Error* error = nullptr);
};

}  // namespace kit
