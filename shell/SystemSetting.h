#pragma once

#include <QString>

#include <mutex>

// The user's four notification preferences, kept in the standard user defaults under their own
// names: push allowed, sound, vibration and order notifications. Each is on until the user turns
// it off. Start-up reads the push preference; the settings screen shows and writes the others.
class SystemSetting {
public:
  static inline const QString kIsAllowPushNotify = QStringLiteral("isAllowPushNotify");
  static inline const QString kIsPlaySoundNotify = QStringLiteral("isPlaySoundNotify");
  static inline const QString kIsVibrateNotify = QStringLiteral("isVibrateNotify");
  static inline const QString kIsAllowOrderNotify = QStringLiteral("isAllowOrderNotify");

  // Made on first use; reads the four keys, writing true under each one that is missing.
  static SystemSetting& sharedInstance();

  // A setter stores a changed value as a boolean at once; an equal value writes nothing.
  void setIsAllowPushNotify(bool on);
  void setIsAllowOrderNotify(bool on);
  void setIsPlaySoundNotify(bool on);
  void setIsVibrateNotify(bool on);
  [[nodiscard]] bool isAllowPushNotify() const;
  [[nodiscard]] bool isAllowOrderNotify() const;
  [[nodiscard]] bool isPlaySoundNotify() const;
  [[nodiscard]] bool isVibrateNotify() const;

  // Reads the keys again as a new process would (tests give each case its own home).
  void reloadForTesting();

  SystemSetting(const SystemSetting&) = delete;
  SystemSetting& operator=(const SystemSetting&) = delete;

private:
  SystemSetting();
  void init();
  void store(bool& field, bool on, const QString& key);

  mutable std::mutex mutex_;
  bool isAllowPushNotify_ = false;
  bool isAllowOrderNotify_ = false;
  bool isPlaySoundNotify_ = false;
  bool isVibrateNotify_ = false;
};
