// Pictures of the second half of the interface components in their main states, written to the
// build folder (gallery/widgets_*.png) for people to look at. Each picture is checked, on the
// image in memory, where it must show something.

#include <QColor>
#include <QDir>
#include <QImage>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "Categories/UIColor_Common.h"
#include "Categories/UILabel_Html.h"
#include "Categories/UITextField_InputCheck.h"
#include "Categories/UIView_BackgroundImage.h"
#include "Categories/UIView_Loading.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/ImageContext.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockTest.h"
#include "ui/AutoContentLabel.h"
#include "ui/CommicView.h"
#include "ui/CustomAlertController.h"
#include "ui/CustomAlertView.h"
#include "ui/CustomNoFriendPopShowView.h"
#include "ui/DLCollectionViewGridLayout.h"
#include "ui/DLTagsView.h"
#include "ui/GeneralPopAnimator.h"
#include "ui/GuessLikeView.h"
#include "ui/LHCustomModalTransition.h"
#include "ui/LinePopProgressView.h"
#include "ui/LoadMoreCell.h"
#include "ui/LoadingShrimmerView.h"
#include "ui/MHDatePicker.h"
#include "ui/MHSelectPickerView.h"
#include "ui/MyKeyboardManager.h"
#include "ui/NoDataView.h"
#include "ui/PullDownMenuView.h"
#include "ui/SlidePopMenuView.h"
#include "ui/led_jishu.h"
#include "ui/wendu_yuan2.h"

namespace {

// Pictures go into a gallery folder under the build directory set at compile time. The trailing
// slash lets shoot() append a file name directly.
const QString kGallery = QStringLiteral(FLOW_BINARY_DIR "/gallery/");

// Turns a hex string such as "#FBFBFB" into a kit colour through UIColor_Common. qhex gives the
// same colour as a QColor so it can be compared with pixels read from a QImage.
kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }
QColor qhex(const char* text) { return hex(text).toQColor(); }

// Point coordinates are doubled because every picture is rendered at scale 2. The int() cast
// truncates, so point (187.5, 40) reads pixel (375, 80). The pixel is unpremultiplied first so a
// translucent pixel compares by its real colour, not its premultiplied one.
QColor colorAt(const QImage& image, kit::Point point) {
  return QColor::fromRgba(qUnpremultiply(image.pixel(int(point.x * 2), int(point.y * 2))));
}

// Compares red, green and blue only; alpha is ignored. Each channel must be within the tolerance,
// inclusive. For example, (80, 70, 75) is near (75, 75, 75) at tolerance 8 but not at tolerance 4.
bool near(const QColor& a, const QColor& b, int tolerance = 10) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels near a colour in a rectangle (points) of a picture drawn at scale 2.
int pixelsNear(const QImage& image, const kit::Rect& rect, const QColor& color, int tolerance = 12) {
  // Point edges are doubled and truncated, and the ranges are clamped to the image. A rectangle
  // that runs off the picture counts only its visible pixels, and one entirely outside counts 0.
  // Example: Rect(0, 64, 375, 6) scans rows 128 to 139 and columns 0 to 749, which is 12 × 750 =
  // 9000 pixels.
  int n = 0;
  for (int y = std::max(0, int(rect.minY() * 2)); y < std::min(image.height(), int(rect.maxY() * 2)); ++y) {
    for (int x = std::max(0, int(rect.minX() * 2)); x < std::min(image.width(), int(rect.maxX() * 2)); ++x) {
      // near() returns a bool, so each pixel adds 0 or 1.
      n += near(QColor::fromRgba(qUnpremultiply(image.pixel(x, y))), color, tolerance);
    }
  }
  return n;
}

// Pixels in a rectangle (points) that pass a test.
int pixelsWhere(const QImage& image, const kit::Rect& rect, const std::function<bool(const QColor&)>& test) {
  // Scans and clamps exactly like pixelsNear, but counts pixels that pass any predicate. The
  // checks use this when they care about lightness or one channel rather than a single target
  // colour.
  int n = 0;
  for (int y = std::max(0, int(rect.minY() * 2)); y < std::min(image.height(), int(rect.maxY() * 2)); ++y) {
    for (int x = std::max(0, int(rect.minX() * 2)); x < std::min(image.width(), int(rect.maxX() * 2)); ++x) {
      n += test(QColor::fromRgba(qUnpremultiply(image.pixel(x, y))));
    }
  }
  return n;
}

// Converts the view's own bounds with a null target view. Callers then pass the result straight to
// colorAt and pixelsNear as picture coordinates.
kit::Rect onScreen(const kit::View& view) { return view.convertRect(view.bounds(), nullptr); }

// What the window shows, written under the name, answered as drawn (scale 2).
QImage shoot(const kit::testing::Driver& driver, const QString& name) {
  // mkpath also succeeds when the folder already exists. A failed save is only an EXPECT, so the
  // test still runs its pixel checks on the in-memory image.
  QDir().mkpath(kGallery);
  const QImage image = driver.render(2);
  EXPECT_TRUE(image.save(kGallery + name));
  // 750 × 1334 is the 375 × 667 point window at scale 2. Every point coordinate in the checks
  // assumes this size.
  EXPECT_EQ(image.size(), QSize(750, 1334));
  return image;
}

// Adds a small grey label to parent to name what a picture shows. The label is returned, but the
// tests here ignore it.
std::shared_ptr<kit::Label> caption(const std::shared_ptr<kit::View>& parent, kit::Rect frame, const QString& text) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setFont(kit::Font::systemFont(11));
  label->setTextColor(hex("#929292"));
  label->setText(text);
  parent->addSubview(label);
  return label;
}

// Makes a two-band test image at scale 1. The first fill covers the whole image; the second
// repaints the bottom 35%. For a 300 × 400 swatch, rows 0 to 260 keep the top colour and rows 260
// to 400 take the bottom one.
kit::Image swatch(kit::Size size, const char* top, const char* bottom) {
  kit::ImageContext context(size, true, 1);
  context.context().fillRect(kit::Rect(kit::Point(), size), hex(top));
  context.context().fillRect(kit::Rect(0, size.height * 0.65, size.width, size.height * 0.35), hex(bottom));
  return context.image();
}

