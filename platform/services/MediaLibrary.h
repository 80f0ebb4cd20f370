#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/services/MetadataObject.h"

namespace kit {

class CaptureDevice;

// One sound's player, made by the media library; main thread only.
class SoundPlayer {
public:
  virtual ~SoundPlayer() = default;
  // Plays the sound; `finished` runs once, posted to the main queue, when it has stopped or
  // could not be played.
  virtual void play(std::function<void()> finished) = 0;
};

// What the media library hands over when it is loaded: its exported C function
// "flow_media_entry" returns this.
struct MediaEntry {
  // Must equal kVersion: a library of another build is not used.
  int version = 0;
  static constexpr int kVersion = 1;
  bool (*hasAudioOutput)() = nullptr;
  std::shared_ptr<SoundPlayer> (*makeSoundPlayer)(const QString& path) = nullptr;
  QStringList (*codeTypes)() = nullptr;
  std::vector<MetadataObject> (*readCodes)(const QImage& picture, const QStringList& types,
                                           const Rect& rectOfInterest) = nullptr;
  // `level` is QRCodeGenerator::CorrectionLevel.
  QImage (*qrModules)(const QByteArray& message, int level) = nullptr;
  bool (*hasCamera)() = nullptr;
  std::shared_ptr<CaptureDevice> (*makeDefaultCamera)() = nullptr;
};

// Qt Multimedia and zxing-cpp with our code over them (platform/media/), loaded when first used:
// cameras, sounds and machine-readable codes serve later screens only, so the programs do not
// link them and a start-up does not wait for them and their libraries. The library uses the
// toolkit of the program that loads it (such programs export their symbols).
class MediaLibrary {
public:
  // The library, loaded by the first call; null when it cannot be loaded (logged once).
  static const MediaEntry* get();

  // The machine's default camera; none when it has none or the library cannot be loaded.
  [[nodiscard]] static std::shared_ptr<CaptureDevice> makeDefaultCamera();
  [[nodiscard]] static bool hasCamera();
};

}  // namespace kit
