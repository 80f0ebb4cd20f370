/*
 * Builds the left drawer menu: a full-screen table of the fixed rows from menuRows(), under a
 * header with the signed-in user's avatar, nickname and bean count. viewDidLoad makes the table,
 * builds the header, registers the row cell and subscribes to AccountEnd. viewWillAppear and each
 * account change call showSignedInUser, which reloads the avatar and, through fillTexts, the two
 * labels. A row tap becomes a Routing::Target through targetForRow, and a header tap becomes the
 * profile target; openFromDrawer pushes either one. Scrolling past the top stretches the header's
 * background image.
 */
#include "shell/Left_ViewController.h"

#include "Categories/UIColor_Common.h"
#include "core/profile/UserProfile.h"
#include "core/service/AccountEnd.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "shell/Left_ViewTableViewCell.h"

namespace {

// The header, its background and the stretched background are this much narrower than the screen;
// a 375-point screen gives 305.
constexpr double kDrawerInset = 70;
// The frame width of the nickname and bean labels, and the cap on the bean label's fitted width.
constexpr double kTextWidth = 180;

double screenWidth() { return kit::Screen::main().size().width; }

std::shared_ptr<const UserInfo> signedInUser() { return UserProfile::sharedInstance().userInfo(); }

}  // namespace

// Built once on first call and shared after that. The array index is the table row, so moving an
// entry moves its title, its icon and its destination together.
const std::array<Left_ViewController::MenuRow, Left_ViewController::kRowCount>& Left_ViewController::menuRows() {
  static const std::array<MenuRow, kRowCount> rows{{
      {QStringLiteral("我的玩赚"), QStringLiteral("LeftSilde_play"), Routing::Route::PlayRecords},
      {QStringLiteral("领新人礼"), QStringLiteral("LeftSilde_present"), Routing::Route::WebPage},
      {QStringLiteral("赚豆记录"), QStringLiteral("LeftSilde_record"), Routing::Route::BeanHistory},
      {QStringLiteral("在线反馈"), QStringLiteral("LeftSilde_qusetion"), Routing::Route::Feedback},
      {QStringLiteral("系统设置"), QStringLiteral("LeftSilde_feedback"), Routing::Route::Settings},
      {QStringLiteral("关于我们"), QStringLiteral("LeftSilde_system"), Routing::Route::About},
  }};
  return rows;
}

Routing::Target Left_ViewController::targetForRow(long row) {
  // at() throws for a row outside 0 to 5, which is why didSelectRow checks the range first. The
  // params start empty.
  Routing::Target target{menuRows().at(size_t(row)).route, {}};
  if (target.route == Routing::Route::WebPage) {
    const std::optional<QString> gift = UserProfile::sharedInstance().giftUrl();
    // With no stored gift address, the web page gets an empty URL string.
    target.params.urlString = gift.value_or(QString());
  }
  return target;
}

Left_ViewController::Left_ViewController() = default;
Left_ViewController::~Left_ViewController() = default;

// Scales 155 points from a 320-point-wide screen: 320 gives 155 and 375 gives about 181.6.
double Left_ViewController::headerHeight() const { return screenWidth() * 155 / 320; }

void Left_ViewController::viewDidLoad() {
  kit::ViewController::viewDidLoad();
  const kit::Size screen = kit::Screen::main().size();
  // The table covers the whole screen. Each cell draws its own narrower white strip (see
  // Left_ViewTableViewCell).
  _tableView = std::make_shared<kit::TableView>(kit::Rect(0, 0, screen.width, screen.height));
  // A shared pointer to this controller, cast so the table can hold it as both data source and
  // delegate.
  auto self = std::static_pointer_cast<Left_ViewController>(sharedController());
  _tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  _tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  _tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  view()->addSubview(_tableView);
  // Must come after _tableView exists, because it installs the header on the table.
  creatHeaderView();
  _tableView->registerCell(kReuseIdentifier, [] { return std::make_shared<Left_ViewTableViewCell>(kReuseIdentifier); });
  std::weak_ptr<Left_ViewController> weak = self;
  // The handle lives as long as the controller. The weak capture keeps the subscription from
  // holding the menu alive, and calls after the menu is gone do nothing.
  accountObserver_ = AccountEnd::join([weak] {
    if (const auto menu = weak.lock()) menu->showSignedInUser();
  });
}

