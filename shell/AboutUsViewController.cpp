/*
 * Builds the About screen as a fixed four-row table, with every cell made in advance and handed
 * back by index, and handles the actions its rows trigger. loadView makes the table and the cells.
 * viewDidLoad then sets the controller as the table's data source and delegate, and initCells
 * fills cells_, which the table methods index. The hotline and microblog details come from the
 * platform keys in Settings; each falls back to a built-in value when missing or blank, and a
 * settings load error just yields the built-in values. The buttons hold the controller weakly, and
 * WeChat opens through a replaceable opener guarded by a mutex.
 */
#include "shell/AboutUsViewController.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <mutex>

#include "Categories/UIColor_Common.h"
#include "base/Routing.h"
#include "core/config/Settings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "ui/Tip.h"

namespace {

// The version this build was made as (the project's version), for hosts that set none.
const QString kBuildShortVersion = QStringLiteral("4.1.0");

// These set the cell frames while building; the heights the table gets come from the content
// through compressedHeight instead.
constexpr double kRowHeight = 50;
constexpr double kHeaderCellHeight = 170;

// Trimmed, so a whitespace-only value, a missing key or a value that QVariant cannot turn into
// text all read as empty, and settingOr then uses the fallback.
QString setting(const QVariantMap& keys, const QString& key) { return keys.value(key).toString().trimmed(); }

QString settingOr(const QVariantMap& keys, const QString& key, const QString& fallback) {
  const QString value = setting(keys, key);
  return value.isEmpty() ? fallback : value;
}

// Made on first use and kept for the process; it guards the opener between
// setWechatOpenerForTesting and the copy in openWechatApplication.
std::mutex& wechatMutex() {
  static std::mutex mutex;
  return mutex;
}

AboutUsViewController::WechatOpener& wechatOpener() {
  // Empty until a test or host sets one, so openWechatApplication returns false until then.
  static AboutUsViewController::WechatOpener opener;
  return opener;
}

std::shared_ptr<kit::Label> makeLabel(const kit::Rect& frame, const QString& text, const kit::Font& font,
                                      const kit::Color& color,
                                      kit::TextAlignment alignment = kit::TextAlignment::Left) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setText(text);
  label->setFont(font);
  label->setTextColor(color);
  label->setTextAlignment(alignment);
  return label;
}

// The height the cell's content needs: its views from the top-most to the bottom-most, with the
// space above them repeated below.
double compressedHeight(const kit::TableViewCell& cell) {
  double top = std::numeric_limits<double>::max();
  double bottom = 0;
  for (const auto& subview : cell.contentView()->subviews()) {
    if (subview->isHidden()) continue;
    top = std::min(top, subview->frame().minY());
    bottom = std::max(bottom, subview->frame().maxY());
  }
  // Hidden views are skipped. Without a visible view reaching below y 0 the result is 0. Example:
  // the header's views span 24 to 146, giving 146 + 24 = 170.
  if (bottom <= 0) return 0;
  return bottom + std::max(0.0, top);
}

}  // namespace

AboutUsViewController::AboutUsViewController() = default;

void AboutUsViewController::registerWithRouting() {
  // Each opening of the route builds a new controller; the route's parameters are ignored.
  Routing::sharedInstance().registerScreen(
      Routing::Route::About, [](const Routing::Params&) { return std::make_shared<AboutUsViewController>(); });
}
AboutUsViewController::~AboutUsViewController() = default;

// --- Configuration ---

QVariantMap AboutUsViewController::platformKeys() {
  try {
    return Settings::shared().platformKeys();
  } catch (const Settings::LoadError& error) {
    kit::log(
        QStringLiteral("about page: no settings (%1); using built-in values").arg(QString::fromUtf8(error.what())));
    return {};
  }
}

QString AboutUsViewController::serviceHotline(const QVariantMap& keys) {
  return settingOr(keys, kHotlineKey, kDefaultHotline);
}

QString AboutUsViewController::hotlineURL(const QVariantMap& keys) {
  // telprompt with the configured number, or the default when the setting is missing or blank.
  return QStringLiteral("telprompt://%1").arg(serviceHotline(keys));
}

QString AboutUsViewController::weiboURL(const QVariantMap& keys) {
  QString host = settingOr(keys, kWeiboHostKey, kDefaultWeiboHost);
  while (host.endsWith(u'/')) host.chop(1);
  QString url = QStringLiteral("%1/%2?vt=4")
                    .arg(host, kit::url::percentEncode(settingOr(keys, kWeiboAccountKey, kDefaultWeiboAccount),
                                                       kit::url::Allowed::Unreserved));
  // The login token is a credential: it lives in the settings only.
  const QString gsid = setting(keys, kWeiboGsidKey);
  // The gsid goes last, after vt=4, and only when set; it is percent-encoded like the account.
  if (!gsid.isEmpty())
    url += QStringLiteral("&gsid=%1").arg(kit::url::percentEncode(gsid, kit::url::Allowed::Unreserved));
  return url;
}

