/*
 * Sets up the shared rating prompt from the app's settings and forwards launch, foreground and
 * significant-event reports to it. It also passes on the debug switch and the direct rating
 * request.
 */
#include "core/util/RatemindHelper.h"

#include "core/config/Settings.h"
#include "core/util/CommonUtil.h"
#include "platform/services/RatingPrompt.h"

void RatemindHelper::initializeInAppFinishLaunch() {
  const Settings& settings = Settings::shared();
  kit::RatingPrompt::Settings prompt;
  prompt.appId = settings.appStoreId();
  prompt.daysUntilPrompt = 5.0;
  prompt.usesUntilPrompt = 10;
  prompt.significantEventsUntilPrompt = -1;
  prompt.timeBeforeReminding = 2.0;
  prompt.debug = false;
  // The numeric version is handed over as its decimal text.
  prompt.appVersion = QString::number(settings.appVersion());
  prompt.ratingURL = CommonUtil::appStoreUrlFromAppStoreId(settings.appStoreId());
  // Settings go in before the launch is reported, so that first launch is counted under them.
  kit::RatingPrompt::shared().setSettings(prompt);
  kit::RatingPrompt::shared().appLaunched(true);
}

void RatemindHelper::settingInEnterForeground() { kit::RatingPrompt::shared().appEnteredForeground(true); }

void RatemindHelper::settingWhenUserSignificant() { kit::RatingPrompt::shared().userDidSignificantEvent(true); }

void RatemindHelper::ratemindEnableDebug(bool enabled) { kit::RatingPrompt::shared().setDebug(enabled); }

void RatemindHelper::rateApp() { kit::RatingPrompt::shared().rateApp(); }
