#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/services/MediaLibrary.h"
#include "platform/services/MetadataObject.h"

// The functions of the media library (see MediaLibrary), over Qt Multimedia and zxing-cpp.
namespace kit::media {

bool hasAudioOutput();
std::shared_ptr<SoundPlayer> makeSoundPlayer(const QString& path);
QStringList codeTypes();
std::vector<MetadataObject> readCodes(const QImage& picture, const QStringList& types, const Rect& rectOfInterest);
QImage qrModules(const QByteArray& message, int level);

}  // namespace kit::media