QString AboutUsViewController::shortVersionString() {
  const QString version = QCoreApplication::applicationVersion();
  // The host's application version wins; the build constant is used only when none was set.
  return version.isEmpty() ? kBuildShortVersion : version;
}

void AboutUsViewController::setWechatOpenerForTesting(WechatOpener opener) {
  std::lock_guard lock(wechatMutex());
  wechatOpener() = std::move(opener);
}

bool AboutUsViewController::openWechatApplication() {
  WechatOpener opener;
  {
    std::lock_guard lock(wechatMutex());
    // The opener is copied under the lock and called outside it, so a slow opener does not hold
    // the mutex, and one that calls setWechatOpenerForTesting does not deadlock.
    opener = wechatOpener();
  }
  if (!opener || !opener()) return false;
  // WeChat opened: hand "weixin://" to the system as well; when nothing takes it, nothing more.
  Routing::sharedInstance().openExternalURL(QStringLiteral("weixin://"));
  return true;
}

// --- Building ---

void AboutUsViewController::loadView() {
  // The base builds the root view first; loadInterface adds the table to view() and sizes it by
  // that view's bounds.
  BaseViewController::loadView();
  loadInterface();
}

void AboutUsViewController::loadInterface() {
  // Widths come from the main screen, not the view; the autoresizing masks set below tell each
  // view how to follow later width changes.
  const double width = kit::Screen::main().size().width;

  tableView_ = std::make_shared<kit::TableView>(view()->bounds(), kit::TableView::Style::Plain);
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")));
  view()->addSubview(tableView_);

  // Row 0: the app's mark, its name and the version.
  cell0 = std::make_shared<kit::TableViewCell>();
  cell0->setFrame(kit::Rect(0, 0, width, kHeaderCellHeight));
  cell0->layoutIfNeeded();
  cell0->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")));
  // Centred horizontally: on a 375-point screen the 70-point logo sits at x 152.5.
  auto logo = std::make_shared<kit::ImageView>(kit::Rect((width - 70) / 2, 24, 70, 70));
  logo->setImage(kit::Image::named(QStringLiteral("Login_logo")));
  logo->setAutoresizingMask(kit::FlexibleLeftMargin | kit::FlexibleRightMargin);
  cell0->contentView()->addSubview(logo);
  auto name = makeLabel(kit::Rect(0, 104, width, 22), QStringLiteral("雾岚星语站"), kit::Font::boldSystemFont(17),
                        UIColor_Common::colorFromHexString(QStringLiteral("#333333")), kit::TextAlignment::Center);
  name->setAutoresizingMask(kit::FlexibleWidth);
  cell0->contentView()->addSubview(name);
  versionLabel_ = makeLabel(kit::Rect(0, 128, width, 18), QString(), kit::Font::systemFont(13),
                            UIColor_Common::colorFromHexString(QStringLiteral("#999999")), kit::TextAlignment::Center);
  versionLabel_->setAutoresizingMask(kit::FlexibleWidth);
  cell0->contentView()->addSubview(versionLabel_);

  // Row 1: the service hotline, which dials when tapped.
  cell1 = makeRowCell(QStringLiteral("about_hotline"), QStringLiteral("客服热线"), QString());
  // Ends 10 points left of the arrow. On a 375-point screen the number spans 172 to 342 and the
  // arrow 352 to 360, leaving the 15-point margin.
  auto number =
      makeLabel(kit::Rect(width - 15 - 8 - 10 - 170, 15, 170, 20), serviceHotline(), kit::Font::systemFont(15),
                UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")), kit::TextAlignment::Right);
  number->setAutoresizingMask(kit::FlexibleLeftMargin);
  cell1->contentView()->addSubview(number);
  auto arrow = std::make_shared<kit::ImageView>(kit::Rect(width - 15 - 8, 18, 8, 14));
  arrow->setImage(kit::Image::named(QStringLiteral("about_arrow")));
  arrow->setAutoresizingMask(kit::FlexibleLeftMargin);
  cell1->contentView()->addSubview(arrow);

  // Rows 2 and 3: the microblog account and WeChat, each with its own button.
  cell2 = makeRowCell(QStringLiteral("about_weibo"), QStringLiteral("官方微博"), QStringLiteral("@雾岚星语站"));
  weiboButton_ = addRowButton(*cell2, QStringLiteral("关注"));
  cell3 = makeRowCell(QStringLiteral("about_wechat"), QStringLiteral("微信公众号"), QStringLiteral("雾岚星语站"));
  wechatButton_ = addRowButton(*cell3, QStringLiteral("打开微信"));

  const std::weak_ptr<AboutUsViewController> weakSelf =
      std::static_pointer_cast<AboutUsViewController>(sharedController());
  weiboButton_->addTarget(kit::TouchUpInside, [weakSelf](kit::Control& sender) {
    if (auto self = weakSelf.lock()) self->clickToWB(sender);
  });
  wechatButton_->addTarget(kit::TouchUpInside, [weakSelf](kit::Control& sender) {
    if (auto self = weakSelf.lock()) self->clickToWX(sender);
  });
}

std::shared_ptr<kit::TableViewCell> AboutUsViewController::makeRowCell(const QString& icon, const QString& title,
                                                                       const QString& detail) {
  const double width = kit::Screen::main().size().width;
  auto cell = std::make_shared<kit::TableViewCell>();
  cell->setFrame(kit::Rect(0, 0, width, kRowHeight));
  cell->layoutIfNeeded();
  auto image = std::make_shared<kit::ImageView>(kit::Rect(15, 13, 24, 24));
  image->setImage(kit::Image::named(icon));
  cell->contentView()->addSubview(image);
  cell->contentView()->addSubview(makeLabel(kit::Rect(49, 15, 96, 20), title, kit::Font::systemFont(15),
                                            UIColor_Common::colorFromHexString(QStringLiteral("#333333"))));
  if (!detail.isEmpty()) {
    // Stops 80 points plus the margin short of the right edge to clear the row button. On a
    // 375-point screen the label spans 145 to 280 and the button 290 to 360.
    auto detailLabel = makeLabel(kit::Rect(145, 15, width - 145 - 15 - 80, 20), detail, kit::Font::systemFont(13),
                                 UIColor_Common::colorFromHexString(QStringLiteral("#999999")));
    detailLabel->setAutoresizingMask(kit::FlexibleWidth);
    cell->contentView()->addSubview(detailLabel);
  }
  return cell;
}

std::shared_ptr<kit::Control> AboutUsViewController::addRowButton(kit::TableViewCell& cell, const QString& title) {
  const double width = kit::Screen::main().size().width;
  auto button = std::make_shared<kit::Button>(kit::Rect(width - 15 - 70, 10, 70, 30), kit::Button::Type::Custom);
  button->setTitle(title, kit::Normal);
  button->setTitleColor(UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")), kit::Normal);
  button->setFont(kit::Font::systemFont(13));
  button->layer()->setBorderWidth(1);
  button->layer()->setBorderColor(UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")));
  // Half the 30-point button height, so both ends are fully round.
  button->layer()->setCornerRadius(15);
  button->setAutoresizingMask(kit::FlexibleLeftMargin);
  cell.contentView()->addSubview(button);
  return button;
}

void AboutUsViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(QStringLiteral("关于我们"));
  tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  const std::shared_ptr<AboutUsViewController> self =
      std::static_pointer_cast<AboutUsViewController>(sharedController());
  // The table asks this controller for its rows, which come from cells_; initCells fills it just
  // below.
  tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  initCells();
}

void AboutUsViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

void AboutUsViewController::initCells() {
  versionLabel_->setText(QStringLiteral("V%1").arg(shortVersionString()));
  // This order fixes the row indexes: heightForRow and didSelectRow treat row 1 as the hotline.
  cells_ = {cell0, cell1, cell2, cell3};
}

// --- Table ---

long AboutUsViewController::numberOfRows(kit::TableView&, long) { return static_cast<long>(cells_.size()); }

std::shared_ptr<kit::TableViewCell> AboutUsViewController::cellForRow(kit::TableView&,
                                                                      const kit::IndexPath& indexPath) {
  // at() throws for a row outside the four cells instead of reading past the end.
  return cells_.at(static_cast<size_t>(indexPath.row));
}

std::optional<double> AboutUsViewController::heightForRow(kit::TableView&, const kit::IndexPath& indexPath) {
  const auto& cell = cells_.at(static_cast<size_t>(indexPath.row));
  // Only the hotline row answers a tap, so only it lights up.
  if (indexPath.row != 1) cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
  // The extra point is added on top of the content height: each of the three detail rows spans 10
  // or 13 to 40 or 37, giving 50 + 1 = 51, and the header gives 171.
  return compressedHeight(*cell) + 1;
}

void AboutUsViewController::didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) {
  // Deselected at once, animated, so no row stays lit after a tap.
  tableView.deselectRow(indexPath, true);
  // Without a program that places calls, the number is shown for the user to dial.
  if (indexPath.row == 1) openOutside(hotlineURL(), kHotlineFailedText.arg(serviceHotline()));
}

// --- Actions ---

void AboutUsViewController::clickToWB(kit::Control&) { openOutside(weiboURL()); }

void AboutUsViewController::clickToWX(kit::Control&) { openWechat(); }

void AboutUsViewController::openWechat() {
  // A failed open only shows kWechatFailedText over the view; no URL is tried in its place.
  if (!openWechatApplication()) Tip::tipError(kWechatFailedText, view());
}
