/*
 * Builds the settings table from cells made once in initCells and held in sections_, so the data
 * source methods hand back those same cells by index instead of making new ones. The switch rows
 * write straight to SystemSetting, and the push switch also registers or stops remote
 * notifications and the push service. Clearing the cache runs a chain of animations and timers
 * that moves the banner through the BannerStage values, with the disk work on a background queue.
 * Signing out hides the back button and waits for UseLoginManagerd. On success it presents a
 * sign-in screen whose own success pops back to the navigation root.
 */
#include "shell/SettingViewController.h"

#include "Categories/UIColor_Common.h"
#include "base/Routing.h"
#include "core/config/Settings.h"
#include "core/service/UseLoginManagerd.h"
#include "core/util/CommonUtil.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/Screen.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/AppDelegate.h"
#include "shell/MyBaiduPush.h"
#include "shell/SystemSetting.h"
#include "ui/MyUIAlertView.h"
#include "ui/Tip.h"

namespace {

// These tags let the banner's nested completion blocks find its label and spinner again through
// viewWithTag without holding them.
constexpr long kBannerLabelTag = 1;
constexpr long kBannerSpinnerTag = 2;

// The main screen's width, used for the row dividers and the header gaps instead of the table's
// width.
double screenWidth() { return kit::Screen::main().size().width; }

}  // namespace

SettingViewController::SettingViewController() = default;
SettingViewController::~SettingViewController() = default;

// The factory ignores the route parameters, and each call makes a new screen.
void SettingViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(
      Routing::Route::Settings, [](const Routing::Params&) { return std::make_shared<SettingViewController>(); });
}

// The controller's own shared pointer, cast to this type. The callbacks below take weak copies of
// it, so pending work does not keep a closed screen alive.
std::shared_ptr<SettingViewController> SettingViewController::sharedSettings() {
  return std::static_pointer_cast<SettingViewController>(sharedController());
}

// Built from the app store id in Settings each time it is asked for.
QString SettingViewController::appStoreAddress() {
  return CommonUtil::appStoreUrlFromAppStoreId(Settings::shared().appStoreId());
}

// --- Building ---

void SettingViewController::loadView() {
  BaseViewController::loadView();
  // A plain table over the screen below the navigation bar.
  auto table = std::make_shared<kit::TableView>(view()->bounds(), kit::TableView::Style::Plain);
  table->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  table->setBackgroundColor(kit::Color::clearColor());
  view()->addSubview(table);
  // Held weakly because the view hierarchy owns the table; tableView() returns null once the table
  // is gone.
  tableView_ = table;
}

void SettingViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")));
  const auto table = tableView();
  // The table draws no separators of its own; the line images in the switch and indicator rows
  // draw the row dividers instead.
  table->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  const auto self = sharedSettings();
  // The same shared controller fills both roles, cast to each interface.
  table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  // The rows are built before reloadData, so numberOfSections and cellForRow read a filled
  // sections_.
  initCells();
  table->reloadData();
}

void SettingViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

std::shared_ptr<kit::TableViewCell> SettingViewController::createSwitchCellWithTitle(const QString& title) {
  auto cell = std::make_shared<kit::TableViewCell>();
  // The width is taken from the table's frame at the time the rows are built.
  cell->setFrame(kit::Rect(0, 0, tableView()->frame().width(), kRowHeight));
  cell->textLabel()->setText(title);
  cell->textLabel()->setFont(kit::Font::systemFont(16));
  auto toggle = std::make_shared<kit::Switch>();
  toggle->setTag(kSwitchTag);
  cell->setAccessoryView(toggle);
  // The divider sits at y 43 with a height of 1, so it fills the last point of the 44-point row
  // (43 + 1 = 44).
  auto line = std::make_shared<kit::ImageView>(kit::Rect(0, 43, screenWidth(), 1));
  line->setImage(kit::Image::named(QStringLiteral("line")));
  cell->contentView()->addSubview(line);
  return cell;
}

