// The home screen's views and the taps that open the other screens.
#include "Categories/DesignScale.h"
#include "Categories/UIButton_SSEdgeInsets.h"
#include "Categories/UIColor_Common.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "shell/HomeRingView.h"
#include "shell/Home_ViewController.h"

namespace {

using DesignScale::scaled;

// Reads the main screen's size on every call, so the whole layout follows the screen and not the
// view's bounds at the time it is built.
double W() { return kit::Screen::main().size().width; }
double H() { return kit::Screen::main().size().height; }

// The top area (the ring over the background picture): taller on wider screens.
double topAreaHeight(double width) { return scaled(248, width) + (width / DesignScale::kDesignWidth - 1) * 64; }

std::shared_ptr<kit::View> line(const kit::Rect& frame) {
  auto view = std::make_shared<kit::View>(frame);
  view->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#EEEEEE")));
  return view;
}

// Builds a label with its text, system font size and colour, so each caller only adds alignment or
// fitting.
std::shared_ptr<kit::Label> label(const kit::Rect& frame, const QString& text, double size, const kit::Color& colour) {
  auto view = std::make_shared<kit::Label>(frame);
  view->setText(text);
  view->setFont(kit::Font::systemFont(size));
  view->setTextColor(colour);
  return view;
}

// The texts are UTF-8 and read with fromUtf8; the icon is an image name read with fromLatin1.
struct Block {
  const char* title;
  const char* subtitle;
  const char* icon;
};

// Block i: 0 top left, 1 bottom left, 2 top right, 3 bottom right.
constexpr Block kBlocks[4] = {
    {"加流量", "流量快到碗里来", "Home_plus"},
    {"兑流量", "化智慧豆为流量", "Home_dui"},
    {"淘流量", "能赚一点是一点", "Home_tao"},
    {"流量券", "释放你的流量券", "Home_ticket"},
};

// One bottom bar entry: its title and the image names for the normal and highlighted states.
struct BarButton {
  const char* title;
  const char* normal;
  const char* highlighted;
};

// The message button (1) takes its images by the badge rule instead.
constexpr BarButton kBarButtons[4] = {
    {"福利", "Home_ Folies_1", "Home_ Folies_2"},
    {"消息", "Home_msg_1", "Home_msg_2"},
    {"分享", "Home_share_1", "Home_share_2"},
    {"玩赚", "Home_play_1", "Home_play_2"},
};

// Parameters carrying only the discount type: entry block 2 passes 1 and bar button 0 passes 0, so
// both open the same Discounts route with different types.
Routing::Params discounts(qint64 agioType) {
  Routing::Params params;
  params.agioType = agioType;
  return params;
}

}  // namespace

// ---- Navigation bar ----

void Home_ViewController::initNav() {
  // Every tap handler holds the screen weakly, so buttons never keep it alive, and a tap after it
  // has gone does nothing.
  std::weak_ptr<Home_ViewController> weak = sharedHome();
  navigationItem()->setLeftBarButtonItem(kit::DrawerController::menuBarButtonItem([weak](kit::BarButtonItem&) {
                                           if (auto self = weak.lock()) self->leftDrawerButtonPress();
                                         }),
                                         true);

  // A 26 × 26 custom button whose tap opens the daily sign-in screen; its two images swap on
  // press.
  auto signIn = std::make_shared<kit::Button>(kit::Rect(0, 0, 26, 26));
  signIn->setBackgroundImage(kit::Image::named(QStringLiteral("Home_reg_1")), kit::Normal);
  signIn->setBackgroundImage(kit::Image::named(QStringLiteral("Home_reg_2")), kit::Highlighted);
  signIn->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->clickRightItem();
  });
  navigationItem()->setRightBarButtonItem(kit::BarButtonItem::withCustomView(signIn));
}

// ---- The page ----

