#include "platform/services/CodeReader.h"

#include <QFileInfo>

#include "platform/graphics/Image.h"
#include "platform/services/MediaLibrary.h"
#include "platform/services/PictureFile.h"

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
  // The user's own files: no larger than the screen shows and within the pictures' memory, as
  // downloads are; a photo stands as it was taken.
  Error failure;
  const Image picture = PictureFile::load(path, DecodeLimits(), &failure);
  if (!picture.isNull()) return picture.qimage();
  if (error) {
    ErrorCode code = NotAPicture;
    switch (failure.code) {
      case PictureFile::Unreadable: code = UnreadableFile; break;
      case PictureFile::NoRoom: code = NoRoom; break;
      case PictureFile::TooLarge: code = TooLarge; break;
      default: code = NotAPicture; break;
    }
    *error = Error(ErrorDomain, code, failure.description);
  }
  return {};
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