std::shared_ptr<kit::TableViewCell> SettingViewController::createLabelCellWithTitle(const QString& title,
                                                                                    const QString& labelTitle) {
  auto cell = std::make_shared<kit::TableViewCell>();
  cell->setFrame(kit::Rect(0, 0, tableView()->frame().width(), kRowHeight));
  cell->textLabel()->setText(title);
  cell->textLabel()->setFont(kit::Font::systemFont(16));
  const double width = screenWidth();
  // x is width - 180. On a 375-wide screen that gives x 195 and a right edge at 305.
  // FlexibleLeftMargin keeps it the same distance from the right edge when the cell widens.
  auto label =
      std::make_shared<kit::Label>(kit::Rect(width - 30 - 150, 0, 110, cell->contentView()->bounds().height()));
  label->setFont(kit::Font::systemFont(12));
  label->setBackgroundColor(kit::Color::clearColor());
  label->setTextAlignment(kit::TextAlignment::Right);
  label->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")));
  label->setTag(kSwitchTag);
  label->setAutoresizingMask(kit::FlexibleLeftMargin);
  label->setText(labelTitle);
  cell->contentView()->addSubview(label);
  return cell;
}

std::shared_ptr<kit::TableViewCell> SettingViewController::createCellWithTitleMiddle(const QString& title) {
  auto cell = std::make_shared<kit::TableViewCell>();
  // Centered red text with no divider line, and its width is the screen's rather than the table's.
  cell->setFrame(kit::Rect(0, 0, screenWidth(), kRowHeight));
  cell->textLabel()->setText(title);
  cell->textLabel()->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#E44C4C")));
  cell->textLabel()->setTextAlignment(kit::TextAlignment::Center);
  return cell;
}

std::shared_ptr<kit::TableViewCell> SettingViewController::createIndicatorCellWithTitle(const QString& title) {
  auto cell = std::make_shared<kit::TableViewCell>();
  cell->setFrame(kit::Rect(0, 0, tableView()->frame().width(), kRowHeight));
  cell->textLabel()->setText(title);
  cell->textLabel()->setFont(kit::Font::systemFont(16));
  // The disclosure arrow marks the rows that do something when selected.
  cell->setAccessoryType(kit::TableViewCell::AccessoryType::DisclosureIndicator);
  auto line = std::make_shared<kit::ImageView>(kit::Rect(0, 43, screenWidth(), 1));
  line->setImage(kit::Image::named(QStringLiteral("line")));
  cell->contentView()->addSubview(line);
  return cell;
}

void SettingViewController::initCells() {
  SystemSetting& settings = SystemSetting::sharedInstance();
  std::weak_ptr<SettingViewController> weak = sharedSettings();
  // Each switch calls its member action through a weak pointer, so a toggle that fires after the
  // screen is gone does nothing. The starting state is read from SystemSetting.
  const auto switchRow = [&](const QString& title, bool on, void (SettingViewController::*action)(kit::Switch&)) {
    auto cell = createSwitchCellWithTitle(title);
    auto toggle = std::static_pointer_cast<kit::Switch>(cell->accessoryView());
    toggle->setOn(on);
    toggle->addTarget(kit::ValueChanged, [weak, action](kit::Control& sender) {
      if (auto self = weak.lock()) ((*self).*action)(static_cast<kit::Switch&>(sender));
    });
    return cell;
  };
  // Cleared first, so a second call rebuilds the rows instead of appending more sections.
  sections_.clear();
  sections_.push_back(
      {switchRow(QStringLiteral("接收推送通知"), settings.isAllowPushNotify(),
                 &SettingViewController::allowNotifyChanged),
       switchRow(QStringLiteral("声音"), settings.isPlaySoundNotify(), &SettingViewController::playSoundChanged),
       switchRow(QStringLiteral("振动"), settings.isVibrateNotify(), &SettingViewController::vibrateChanged)});
  // didSelectRow relies on this order: section 1 row 0 rates the app, section 1 row 1 clears the
  // cache, and section 2 row 0 signs out.
  sections_.push_back(
      {createIndicatorCellWithTitle(QStringLiteral("好评")), createIndicatorCellWithTitle(QStringLiteral("清除缓存"))});
  // Decided once, when the screen loads.
  if (UseLoginManagerd::isLogin()) sections_.push_back({createCellWithTitleMiddle(QStringLiteral("退出登录"))});
}