std::shared_ptr<kit::ScrollView> Home_ViewController::scroollView() {
  // Made on the first call, filling the view and resizing with it; later calls return the same
  // page. The view must already exist.
  if (!scroollView_) {
    scroollView_ = std::make_shared<kit::ScrollView>(view()->bounds());
    scroollView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    view()->addSubview(scroollView_);
  }
  return scroollView_;
}

// The order matters: each area's frame is set before the builders run, because buildTickerRow
// reads the ticker row's height and the image view takes the top area's bounds.
void Home_ViewController::creatMain() {
  const double width = W();
  const auto page = scroollView();

  mainBGView_ = std::make_shared<kit::View>();
  baobaoBGView_ = std::make_shared<kit::View>();
  SortEnterBG_ = std::make_shared<kit::View>();
  page->addSubview(mainBGView_);
  page->addSubview(baobaoBGView_);
  page->addSubview(SortEnterBG_);
  const double topHeight = topAreaHeight(width);
  mainBGView_->setFrame(kit::Rect(0, 0, width, topHeight));
  // The ticker row sits scaled(5) below the top area, and the entry blocks another scaled(5) below
  // the row's bottom edge.
  baobaoBGView_->setFrame(kit::Rect(0, topHeight + scaled(5), width, scaled(42)));
  baobaoBGView_->setBackgroundColor(kit::Color::whiteColor());
  SortEnterBG_->setFrame(kit::Rect(0, baobaoBGView_->frame().maxY() + scaled(5), width, scaled(150)));
  SortEnterBG_->setBackgroundColor(kit::Color::whiteColor());

  BGImage_ = std::make_shared<kit::ImageView>(mainBGView_->bounds());
  BGImage_->setImage(kit::Image::named(QStringLiteral("Home_bg")));
  mainBGView_->addSubview(BGImage_);
  // creatCircleProgress makes a new container every call and overwrites the ring and label fields,
  // so calling it again leaves the screen's fields pointing at the newest copy.
  mainBGView_->addSubview(creatCircleProgress());

  buildTickerRow();
  buildEntryBlocks();
}

void Home_ViewController::buildTickerRow() {
  const double width = W();
  // scaled(42) from creatMain; the icon and the separator are centred vertically in it.
  const double rowHeight = baobaoBGView_->frame().height();
  const double iconHeight = scaled(20);
  auto icon = std::make_shared<kit::ImageView>(kit::Rect(15, (rowHeight - iconHeight) / 2, 80, iconHeight));
  icon->setImage(kit::Image::named(QStringLiteral("Home_baobao")));
  baobaoBGView_->addSubview(icon);
  const auto separator = line(kit::Rect(icon->frame().maxX() + 10, (rowHeight - iconHeight) / 2, 1, iconHeight));
  baobaoBGView_->addSubview(separator);

  // The icon ends at 15 + 80 = 95, the separator starts 10 later at 105 and ends at 106, so the
  // ticker is width − 15 − 106 = width − 121 wide, the width the ticker code uses for its lines.
  const double left = separator->frame().maxX();
  // Exactly one line high (kTickerLineHeight) and paged, so each page shows one whole line; taps
  // stay off until the ticker is filled with entries.
  actScrollView_ = std::make_shared<kit::ScrollView>(
      kit::Rect(left, (rowHeight - kTickerLineHeight) / 2, width - 15 - left, kTickerLineHeight));
  actScrollView_->setBackgroundColor(kit::Color::whiteColor());
  actScrollView_->setPagingEnabled(true);
  actScrollView_->setShowsVerticalScrollIndicator(false);
  actScrollView_->setShowsHorizontalScrollIndicator(false);
  actScrollView_->setUserInteractionEnabled(false);
  baobaoBGView_->addSubview(actScrollView_);
}