// Each test gets a fresh driver and a fresh ViewController as the window's root. Tests move time
// forward only through driver.advance, idle and settle before taking a picture.
class WidgetsGallery : public flowtest::VirtualClockTest {
protected:
  // The two popups come from sharedInstance(), so they are taken off whatever view holds them. The
  // alert's countdown timer, if one exists, is invalidated. Both happen before the base teardown,
  // so nothing one test showed or scheduled is still on screen or running in the next.
  void TearDown() override {
    for (const auto& view : std::vector<std::shared_ptr<PopupCardView>>{CustomAlertView::sharedInstance(),
                                                                        CustomNoFriendPopShowView::sharedInstance()}) {
      view->removeFromSuperview();
    }
    if (auto timer = CustomAlertView::sharedInstance()->countTimer()) timer->invalidate();
    VirtualClockTest::TearDown();
  }
  kit::testing::Driver driver;
  // Created with each fixture object and made the root in SetUp; root() hands out its view.
  std::shared_ptr<kit::ViewController> screen = std::make_shared<kit::ViewController>();
  // The base class is set up first, then the root is installed. The #FBFBFB background is the
  // "screen" colour that several checks expect beside popups.
  void SetUp() override {
    VirtualClockTest::SetUp();
    driver.setRootViewController(screen);
    screen->view()->setBackgroundColor(hex("#FBFBFB"));
  }
  // Returns a reference into screen, valid as long as the fixture lives.
  [[nodiscard]] const std::shared_ptr<kit::View>& root() const { return screen->view(); }
};

// A countdown alert built with a count of 5 and no buttons. One second after show(), the bar is
// expected to still read the starting count.
TEST_F(WidgetsGallery, CountdownAlert) {
  caption(root(), kit::Rect(10, 30, 340, 16), QStringLiteral("倒计时提示卡 · 弹入"));
  auto alert =
      CustomAlertView::initWithTitle(QStringLiteral("今日的签到奖励已发放，稍后将自动返回首页。"), 5, {}, nullptr);
  alert->show();
  // Lets the show animation run before the picture is taken.
  driver.advance(1.0);
  const QImage image = shoot(driver, QStringLiteral("widgets_alert_countdown.png"));
  // The window is dimmed (black at 0.7 over the light screen).
  EXPECT_TRUE(near(colorAt(image, kit::Point(5, 660)), QColor(75, 75, 75), 8));
  const kit::Rect card = onScreen(*alert->backView());
  // The card's white face, the mascot's orange, the orange bar with its white count text.
  EXPECT_TRUE(near(colorAt(image, kit::Point(card.minX() + 20, card.minY() + 30)), Qt::white, 6));
  // Offsets are points from the card's corner. An 85 × 56 point area is 170 × 112 pixels, of which
  // at least 200 must be near the mascot's orange.
  EXPECT_GT(pixelsNear(image, kit::Rect(card.minX() + 89.5, card.minY() + 12, 85, 56), qhex("#FF9F2E"), 20), 200);
  const kit::Rect bar = onScreen(*alert->countLB());
  // The bar must be mostly orange (over 2000 pixels) yet still hold some near-white pixels (over
  // 80, at a loose tolerance of 40) where its text is drawn.
  EXPECT_GT(pixelsNear(image, bar, qhex("#FF8A1F"), 20), 2000);
  EXPECT_GT(pixelsNear(image, bar, Qt::white, 40), 80);
  EXPECT_EQ(alert->countLB()->text(), QStringLiteral("5秒后返回首页"));
}

// A titled alert with two messages, a close title and two buttons, shown with the DropDown style
// instead of the default.
TEST_F(WidgetsGallery, MessageAlertWithTwoButtons) {
  auto alert = CustomAlertView::initWithTitle(
      QStringLiteral("领取成功"), QStringLiteral("恭喜您获得以下奖励："),
      {QStringLiteral("100M 全国流量，当月有效"), QStringLiteral("50 智慧豆，可兑换流量包")}, nullptr,
      QStringLiteral("关闭"), {QStringLiteral("知道了"), QStringLiteral("去看看")});
  alert->setStyle(PopupCardView::DropDown);
  alert->show();
  driver.advance(1.0);
  const QImage image = shoot(driver, QStringLiteral("widgets_alert_message.png"));
  const kit::Rect card = onScreen(*alert->backView());
  // Title row white, the close button's grey cross at the top right, the bar behind the buttons.
  EXPECT_TRUE(near(colorAt(image, kit::Point(card.minX() + 12, card.minY() + 12)), Qt::white, 6));
  // A 39-point square in the card's top-right area, checked loosely (tolerance 30) for the cross's
  // grey.
  EXPECT_GT(pixelsNear(image, kit::Rect(card.minX() + 221, card.minY() + 4, 39, 39), QColor(138, 138, 138), 30), 10);
  // Counted in the bottom 40 points of the card, the bar behind the two buttons.
  EXPECT_GT(pixelsNear(image, kit::Rect(card.minX() + 10, card.maxY() - 40, 244, 30), qhex("#FF8A1F"), 20), 3000);
  // The bullet dots: orange specks at x 15 to 20 beside each message.
  EXPECT_GT(pixelsNear(image, kit::Rect(card.minX() + 14, card.minY() + 60, 8, 60), qhex("#FF8A1F"), 40), 10);
  // isShowing checks that the text is visible on screen, not only that it exists.
  EXPECT_TRUE(driver.isShowing(QStringLiteral("去看看")));
  EXPECT_TRUE(driver.isShowing(QStringLiteral("100M 全国流量，当月有效")));
}