// --- Table ---

long SettingViewController::numberOfSections(kit::TableView&) { return long(sections_.size()); }

long SettingViewController::numberOfRows(kit::TableView&, long section) {
  // A section out of range reports zero rows instead of indexing past sections_.
  return section >= 0 && section < long(sections_.size()) ? long(sections_[size_t(section)].size()) : 0;
}

std::shared_ptr<kit::TableViewCell> SettingViewController::cellForRow(kit::TableView&,
                                                                      const kit::IndexPath& indexPath) {
  // The stored cell for the row is returned every time, so the switch states and targets set in
  // initCells persist. at() throws for an index beyond what initCells built.
  auto cell = sections_.at(size_t(indexPath.section)).at(size_t(indexPath.row));
  // Switch rows never highlight when tapped.
  if (indexPath.section == 0) cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
  return cell;
}

// Every section gets the same gap, drawn by the clear view from viewForHeader.
std::optional<double> SettingViewController::heightForHeader(kit::TableView&, long) { return kSectionGap; }

std::shared_ptr<kit::View> SettingViewController::viewForHeader(kit::TableView&, long) {
  auto gap = std::make_shared<kit::View>(kit::Rect(0, 0, screenWidth(), kSectionGap));
  gap->setBackgroundColor(kit::Color::clearColor());
  return gap;
}

std::optional<double> SettingViewController::heightForRow(kit::TableView&, const kit::IndexPath&) { return kRowHeight; }

void SettingViewController::didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) {
  if (indexPath.section == 1 && indexPath.row == 1) {
    clearCache();
  } else if (indexPath.section == 1 && indexPath.row == 0) {
    openOutside(appStoreAddress());
  } else if (indexPath.section == 2 && indexPath.row == 0 && UseLoginManagerd::isLogin()) {
    std::weak_ptr<SettingViewController> weak = sharedSettings();
    MyUIAlertView::sharedInstance().alertTitle(
        QString(), kSignOutQuestion,
        [weak](long index) {
          // Index 1 is the second button title, "确定". Any other index, including cancel at 0, does
          // nothing.
          if (index != 1) return;
          if (auto self = weak.lock()) self->signOutConfirmed();
        },
        false, {QStringLiteral("取消"), QStringLiteral("确定")}, 0);
  }
  // Runs after every tap, whichever branch was taken.
  tableView.deselectRow(indexPath, true);
}

// --- Notification switches ---

void SettingViewController::allowNotifyChanged(kit::Switch& sender) {
  // The preference is stored first, whichever way the switch went.
  SystemSetting::sharedInstance().setIsAllowPushNotify(sender.isOn());
  kit::RemoteNotifications& notifications = kit::RemoteNotifications::shared();
  MyBaiduPush& push = MyBaiduPush::sharedInstance();
  if (sender.isOn()) {
    notifications.registerUserNotificationSettings(AppDelegate::kNotificationTypes);
    notifications.registerForRemoteNotifications();
    // The service starts again and a signed-in user's channel is bound again, so that pushes
    // come without a restart.
    push.setupWithLaunchOption({});
    if (UseLoginManagerd::isLogin()) push.bind();
  } else {
    // Off at once: no more pushes, and the connection closes.
    notifications.unregisterForRemoteNotifications();
    push.stop();
  }
}

// Sound and vibration only record the preference; nothing is registered or stopped.
void SettingViewController::playSoundChanged(kit::Switch& sender) {
  SystemSetting::sharedInstance().setIsPlaySoundNotify(sender.isOn());
}

void SettingViewController::vibrateChanged(kit::Switch& sender) {
  SystemSetting::sharedInstance().setIsVibrateNotify(sender.isOn());
}

void SettingViewController::allowOrderNotify(kit::Switch& sender) {
  SystemSetting::sharedInstance().setIsAllowOrderNotify(sender.isOn());
}

