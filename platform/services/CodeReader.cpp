#include "platform/services/CodeReader.h"

#include <QFileInfo>
#include <QImageReader>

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
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QImage picture = reader.read();
  if (picture.isNull()) {
    if (error) {
      *error = Error(ErrorDomain, NotAPicture,
                     QStringLiteral("不是可读的图片: %1 (%2)").arg(info.fileName(), reader.errorString()));
    }
    return {};
  }
  return picture;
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