// Shown with the SlideFromBottom style; after one second the card must have come to rest.
TEST_F(WidgetsGallery, FriendPopup) {
  auto popup =
      CustomNoFriendPopShowView::initWithTitle(QString(), QStringLiteral("还没有好友，邀请好友一起赚流量"), {},
                                               QString(), {QStringLiteral("去邀请"), QStringLiteral("以后再说")});
  popup->setStyle(PopupCardView::SlideFromBottom);
  popup->show();
  driver.advance(1.0);
  const QImage image = shoot(driver, QStringLiteral("widgets_friend_popup.png"));
  const kit::Rect card = onScreen(*popup->backView());
  // The card is centred in the 375 × 667 window: (375 − 246) / 2 = 64.5 and (667 − 150) / 2 =
  // 258.5.
  EXPECT_EQ(card, kit::Rect(64.5, 258.5, 246, 150));
  // The card's cream face, then the blue and orange buttons that hang below it on a tall screen.
  EXPECT_TRUE(near(colorAt(image, kit::Point(card.minX() + 60, card.minY() + 20)), qhex("#FFF8EC"), 6));
  // 200 points below the card's top lies outside its 150-point height, which is where the two
  // buttons are expected.
  EXPECT_TRUE(near(colorAt(image, kit::Point(card.minX() + 10, card.minY() + 200)), qhex("#12B7F5"), 6));
  EXPECT_TRUE(near(colorAt(image, kit::Point(card.minX() + 240, card.minY() + 200)), qhex("#FF8A1F"), 6));
  EXPECT_TRUE(driver.isShowing(QStringLiteral("还没有好友，邀请好友一起赚流量")));
}

// Data source for the grid test: one section of 9 items, and any other section is empty. Cells are
// dequeued by the "tile" identifier, and headers and footers by "band". Both must have been
// registered on the collection view beforehand.
class Tiles : public kit::CollectionViewDataSource {
public:
  long numberOfItems(kit::CollectionView&, long section) override { return section == 0 ? 9 : 0; }
  std::shared_ptr<kit::CollectionViewCell> cellForItem(kit::CollectionView& view, const kit::IndexPath& path) override {
    auto cell = view.dequeueReusableCell(QStringLiteral("tile"), path);
    static const char* colours[] = {"#12B7F5", "#FC8A04", "#4CD964"};
    // Colours cycle by item index mod 3, using the same table the grid check compares against.
    cell->contentView()->setBackgroundColor(hex(colours[path.item() % 3]));
    return cell;
  }
  std::shared_ptr<kit::CollectionReusableView> viewForSupplementaryElement(kit::CollectionView& view,
                                                                           const QString& kind,
                                                                           const kit::IndexPath& path) override {
    auto supplementary = view.dequeueReusableSupplementaryView(kind, QStringLiteral("band"), path);
    // Headers are dark grey and footers light grey, so the check can tell them apart.
    supplementary->setBackgroundColor(kind == kit::CollectionElementKindSectionHeader ? hex("#3A3A3A")
                                                                                      : hex("#DDDDDD"));
    return supplementary;
  }
};

// Lays out 9 tiles three to a row, with 12 × 10 margins, 8-point padding, a 44-point header and a
// 40-point footer. It then samples the middle of each tile, one gap, the header and the footer.
TEST_F(WidgetsGallery, GridLayout) {
  auto layout = std::make_shared<DLCollectionViewGridLayout>();
  layout->setNumberOfCellsPerRow(3);
  layout->setMarginSize(kit::Size(12, 10));
  layout->setPaddingSize(kit::Size(8, 8));
  layout->setHeaderSize(kit::Size(375, 44));
  layout->setFooterSize(kit::Size(375, 40));
  // Cell height follows the computed cell width: 111.67 wide gives 139.58 high.
  layout->setCalcCellHeight([](double width) { return width * 1.25; });
  auto tiles = std::make_shared<Tiles>();
  // The grid starts 20 points down, so every expected y below adds 20.
  auto grid = std::make_shared<kit::CollectionView>(kit::Rect(0, 20, 375, 647), layout);
  grid->setBackgroundColor(kit::Color::whiteColor());
  grid->registerCell(QStringLiteral("tile"), [] { return std::make_shared<kit::CollectionViewCell>(); });
  for (const auto& kind : {kit::CollectionElementKindSectionHeader, kit::CollectionElementKindSectionFooter}) {
    grid->registerSupplementaryView(kind, QStringLiteral("band"),
                                    [] { return std::make_shared<kit::CollectionReusableView>(); });
  }
  grid->setDataSource(tiles);
  root()->addSubview(grid);
  // reloadData followed by layoutIfNeeded makes sure the cells exist and are placed before the
  // picture is rendered.
  grid->reloadData();
  grid->layoutIfNeeded();
  const QImage image = shoot(driver, QStringLiteral("widgets_grid.png"));
  // w = (375 - 24 - 16) / 3 = 111.67, h = 139.58; rows start at 44 + 10.
  const double w = (375 - 24 - 16) / 3.0;
  const double h = w * 1.25;
  for (int i = 0; i < 9; ++i) {
    // Column i % 3 and row i / 3. For i = 4: x = 12 + 119.67 + 55.83 = 187.5 and y = 74 + 147.58 +
    // 69.79 ≈ 291.4.
    const kit::Point middle(12 + (i % 3) * (w + 8) + w / 2, 20 + 54 + (i / 3) * (h + 8) + h / 2);
    static const char* colours[] = {"#12B7F5", "#FC8A04", "#4CD964"};
    EXPECT_TRUE(near(colorAt(image, middle), qhex(colours[i % 3]), 6)) << i;
  }
  // 12 + w + 4 ≈ 127.67 is the middle of the 8-point padding between the first two columns, where
  // the grid's white shows.
  EXPECT_TRUE(near(colorAt(image, kit::Point(12 + w + 4, 20 + 54 + h / 2)), Qt::white, 4));  // the gap
  EXPECT_TRUE(near(colorAt(image, kit::Point(180, 20 + 22)), qhex("#3A3A3A"), 4));           // header
  // 20 + 54 + 418.75 + 16 + 10 = 518.75: three rows, two paddings and the bottom margin. Sampling
  // 20 points lower lands inside the 40-point footer.
  const double footerTop = 20 + 54 + 3 * h + 2 * 8 + 10;
  EXPECT_TRUE(near(colorAt(image, kit::Point(180, footerTop + 20)), qhex("#DDDDDD"), 4));
}