// --- The cache banner ---

kit::Rect SettingViewController::bannerHiddenFrame() const {
  // The top of the hidden frame is 60 points above the screen's bottom (20 + 40). On a 667-high
  // screen y0 is 607, and the shown frame sits kBannerHeight higher, at 575.
  const double y0 = kit::Screen::main().size().height - 20 - 40;
  // view() is reached through a const_cast because this method is const.
  const double width = const_cast<SettingViewController*>(this)->view()->frame().width();
  return kit::Rect(0, y0, width, kBannerHeight);
}

kit::Rect SettingViewController::bannerShownFrame() const {
  const kit::Rect hidden = bannerHiddenFrame();
  return kit::Rect(hidden.x(), hidden.y() - kBannerHeight, hidden.width(), kBannerHeight);
}

void SettingViewController::clearCache() {
  const kit::Rect hidden = bannerHiddenFrame();
  const kit::Rect shown = bannerShownFrame();
  // Each tap makes a new banner view, and banner_ remembers only the latest one.
  auto banner = std::make_shared<kit::View>(hidden);
  banner->setBackgroundColor(kit::Color::grayColor());
  view()->addSubview(banner);
  banner_ = banner;

  auto label = std::make_shared<kit::Label>(kit::Rect(0, 0, hidden.width(), kBannerHeight));
  label->setFont(kit::Font::systemFont(18));
  label->setTextColor(kit::Color::whiteColor());
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setBackgroundColor(kit::Color::clearColor());
  label->setAutoresizingMask(kit::FlexibleWidth);
  label->setText(kClearingText);
  label->setTag(kBannerLabelTag);
  banner->addSubview(label);
  // Because of hidesWhenStopped, the stopAnimating call after the clearing also hides the spinner.
  auto spinner = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorView::Style::White);
  spinner->setFrame(kit::Rect(20, 6, 20, 20));
  spinner->setHidesWhenStopped(true);
  spinner->setTag(kBannerSpinnerTag);
  banner->addSubview(spinner);
  spinner->startAnimating();

  std::weak_ptr<SettingViewController> weak = sharedSettings();
  // The stage moves on only from the animation and timer completions below; bannerStage() reports
  // where the sequence is.
  stage_ = BannerStage::SlidingIn;
  kit::ViewAnimation::animate(
      kBannerSlideSeconds, [banner, shown] { banner->setFrame(shown); },
      [weak, banner](bool) {
        // If the screen is gone by the time the slide-in ends, no clearing happens at all.
        auto self = weak.lock();
        if (!self) return;
        self->stage_ = BannerStage::Clearing;
        // Measuring and emptying the cache touch the disk: off the main thread.
        kit::globalQueue().async([weak, banner] {
          kit::ImageCache& cache = kit::ImageCache::shared();
          const qint64 bytes = cache.diskBytes();
          // The cache is cleared only when the disk cache reports a positive size. The log records
          // the size measured before clearing.
          if (bytes > 0) cache.clearAll();
          kit::log(QStringLiteral("清除缓存: %1 bytes").arg(bytes));
          // The follow-up is handed to MainThread::post with the weak pointer instead of being run
          // here on the background queue.
          MainThread::post(weak, [banner](SettingViewController& settings) { settings.afterCacheCleared(banner); });
        });
      });
}

