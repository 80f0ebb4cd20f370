/*
 * Keeps the prompt's counters in user defaults under fixed keys, and its settings, test clock and
 * current alert in the shared instance, guarded by a mutex. Each report from the app first runs
 * startVersion, which restarts the counting when the stored version differs from the settings'
 * appVersion. It then bumps its counter and calls askIfDue. askIfDue shows one alert at a time,
 * and only when the caller allows it and ratingConditionsHaveBeenMet passes. The chosen answer is
 * written back to defaults, and dismissing the alert clears alert_ so that a later report can ask
 * again.
 */
#include "platform/services/RatingPrompt.h"

#include <QUrl>

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Application.h"
#include "platform/ui/AlertView.h"

namespace kit {

namespace {

const QString kVersionKey = QStringLiteral("kitRatingVersion");
const QString kFirstUseKey = QStringLiteral("kitRatingFirstUseDate");
const QString kUsesKey = QStringLiteral("kitRatingUseCount");
const QString kEventsKey = QStringLiteral("kitRatingSignificantEventCount");
const QString kRatedKey = QStringLiteral("kitRatingRatedCurrentVersion");
const QString kDeclinedKey = QStringLiteral("kitRatingDeclinedToRate");
const QString kReminderKey = QStringLiteral("kitRatingReminderRequestDate");

UserDefaults& defaults() { return UserDefaults::standard(); }

// Any other stored type, or no value, gives an invalid QDateTime. The checks read that as "not
// met" for first use and as "no reminder" for the reminder.
QDateTime storedDate(const QString& key) {
  const QVariant value = defaults().objectForKey(key);
  return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

}  // namespace

RatingPrompt& RatingPrompt::shared() {
  static NoDestructor<RatingPrompt> prompt(Key{});  // its alert must not go after the toolkit at exit
  return *prompt;
}

RatingPrompt::Settings RatingPrompt::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void RatingPrompt::setSettings(const Settings& settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
}

void RatingPrompt::setDebug(bool debug) {
  std::lock_guard lock(mutex_);
  settings_.debug = debug;
}

void RatingPrompt::setNowForTesting(std::function<QDateTime()> now) {
  std::lock_guard lock(mutex_);
  now_ = std::move(now);
}

QDateTime RatingPrompt::now() const {
  std::lock_guard lock(mutex_);
  // The test clock is called while mutex_ is held, so it must not call back into this object.
  return now_ ? now_() : QDateTime::currentDateTime();
}

void RatingPrompt::resetForTesting() {
  for (const QString& key : {kVersionKey, kFirstUseKey, kUsesKey, kEventsKey, kRatedKey, kDeclinedKey, kReminderKey}) {
    defaults().removeObjectForKey(key);
  }
  std::lock_guard lock(mutex_);
  settings_ = Settings();
  now_ = nullptr;
  alert_.reset();
}

// A new version starts the counting again.
void RatingPrompt::startVersion() {
  const QString version = settings().appVersion;
  // Counting goes on only when the stored version matches and a first-use date exists. For
  // example, stored 1.2 with settings 1.3 zeroes both counters, clears rated, declined and the
  // reminder, and sets first use to now.
  if (defaults().objectForKey(kVersionKey).toString() == version && defaults().objectForKey(kFirstUseKey).isValid()) {
    return;
  }
  defaults().setObject(version, kVersionKey);
  defaults().setObject(now(), kFirstUseKey);
  defaults().setInteger(0, kUsesKey);
  defaults().setInteger(0, kEventsKey);
  defaults().setBool(false, kRatedKey);
  defaults().setBool(false, kDeclinedKey);
  defaults().removeObjectForKey(kReminderKey);
}

void RatingPrompt::countUse() {
  startVersion();
  defaults().setInteger(defaults().integerForKey(kUsesKey) + 1, kUsesKey);
}

long RatingPrompt::useCount() { return long(defaults().integerForKey(kUsesKey)); }

long RatingPrompt::significantEventCount() { return long(defaults().integerForKey(kEventsKey)); }

void RatingPrompt::appLaunched(bool canPrompt) {
  countUse();
  askIfDue(canPrompt);
}

void RatingPrompt::appEnteredForeground(bool canPrompt) {
  countUse();
  askIfDue(canPrompt);
}

void RatingPrompt::userDidSignificantEvent(bool canPrompt) {
  startVersion();
  defaults().setInteger(defaults().integerForKey(kEventsKey) + 1, kEventsKey);
  askIfDue(canPrompt);
}

bool RatingPrompt::ratingConditionsHaveBeenMet() {
  const Settings current = settings();
  if (current.debug) return true;
  if (defaults().boolForKey(kRatedKey) || defaults().boolForKey(kDeclinedKey)) return false;
  const QDateTime at = now();
  const QDateTime firstUse = storedDate(kFirstUseKey);
  // Day thresholds become milliseconds: daysUntilPrompt 30 needs 2,592,000,000 ms since first use,
  // and 0.5 needs 43,200,000 ms.
  if (!firstUse.isValid() || firstUse.msecsTo(at) < qint64(current.daysUntilPrompt * 86400000.0)) return false;
  if (useCount() < current.usesUntilPrompt) return false;
  // A negative threshold, such as the default -1, skips the event check.
  if (current.significantEventsUntilPrompt >= 0 && significantEventCount() < current.significantEventsUntilPrompt) {
    return false;
  }
  const QDateTime reminder = storedDate(kReminderKey);
  // Only a remind-later answer stores this date; with timeBeforeReminding 1, no prompt appears for
  // 24 hours after it.
  if (reminder.isValid() && reminder.msecsTo(at) < qint64(current.timeBeforeReminding * 86400000.0)) return false;
  return true;
}

void RatingPrompt::askIfDue(bool canPrompt) {
  // A set alert_ means an alert is up, and it blocks a second one until the dismiss handler clears
  // it.
  if (canPrompt && !alert_ && ratingConditionsHaveBeenMet()) showAlert();
}

void RatingPrompt::showAlert() {
  auto alert = AlertView::make(kTitle, kMessage, kDeclineButton, {kRateButton, kRemindButton});
  alert->setClickedHandler([this](AlertView& shown, long index) {
    // The answer is matched by button title, so any title other than rate or remind counts as
    // declining.
    const QString answer = shown.buttonTitleAtIndex(index);
    if (answer == kRateButton) {
      defaults().setBool(true, kRatedKey);
      rateApp();
    } else if (answer == kRemindButton) {
      defaults().setObject(now(), kReminderKey);
    } else {
      defaults().setBool(true, kDeclinedKey);
    }
  });
  // This is the only place alert_ is cleared, which is what lets askIfDue show another alert
  // later.
  alert->setDismissHandler([this](AlertView&, long) { alert_.reset(); });
  alert_ = alert;
  alert->show();
}

bool RatingPrompt::rateApp() {
  const QUrl page(settings().ratingURL, QUrl::StrictMode);
  // The rated flag is set before this call, so it stays set even when the URL cannot be opened and
  // this returns false.
  return Application::canOpenURL(page) && Application::openURL(page);
}

}  // namespace kit