void Left_ViewController::creatHeaderView() {
  const double width = screenWidth();
  // s is both the avatar's side and its top offset: 60 on a 320-point screen, about 70.3 on a
  // 375-point one.
  const double s = width * 60 / 320;
  const kit::Rect frame(0, 0, width - kDrawerInset, headerHeight());
  auto header = std::make_shared<kit::View>(frame);

  _image = std::make_shared<kit::ImageView>(frame);
  _image->setImage(kit::Image::named(QStringLiteral("LeftSilde_bg")));
  header->addSubview(_image);

  HeadView_ = std::make_shared<kit::ImageView>(kit::Rect(20, s, s, s));
  const auto user = signedInUser();
  // When signed out, or when there is no icon path, the loader gets an empty path along with the
  // placeholder name.
  kit::ImageLoader::shared().setImage(HeadView_, user ? user->iconPath.value_or(QString()) : QString(), kPlaceholder);
  // A radius of half the side turns the square avatar into a circle.
  HeadView_->layer()->setCornerRadius(s / 2);
  HeadView_->setClipsToBounds(true);
  HeadView_->layer()->setBorderWidth(1);
  HeadView_->layer()->setBorderColor(UIColor_Common::colorFromHexString(QStringLiteral("#6DCAF7")));
  header->addSubview(HeadView_);

  // Starts 10 points right of the avatar and 10 below its top.
  Tellab_ = std::make_shared<kit::Label>(kit::Rect(HeadView_->frame().maxX() + 10, s + 10, kTextWidth, 25));
  Tellab_->setFont(kit::Font::systemFont(22));
  Tellab_->setTextColor(kit::Color::whiteColor());
  header->addSubview(Tellab_);

  // A titleless button spanning from the avatar's left edge to the labels' right edge (x 20 to 20
  // + s + 10 + 180), as tall as the avatar, so a tap on the user area opens the profile.
  auto button = std::make_shared<kit::Button>(kit::Rect(20, s, s + 10 + kTextWidth, s));
  // Weak, so that the button's action does not keep the controller alive.
  std::weak_ptr<Left_ViewController> weak = std::static_pointer_cast<Left_ViewController>(sharedController());
  button->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->MyInfoBtnClick();
  });
  header->addSubview(button);
  headerButton_ = button;

  // Starts 2 points below the nickname, at y = s + 37.
  Doulab_ = std::make_shared<kit::Label>(
      kit::Rect(HeadView_->frame().maxX() + 10, Tellab_->frame().maxY() + 2, kTextWidth, 20));
  Doulab_->setFont(kit::Font::systemFont(16));
  Doulab_->setTextColor(kit::Color::whiteColor());
  header->addSubview(Doulab_);

  // Has no frame yet; fillTexts places it after the bean label.
  beanIcon_ = std::make_shared<kit::ImageView>();
  beanIcon_->setImage(kit::Image::named(QStringLiteral("doudouBG")));
  header->addSubview(beanIcon_);
  // Runs last because it sizes the bean label and moves the icon, so both must already exist.
  fillTexts();

  _tableView->setTableHeaderView(header);
}

void Left_ViewController::fillTexts() {
  const auto user = signedInUser();
  Tellab_->setText(user ? user->nickName.value_or(QString()) : QString());
  // Shows 0 when no one is signed in.
  Doulab_->setText(kit::text::format(QStringLiteral("%ld"), user ? user->score : qint64(0)));
  // One line whose width follows the text, at most 180 points; the bean icon 5 points after it.
  const kit::Rect old = Doulab_->frame();
  // Example: if the count fits in 42 points, the label becomes 42 wide and the icon sits at label
  // x + 47. A wider text is capped at 180.
  const double width = std::min(kTextWidth, Doulab_->sizeThatFits(kit::Size(kTextWidth, 20)).width);
  Doulab_->setFrame(kit::Rect(old.x(), old.y(), width, 20));
  // The 12.5-point-tall icon is centred on the label's middle line.
  beanIcon_->setFrame(kit::Rect(Doulab_->frame().maxX() + 5, Doulab_->frame().midY() - 12.5 / 2, 10, 12.5));
}