// Seven pill-shaped tags in a 375-wide view, plus a pull-down menu whose arrow points at (290,
// 200).
TEST_F(WidgetsGallery, TagLabelsAndPullDownMenu) {
  caption(root(), kit::Rect(10, 24, 300, 16), QStringLiteral("胶囊标签(换行)"));
  auto tags = std::make_shared<DLTagsView>(kit::Rect(0, 40, 375, 120));
  tags->setTagFont(kit::Font::systemFont(14));
  tags->setTagColor(hex("#E14B4E"));
  tags->setBorderColor(hex("#E14B4E"));
  tags->setTagBackgroundColor(hex("#FFF3F3"));
  tags->setMargin(kit::EdgeInsets(10, 10, 10, 10));
  tags->setItemSpace(kit::Point(8, 8));
  // The preferred width equals the frame's 375, so the seven tags must wrap onto more than one
  // row.
  tags->setPreferredMaxLayoutWidth(375);
  tags->setTags({QStringLiteral("全国流量"), QStringLiteral("夜间包"), QStringLiteral("新用户专享"),
                 QStringLiteral("限时五折"), QStringLiteral("当月有效"), QStringLiteral("智慧豆兑换"),
                 QStringLiteral("签到有礼")});
  root()->addSubview(tags);
  // The second list gives one image name per item, matched by position.
  auto menu = PullDownMenuView::initWithPoint(
      kit::Point(290, 200), {QStringLiteral("扫一扫"), QStringLiteral("分享给好友"), QStringLiteral("帮助与反馈")},
      {QStringLiteral("del1"), QStringLiteral("del2"), QStringLiteral("del3")});
  menu->show();
  driver.settle();
  const QImage image = shoot(driver, QStringLiteral("widgets_tags_pulldown.png"));
  const kit::Rect first = onScreen(*tags->subviews().front());
  // A 2 × 6 point sliver on the first tag's left edge must pick up the border colour.
  EXPECT_GT(pixelsNear(image, kit::Rect(first.minX(), first.midY() - 3, 2, 6), qhex("#E14B4E"), 40), 3);
  EXPECT_TRUE(near(colorAt(image, kit::Point(first.midX(), first.minY() + 3)), qhex("#FFF3F3"), 8));
  // Two rows plus the item spacing and margins exceed twice a single tag's height; one row would
  // not.
  EXPECT_GT(tags->intrinsicContentSize().height, 2 * first.height());  // wrapped onto a second row
  // The bubble: light grey body, its grey outline, and the arrow tip reaching up to the point.
  const kit::Rect bubble = menu->frame();
  // A point just inside the bubble's bottom-left corner, expected to be the light grey body.
  EXPECT_TRUE(near(colorAt(image, kit::Point(bubble.minX() + 6, bubble.maxY() - 4)), QColor(245, 245, 245), 4));
  // A 4 × 7 point area centred on x = 290, just below y = 200, must hold some of the outline's
  // grey where the arrow tip is.
  EXPECT_GT(pixelsNear(image, kit::Rect(290 - 2, 201, 4, 7), QColor(200, 199, 204), 40), 2);
  // 15 points to the side of the arrow at the same height lies outside the bubble, so the
  // fixture's background shows.
  EXPECT_TRUE(near(colorAt(image, kit::Point(290 - 15, 204)), qhex("#FBFBFB"), 4));  // beside the arrow: the screen
  EXPECT_TRUE(driver.isShowing(QStringLiteral("分享给好友")));
}

// Two wendu_yuan2 gauges on a dark panel, one at 0.3 and one at 0.85 with a led_jishu attached and
// drawn. Below them is a GuessLikeView strip given three two-band pictures.
TEST_F(WidgetsGallery, DialGaugesAndGuessLikeStrip) {
  // The gauge's value arc is white: it is made for a dark panel.
  auto panel = std::make_shared<kit::View>(kit::Rect(0, 20, 375, 210));
  panel->setBackgroundColor(hex("#2A2A2A"));
  root()->addSubview(panel);
  caption(root(), kit::Rect(10, 24, 300, 16), QStringLiteral("表盘 · 30% 与 85%(带读数)"));
  auto low = std::make_shared<wendu_yuan2>(kit::Rect(15, 50, 160, 160));
  low->setZ(0.3f);
  root()->addSubview(low);
  auto high = std::make_shared<wendu_yuan2>(kit::Rect(200, 50, 160, 160));
  high->setKd(14);
  high->setZ(0.85f);
  high->setLed_jishu(std::make_shared<led_jishu>(kit::Rect(0, 0, 10, 10)));
  root()->addSubview(high);
  // draw_jishu is called directly with the gauge's bounds, not through a render.
  high->draw_jishu(high->bounds());

  caption(root(), kit::Rect(10, 250, 300, 16), QStringLiteral("猜你喜欢(3 页)"));
  auto strip = GuessLikeView::make(kit::Rect(0, 290, 375, 150));
  root()->addSubview(strip);
  strip->initWithArrayCount(6, true, true);
  const char* tops[] = {"#12B7F5", "#FC8A04", "#4CD964"};
  for (const char* top : tops) {
    auto picture = std::make_shared<kit::ImageView>();
    picture->setImage(swatch(kit::Size(375, 150), top, "#FFFFFF"));
    strip->scrollView()->addSubview(picture);
  }
  (void)driver.render(2);  // a first pass lays the gauges' rings out
  const QImage image = shoot(driver, QStringLiteral("widgets_gauge_strip.png"));
  // On the ring's band (radius 80 - 7): the grey track everywhere but the open bottom, lighter
  // where the value arc runs under it (30%: from the bottom left up past the left side).
  const kit::Point lowCentre(15 + 80, 50 + 80);
  // Angles are measured from +x with y pointing down, so 90 is straight below the centre and 180
  // is to its left. onRing(90) samples (95, 130 + 73) = (95, 203).
  const auto onRing = [&](double degrees) {
    const double a = degrees * M_PI / 180;
    return colorAt(image, kit::Point(lowCentre.x + 73 * std::cos(a), lowCentre.y + 73 * std::sin(a)));
  };
  const QColor dark = qhex("#2A2A2A");
  EXPECT_TRUE(near(onRing(90), dark, 4));                          // the gap at the bottom
  EXPECT_GT(onRing(0).lightness(), dark.lightness() + 40);         // the track on the right
  EXPECT_GT(onRing(180).lightness(), onRing(0).lightness() + 40);  // lit on the left
  // The centre of the 0.3 gauge must stay the panel's colour. The second gauge's readout is
  // checked separately.
  EXPECT_TRUE(near(colorAt(image, lowCentre), dark, 4));           // the middle stays clear
  // The readout sits in the middle of the second gauge.
  EXPECT_FALSE(near(colorAt(image, kit::Point(280, 130)), dark, 12));
  // The strip's first picture, the heading picture above its corner and the page dots.
  EXPECT_TRUE(near(colorAt(image, kit::Point(200, 320)), qhex("#12B7F5"), 6));
  // The heading picture is counted in a 76 × 21 point area starting at y = 284, overlapping the
  // strip's top edge at 290.
  EXPECT_GT(pixelsNear(image, kit::Rect(0, 284, 76, 21), qhex("#FF5A5F"), 20), 300);
  EXPECT_FALSE(strip->pageCtrl()->isHidden());
  // The page dots are counted within the page control's own on-screen rectangle.
  EXPECT_GT(pixelsNear(image, onScreen(*strip->pageCtrl()), QColor(255, 0, 0), 40), 4);
}