void Home_ViewController::buildEntryBlocks() {
  const double width = W();
  const double blockWidth = width / 2;
  const double blockHeight = scaled(75);
  // One vertical and one horizontal divider split the 150-high area into four blocks; the −0.5
  // centres each 1-point line on the boundary.
  SortEnterBG_->addSubview(line(kit::Rect(width / 2 - 0.5, 0, 1, scaled(150))));
  SortEnterBG_->addSubview(line(kit::Rect(0, blockHeight - 0.5, width, 1)));

  std::weak_ptr<Home_ViewController> weak = sharedHome();
  for (int i = 0; i < 4; ++i) {
    // Column i / 2, row i % 2: i = 1 gives (0, blockHeight), the bottom left, and i = 2 gives
    // (blockWidth, 0), the top right, matching the order of kBlocks.
    const kit::Rect frame((i / 2) * blockWidth, (i % 2) * blockHeight, blockWidth, blockHeight);
    const Block& block = kBlocks[i];
    auto icon = std::make_shared<kit::ImageView>(kit::Rect(frame.x() + 25, frame.y() + 22, scaled(30), scaled(30)));
    icon->setImage(kit::Image::named(QString::fromLatin1(block.icon)));
    SortEnterBG_->addSubview(icon);
    const double textLeft = icon->frame().maxX() + 10;
    auto title = label(kit::Rect(textLeft, frame.y() + 17, scaled(100), scaled(20)), QString::fromUtf8(block.title), 14,
                       UIColor_Common::colorFromHexString(QStringLiteral("#464646")));
    SortEnterBG_->addSubview(title);
    SortEnterBG_->addSubview(label(kit::Rect(textLeft, title->frame().maxY(), scaled(100), scaled(20)),
                                   QString::fromUtf8(block.subtitle), 10,
                                   UIColor_Common::colorFromHexString(QStringLiteral("#939393"))));
    // A clear button over the whole block, added last so that it is on top and takes the taps.
    auto button = std::make_shared<kit::Button>(frame);
    // Tags 90000 to 90003, which blockBtnClick maps back to the block.
    button->setTag(kBlockTagBase + i);
    button->addTarget(kit::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = weak.lock()) self->blockBtnClick(sender);
    });
    SortEnterBG_->addSubview(button);
  }
}

// ---- Bottom bar ----

void Home_ViewController::creatBaseBar() {
  const double width = W();
  const double barHeight = scaled(49);
  // The separator and the bar are placed from the screen height, not the page, and stay outside
  // the scrolling page, so the bar stays put while the page scrolls.
  view()->addSubview(line(kit::Rect(0, H() - scaled(50) - 64, width, 0.5)));
  baseBar_ = std::make_shared<kit::View>(kit::Rect(0, H() - barHeight - 64, width, barHeight));
  baseBar_->setBackgroundColor(kit::Color::whiteColor());
  view()->addSubview(baseBar_);

  std::weak_ptr<Home_ViewController> weak = sharedHome();
  for (int i = 0; i < 4; ++i) {
    const BarButton& entry = kBarButtons[i];
    auto button = std::make_shared<kit::Button>(kit::Rect(i * width / 4, 0, width / 4, barHeight));
    // Tags 10000 to 10003; button 1 gets 10001, kMessageButtonTag.
    button->setTag(kBarTagBase + i);
    button->setBackgroundColor(kit::Color::whiteColor());
    button->setImage(kit::Image::named(QString::fromLatin1(entry.normal)), kit::Normal);
    button->setImage(kit::Image::named(QString::fromLatin1(entry.highlighted)), kit::Highlighted);
    button->setTitle(QString::fromUtf8(entry.title), kit::Normal);
    button->setTitleColor(kit::Color::grayColor(), kit::Normal);
    button->setFont(kit::Font::systemFont(12));
    button->titleLabel()->setTextAlignment(kit::TextAlignment::Center);
    // Called after the image and the title are set, since it arranges the two as they are.
    UIButton_SSEdgeInsets::setImageUpTitleDownWithSpacing(*button, 2);
    button->addTarget(kit::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = weak.lock()) self->btnClick(sender);
    });
    baseBar_->addSubview(button);
  }
  // Already when it is made, the message button shows whether something is unread.
  showMsgRedPoint();
}

// ---- The ring area ----

