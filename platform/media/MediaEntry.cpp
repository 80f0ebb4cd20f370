// What the media library hands to MediaLibrary when it is loaded.

#include "platform/media/MediaEngine.h"
#include "platform/media/QtCameraFrameSource.h"

namespace {

// Wrapped in a plain function so that its address can sit in the entry table beside the media
// functions.
bool hasCamera() { return kit::QtCameraFrameSource::hasCamera(); }

// Turns the shared_ptr<QtCameraFrameSource> into a shared_ptr<CaptureDevice>. A null result, when
// there is no camera, stays null.
std::shared_ptr<kit::CaptureDevice> makeDefaultCamera() { return kit::QtCameraFrameSource::makeDefault(); }

}  // namespace

// C linkage and default visibility keep this name unmangled and exported, so that it can be looked
// up in the loaded library.
extern "C" __attribute__((visibility("default"))) const kit::MediaEntry* flow_media_entry() {
  // A function-local static is built once, on the first call. It is aggregate-initialised by
  // position, so the order here must match MediaEntry's members.
  static const kit::MediaEntry entry{kit::MediaEntry::kVersion,
                                     &kit::media::hasAudioOutput,
                                     &kit::media::makeSoundPlayer,
                                     &kit::media::codeTypes,
                                     &kit::media::readCodes,
                                     &kit::media::qrModules,
                                     &hasCamera,
                                     &makeDefaultCamera};
  return &entry;
}
