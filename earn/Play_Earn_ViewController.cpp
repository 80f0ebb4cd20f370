/*
 * Builds the play home screen. One PlayHome request fills playHomeModel_, and a plain
 * three-section table reads it on every callback. Section 0 is the invitation row, sized and
 * filled only while the profile's ios_status is non-zero. Sections 1 and 2 list the flowList and
 * followList tasks under tappable headers. Header taps, row taps and the bar button push the task
 * list, the gift or friend-binding screen, and the rules web page. reuestData allows only one
 * request at a time through isloading_, and both of its replies arrive through MainThread::bind
 * with a weak reference.
 */
#include "earn/Play_Earn_ViewController.h"

#include "Categories/UIColor_Common.h"
#include "base/Routing.h"
#include "core/profile/UserProfile.h"
#include "core/service/WebService.h"
#include "core/util/MainThread.h"
#include "earn/EarnTexts.h"
#include "earn/NewGiftViewController.h"
#include "earn/PalyEarnCell.h"
#include "earn/PalyEarnOneCell.h"
#include "earn/PlayFollowViewController.h"
#include "earn/SearchFriendViewController.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/ErrorTipsView.h"
#include "ui/Tip.h"

namespace {

// Parses a Latin-1 hex text such as "#464646" into a color via UIColor_Common.
kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

// This is read again at each call, so the row height, the cell and the tap handling each check the
// current status separately.
bool showsInvitation() { return UserProfile::sharedInstance().ios_status() != 0; }

}  // namespace

void Play_Earn_ViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(
      Routing::Route::PlayHome, [](const Routing::Params&) { return std::make_shared<Play_Earn_ViewController>(); });
}

std::weak_ptr<Play_Earn_ViewController> Play_Earn_ViewController::weakSelf() {
  return std::static_pointer_cast<Play_Earn_ViewController>(sharedController());
}

void Play_Earn_ViewController::initNav() {
  auto button = kit::Button::make(kit::Button::Type::Custom);
  button->setImage(kit::Image::named(QStringLiteral("playEarn_info")), kit::Normal);
  // The button takes the size of its image, and that size becomes the bar item's custom view size.
  button->sizeToFit();
  auto weak = weakSelf();
  // The capture is weak, so the bar button owned by this screen holds no strong reference back to
  // it.
  button->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->PlayRule();
  });
  navigationItem()->setRightBarButtonItem(kit::BarButtonItem::withCustomView(button));
}

void Play_Earn_ViewController::PlayRule() {
  Routing::Params params;
  // Without a model or a ruleUrl, the web page is pushed with an empty URL string.
  params.urlString = playHomeModel_ ? playHomeModel_->ruleUrl.value_or(QString()) : QString();
  params.enablePanGesture = true;
  Routing::sharedInstance().push(navigationController(), Routing::Target{Routing::Route::WebPage, params}, true);
}

void Play_Earn_ViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  initNav();
  // The table starts at the view's bounds and then follows the view's size through the
  // autoresizing mask.
  tableView_ = std::make_shared<kit::TableView>(view()->bounds());
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
  tableView_->setBackgroundColor(kit::Color::clearColor());
  const auto self = std::static_pointer_cast<Play_Earn_ViewController>(sharedController());
  tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  view()->addSubview(tableView_);
  tableView_->registerCell(PalyEarnCell::kReuseIdentifier, [] { return std::make_shared<PalyEarnCell>(); });
  tableView_->registerCell(PalyEarnOneCell::kReuseIdentifier, [] { return std::make_shared<PalyEarnOneCell>(); });
  // Data is requested once, when the view loads; appearing again does not refresh it.
  reuestData();
  showAppleStatement();
}

void Play_Earn_ViewController::reuestData() {
  // A second call while a request is pending returns at once. Both callbacks clear the flag, so
  // the error panel's retry can send a new request.
  if (isloading_) return;
  isloading_ = true;
  Tip::tipProgress(QStringLiteral(""), view());
  auto weak = weakSelf();
  WebService::sharedInstance().asyncRequetPlayHomeWithCmd(
      MainThread::bind(weak,
                       [](Play_Earn_ViewController& self, const PlayHomeModel& model) {
                         self.isloading_ = false;
                         Tip::tipHideOnView(self.view());
                         // The whole model is replaced and every section is reloaded from it.
                         self.playHomeModel_ = model;
                         ErrorTipsView::hideError_viewOnView(self.view());
                         self.tableView_->reloadData();
                       }),
      MainThread::bind(weak, [weak](Play_Earn_ViewController& self, const kit::Error& error) {
        self.isloading_ = false;
        Tip::tipError(error.description, self.view());
        // A failure is not an empty list: the network-error panel over the list (the rules
        // button stays), whose tap asks again.
        ErrorTipsView::show_errorView_when_netbug_onView(self.view(), [weak] {
          if (auto screen = weak.lock()) screen->reuestData();
        });
      }));
}

std::vector<FollowListModel> Play_Earn_ViewController::tasksOf(long section) const {
  if (!playHomeModel_) return {};
  // Section 1 maps to flowList and any other section to followList. Section 0 never reaches here,
  // because the row count, cell and selection code all handle it first.
  const auto& list = section == 1 ? playHomeModel_->flowList : playHomeModel_->followList;
  return list.value_or(std::vector<FollowListModel>());
}

long Play_Earn_ViewController::numberOfRows(kit::TableView& tableView, long section) {
  // Without a model, sections 1 and 2 are empty, while section 0 keeps its single row.
  return section == 0 ? 1 : long(tasksOf(section).size());
}

std::optional<double> Play_Earn_ViewController::heightForRow(kit::TableView& tableView,
                                                             const kit::IndexPath& indexPath) {
  // When the invitation is off, the row still exists but is 0 high, and the cell and tap code skip
  // it.
  if (indexPath.section == 0) return showsInvitation() ? kInvitationHeight : 0;
  return kTaskHeight;
}