std::shared_ptr<kit::View> Home_ViewController::creatCircleProgress() {
  const double width = W();
  const kit::Color light = UIColor_Common::colorFromHexString(QStringLiteral("#6DCAF7"));
  auto area = std::make_shared<kit::View>(kit::Rect(0, 0, width, topAreaHeight(width)));
  area->setBackgroundColor(kit::Color::clearColor());

  area->addSubview(label(kit::Rect(10, 10, width / 2, 20), QStringLiteral("国内/省内/本地"), 16, light));

  // The bean icon sits 20 from the right edge, vertically centred on the 20-high label row.
  auto bean = std::make_shared<kit::ImageView>(kit::Rect(width - 20, 10 + scaled(10) / 2, scaled(8), scaled(10)));
  bean->setImage(kit::Image::named(QStringLiteral("Home_dou")));
  area->addSubview(bean);

  doudouLab_ = std::make_shared<kit::Label>(kit::Rect(width - 100, 10, 100, 20));
  // Any number of lines with word wrap, so the label can grow when placeBeanLabel measures a
  // longer text.
  doudouLab_->setNumberOfLines(0);
  doudouLab_->setLineBreakMode(kit::LineBreakMode::WordWrap);
  // Measured in the label's first font, then given its own.
  placeBeanLabel(*doudouLab_, QStringLiteral("智慧豆:0"), width);
  doudouLab_->setFont(kit::Font::systemFont(16));
  doudouLab_->setTextColor(light);
  area->addSubview(doudouLab_);

  // The ring's value is the share of the plan used (as is the data label's "used/total"), so its
  // caption says "used".
  auto used = label(kit::Rect((width - 80) / 2, scaled(60), 80, scaled(40)), QStringLiteral("已用"), 18,
                    kit::Color::whiteColor());
  used->setTextAlignment(kit::TextAlignment::Center);
  area->addSubview(used);

  // As wide as the inside of the ring allows at that height, so that figures of five digits show
  // whole at the label's size; longer ones shrink rather than lose their end.
  const double flowWidth = scaled(120);
  FlowLab_ =
      label(kit::Rect((width - flowWidth) / 2, scaled(145), flowWidth, scaled(40)), QStringLiteral("0M/0M"), 14, light);
  FlowLab_->setTextAlignment(kit::TextAlignment::Center);
  FlowLab_->setAdjustsFontSizeToFitWidth(true);
  FlowLab_->setMinimumScaleFactor(0.5);
  area->addSubview(FlowLab_);

  // The ring is scaled(180) square and centred horizontally; its maximum of 100 matches
  // ringValueFor's range of 0 to 100.
  const double ringSize = scaled(180);
  progressBar_ = std::make_shared<HomeRingView>(kit::Rect((width - ringSize) / 2, scaled(35), ringSize, ringSize));
  progressBar_->setEmptyLineColor(kit::Color::whiteColor());
  progressBar_->setEmptyLineWidth(scaled(10));
  progressBar_->setProgressColor(kit::Color::fromRGBA(27 / 255.0, 133 / 255.0, 195 / 255.0));
  progressBar_->setProgressLineWidth(scaled(10));
  progressBar_->setProgressAngle(75);
  progressBar_->setMaxValue(100);
  progressBar_->setValueFont(QStringLiteral("HelveticaNeue-Thin"), 60, 22);
  progressBar_->setUnitString(QStringLiteral("%"));
  progressBar_->setFontColor(kit::Color::whiteColor());
  progressBar_->setShowValueString(true);
  area->addSubview(progressBar_);

  // A thin outer ring scaled(215) across, centred on the inner ring's centre, with 1-point lines
  // and no value text.
  const double outerSize = scaled(215);
  const kit::Point centre = progressBar_->frame().center();
  progressLine_ = std::make_shared<HomeRingView>(
      kit::Rect(centre.x - outerSize / 2, centre.y - outerSize / 2, outerSize, outerSize));
  progressLine_->setEmptyLineColor(kit::Color::fromRGBA(102 / 255.0, 200 / 255.0, 244 / 255.0));
  progressLine_->setEmptyLineWidth(1);
  progressLine_->setProgressLineWidth(1);
  progressLine_->setProgressAngle(75);
  progressLine_->setShowValueString(false);
  area->addSubview(progressLine_);

  std::weak_ptr<Home_ViewController> weak = sharedHome();
  // Covers the outer ring's frame, which is larger than the inner one, and is added after both
  // rings, so a tap anywhere on them opens the usage detail.
  auto ringButton = std::make_shared<kit::Button>(progressLine_->frame());
  ringButton->setBackgroundColor(kit::Color::clearColor());
  ringButton->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->flowdatailBtn();
  });
  area->addSubview(ringButton);

  // Centred under the ring with rounded corners and a light border; clipping keeps the background
  // inside the corners.
  auto reload = std::make_shared<kit::Button>(kit::Rect((width - 140) / 2, scaled(205), 140, scaled(30)));
  reload->setTitle(QStringLiteral("流量校准"), kit::Normal);
  reload->setTitleColor(kit::Color::whiteColor(), kit::Normal);
  reload->setFont(kit::Font::systemFont(14));
  reload->layer()->setCornerRadius(scaled(15));
  reload->setClipsToBounds(true);
  reload->layer()->setBorderWidth(1);
  reload->layer()->setBorderColor(light);
  reload->addTarget(kit::TouchUpInside, [weak](kit::Control& sender) {
    if (auto self = weak.lock()) self->FlowDetailBtn(sender);
  });
  area->addSubview(reload);
  return area;
}

