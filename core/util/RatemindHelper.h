#pragma once

// The app's settings for the rating prompt (its store identifier from the settings, 5 days, 10
// uses, no event threshold, 2 days before reminding) and the calls that drive it.
class RatemindHelper {
public:
  // Applies the settings, then reports a launch that may show the prompt.
  static void initializeInAppFinishLaunch();
  static void settingInEnterForeground();
  static void settingWhenUserSignificant();
  static void ratemindEnableDebug(bool enabled);
  // Opens the app's rating page in the store now.
  static void rateApp();
};