void SettingViewController::afterCacheCleared(const std::shared_ptr<kit::View>& banner) {
  const kit::Rect hidden = bannerHiddenFrame();
  const kit::Rect shown = bannerShownFrame();
  std::weak_ptr<SettingViewController> weak = sharedSettings();
  // The remaining steps hold only the banner and this weak setter. They keep running and remove
  // the banner even if the screen is gone; only the stage updates are skipped then.
  const auto setStage = [weak](BannerStage stage) {
    if (auto self = weak.lock()) self->stage_ = stage;
  };
  stage_ = BannerStage::Pausing;
  // After the clearing: a 1.2 s pause, 0.4 s out, 0.2 s back, 0.8 s stay and 0.2 s out. That is
  // 2.8 s before the banner is removed.
  kit::after(kBannerPauseSeconds, [banner, hidden, shown, setStage] {
    setStage(BannerStage::SlidingOut);
    kit::ViewAnimation::animate(
        kBannerSlideSeconds, 0, kit::AnimationOptionCurveLinear, [banner, hidden] { banner->setFrame(hidden); },
        [banner, hidden, shown, setStage](bool) {
          // Out of sight: it comes up again with the new text and without the spinner.
          if (auto label = std::dynamic_pointer_cast<kit::Label>(banner->viewWithTag(kBannerLabelTag))) {
            label->setText(kClearedText);
          }
          if (auto spinner =
                  std::dynamic_pointer_cast<kit::ActivityIndicatorView>(banner->viewWithTag(kBannerSpinnerTag))) {
            spinner->stopAnimating();
          }
          setStage(BannerStage::ComingBack);
          kit::ViewAnimation::animate(
              kBannerReturnSeconds, [banner, shown] { banner->setFrame(shown); },
              [banner, hidden, setStage](bool) {
                setStage(BannerStage::Staying);
                kit::after(kBannerStaySeconds, [banner, hidden, setStage] {
                  setStage(BannerStage::Leaving);
                  kit::ViewAnimation::animate(
                      kBannerReturnSeconds, 0, kit::AnimationOptionCurveLinear,
                      [banner, hidden] { banner->setFrame(hidden); },
                      [banner, setStage](bool) {
                        // The banner leaves the view for good, and the stage returns to None.
                        banner->removeFromSuperview();
                        setStage(BannerStage::None);
                      });
                });
              });
        });
  });
}

// --- Signing out ---

void SettingViewController::signOutConfirmed() {
  // No way back while the sign-out runs.
  navigationItem()->setLeftBarButtonItem(nullptr);
  // giveTheWayBack shows the back button again and calls initBaseNav when the sign-out does not go
  // through.
  navigationItem()->setHidesBackButton(true);
  Tip::tipProgress(QString(), view());
  std::weak_ptr<SettingViewController> weak = sharedSettings();
  UseLoginManagerd::signOut(
      [weak](bool signedOut) {
        // A newer session (signed in meanwhile, through an expiry's sign-in screen) stays, and so
        // does this screen.
        MainThread::post(weak, [signedOut](SettingViewController& self) {
          if (signedOut) {
            self.signedOut();
          } else {
            Tip::tipHideOnView(self.view());
            self.giveTheWayBack();
          }
        });
      },
      MainThread::bind(weak, [](SettingViewController& self, const kit::Error& error) { self.signOutFailed(error); }));
}

void SettingViewController::signedOut() {
  Tip::tipSuccess(kSignedOutText, view());
  std::weak_ptr<SettingViewController> weak = sharedSettings();
  // The sign-in screen comes 2 s after the success tip, and only if this screen still exists.
  kit::after(kSignInDelaySeconds, [weak] {
    if (auto self = weak.lock()) self->presentSignIn();
  });
}

void SettingViewController::signOutFailed(const kit::Error& error) {
  // Still signed in: say why, and give the way back again.
  Tip::tipError(error.description, view());
  giveTheWayBack();
}

void SettingViewController::giveTheWayBack() {
  navigationItem()->setHidesBackButton(false);
  initBaseNav();
}

void SettingViewController::presentSignIn() {
  std::weak_ptr<SettingViewController> weak = sharedSettings();
  // Presented from this screen. Only success leads anywhere, because the cancel and failure
  // callbacks are empty.
  UseLoginManagerd::presentInCtrl(
      sharedController(),
      MainThread::bind(weak, [](SettingViewController& self, const LoginResponse&) { self.returnToHome(); }), [] {},
      [](const kit::Error&) {});
}

void SettingViewController::returnToHome() {
  // The home screen has loaded the new session's data already: it hears of every sign-in.
  const auto navigation = navigationController();
  // Nothing happens when the screen is not in a navigation stack or the stack is empty.
  if (!navigation || navigation->viewControllers().empty()) return;
  navigation->popToRootViewController(true);
}
