#include "platform/services/CodeReader.h"

#include <QFileInfo>

#include "platform/graphics/Image.h"
#include "platform/services/MediaLibrary.h"

// The decoding itself is the media library's (platform/media/CodeReading.cpp).
namespace kit {

QStringList CodeReader::availableTypes() {
  const MediaEntry* media = MediaLibrary::get();
  return media ? media->codeTypes() : QStringList();
}

std::vector<MetadataObject> CodeReader::read(const QImage& picture, const QStringList& types,
                                             const Rect& rectOfInterest) {
  const MediaEntry* media = MediaLibrary::get();
  return media ? media->readCodes(picture, types, rectOfInterest) : std::vector<MetadataObject>();
}

QImage CodeReader::loadPicture(const QString& path, Error* error) {
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile() || !info.isReadable()) {
    if (error) *error = Error(ErrorDomain, UnreadableFile, QStringLiteral("无法读取图片文件: %1").arg(path));
    return {};
  }
  // The user's own files: no larger than the screen shows and within the pictures' memory, as
  // downloads are; a photo stands as it was taken.
  DecodeLimits limits;
  limits.upright = true;
  const DecodedImage decoded = Image::decodeFile(path, limits);
  if (decoded.noRoom) {
    if (error) *error = Error(ErrorDomain, NoRoom, QStringLiteral("图片太大，暂时无法读取: %1").arg(info.fileName()));
    return {};
  }
  if (decoded.image.isNull()) {
    if (error) *error = Error(ErrorDomain, NotAPicture, QStringLiteral("不是可读的图片: %1").arg(info.fileName()));
    return {};
  }
  return decoded.image.qimage();
}

std::vector<MetadataObject> CodeReader::readFile(const QString& path, const QStringList& types, Error* error) {
  const QImage picture = loadPicture(path, error);
  if (picture.isNull()) return {};
  std::vector<MetadataObject> found = read(picture, types);
  if (found.empty() && error) {
    *error = Error(ErrorDomain, NoCodeFound, QStringLiteral("图片中没有二维码: %1").arg(QFileInfo(path).fileName()));
  }
  return found;
}

}  // namespace kit
