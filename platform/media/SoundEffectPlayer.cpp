// Sounds played through Qt Multimedia (part of the media library).
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/media/MediaEngine.h"

namespace kit {
namespace {

// The Qt player of one sound, on the main thread.
class SoundEffectPlayer final : public SoundPlayer {
public:
  explicit SoundEffectPlayer(const QString& path) { effect_.setSource(QUrl::fromLocalFile(path)); }

  void play(std::function<void()> completion) override {
    QSoundEffect* effect = &effect_;
    // The completion comes once: when playing stops, or when the sound cannot be loaded.
    auto pending = std::make_shared<std::function<void()>>(std::move(completion));
    // Posted rather than called: the completion usually disposes of the sound, which must not
    // happen inside the player's own signal.
    auto finish = [pending] {
      if (*pending) {
        mainQueue().async(std::move(*pending));
        *pending = nullptr;
      }
    };
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto errorConnection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect, finish, connection, errorConnection] {
          if (effect->isPlaying()) return;
          QObject::disconnect(*connection);
          QObject::disconnect(*errorConnection);
          finish();
        });
    *errorConnection =
        QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, finish, connection, errorConnection] {
          if (effect->status() != QSoundEffect::Error) return;
          log(QStringLiteral("system sound: %1 could not be played").arg(effect->source().toLocalFile()));
          QObject::disconnect(*connection);
          QObject::disconnect(*errorConnection);
          finish();
        });
    effect->play();
  }

private:
  QSoundEffect effect_;
};

}  // namespace

bool media::hasAudioOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

std::shared_ptr<SoundPlayer> media::makeSoundPlayer(const QString& path) {
  return std::make_shared<SoundEffectPlayer>(path);
}

}  // namespace kit
