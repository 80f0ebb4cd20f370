/*
 * Reads a picture file for display, or sets an error that names the file. Upright output is
 * forced, whatever limits the caller passes.
 */
#include "platform/services/PictureFile.h"

#include <QFileInfo>

namespace kit {

Image PictureFile::load(const QString& path, DecodeLimits limits, Error* error) {
  const auto fail = [error](ErrorCode code, const QString& text) {
    if (error) *error = Error(ErrorDomain, code, text);
    return Image();
  };
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile() || !info.isReadable()) {
    return fail(Unreadable, QStringLiteral("无法读取图片文件: %1").arg(path));
  }
  limits.upright = true;
  const DecodedImage decoded = Image::decodeFile(path, limits);
  if (!decoded.image.isNull()) return decoded.image;
  const QString name = info.fileName();
  // Too large is checked before no room, so a file that can never fit is not reported as worth
  // retrying.
  if (decoded.tooLarge) return fail(TooLarge, QStringLiteral("图片太大，无法读取: %1").arg(name));
  if (decoded.noRoom) return fail(NoRoom, QStringLiteral("图片太大，暂时无法读取: %1").arg(name));
  if (decoded.unreadable) return fail(Unreadable, QStringLiteral("无法读取图片文件: %1").arg(path));
  return fail(NotAPicture, QStringLiteral("不是可读的图片: %1").arg(name));
}

}  // namespace kit
