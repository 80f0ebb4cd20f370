/*
 * Holds four notification switches in memory, mirrored in the standard user defaults. The
 * constructor runs init once, which loads each stored key and writes true for each missing one.
 * Setters change the field under mutex_ and then write the defaults; getters read under the same
 * mutex.
 */
#include "shell/SystemSetting.h"

#include "platform/foundation/UserDefaults.h"

SystemSetting& SystemSetting::sharedInstance() {
  // The instance is allocated and never deleted, so it stays usable during process exit.
  static SystemSetting* instance = new SystemSetting;  // for the whole process
  return *instance;
}

SystemSetting::SystemSetting() { init(); }

void SystemSetting::init() {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  // In this order; a missing key goes through its setter, which writes true under it.
  const struct {
    const QString& key;
    void (SystemSetting::*setter)(bool);
    bool SystemSetting::*field;
  } preferences[] = {
      {kIsAllowPushNotify, &SystemSetting::setIsAllowPushNotify, &SystemSetting::isAllowPushNotify_},
      {kIsPlaySoundNotify, &SystemSetting::setIsPlaySoundNotify, &SystemSetting::isPlaySoundNotify_},
      {kIsVibrateNotify, &SystemSetting::setIsVibrateNotify, &SystemSetting::isVibrateNotify_},
      {kIsAllowOrderNotify, &SystemSetting::setIsAllowOrderNotify, &SystemSetting::isAllowOrderNotify_},
  };
  // For a missing key the setter is called without mutex_ held, because store locks the same
  // non-recursive mutex. The setter writes true only because the field still holds false from its
  // initializer.
  for (const auto& preference : preferences) {
    const QVariant stored = defaults.objectForKey(preference.key);
    if (stored.isValid()) {
      std::lock_guard lock(mutex_);
      this->*preference.field = defaults.boolForKey(preference.key);
    } else {
      (this->*preference.setter)(true);
    }
  }
}

void SystemSetting::store(bool& field, bool on, const QString& key) {
  {
    std::lock_guard lock(mutex_);
    // An equal value returns before the defaults are touched. The write itself happens after the
    // lock is released.
    if (field == on) return;
    field = on;
  }
  kit::UserDefaults::standard().setBool(on, key);
}

void SystemSetting::setIsAllowPushNotify(bool on) { store(isAllowPushNotify_, on, kIsAllowPushNotify); }
void SystemSetting::setIsAllowOrderNotify(bool on) { store(isAllowOrderNotify_, on, kIsAllowOrderNotify); }
void SystemSetting::setIsPlaySoundNotify(bool on) { store(isPlaySoundNotify_, on, kIsPlaySoundNotify); }
void SystemSetting::setIsVibrateNotify(bool on) { store(isVibrateNotify_, on, kIsVibrateNotify); }

bool SystemSetting::isAllowPushNotify() const {
  std::lock_guard lock(mutex_);
  return isAllowPushNotify_;
}
bool SystemSetting::isAllowOrderNotify() const {
  std::lock_guard lock(mutex_);
  return isAllowOrderNotify_;
}
bool SystemSetting::isPlaySoundNotify() const {
  std::lock_guard lock(mutex_);
  return isPlaySoundNotify_;
}
bool SystemSetting::isVibrateNotify() const {
  std::lock_guard lock(mutex_);
  return isVibrateNotify_;
}

void SystemSetting::reloadForTesting() {
  {
    std::lock_guard lock(mutex_);
    // Resetting the fields to false makes store see a change, so it writes true again for each
    // missing key.
    isAllowPushNotify_ = isAllowOrderNotify_ = isPlaySoundNotify_ = isVibrateNotify_ = false;
  }
  init();
}