// A CommicView given three 300 × 400 swatches, moved to the second page. The picture is taken
// without advancing time after gotoPage.
TEST_F(WidgetsGallery, PagedImageViewer) {
  caption(root(), kit::Rect(10, 300, 300, 16), QStringLiteral("这是查看器下方的页面"));
  auto viewer = CommicView::makeForSystem(14);
  std::vector<kit::Image> pages;
  pages.push_back(swatch(kit::Size(300, 400), "#12B7F5", "#FC8A04"));
  pages.push_back(swatch(kit::Size(300, 400), "#4CD964", "#3A3A3A"));
  pages.push_back(swatch(kit::Size(300, 400), "#E14B4E", "#FFFFFF"));
  // The viewer is built and fed pages without being added to root().
  viewer->loadingImgs(pages);
  driver.settle();
  viewer->gotoPage(1);
  const QImage image = shoot(driver, QStringLiteral("widgets_viewer.png"));
  // Page 2 fits the width: 375 x 500 centred; above and below, the light veil.
  EXPECT_TRUE(near(colorAt(image, kit::Point(187, 200)), qhex("#4CD964"), 6));
  EXPECT_TRUE(near(colorAt(image, kit::Point(187, 500)), qhex("#3A3A3A"), 6));
  EXPECT_TRUE(near(colorAt(image, kit::Point(187, 40)), QColor(184, 184, 184), 12));
  // Pages are counted from 0, so 1 is the second page.
  EXPECT_EQ(viewer->pageCtl()->currentPage(), 1);
  EXPECT_GT(pixelsNear(image, onScreen(*viewer->pageCtl()), QColor(18, 183, 245), 30), 4);
  // Since the viewer was never added to root(), it is taken down explicitly.
  viewer->removeFromWindow();
}

// Two SlidePopMenuViews, each on a pale strip so its yellow stands out. The top one stays folded;
// the lower one is filled and tapped open.
TEST_F(WidgetsGallery, SlidingPopMenus) {
  auto strip = std::make_shared<kit::View>(kit::Rect(0, 120, 375, 52));
  strip->setBackgroundColor(hex("#EEF6FB"));
  root()->addSubview(strip);
  caption(root(), kit::Rect(10, 100, 300, 16), QStringLiteral("收起"));
  auto folded = SlidePopMenuView::make(kit::Rect(20, 120, 340, 52));
  root()->addSubview(folded);
  caption(root(), kit::Rect(10, 260, 300, 16), QStringLiteral("展开"));
  auto strip2 = std::make_shared<kit::View>(kit::Rect(0, 280, 375, 52));
  strip2->setBackgroundColor(hex("#EEF6FB"));
  root()->addSubview(strip2);
  auto open = SlidePopMenuView::make(kit::Rect(20, 280, 340, 52));
  // An empty image is passed, yet a blue round picture is still expected at the pill's left end.
  open->fillMenuWithImg(kit::Image(), QStringLiteral("每日签到领流量，连续七天送 1G"));
  root()->addSubview(open);
  // idle() runs pending layout so the tap can find the view. The tap is an ASSERT because nothing
  // after it means anything if the view was not hit.
  driver.idle();
  ASSERT_TRUE(driver.tap(*open));
  driver.advance(2.0);
  const QImage image = shoot(driver, QStringLiteral("widgets_slide_menu.png"));
  // The folded tab: yellow at the right end only.
  EXPECT_TRUE(near(colorAt(image, kit::Point(355, 146)), QColor(255, 230, 26), 20));
  EXPECT_TRUE(near(colorAt(image, kit::Point(200, 146)), qhex("#EEF6FB"), 4));
  // The open pill: yellow along the strip, the round blue picture at its left end.
  EXPECT_TRUE(near(colorAt(image, kit::Point(340, 290)), QColor(255, 230, 26), 20));
  // 20 + 26 − 7 = 39 points, inside the pill's left end, sampled for the picture's blue.
  EXPECT_TRUE(near(colorAt(image, kit::Point(20 + 26 - 7, 306)), qhex("#12B7F5"), 12));
  // Counted loosely (tolerance 60) to the right of the picture, where the title text is drawn.
  EXPECT_GT(pixelsNear(image, kit::Rect(80, 285, 260, 42), qhex("#252525"), 60), 100);  // the title
}

