#include "platform/services/MediaLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <dlfcn.h>
#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/services/CaptureDevice.h"

namespace kit {

namespace {

// Where the library is: FLOW_MEDIA_MODULE when set (a moved install), else where the build put
// it, else beside the program.
QString modulePath() {
  const QString set = qEnvironmentVariable("FLOW_MEDIA_MODULE");
  if (!set.isEmpty()) return set;
  const QString built = QStringLiteral(FLOW_MEDIA_MODULE);
  if (QFileInfo::exists(built)) return built;
  return QCoreApplication::applicationDirPath() + QStringLiteral("/") + QFileInfo(built).fileName();
}

}  // namespace

const MediaEntry* MediaLibrary::get() {
  static const MediaEntry* entry = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    const QByteArray path = modulePath().toLocal8Bit();
    // Kept for the process's life: its players and cameras may live as long.
    void* library = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      log(QStringLiteral("media: cannot load %1: %2")
              .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(::dlerror())));
      return;
    }
    using EntryFunction = const MediaEntry* (*)();
    auto entryFunction = reinterpret_cast<EntryFunction>(::dlsym(library, "flow_media_entry"));
    const MediaEntry* loaded = entryFunction ? entryFunction() : nullptr;
    if (!loaded || loaded->version != MediaEntry::kVersion) {
      log(QStringLiteral("media: %1 is not this build's media library").arg(QString::fromLocal8Bit(path)));
      return;
    }
    entry = loaded;
  });
  return entry;
}

std::shared_ptr<CaptureDevice> MediaLibrary::makeDefaultCamera() {
  const MediaEntry* media = get();
  return media ? media->makeDefaultCamera() : nullptr;
}

bool MediaLibrary::hasCamera() {
  const MediaEntry* media = get();
  return media && media->hasCamera();
}

}  // namespace kit