void Home_ViewController::CircularProgressanimate() {
  // Does nothing before the ring area has been built.
  if (!progressBar_) return;
  progressBar_->setValueAnimateWithDuration(100 - progressBar_->value(), kSweepSeconds);
}

// The sender is not used; the reload is the same home request as on load.
void Home_ViewController::FlowDetailBtn(kit::Control&) { request(); }

void Home_ViewController::flowdatailBtn() { pushRoute(Routing::Route::UsageDetail); }

// ---- Taps that open screens ----

void Home_ViewController::leftDrawerButtonPress() {
  // Does nothing while the screen is not inside a drawer container.
  if (const auto drawer = drawerController()) drawer->toggleDrawerSide(kit::DrawerSide::Left, true);
}

void Home_ViewController::clickRightItem() { pushRoute(Routing::Route::DailySignIn); }

void Home_ViewController::blockBtnClick(kit::Control& sender) {
  // Tags from anything other than the four blocks fall through to the default and are ignored.
  switch (sender.tag()) {
    case kBlockTagBase + 0:
      kit::log(QStringLiteral("加流量"));
      pushRoute(Routing::Route::TopUpEntry);
      break;
    case kBlockTagBase + 1:
      kit::log(QStringLiteral("兑流量"));
      pushRoute(Routing::Route::Exchange);
      break;
    // Unlike the other three blocks, this one logs nothing before opening its route.
    case kBlockTagBase + 2: pushRoute(Routing::Route::Discounts, discounts(1)); break;
    case kBlockTagBase + 3:
      kit::log(QStringLiteral("流量券"));
      pushRoute(Routing::Route::Coupons);
      break;
    default: break;
  }
}

// Dispatches the four bottom bar buttons by tag; any other tag does nothing.
void Home_ViewController::btnClick(kit::Control& sender) {
  switch (sender.tag()) {
    case kBarTagBase + 0: pushRoute(Routing::Route::Discounts, discounts(0)); break;
    // The same Messages route a push banner's tap opens when the message centre is not already on
    // top.
    case kBarTagBase + 1: pushRoute(Routing::Route::Messages); break;
    case kBarTagBase + 2: pushRoute(Routing::Route::ShareList); break;
    case kBarTagBase + 3: pushRoute(Routing::Route::PlayHome); break;
    default: break;
  }
}