// Covers and labels on one screen: the no-network panel with its shimmer and a loading cover over
// an empty host. Two load-more rows follow, one idle and one busy. Below them are an HTML label,
// an AutoContentLabel, a view with a background image, and a view under a loading cover.
TEST_F(WidgetsGallery, NoDataLoadingAndLabels) {
  auto panel = NoDataView::showNetErrorInCtrl(screen);
  panel->startShimmer();
  auto host = std::make_shared<kit::View>(kit::Rect(0, 20, 375, 110));
  root()->addSubview(host);
  LoadingShrimmerView::showLoadingOnView(host);
  auto idleRow = LoadMoreCell::getInstance();
  idleRow->setFrame(kit::Rect(0, 140, 375, 44));
  root()->addSubview(idleRow);
  auto busyRow = LoadMoreCell::getInstance();
  busyRow->setFrame(kit::Rect(0, 190, 375, 44));
  busyRow->showLoading();
  root()->addSubview(busyRow);
  // Zero lines lets the HTML text wrap inside the 50-point-high label.
  auto html = std::make_shared<kit::Label>(kit::Rect(10, 460, 355, 50));
  html->setNumberOfLines(0);
  // The base colour and size 16 apply to the plain text. The checks below look for the font tag's
  // orange and a purple (128, 0, 128) for the link.
  UILabel_Html::setHtml(*html,
                        QStringLiteral("本月剩余 <b><font color=\"#FC8A04\">1.25G</font></b>，"
                                       "<a href=\"https://example.com/\">查看明细</a>"),
                        hex("#3A3A3A"), 16);
  root()->addSubview(html);
  // The 10 × 10 frame is replaced by the label's intrinsic size. The test then expects the height
  // to come out at exactly 30.
  auto autoLabel = std::make_shared<AutoContentLabel>(kit::Rect(10, 520, 10, 10));
  autoLabel->setText(QStringLiteral("至少 30 点高的标签"));
  autoLabel->setBackgroundColor(hex("#E6F6FE"));
  const kit::Size natural = autoLabel->intrinsicContentSize();
  autoLabel->setFrame(kit::Rect(10, 520, natural.width, natural.height));
  root()->addSubview(autoLabel);
  auto boxed = std::make_shared<kit::View>(kit::Rect(200, 520, 165, 60));
  root()->addSubview(boxed);
  // The checks look only for a light grey rim inside the 165 × 60 box.
  UIView_BackgroundImage::setBackgroundImage(boxed, kit::Image::named(QStringLiteral("cavback")));
  caption(boxed, kit::Rect(10, 20, 150, 16), QStringLiteral("背景图片"));
  auto covered = std::make_shared<kit::View>(kit::Rect(10, 590, 355, 60));
  covered->setBackgroundColor(hex("#FFF8EC"));
  root()->addSubview(covered);
  UIView_Loading::showLoading(covered);
  // idle() lays everything out, then 0.3 s lets the shimmers and spinners draw a frame in motion.
  driver.idle();
  driver.advance(0.3);
  const QImage image = shoot(driver, QStringLiteral("widgets_covers.png"));
  const kit::Rect red = onScreen(*panel);
  // Four points inside the panel's top-left corner must be the panel's red.
  EXPECT_TRUE(near(colorAt(image, kit::Point(red.minX() + 4, red.minY() + 4)), QColor(255, 59, 48), 6));
  // The tip's light grey text on the red (lighter where the shimmer passes).
  EXPECT_GT(pixelsWhere(image, onScreen(*panel->nodataTipLB()), [](const QColor& c) { return c.green() > 120; }), 30);
  // The loading cover's grey text, shimmering.
  EXPECT_GT(pixelsWhere(image, onScreen(*host), [](const QColor& c) { return c.lightness() < 230; }), 30);
  EXPECT_GT(pixelsNear(image, onScreen(*idleRow), QColor(152, 152, 152), 40), 30);          // the grey link
  // The busy row's own frame, scanned for the spinner's grey.
  EXPECT_GT(pixelsNear(image, kit::Rect(0, 190, 375, 44), QColor(140, 140, 140), 60), 10);  // the spinner
  EXPECT_GT(pixelsNear(image, kit::Rect(10, 460, 355, 50), qhex("#FC8A04"), 30), 20);
  EXPECT_GT(pixelsNear(image, kit::Rect(10, 460, 355, 50), QColor(128, 0, 128), 40), 20);
  // The 30 expected here is the height the label reports as its intrinsic content size for this
  // text.
  EXPECT_DOUBLE_EQ(autoLabel->frame().height(), 30);
  EXPECT_GT(pixelsNear(image, kit::Rect(200, 520, 165, 60), QColor(226, 226, 226), 10), 20);  // the picture's rim
  // The loading cover is expected to keep the host's #FFF8EC, not paint over it.
  EXPECT_TRUE(near(colorAt(image, kit::Point(20, 600)), qhex("#FFF8EC"), 4));  // the cover in the host's colour
  EXPECT_GT(pixelsNear(image, kit::Rect(170, 600, 40, 40), QColor(140, 140, 140), 60), 10);
}

// A progress line shown across the top of a white host at y 64, and a text field set up for mobile
// numbers.
TEST_F(WidgetsGallery, SweepingLineAndMobileField) {
  auto host = std::make_shared<kit::View>(kit::Rect(0, 64, 375, 300));
  host->setBackgroundColor(kit::Color::whiteColor());
  root()->addSubview(host);
  caption(host, kit::Rect(10, 20, 300, 16), QStringLiteral("扫过的进度线(6 点高)"));
  auto line = LinePopProgressView::make();
  line->setHeight(6);
  // The line attaches to the host. The strip checks later read rows 64 to 70, the host's top edge.
  line->showProgressUponView(host);
  driver.advance(0.4);
  // A gradient takes the strip's size when it is given: once the line is open.
  line->setGradientColors({hex("#12B7F5"), hex("#FFFFFF")});
  driver.advance(0.2);  // the streak a third of the way along
  auto field = std::make_shared<kit::TextField>(kit::Rect(20, 420, 335, 40));
  field->setBorderStyle(kit::TextField::BorderStyle::RoundedRect);
  root()->addSubview(field);
  UITextField_InputCheck::settingWithType(field, UITextField_InputCheck::kMobile);
  ASSERT_TRUE(field->becomeFirstResponder());
  // Eleven digits typed with the field focused. The kMobile setting is expected to group them
  // 3-4-4 with spaces.
  driver.type(QStringLiteral("13812345678"));
  field->resignFirstResponder();
  // settle(1) lets the line and field finish before the picture is taken.
  driver.settle(1);
  const QImage image = shoot(driver, QStringLiteral("widgets_line_field.png"));
  EXPECT_EQ(field->text(), QStringLiteral("138 1234 5678"));
  // The black strip across the host's width, with the streak (blue to white) somewhere on it.
  EXPECT_GT(pixelsNear(image, kit::Rect(0, 64, 375, 6), Qt::black, 10), 50);
  EXPECT_GT(pixelsNear(image, kit::Rect(0, 64, 375, 6), qhex("#12B7F5"), 40), 10);
  EXPECT_GT(pixelsNear(image, kit::Rect(20, 420, 335, 40), Qt::black, 60), 60);  // the grouped digits
}

