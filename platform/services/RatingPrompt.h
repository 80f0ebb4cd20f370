#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace kit {

class AlertView;

// Asks the user, once its conditions hold, to rate the app in the application store: enough days
// since the first use, enough uses (launches and returns to the foreground), enough significant
// events (a negative threshold never holds it back), and, after "remind me later", enough days since
// that answer. Its counters live in user defaults and start again with a new app version. Main thread.
class RatingPrompt {
public:
  struct Settings {
    QString appId;
    QString appVersion;
    double daysUntilPrompt = 30;
    long usesUntilPrompt = 20;
    long significantEventsUntilPrompt = -1;
    double timeBeforeReminding = 1;  // days
    bool debug = false;              // ask at every chance, whatever the conditions
    QString ratingURL;               // the store's page for the app
  };

  // The alert's texts and its three answers.
  static inline const QString kTitle = QStringLiteral("给我们评分");
  static inline const QString kMessage = QStringLiteral("如果您喜欢这个应用,请花一点时间为它评分,谢谢您的支持!");
  static inline const QString kRateButton = QStringLiteral("去评分");
  static inline const QString kRemindButton = QStringLiteral("以后再说");
  static inline const QString kDeclineButton = QStringLiteral("不,谢谢");

  static RatingPrompt& shared();

  [[nodiscard]] Settings settings() const;
  void setSettings(const Settings& settings);
  void setDebug(bool debug);

  // --- What the app reports ---
  // A launch (counts as a use); asks when the conditions hold and canPrompt.
  void appLaunched(bool canPrompt);
  // A return to the foreground (counts as a use).
  void appEnteredForeground(bool canPrompt);
  void userDidSignificantEvent(bool canPrompt);
  // Opens the rating page now.
  bool rateApp();

  // --- State ---
  [[nodiscard]] bool ratingConditionsHaveBeenMet();
  [[nodiscard]] long useCount();
  [[nodiscard]] long significantEventCount();
  // The alert up now, if any.
  [[nodiscard]] std::shared_ptr<AlertView> alert() const { return alert_; }

  // Tests: the time the prompt takes as now (wall time without one); forgets nothing.
  void setNowForTesting(std::function<QDateTime()> now);
  // Tests: clears the stored counters and the settings.
  void resetForTesting();

private:
  struct Key {};

public:
  explicit RatingPrompt(Key) {}

private:
  [[nodiscard]] QDateTime now() const;
  void startVersion();
  void countUse();
  void askIfDue(bool canPrompt);
  void showAlert();

  mutable std::mutex mutex_;
  Settings settings_;
  std::function<QDateTime()> now_;
  std::shared_ptr<AlertView> alert_;
};

}  // namespace kit
