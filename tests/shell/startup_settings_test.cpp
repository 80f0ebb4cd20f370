// The notification preferences start-up reads: every one on until turned off, stored as booleans
// under their own names, and a setter that gets the value already held writes nothing.
#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "shell/SystemSetting.h"
#include "tests/support/TestHome.h"

namespace {

class StartupSettings : public ::testing::Test {
protected:
  void SetUp() override { kit::UserDefaults::resetForTesting(); }
  void TearDown() override { kit::UserDefaults::resetForTesting(); }
  flowtest::TestHome home_;
};

TEST_F(StartupSettings, AFirstRunWritesEveryPreferenceAsOn) {
  SystemSetting& settings = SystemSetting::sharedInstance();
  settings.reloadForTesting();
  EXPECT_TRUE(settings.isAllowPushNotify());
  EXPECT_TRUE(settings.isPlaySoundNotify());
  EXPECT_TRUE(settings.isVibrateNotify());
  EXPECT_TRUE(settings.isAllowOrderNotify());
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  for (const QString& key : {QStringLiteral("isAllowPushNotify"), QStringLiteral("isPlaySoundNotify"),
                             QStringLiteral("isVibrateNotify"), QStringLiteral("isAllowOrderNotify")}) {
    const QVariant stored = defaults.objectForKey(key);
    EXPECT_EQ(stored.typeId(), QMetaType::Bool) << key.toStdString();
    EXPECT_TRUE(stored.toBool()) << key.toStdString();
  }
}

TEST_F(StartupSettings, StoredValuesAreReadAndOnlyChangesAreWritten) {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  defaults.setBool(false, SystemSetting::kIsAllowPushNotify);
  defaults.setBool(false, SystemSetting::kIsVibrateNotify);
  SystemSetting& settings = SystemSetting::sharedInstance();
  settings.reloadForTesting();
  EXPECT_FALSE(settings.isAllowPushNotify());
  EXPECT_FALSE(settings.isVibrateNotify());
  EXPECT_TRUE(settings.isPlaySoundNotify());

  // The same value again: nothing is written (a key removed behind its back stays removed).
  defaults.removeObjectForKey(SystemSetting::kIsPlaySoundNotify);
  settings.setIsPlaySoundNotify(true);
  EXPECT_FALSE(defaults.objectForKey(SystemSetting::kIsPlaySoundNotify).isValid());
  // A change is stored at once, and survives a reload.
  settings.setIsAllowPushNotify(true);
  settings.setIsAllowOrderNotify(false);
  kit::UserDefaults::resetForTesting();
  EXPECT_TRUE(kit::UserDefaults::standard().boolForKey(SystemSetting::kIsAllowPushNotify));
  EXPECT_TRUE(kit::UserDefaults::standard().objectForKey(SystemSetting::kIsAllowOrderNotify).isValid());
  EXPECT_FALSE(kit::UserDefaults::standard().boolForKey(SystemSetting::kIsAllowOrderNotify));
}

}  // namespace