// Six fields 110 points apart in a scroll view whose 900-point content is taller than its
// 647-point frame. A MyKeyboardManager is given the scroll view and the fields, with auto-next on.
TEST_F(WidgetsGallery, KeyboardManagerKeepsTheFieldInView) {
  auto form = std::make_shared<kit::ScrollView>(kit::Rect(0, 20, 375, 647));
  form->setBackgroundColor(kit::Color::whiteColor());
  form->setContentSize(kit::Size(375, 900));
  root()->addSubview(form);
  std::vector<std::shared_ptr<kit::TextField>> fields;
  const char* names[] = {"姓名", "手机号码", "身份证号", "收货地址", "邮政编码", "备注"};
  for (int i = 0; i < 6; ++i) {
    // Fields sit at content y 30, 140, 250, 360, 470 and 580. The fifth is at 490 on screen before
    // any scrolling.
    auto field = std::make_shared<kit::TextField>(kit::Rect(20, 30 + i * 110, 335, 40));
    field->setBorderStyle(kit::TextField::BorderStyle::RoundedRect);
    field->setPlaceholder(QString::fromUtf8(names[i]));
    form->addSubview(field);
    fields.push_back(field);
  }
  auto manager = MyKeyboardManager::make();
  manager->setScrollView(form);
  manager->setTextFields(fields);
  manager->setAutoNext(true);
  // Return in the fourth field moves on to the fifth, which the keyboard then covers: the
  // keyboard's coming scrolls it into view.
  ASSERT_TRUE(fields[3]->becomeFirstResponder());
  // With auto-next on, returning from the fourth field is expected to answer true and hand focus
  // to fields[4].
  EXPECT_TRUE(manager->textFieldShouldReturn(*fields[3]));
  driver.advance(1.0);  // the keyboard comes up, then the form scrolls
  driver.type(QStringLiteral("100086"));
  driver.advance(0.5);
  const QImage image = shoot(driver, QStringLiteral("widgets_keyboard_form.png"));
  ASSERT_TRUE(fields[4]->isFirstResponder());
  const kit::Rect keyboard = driver.window().keyboardFrame();
  // The form's bottom inset must equal the keyboard's full height, so content can scroll past it.
  EXPECT_DOUBLE_EQ(form->contentInset().bottom, keyboard.height());
  const kit::Rect field = onScreen(*fields[4]);
  // The 1e-6 allows for floating-point error in the converted frame.
  EXPECT_LE(field.maxY(), keyboard.minY() + 1e-6);  // scrolled into view above the keyboard
  EXPECT_GT(form->contentOffset().y, 0);
  EXPECT_GT(pixelsNear(image, field, Qt::black, 60), 40);  // the typed text shows
  // The keyboard itself fills the bottom: none of the form's white there.
  EXPECT_FALSE(near(colorAt(image, kit::Point(187, keyboard.minY() + 5)), Qt::white, 2));
}

// An MHDatePicker in mode 1. No separate show call is made after make(); the sheet is expected on
// screen after settle().
TEST_F(WidgetsGallery, DatePickerSheet) {
  caption(root(), kit::Rect(10, 30, 300, 16), QStringLiteral("日期选择(底部弹出)"));
  auto picker = MHDatePicker::make();
  picker->setDatePickerMode(1);
  driver.settle();
  const QImage image = shoot(driver, QStringLiteral("widgets_date_sheet.png"));
  const auto& sheet = picker->pickerView();
  ASSERT_TRUE(sheet);
  const kit::Rect face = onScreen(*sheet);
  // 667 is the window's height in points.
  EXPECT_DOUBLE_EQ(face.maxY(), 667);  // up against the bottom edge
  // The backdrop dims the screen a little; the sheet is white with its grey hairline.
  EXPECT_TRUE(near(colorAt(image, kit::Point(5, 100)), QColor(201, 201, 201), 8));
  EXPECT_TRUE(near(colorAt(image, kit::Point(face.midX(), face.minY() + 4)), Qt::white, 4));
  EXPECT_GT(pixelsNear(image, onScreen(*sheet->line()), qhex("#EEEEEE"), 6), 100);
  EXPECT_GT(pixelsNear(image, onScreen(*sheet->confirmBtn()), qhex("#12B7F5"), 40), 20);
  EXPECT_TRUE(driver.isShowing(QStringLiteral("取消")));
}

// A view controller that is also a TransitioningDelegate, with no overrides, so it can be passed
// as the presenting screen.
class DelegateScreen : public kit::ViewController, public kit::TransitioningDelegate {};

// A CustomAlertController shown over a navigation stack whose top screen is a DelegateScreen.
TEST_F(WidgetsGallery, AlertCardController) {
  auto home = std::make_shared<DelegateScreen>();
  auto navigation = std::make_shared<kit::NavigationController>(home);
  // Replaces the fixture's root, so root() is not used in this test.
  driver.setRootViewController(navigation);
  home->view()->setBackgroundColor(hex("#E6F6FE"));
  home->navigationItem()->setTitle(QStringLiteral("流量"));
  auto card = std::make_shared<CustomAlertController>();
  card->showWithTitle(QStringLiteral("温馨提示"),
                      QStringLiteral("您的流量包将于本月底到期，到期后未用完的流量将清零，请及时使用。"), home);
  driver.settle();
  const QImage image = shoot(driver, QStringLiteral("widgets_alert_card.png"));
  const kit::Rect face = onScreen(*card->backView());
  EXPECT_TRUE(near(colorAt(image, kit::Point(face.minX() + 4, face.minY() + 30)), Qt::white, 4));
  // Near the card's bottom, right of centre, the orange (255, 149, 0) is expected.
  EXPECT_TRUE(near(colorAt(image, kit::Point(face.midX() + 80, face.maxY() - 8)), QColor(255, 149, 0), 6));
  EXPECT_GT(pixelsNear(image, onScreen(*card->detailLabel()), QColor(152, 152, 152), 40), 50);
  // 20 points above the card, the home screen's pale blue must still show through.
  EXPECT_TRUE(near(colorAt(image, kit::Point(5, face.minY() - 20)), qhex("#E6F6FE"), 6));  // the screen shows around
}