void Left_ViewController::viewWillAppear(bool animated) {
  kit::ViewController::viewWillAppear(animated);
  // Re-reads the profile on every showing, so the header catches changes made while the drawer was
  // hidden.
  showSignedInUser();
}

void Left_ViewController::showSignedInUser() {
  const auto user = signedInUser();
  const QString iconPath = user ? user->iconPath.value_or(QString()) : QString();
  // Weak, so a pending load does not keep the avatar view alive.
  std::weak_ptr<kit::ImageView> avatar = HeadView_;
  kit::ImageLoader::shared().setImage(HeadView_, iconPath, kPlaceholder, [avatar](const kit::ImageLoader::Result& r) {
    if (!r.error) return;  // the loader has set the picture
    const auto view = avatar.lock();
    if (!view) return;
    // The stored copy of the avatar, else the placeholder.
    const auto current = signedInUser();
    kit::Image fallback;
    if (current && current->headImage && !current->headImage->isEmpty()) {
      fallback =
          kit::Image::fromData(QByteArray::fromBase64(current->headImage->toLatin1()), kit::Screen::main().scale());
    }
    view->setImage(fallback.isNull() ? kit::Image::named(kPlaceholder) : fallback);
  });
  fillTexts();
}

void Left_ViewController::didReceiveMemoryWarning() { kit::ViewController::didReceiveMemoryWarning(); }

// --- Table ---

long Left_ViewController::numberOfRows(kit::TableView&, long) { return kRowCount; }

// Equal to the cell's kHeight of 50, which its strip is built for.
std::optional<double> Left_ViewController::heightForRow(kit::TableView&, const kit::IndexPath&) { return kRowHeight; }

std::shared_ptr<kit::TableViewCell> Left_ViewController::cellForRow(kit::TableView& tableView,
                                                                    const kit::IndexPath& indexPath) {
  auto cell =
      std::static_pointer_cast<Left_ViewTableViewCell>(tableView.dequeueReusableCell(kReuseIdentifier, indexPath));
  // Set for every row, so that a reused cell never carries the line to another row.
  cell->line()->setHidden(indexPath.row != kLineRow);
  const MenuRow& row = menuRows().at(size_t(indexPath.row));
  // The red dot is always passed as hidden.
  cell->loadCellWithImageName(row.icon, row.title, false);
  return cell;
}

void Left_ViewController::didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
  // This guard protects both menuRows().at and targetForRow from a bad row.
  if (indexPath.row < 0 || indexPath.row >= kRowCount) return;
  // Only rows 3 to 5 log their title.
  if (indexPath.row >= 3) kit::log(menuRows().at(size_t(indexPath.row)).title);
  openFromDrawer(targetForRow(indexPath.row));
}

void Left_ViewController::MyInfoBtnClick() { openFromDrawer(Routing::Target{Routing::Route::Profile, {}}); }

void Left_ViewController::openFromDrawer(const Routing::Target& target) {
  // If the menu is not inside a drawer, the tap does nothing.
  const auto drawer = kit::DrawerController::of(*this);
  if (!drawer) return;
  // Null when the centre controller is not a navigation controller; it is handed on unchanged.
  const auto centre = std::dynamic_pointer_cast<kit::NavigationController>(drawer->centerViewController());
  // Pushed at once: the drawer slides away from the screen already in place.
  Routing::sharedInstance().push(centre, target, false);
  drawer->closeDrawer(true);
}

void Left_ViewController::scrollViewDidScroll(kit::ScrollView& scrollView) {
  const double y = scrollView.contentOffset().y;
  const double width = screenWidth() - kDrawerInset;
  // Back at rest (the last pulled offset may have been a hair above 0): the header's own size.
  const double pulled = std::min(y, 0.0);
  _image->setFrame(kit::Rect(pulled * 0.5, pulled, width - pulled, headerHeight() - pulled));
}
