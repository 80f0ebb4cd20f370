/*
 * Loads short PCM WAV sounds, measuring their length from the file's header, and plays them as
 * alerts on the main thread through the media library. Process-wide atomics hold the test switch
 * for output and the alert and vibration counters. A play request from any thread is posted to the
 * main queue. There it completes at once for a disposed sound, waits out the sound's length when
 * nothing is audible, or else hands the completion to a player made on first use.
 */
#include "platform/services/SystemSound.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <atomic>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/services/MediaLibrary.h"

namespace kit {
namespace {

std::atomic<bool> gOutputEnabled{true};
std::atomic<int> gAlerts{0};
std::atomic<int> gVibrations{0};

// The seconds of sound in a RIFF/WAVE file of integer PCM; negative when it is none.
double pcmWavDuration(const QByteArray& bytes) {
  if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return -1;
  qint64 pos = 12;
  quint16 format = 0, channels = 0, bits = 0;
  quint32 rate = 0;
  bool haveFormat = false;
  // Walks the chunks after the 12-byte RIFF header; a "fmt " chunk must come before "data",
  // because reaching "data" ends the walk and needs the format.
  while (pos + 8 <= bytes.size()) {
    const QByteArray id = bytes.mid(pos, 4);
    const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
    const qint64 body = pos + 8;
    if (id == "fmt ") {
      // The format chunk needs its first 16 bytes: format, channels, rate, and bits per sample at
      // offset 14.
      if (size < 16 || body + 16 > bytes.size()) return -1;
      format = qFromLittleEndian<quint16>(bytes.constData() + body);
      channels = qFromLittleEndian<quint16>(bytes.constData() + body + 2);
      rate = qFromLittleEndian<quint32>(bytes.constData() + body + 4);
      bits = qFromLittleEndian<quint16>(bytes.constData() + body + 14);
      haveFormat = true;
    } else if (id == "data") {
      // Only format 1 (integer PCM) with a whole number of bytes per sample is measured.
      if (!haveFormat || format != 1 || channels == 0 || rate == 0 ||
          (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return -1;
      }
      // Example: 44100 Hz, 2 channels, 16 bits and 176400 data bytes give 176400 / (44100 × 2 × 2)
      // = 1.0 s. A data chunk running past the bytes read counts only as far as they go.
      const qint64 available = std::min<qint64>(size, bytes.size() - body);
      return double(available) / (double(rate) * channels * (bits / 8));
    }
    // Chunks are padded to an even length.
    pos = body + qint64(size) + (size & 1);
  }
  // No data chunk, or fewer than 8 bytes left for a chunk header, gives -1.
  return -1;
}

// Asks the media library, which is loaded for it.
bool hasAudioOutput() {
  const MediaEntry* media = MediaLibrary::get();
  return media && media->hasAudioOutput();
}

}  // namespace

// The media library's player of one sound, on the main thread.
struct SystemSound::Player {
  std::shared_ptr<SoundPlayer> sound;
};

SystemSound::SystemSound(QString path, double duration) : path_(std::move(path)), duration_(duration) {}

SystemSound::~SystemSound() = default;

std::shared_ptr<SystemSound> SystemSound::create(const QString& path, Error* error) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    if (error) *error = Error(ErrorDomain, FileUnreadable, QStringLiteral("sound file unreadable: %1").arg(path));
    return nullptr;
  }
  // Short sounds only; the header and the data chunk's size are all that is needed.
  const QByteArray bytes = file.read(8 * 1024 * 1024);
  const double duration = pcmWavDuration(bytes);
  if (duration < 0) {
    if (error) *error = Error(ErrorDomain, NotPcmWav, QStringLiteral("not a PCM WAV file: %1").arg(path));
    return nullptr;
  }
  // The absolute path is kept, so later plays do not depend on the working directory.
  return std::make_shared<SystemSound>(QFileInfo(path).absoluteFilePath(), duration);
}

void SystemSound::vibrate() {
  gVibrations.fetch_add(1);
  log(QStringLiteral("system sound: vibrate"));
}

void SystemSound::playAlert(std::function<void()> completion) {
  // Needs the sound to be owned by a shared pointer, as create provides; the captured pointer
  // keeps it alive until the main queue runs the play.
  auto self = shared_from_this();
  mainQueue().async([self, completion = std::move(completion)]() mutable { self->playOnMain(std::move(completion)); });
}

void SystemSound::playOnMain(std::function<void()> completion) {
  // The sound may have been disposed while the request waited in the queue; the completion still
  // runs.
  if (disposed_.load()) {
    if (completion) completion();
    return;
  }
  // Counts every play of a sound not disposed, silent ones included.
  gAlerts.fetch_add(1);
  if (!isAudible()) {
    log(QStringLiteral("system sound: %1 (%2 s, no audio output)")
            .arg(QFileInfo(path_).fileName(), QString::number(duration_, 'f', 2)));
    // Without output the completion waits the file's length, so timing matches whether or not
    // sound is heard.
    if (completion) after(duration_, std::move(completion));
    return;
  }
  if (!player_) {
    const MediaEntry* media = MediaLibrary::get();
    player_ = std::make_shared<Player>();
    if (media) player_->sound = media->makeSoundPlayer(path_);
  }
  // The player holder is made once; if no sound player came of it, it is not tried again and each
  // later play completes through the main queue.
  if (!player_->sound) {
    if (completion) mainQueue().async(std::move(completion));
    return;
  }
  player_->sound->play(std::move(completion));
}

void SystemSound::dispose() {
  // The flag is set first so plays already queued complete without sound; player_ belongs to the
  // main thread, so off it the release is posted there.
  disposed_.store(true);
  if (isMainThread()) {
    player_.reset();
    return;
  }
  mainQueue().async([self = shared_from_this()] { self->player_.reset(); });
}

bool SystemSound::isDisposed() const { return disposed_.load(); }

bool SystemSound::isAudible() { return gOutputEnabled.load() && hasAudioOutput(); }

void SystemSound::setAudioOutputEnabledForTesting(bool enabled) { gOutputEnabled.store(enabled); }

int SystemSound::alertsPlayed() { return gAlerts.load(); }
int SystemSound::vibrations() { return gVibrations.load(); }

void SystemSound::resetCounters() {
  gAlerts.store(0);
  gVibrations.store(0);
}

}  // namespace kit