// Presents a white modal through LHCustomModalTransition with dragging enabled. It pictures the
// present animation a quarter second in, then drags the modal down and releases it. It expects the
// modal to be dismissed.
TEST_F(WidgetsGallery, ModalTiltAndPopSlide) {
  auto behind = std::make_shared<kit::ViewController>();
  driver.setRootViewController(behind);
  // The window is black, so anything the shrunk screen behind no longer covers reads as black.
  driver.window().setBackgroundColor(kit::Color::blackColor());  // the device around the screens
  behind->view()->setBackgroundColor(hex("#12B7F5"));
  caption(behind->view(), kit::Rect(20, 100, 300, 16), QStringLiteral("后面的页面"));
  auto modal = std::make_shared<kit::ViewController>();
  modal->view()->setBackgroundColor(kit::Color::whiteColor());
  caption(modal->view(), kit::Rect(20, 100, 300, 16), QStringLiteral("弹出的页面(下拉可关闭)"));
  auto transition = LHCustomModalTransition::initWithModalViewController(modal);
  modal->setModalPresentationStyle(kit::ModalPresentationStyle::Custom);
  modal->setTransitioningDelegate(transition);
  transition->setDragable(true);
  behind->presentViewController(modal, true);
  driver.advance(0.25);
  // Nearly half way: the screen behind has tilted back, shrunk and dimmed; the new one rises.
  const QImage rising = shoot(driver, QStringLiteral("widgets_modal_rising.png"));
  EXPECT_TRUE(near(colorAt(rising, kit::Point(3, 200)), Qt::black, 8));  // the window beside the shrunk screen
  // Alpha is checked separately because near() ignores it.
  EXPECT_EQ(colorAt(rising, kit::Point(3, 200)).alpha(), 255);
  // At least 5000 of the 750 × 600 pixels in the top 300 points must still be the screen behind's
  // blue.
  EXPECT_GT(pixelsNear(rising, kit::Rect(0, 0, 375, 300), qhex("#12B7F5"), 80), 5000);
  EXPECT_TRUE(near(colorAt(rising, kit::Point(187, 660)), Qt::white, 4));  // the new screen's top part
  driver.advance(1.0);
  // Dragged a quarter of the way down: the screen behind grows back and brightens.
  kit::Window& window = driver.window();
  // The touch starts at y 100 and moves in 15-point steps to 270, about 0.016 s apart: 11 moves
  // and a 170-point drag.
  window.touchBegan(1, kit::Point(180, 100));
  for (double y = 120; y <= 270; y += 15) {
    driver.advance(0.016);
    window.touchMoved(1, kit::Point(180, y));
  }
  const QImage image = shoot(driver, QStringLiteral("widgets_modal_drag.png"));
  // Either result is accepted at y 100: the window's black or the blue of the screen behind.
  EXPECT_TRUE(near(colorAt(image, kit::Point(180, 100)), QColor(0, 0, 0), 40) ||
              near(colorAt(image, kit::Point(180, 100)), qhex("#12B7F5"), 80));
  EXPECT_TRUE(near(colorAt(image, kit::Point(180, 400)), Qt::white, 4));               // the modal, moved down
  EXPECT_GT(pixelsNear(image, kit::Rect(0, 0, 375, 150), qhex("#12B7F5"), 70), 1000);  // behind shows above it
  // Releasing at y 270 and letting time run to rest must leave nothing presented.
  window.touchEnded(1, kit::Point(180, 270));
  driver.advance(1.0);
  driver.settle();
  EXPECT_FALSE(driver.presentedViewController());
}

// Navigation delegate that returns a GeneralPopAnimator for pops only, and no animator for any
// other operation.
class PopOnly : public kit::NavigationControllerDelegate {
public:
  std::shared_ptr<kit::AnimatedTransitioning> animationControllerForOperation(
      kit::NavigationController&, Operation operation, const std::shared_ptr<kit::ViewController>&,
      const std::shared_ptr<kit::ViewController>&) override {
    return operation == Operation::Pop ? std::make_shared<GeneralPopAnimator>() : nullptr;
  }
};

TEST_F(WidgetsGallery, PopSlideHalfWay) {
  auto first = std::make_shared<kit::ViewController>();
  first->view()->setBackgroundColor(hex("#FFF8EC"));
  first->navigationItem()->setTitle(QStringLiteral("第一页"));
  caption(first->view(), kit::Rect(20, 100, 300, 16), QStringLiteral("新的一页(从左边进来)"));
  auto navigation = std::make_shared<kit::NavigationController>(first);
  auto delegate = std::make_shared<PopOnly>();
  navigation->setDelegate(delegate);
  driver.setRootViewController(navigation);
  auto second = std::make_shared<kit::ViewController>();
  second->view()->setBackgroundColor(kit::Color::whiteColor());
  second->navigationItem()->setTitle(QStringLiteral("第二页"));
  caption(second->view(), kit::Rect(20, 100, 300, 16), QStringLiteral("旧的一页(向右滑走,带阴影)"));
  // The push is not animated, so only the pop runs through the delegate's animator.
  navigation->pushViewController(second, false);
  driver.settle();
  navigation->popViewController(true);
  // 0.15 s into the pop, the two screens are expected to share the window.
  driver.advance(0.15);
  const QImage image = shoot(driver, QStringLiteral("widgets_pop_slide.png"));
  // Left: the new screen's cream; right: the old screen's white; a shadow darkens the seam.
  EXPECT_TRUE(near(colorAt(image, kit::Point(40, 400)), qhex("#FFF8EC"), 6));
  EXPECT_TRUE(near(colorAt(image, kit::Point(360, 400)), Qt::white, 4));
  // The seam is read from the presentation layer's frame, the layer's position mid-animation, not
  // the model value it is heading to.
  const double seam = second->view()->layer()->presentation().frame().x();
  EXPECT_GT(seam, 60);
  EXPECT_LT(seam, 330);
  // Three points left of the seam must be at least 8 lightness darker than the cream, which shows
  // the shadow.
  EXPECT_LT(colorAt(image, kit::Point(seam - 3, 400)).lightness(), qhex("#FFF8EC").lightness() - 8);
  // Lets the pop finish before the fixture tears down.
  driver.settle();
}

}  // namespace