std::shared_ptr<kit::TableViewCell> Play_Earn_ViewController::cellForRow(kit::TableView& tableView,
                                                                         const kit::IndexPath& indexPath) {
  if (indexPath.section == 0) {
    if (!showsInvitation()) {
      // A fresh, clear, empty cell is created rather than dequeued, since no cell is registered
      // for this case.
      auto empty = std::make_shared<kit::TableViewCell>();
      empty->setBackgroundColor(kit::Color::clearColor());
      return empty;
    }
    auto invitation =
        std::static_pointer_cast<PalyEarnOneCell>(tableView.dequeueReusableCell(PalyEarnOneCell::kReuseIdentifier));
    invitation->loadCell(playHomeModel_ ? playHomeModel_->awardTxt : std::nullopt);
    return invitation;
  }
  auto cell = std::static_pointer_cast<PalyEarnCell>(tableView.dequeueReusableCell(PalyEarnCell::kReuseIdentifier));
  const auto tasks = tasksOf(indexPath.section);
  // The row is checked against a fresh copy of the task list; an out-of-range row returns the
  // dequeued cell without loading it.
  if (indexPath.row < long(tasks.size())) cell->loadCell(tasks[std::size_t(indexPath.row)]);
  return cell;
}

// Section 0 has no header and a header height of 0; only sections 1 and 2 get the built header
// below.
std::shared_ptr<kit::View> Play_Earn_ViewController::viewForHeader(kit::TableView& tableView, long section) {
  if (section == 0) return nullptr;
  const double width = kit::Screen::main().bounds().width();
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, width, kHeaderHeight));
  header->setBackgroundColor(kit::Color::clearColor());
  // The tag ties the header to its section: 3333 + 1 = 3334 (kOrdersTag) and 3333 + 2 = 3335
  // (kFollowsTag), which ClickMore maps to kinds 3 and 4.
  header->setTag(kHeaderTagBase + section);
  header->setUserInteractionEnabled(true);
  auto weak = weakSelf();
  header->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& tap) {
    // Only a recognized tap whose view still exists acts, and the section is read from that view's
    // tag.
    if (tap.state() != kit::GestureRecognizer::Recognized || !tap.view()) return;
    if (auto self = weak.lock()) self->ClickMore(tap.view()->tag());
  }));
  // The white band spans y 4 to 41, so the divider line at y = 40 lies on its last point row.
  auto band = std::make_shared<kit::View>(kit::Rect(0, 4, width, 37));
  band->setBackgroundColor(kit::Color::whiteColor());
  header->addSubview(band);
  header->addSubview(std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("line"))));
  // The image view was added without a frame; it is the last subview, so its frame is set right
  // after adding it.
  header->subviews().back()->setFrame(kit::Rect(15, 40, width - 30, 1));
  auto title = std::make_shared<kit::Label>(kit::Rect(15, 14, width / 4, 20));
  title->setFont(kit::Font::systemFont(16));
  title->setTextColor(hex("#464646"));
  title->setText(section == 1 ? QStringLiteral("推荐订购") : QStringLiteral("推荐关注"));
  header->addSubview(title);
  // "更多" is only a label; the tap recognizer belongs to the whole header, so a tap anywhere on it
  // opens the list.
  auto more = std::make_shared<kit::Label>(kit::Rect(width - 60, 10, 60, 20));
  more->setFont(kit::Font::systemFont(14));
  more->setTextColor(hex("#BEBEBE"));
  more->setTextAlignment(kit::TextAlignment::Center);
  more->setText(QStringLiteral("更多"));
  header->addSubview(more);
  return header;
}

std::optional<double> Play_Earn_ViewController::heightForHeader(kit::TableView& tableView, long section) {
  return section == 0 ? 0 : kHeaderHeight;
}

void Play_Earn_ViewController::ClickMore(long tag) {
  qint64 doType = 0;
  // Any tag other than the two section tags does nothing.
  if (tag == kOrdersTag) {
    doType = 3;
  } else if (tag == kFollowsTag) {
    doType = 4;
  } else {
    return;
  }
  auto list = std::make_shared<PlayFollowViewController>();
  // The kind is set before the push, so the list loads that kind when it first appears.
  list->setDoType(doType);
  if (auto navigation = navigationController()) navigation->pushViewController(list, true);
}

void Play_Earn_ViewController::didSelectRow(kit::TableView& tableView, const kit::IndexPath& indexPath) {
  // The selection highlight is cleared before anything else, even if nothing is pushed afterwards.
  tableView.deselectRow(indexPath, true);
  const auto navigation = navigationController();
  if (!navigation) return;
  if (indexPath.section == 0) {
    // A tap on the hidden, 0-high invitation row does nothing.
    if (!showsInvitation()) return;
    auto gift = std::make_shared<NewGiftViewController>();
    gift->setFromGift(playHomeModel_ ? playHomeModel_->awardTxt : std::nullopt);
    // The gift screen gets the home's award text and toGift, or nothing for each when there is no
    // model yet.
    gift->setToGift(playHomeModel_ ? playHomeModel_->toGift : std::nullopt);
    gift->setIsFromShareView(false);
    navigation->pushViewController(gift, true);
    return;
  }
  const auto tasks = tasksOf(indexPath.section);
  // The task list is copied again and the row bounds-checked, so a tap during a reload cannot
  // index past the end.
  if (indexPath.row >= long(tasks.size())) return;
  auto binding = std::make_shared<SearchFriendViewController>();
  binding->setFollowModel(tasks[std::size_t(indexPath.row)]);
  navigation->pushViewController(binding, true);
}
