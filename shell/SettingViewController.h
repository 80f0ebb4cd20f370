#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "base/BaseViewController.h"
#include "platform/foundation/Error.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace kit {
class Label;
class Switch;
class TableView;
class TableViewCell;
class View;
}  // namespace kit

// The settings screen, opened from the drawer menu: switches for the push, sound and vibration
// preferences, a row that opens the app's page in the application store for a rating, a row that
// empties the image cache behind a small animated banner, and, for a signed-in user, a red
// "退出登录" row that signs out after a confirmation and then asks for a new sign-in, which
// returns to the one home screen.
class SettingViewController : public BaseViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate {
public:
  static inline const QString kTitle = QStringLiteral("设置");
  static constexpr long kSwitchTag = 100;
  static constexpr double kRowHeight = 44;
  static constexpr double kSectionGap = 10;
  // The cache banner: its height, its texts and the times of its steps.
  static constexpr double kBannerHeight = 32;
  static inline const QString kClearingText = QStringLiteral("正在清除缓存，请稍候...");
  static inline const QString kClearedText = QStringLiteral("缓存已清除");
  static constexpr double kBannerSlideSeconds = 0.4;
  static constexpr double kBannerPauseSeconds = 1.2;
  static constexpr double kBannerReturnSeconds = 0.2;
  static constexpr double kBannerStaySeconds = 0.8;
  // Sign-out: the question, its buttons and what shows after.
  static inline const QString kSignOutQuestion = QStringLiteral("确认要退出吗？");
  static inline const QString kSignedOutText = QStringLiteral("成功退出");
  static constexpr double kSignInDelaySeconds = 2.0;

  // Where the cache banner is in its sequence.
  enum class BannerStage { None, SlidingIn, Clearing, Pausing, SlidingOut, ComingBack, Staying, Leaving };

  SettingViewController();
  ~SettingViewController() override;
  // Registers this screen for the settings route.
  static void registerWithRouting();

  void loadView() override;
  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;

  // --- Rows ---
  [[nodiscard]] std::shared_ptr<kit::TableViewCell> createSwitchCellWithTitle(const QString& title);
  // A row with a second text at the right (no row of the screen uses it).
  [[nodiscard]] std::shared_ptr<kit::TableViewCell> createLabelCellWithTitle(const QString& title,
                                                                             const QString& labelTitle);
  [[nodiscard]] std::shared_ptr<kit::TableViewCell> createCellWithTitleMiddle(const QString& title);
  [[nodiscard]] std::shared_ptr<kit::TableViewCell> createIndicatorCellWithTitle(const QString& title);
  // The rows, by section: the switches, rating and cache, and sign-out while signed in.
  void initCells();

  // --- Actions ---
  void clearCache();
  void allowNotifyChanged(kit::Switch& sender);
  void playSoundChanged(kit::Switch& sender);
  void vibrateChanged(kit::Switch& sender);
  void allowOrderNotify(kit::Switch& sender);
  // The application store's page of the app, from the settings.
  [[nodiscard]] static QString appStoreAddress();

  // --- Table ---
  long numberOfSections(kit::TableView& tableView) override;
  long numberOfRows(kit::TableView& tableView, long section) override;
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  std::optional<double> heightForHeader(kit::TableView& tableView, long section) override;
  std::shared_ptr<kit::View> viewForHeader(kit::TableView& tableView, long section) override;
  std::optional<double> heightForRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
  void didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

  // --- Parts (tests and the tour read them) ---
  [[nodiscard]] std::shared_ptr<kit::TableView> tableView() const { return tableView_.lock(); }
  [[nodiscard]] const std::vector<std::vector<std::shared_ptr<kit::TableViewCell>>>& sections() const {
    return sections_;
  }
  [[nodiscard]] std::shared_ptr<kit::View> cacheBanner() const { return banner_.lock(); }
  [[nodiscard]] BannerStage bannerStage() const { return stage_; }
  // The frames of the banner: out of sight, and in view.
  [[nodiscard]] kit::Rect bannerHiddenFrame() const;
  [[nodiscard]] kit::Rect bannerShownFrame() const;

private:
  void afterCacheCleared(const std::shared_ptr<kit::View>& banner);
  void signOutConfirmed();
  void signedOut();
  void signOutFailed(const kit::Error& error);
  // The back button again, after a sign-out that did not end this screen's session.
  void giveTheWayBack();
  void presentSignIn();
  // A new sign-in: the one home screen (which loads the new user's data on any sign-in) comes back
  // on top.
  void returnToHome();
  [[nodiscard]] std::shared_ptr<SettingViewController> sharedSettings();

  std::weak_ptr<kit::TableView> tableView_;
  std::vector<std::vector<std::shared_ptr<kit::TableViewCell>>> sections_;
  std::weak_ptr<kit::View> banner_;
  BannerStage stage_ = BannerStage::None;
};
