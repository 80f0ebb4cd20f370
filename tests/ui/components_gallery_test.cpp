// Pictures of the interface components in their main states, written to the build folder
// (gallery/components_*.png) for people to look at. Each picture is checked where it must show
// something: colours at known points of the rendered image.

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "Categories/UIColor_Common.h"
#include "Categories/UIView_LytConstraint.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/ImageContext.h"
#include "platform/host/OffscreenRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/VirtualClockTest.h"
#include "tests/ui/ComponentTestSupport.h"
#include "ui/CustomMarqueeLabel.h"
#include "ui/DDIndicator.h"
#include "ui/DLTagItemView.h"
#include "ui/GradualProgressView.h"
#include "ui/ImageLabel.h"
#include "ui/LineProgressManager.h"
#include "ui/NocornerFlatButton.h"
#include "ui/NormalFlatButton.h"
#include "ui/PinYHansLabel.h"
#include "ui/PopViewTip.h"
#include "ui/PopupAdView.h"
#include "ui/ScrollPageView.h"
#include "ui/SelectCollectionViewCell.h"
#include "ui/SelectPopView.h"
#include "ui/ShareTagPopupView.h"
#include "ui/TagItemView.h"
#include "ui/TagView.h"
#include "ui/TextLayer.h"
#include "ui/UpDownPopBtn.h"
#include "ui/led_jishu.h"
#include "ui/yuan2_zj.h"

using componenttest::colorAt;
using componenttest::near;

namespace {

// FLOW_BINARY_DIR is a string macro joined to the literal at compile time, so the pictures land in
// a gallery folder under the build directory.
const QString kGallery = QStringLiteral(FLOW_BINARY_DIR "/gallery/");

// Parses text such as #12B7F5 with UIColor_Common.
kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

// Adds an 11-point grey label to the given view and answers it, so a caller can keep it.
std::shared_ptr<kit::Label> caption(const std::shared_ptr<kit::View>& sheet, kit::Rect frame, const QString& text) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setFont(kit::Font::systemFont(11));
  label->setTextColor(hex("#929292"));
  label->setText(text);
  sheet->addSubview(label);
  return label;
}

// Every root is 375×667 points and clips its children. write expects exactly this size, rendered
// at scale 2 as 750×1334 pixels.
std::shared_ptr<kit::View> sheet(const char* background = "#FBFBFB") {
  auto view = std::make_shared<kit::View>(kit::Rect(0, 0, 375, 667));
  view->setBackgroundColor(hex(background));
  view->setClipsToBounds(true);
  return view;
}

// Writes the picture and answers it as drawn (scale 2).
QImage write(kit::View& root, const QString& name) {
  // Uses EXPECT rather than ASSERT because gtest's fatal assertions work only in functions
  // returning void. A failed write still answers whatever is read back, and an unreadable file
  // then fails the size check.
  kit::Error error;
  EXPECT_TRUE(kit::OffscreenRenderer::writePng(root, kGallery + name, &error, 2)) << error.description.toStdString();
  const QImage image(kGallery + name);
  EXPECT_EQ(image.size(), QSize(750, 1334));
  return image;
}

kit::Point centerOf(const kit::View& view) { return view.convertRect(view.bounds(), nullptr).center(); }

// Counts pixels near a colour in a rectangle (points) of a picture drawn at scale 2.
int pixelsNear(const QImage& image, const kit::Rect& rect, const QColor& color, int tolerance = 12) {
  // Point coordinates are doubled and truncated to pixel indices. For example, the rect
  // 10,458,355,20 covers pixel columns 20 to 729 and rows 916 to 955. The rect must lie inside the
  // picture. Each pixel is unpremultiplied first, so a partly clear pixel is compared by its
  // colour rather than a darkened one.
  int n = 0;
  for (int y = int(rect.minY() * 2); y < int(rect.maxY() * 2); ++y) {
    for (int x = int(rect.minX() * 2); x < int(rect.maxX() * 2); ++x) {
      n += near(QColor::fromRgba(qUnpremultiply(image.pixel(x, y))), color, tolerance);
    }
  }
  return n;
}

// Two flat bands, not a blend: blue over the top 60 percent and orange over the bottom 40. A
// sample's band is therefore known from its height; at 427 points high, the orange starts at
// 256.2.
kit::Image gradientPicture(kit::Size size) {
  kit::ImageContext context(size, true, 1);
  context.context().fillRect(kit::Rect(kit::Point(), size), hex("#12B7F5"));
  context.context().fillRect(kit::Rect(0, size.height * 0.6, size.width, size.height * 0.4), hex("#FC8A04"));
  return context.image();
}

class ComponentsGallery : public flowtest::VirtualClockTest {
protected:
  // PopupAdView and PopViewTip are shared instances, so the test loader is removed and both popups
  // closed before the next test. The base class tears down last.
  void TearDown() override {
    PopupAdView::setPictureLoaderForTesting(nullptr);
    PopupAdView::sharedInstance().close();
    PopViewTip::shareInstance().close();
    VirtualClockTest::TearDown();
  }
};

// Builds plain tags with an add button, a wobbling row with one chip long-pressed, capsule tags
// and the share-tag sheet, then checks colours at each.
TEST_F(ComponentsGallery, TagsAndTheShareTagSheet) {
  auto root = sheet();
  // One colour set per scheme. Chips take the sets in order, and the check below compares each
  // chip with its set's back colour.
  const std::vector<TagColorSet> sets = {{hex("#FCEABC"), hex("#E0C38B"), hex("#7E5730")},
                                         {hex("#DDF7BA"), hex("#BBD884"), hex("#477826")},
                                         {hex("#C5E5FC"), hex("#A1C0DF"), hex("#5A77A1")}};
  caption(root, kit::Rect(10, 4, 300, 16), QStringLiteral("标签 · 添加按钮"));
  auto plain = TagView::make(kit::Rect(0, 20, 375, 40), sets, true, false);
  plain->setTagItems({QStringLiteral("流量"), QStringLiteral("话费充值"), QStringLiteral("智慧豆"),
                      QStringLiteral("每日签到"), QStringLiteral("流量券")},
                     false);
  root->addSubview(plain);

  caption(root, kit::Rect(10, 110, 300, 16), QStringLiteral("标签 · 抖动删除"));
  auto wobbling = TagView::make(kit::Rect(0, 126, 375, 40), sets, false, true);
  wobbling->setTagItems({QStringLiteral("红包"), QStringLiteral("积分"), QStringLiteral("包月")}, false);
  root->addSubview(wobbling);
  const auto chip = std::dynamic_pointer_cast<TagItemView>(wobbling->tagItems()[0]);
  // Long-pressing the first chip puts the row into the wobbling state whose delete badges are
  // checked below.
  wobbling->tagItemViewLongPressed(*chip, true);
  advance(0.13);  // the wobble at its widest

  caption(root, kit::Rect(10, 176, 300, 16), QStringLiteral("胶囊标签"));
  std::vector<std::shared_ptr<DLTagItemView>> capsules;
  // Capsules are placed left to right, each starting 8 points after the previous one's fitted
  // width.
  double x = 10;
  for (const char* text : {"热门", "新用户专享", "限时"}) {
    auto capsule = std::make_shared<DLTagItemView>(kit::Rect(x, 194, 10, 10));
    capsule->setText(QString::fromUtf8(text));
    capsule->setFont(kit::Font::systemFont(13));
    capsule->setTextColor(hex("#E14B4E"));
    capsule->setBorderColor(hex("#E14B4E"));
    capsule->sizeToFit();
    root->addSubview(capsule);
    capsules.push_back(capsule);
    x += capsule->frame().width() + 8;
  }

  // The share-tag sheet over the lower half.
  auto host = std::make_shared<kit::View>(kit::Rect(0, 240, 375, 427));
  // The host starts at 240 and is 427 high, so it reaches 667, the bottom of the sheet.
  host->setBackgroundColor(kit::Color::whiteColor());
  root->addSubview(host);
  caption(host, kit::Rect(10, 10, 300, 16), QStringLiteral("分享标签弹层(下方)"));
  auto popup = ShareTagPopupView::make(host->bounds());
  popup->setupWithTitle(QStringLiteral("选择分享标签"),
                        {QStringLiteral("流量"), QStringLiteral("话费"), QStringLiteral("智慧豆"),
                         QStringLiteral("红包"), QStringLiteral("每日签到"), QStringLiteral("流量券")},
                        gradientPicture(kit::Size(375, 427)));
  popup->appearFromRightInView(host, false);
  // Half a second lets the sheet's entry finish before layout and rendering.
  advance(0.5);
  root->layoutIfNeeded();

  const QImage image = write(*root, QStringLiteral("components_tags.png"));
  // Chips in their schemes: the first brown-yellow, the second green, the third blue.
  for (size_t i = 0; i < 3; ++i) {
    const kit::View& c = *plain->tagItems()[i];
    const kit::Rect r = c.convertRect(c.bounds(), nullptr);
    // Samples 3 points inside each chip's top-left corner, in window coordinates.
    EXPECT_TRUE(near(colorAt(image, kit::Point(r.minX() + 3, r.minY() + 3)), sets[i].back.toQColor(), 6)) << i;
  }
  // The add button after the last chip: its dashed grey outline.
  const kit::Rect add = plain->addButton()->convertRect(plain->addButton()->bounds(), nullptr);
  // Only the top 3-point band of the add button is counted, where the outline runs; more than 10
  // grey pixels must be there.
  EXPECT_GT(pixelsNear(image, kit::Rect(add.minX(), add.minY(), add.width(), 3), QColor(187, 187, 187), 30), 10);
  // Wobbling chips show their delete badges.
  const kit::Rect badge = chip->deleteButton()->convertRect(chip->deleteButton()->bounds(), nullptr);
  EXPECT_GT(pixelsNear(image, badge, QColor(176, 122, 68), 30), 20);
  // Capsules: red border at the left middle, white inside.
  const kit::Rect cap = capsules[1]->frame();
  EXPECT_GT(pixelsNear(image, kit::Rect(cap.minX(), cap.midY() - 2, 2, 4), QColor(225, 75, 78), 40), 2);
  // The sheet: the picture's orange band behind it, the dim cover above it.
  EXPECT_TRUE(near(colorAt(image, kit::Point(5, 240 + 427 - 6)), QColor(252, 138, 4), 10));
  // Point 5,300 is 60 points into the host, in the picture's blue top band, yet it must read mid
  // grey.
  EXPECT_TRUE(near(colorAt(image, kit::Point(5, 240 + 60)), QColor(128, 128, 128), 6));
  const kit::Rect cancel = popup->cancelButton()->convertRect(popup->cancelButton()->bounds(), nullptr);
  EXPECT_TRUE(near(colorAt(image, cancel.center()), QColor(136, 136, 136), 60));
}

// Shows the select popup over a controller whose view has a 20-point blue bar and rows of text. It
// then checks the table's place, the cover and the red chosen choices.
TEST_F(ComponentsGallery, SelectPopupOverAScreen) {
  auto root = sheet("#FFFFFF");
  auto controller = std::make_shared<kit::ViewController>();
  controller->view()->setFrame(root->bounds());
  controller->view()->setBackgroundColor(hex("#FBFBFB"));
  root->addSubview(controller->view());
  auto bar = std::make_shared<kit::View>(kit::Rect(0, 0, 375, 20));
  bar->setBackgroundColor(hex("#12B7F5"));
  controller->view()->addSubview(bar);
  for (int i = 0; i < 8; ++i)
    caption(controller->view(), kit::Rect(12, 260 + i * 40, 340, 20),
            QStringLiteral("流量包 %1 号 · 500M · 10 元").arg(i + 1));

  auto popup = SelectPopView::getInstance();
  // titles names each strip, dataArray gives one list of choices per title, and selectArray gives
  // the chosen index for each. Index 2 picks 500M in the first strip.
  QVariantMap data;
  data.insert(QStringLiteral("titles"),
              QStringList{QStringLiteral("流量"), QStringLiteral("价格"), QStringLiteral("有效期")});
  data.insert(QStringLiteral("dataArray"),
              QVariantList{QStringList{QStringLiteral("全部"), QStringLiteral("100M"), QStringLiteral("500M"),
                                       QStringLiteral("1G")},
                           QStringList{QStringLiteral("全部"), QStringLiteral("10元以下"), QStringLiteral("10-30元")},
                           QStringList{QStringLiteral("当月"), QStringLiteral("30天"), QStringLiteral("半年")}});
  data.insert(QStringLiteral("selectArray"), QVariantList{2, 0, 1});
  popup->showPopViewOnCtl(controller, data);
  advance(0.4);
  // Waits 0.4 seconds and then 3 more, so the popup's timed work has run before rendering.
  advance(3);
  root->layoutIfNeeded();

  const QImage image = write(*root, QStringLiteral("components_select.png"));
  const kit::Rect table = popup->tableView()->convertRect(popup->tableView()->bounds(), nullptr);
  // The table sits just under the 20-point bar and is 176 points high.
  EXPECT_EQ(table, kit::Rect(0, 20, 375, 176));
  // The dim cover below the table, the footer grey in the table's last 44 points.
  EXPECT_TRUE(near(colorAt(image, kit::Point(10, 400)), QColor(150, 150, 150), 10));
  // Point 10,191 lies in the table's last 44 points, where the footer's light grey shows.
  EXPECT_TRUE(near(colorAt(image, kit::Point(10, table.maxY() - 5)), QColor(240, 240, 240), 6));
  // The selected choices are red: "500M" in row 0.
  const auto strip = popup->stripForRow(0);
  ASSERT_TRUE(strip);
  // Item 2 of section 0 is 500M, the choice selectArray marks.
  const auto chosen = strip->cellForItem(kit::IndexPath::forItem(2, 0));
  ASSERT_TRUE(chosen);
  EXPECT_GT(pixelsNear(image, chosen->convertRect(chosen->bounds(), nullptr), QColor(224, 59, 61), 40), 10);
  const auto other = strip->cellForItem(kit::IndexPath::forItem(1, 0));
  // Item 1 is not chosen, so not one red pixel may show in it.
  EXPECT_EQ(pixelsNear(image, other->convertRect(other->bounds(), nullptr), QColor(224, 59, 61), 40), 0);
}

// Shows the picture ad with a loader that answers the test picture at once, then the timed tip,
// each on its own screen of rows.
TEST_F(ComponentsGallery, PictureAdAndTimedTip) {
  auto screenWithRows = [] {
    auto root = sheet("#FFFFFF");
    for (int i = 0; i < 12; ++i) {
      caption(root, kit::Rect(16, 40 + i * 48, 340, 20), QStringLiteral("活动 %1 · 分享活动页面赚取智慧豆").arg(i + 1));
    }
    return root;
  };
  auto adScreen = screenWithRows();
  const kit::Image picture = gradientPicture(kit::Size(600, 800));
  // The loader calls done synchronously, so no network is used and idle is enough for the picture
  // to arrive.
  PopupAdView::setPictureLoaderForTesting(
      [picture](const QString&, std::function<void(const kit::Image&)> done) { done(picture); });
  PopupAdView::sharedInstance().popupInView(adScreen, QStringLiteral("http://127.0.0.1/ad.png"), nullptr, nullptr);
  idle();
  const QImage ad = write(*adScreen, QStringLiteral("components_popup_ad.png"));
  const kit::Rect shown = PopupAdView::sharedInstance().imageView()->frame();
  // 335 wide (the host less 40), the picture's proportions, in the middle.
  EXPECT_EQ(shown.size, kit::Size(335, 447));
  // 187.5,333.5 is the middle of the 375×667 screen. At 335 wide, the 600×800 picture is 446.67
  // high, which is checked as 447.
  EXPECT_EQ(shown.center(), kit::Point(187.5, 333.5));
  // 60 points down falls in the blue top band; 10 points above the bottom falls in the orange
  // band.
  EXPECT_TRUE(near(colorAt(ad, kit::Point(shown.minX() + 10, shown.minY() + 60)), QColor(18, 183, 245), 8));
  EXPECT_TRUE(near(colorAt(ad, kit::Point(shown.minX() + 10, shown.maxY() - 10)), QColor(252, 138, 4), 8));
  // The grey shade around the picture, the rounded corner showing it.
  EXPECT_TRUE(near(colorAt(ad, kit::Point(8, 20)), QColor(191, 191, 191), 6));
  // Half a point inside the corner, the rounded edge lets the shade show through; the wide
  // tolerance allows for the blended edge.
  EXPECT_TRUE(near(colorAt(ad, kit::Point(shown.minX() + 0.5, shown.minY() + 0.5)), QColor(191, 191, 191), 30));
  // The close button on the picture's top right corner: white cross on a dark disc.
  const kit::Rect close = PopupAdView::sharedInstance().closeButton()->frame();
  // The close button's right edge sits 5 points inside the picture's right edge.
  EXPECT_EQ(close.maxX(), shown.maxX() - 5);
  EXPECT_GT(pixelsNear(ad, kit::Rect(close.midX() - 2, close.midY() - 2, 4, 4), QColor(255, 255, 255), 20), 3);

  auto tipScreen = screenWithRows();
  PopViewTip::shareInstance().initPopViewTipInView(tipScreen, 10, QStringLiteral("签到成功"), QString(), nullptr,
                                                   nullptr);
  advance(2.2);  // grown in three stages
  const QImage tip = write(*tipScreen, QStringLiteral("components_popup_tip.png"));
  const kit::Rect title = PopViewTip::shareInstance().titleLabel()->convertRect(
      PopViewTip::shareInstance().titleLabel()->bounds(), nullptr);
  EXPECT_EQ(title, kit::Rect(40 + 47.5, 150 + 30, 200, 50));
  EXPECT_GT(pixelsNear(tip, title, QColor(255, 0, 0), 40), 30);
  // The picture's cream card under it, the shade outside.
  EXPECT_TRUE(near(colorAt(tip, kit::Point(60, 160)), QColor(255, 248, 225), 20));
  EXPECT_TRUE(near(colorAt(tip, kit::Point(10, 20)), QColor(191, 191, 191), 6));
}

// Lays out eight buttons in two columns, then checks each one's fill colour, the gradient, rounded
// against square corners, and a held press.
TEST_F(ComponentsGallery, SpringyAndFlatButtons) {
  auto root = sheet();
  struct Entry {
    const char* caption;
    std::function<std::shared_ptr<kit::Button>()> make;
  };
  const Entry entries[] = {
      {"弹簧按钮",
       [] {
         auto b = UpDownPopBtn::button();
         b->setTitle(QStringLiteral("完成"));
         return std::static_pointer_cast<kit::Button>(b);
       }},
      {"红色 开",
       [] {
         auto b = NormalFlatButton::button();
         b->setTitle(QStringLiteral("立即兑换"));
         b->redEnable(true);
         return std::static_pointer_cast<kit::Button>(b);
       }},
      {"红色 关",
       [] {
         auto b = NormalFlatButton::button();
         b->setTitle(QStringLiteral("立即兑换"));
         b->redEnable(false);
         return std::static_pointer_cast<kit::Button>(b);
       }},
      {"橙色",
       [] {
         auto b = NormalFlatButton::button();
         b->setTitle(QStringLiteral("去签到"));
         b->grownEnable(true);
         return std::static_pointer_cast<kit::Button>(b);
       }},
      {"灰色 关",
       [] {
         auto b = NormalFlatButton::button();
         b->setTitle(QStringLiteral("已领取"));
         b->grayEnable(false);
         return std::static_pointer_cast<kit::Button>(b);
       }},
      {"浅灰",
       [] {
         auto b = NormalFlatButton::button();
         b->setTitle(QStringLiteral("取消"));
         b->PrograyEnable(true);
         return std::static_pointer_cast<kit::Button>(b);
       }},
      {"渐变",
       [] {
         auto b = NormalFlatButton::button();
         b->setFrame(kit::Rect(0, 0, 160, 44));
         b->setTitle(QStringLiteral("分享"));
         b->whitBorderEnable(true);
         return std::static_pointer_cast<kit::Button>(b);
       }},
      {"直角",
       [] {
         auto b = NocornerFlatButton::fromInterfaceFile(kit::Rect(0, 0, 160, 44));
         b->setTitle(QStringLiteral("确定"));
         b->redEnable(true);
         return std::static_pointer_cast<kit::Button>(b);
       }},
  };
  std::vector<std::shared_ptr<kit::Button>> buttons;
  for (size_t i = 0; i < std::size(entries); ++i) {
    // Two buttons per row, 80 points apart: even entries at x 15, odd ones at x 195. For example,
    // entry 5 goes to row 2, at y 176 and x 195.
    const double top = 16 + double(i / 2) * 80, left = i % 2 ? 195 : 15;
    caption(root, kit::Rect(left, top, 160, 14), QString::fromUtf8(entries[i].caption));
    auto button = entries[i].make();
    // Every button is resized to 165×44, whatever frame its maker set, 18 points below its
    // caption.
    button->setFrame(kit::Rect(left, top + 18, 165, 44));
    if (i == 6) std::static_pointer_cast<NormalFlatButton>(button)->whitBorderEnable(true);  // for the final size
    root->addSubview(button);
    buttons.push_back(button);
  }
  // A press held down: the flat button at 95 %.
  caption(root, kit::Rect(15, 336, 160, 14), QStringLiteral("按下"));
  auto pressed = NormalFlatButton::button();
  pressed->setTitle(QStringLiteral("按住"));
  pressed->setFrame(kit::Rect(15, 354, 165, 44));
  root->addSubview(pressed);
  // TouchDown with no release keeps the button pressed; 0.6 seconds lets the shrink finish before
  // rendering.
  pressed->sendActionsForControlEvents(kit::TouchDown);
  advance(0.6);

  const QImage image = write(*root, QStringLiteral("components_buttons.png"));
  // Samples 6 points in from each button's left edge, at its vertical middle, away from the title
  // text.
  auto fill = [&](size_t i) {
    return colorAt(image, kit::Point(buttons[i]->frame().minX() + 6, buttons[i]->frame().midY()));
  };
  EXPECT_TRUE(near(fill(0), QColor(0, 122, 255), 6));    // tint
  EXPECT_TRUE(near(fill(1), QColor(225, 75, 78), 6));    // red
  EXPECT_TRUE(near(fill(2), QColor(168, 168, 168), 6));  // off grey
  EXPECT_TRUE(near(fill(3), QColor(253, 138, 38), 6));   // orange
  EXPECT_TRUE(near(fill(4), QColor(186, 186, 186), 6));
  EXPECT_TRUE(near(fill(5), QColor(219, 219, 218), 6));
  // The gradient: red at the top, near white at the bottom.
  const kit::Rect g = buttons[6]->frame();
  EXPECT_GT(colorAt(image, kit::Point(g.midX() - 40, g.minY() + 2)).red(), 230);
  EXPECT_LT(colorAt(image, kit::Point(g.midX() - 40, g.minY() + 2)).green(), 60);
  EXPECT_GT(colorAt(image, kit::Point(g.midX() - 40, g.maxY() - 2)).green(), 200);
  // Rounded and square corners: the page shows in the rounded corner only.
  EXPECT_TRUE(near(colorAt(image, kit::Point(buttons[1]->frame().minX() + 0.3, buttons[1]->frame().minY() + 0.3)),
                   QColor(251, 251, 251), 40));
  // Both samples are 0.3 points inside a top-left corner. The rounded red button shows the page
  // there; the square one shows its red.
  EXPECT_TRUE(near(colorAt(image, kit::Point(buttons[7]->frame().minX() + 0.3, buttons[7]->frame().minY() + 0.3)),
                   QColor(225, 75, 78), 10));
  // Held down: 95 % of its width shows (the page at the old left edge).
  EXPECT_TRUE(near(colorAt(image, kit::Point(16, 376)), QColor(251, 251, 251), 6));
  // At 95 percent, the 165-point button is about 8 points narrower, so x 16 near the old left edge
  // shows the page while x 22 is inside the fill.
  EXPECT_TRUE(near(colorAt(image, kit::Point(22, 376)), QColor(0, 122, 255), 6));
}

// Renders a pager of three cards, a still and a running marquee, three labels with a tail picture,
// a pinyin label and a text layer.
TEST_F(ComponentsGallery, PagesLabelsAndText) {
  auto root = sheet();
  caption(root, kit::Rect(10, 4, 300, 14), QStringLiteral("分页视图"));
  auto pager = ScrollPageView::make(kit::Rect(0, 20, 375, 90));
  std::vector<std::shared_ptr<kit::View>> cards;
  for (int i = 0; i < 3; ++i) {
    auto card = std::make_shared<kit::View>();
    auto name = std::make_shared<kit::Label>(kit::Rect(10, 30, 140, 24));
    name->setText(QStringLiteral("推荐应用 %1").arg(i + 1));
    name->setTextColor(kit::Color::whiteColor());
    card->addSubview(name);
    cards.push_back(card);
  }
  pager->ScrollPageViewWithViewArray(cards, 10, 10, 90);
  root->addSubview(pager);

  caption(root, kit::Rect(10, 118, 300, 14), QStringLiteral("跑马灯 · 静止居中 / 滚动中"));
  auto still = CustomMarqueeLabel::make(kit::Rect(10, 136, 355, 30));
  still->setBackgroundColor(hex("#252525"));
  still->setText(QStringLiteral("签到成功"));
  root->addSubview(still);
  auto running = CustomMarqueeLabel::make(kit::Rect(10, 172, 355, 30));
  running->setBackgroundColor(hex("#252525"));
  running->setText(QStringLiteral("恭喜 138****8888 兑换了 1G 流量包 · 分享活动页面赚取更多智慧豆 · 每日签到领好礼"));
  root->addSubview(running);
  // Two seconds on the clock let the long marquee text start scrolling. The check below reads its
  // scroll view's presentation bounds, the value shown at this clock time.
  advance(2.0);

  caption(root, kit::Rect(10, 210, 300, 14), QStringLiteral("尾部图片标签 · 居中 / 底部 / 文字居中后"));
  // A red disc 16 points across, drawn at scale 2, used as each label's tail picture.
  kit::ImageContext star(kit::Size(16, 16), false, 2);
  star.context().setFillColor(hex("#E14B4E"));
  star.context().fillEllipseInRect(kit::Rect(0, 0, 16, 16));
  const kit::Image dot = star.image();
  std::vector<std::shared_ptr<ImageLabel>> tails;
  for (int i = 0; i < 3; ++i) {
    auto label = std::make_shared<ImageLabel>(kit::Rect(10 + i * 120, 228, 115, 30));
    label->setBackgroundColor(hex("#EEEEEE"));
    label->setTailImageAlignment(std::uint64_t(i == 0 ? 1 : i == 1 ? 2 : 5));
    if (i == 2) label->setTextAlignment(kit::TextAlignment::Center);
    label->setText(QStringLiteral("新品"));
    label->setTailImage(dot);
    root->addSubview(label);
    tails.push_back(label);
  }

  caption(root, kit::Rect(10, 266, 300, 14), QStringLiteral("拼音标签"));
  kit::TextAttributes attributes;
  attributes.font = kit::Font::systemFont(16);
  attributes.foregroundColor = hex("#252525");
  // Pinyin and characters are paired by index, eleven of each.
  auto pinyin = std::make_shared<PinYHansLabel>(
      kit::Rect(10, 280, 355, 150),
      QStringList{QStringLiteral("liú"), QStringLiteral("liàng"), QStringLiteral("yín"), QStringLiteral("háng"),
                  QStringLiteral("zhì"), QStringLiteral("huì"), QStringLiteral("dòu"), QStringLiteral("duì"),
                  QStringLiteral("huàn"), QStringLiteral("liú"), QStringLiteral("liàng")},
      QStringList{QStringLiteral("流"), QStringLiteral("量"), QStringLiteral("银"), QStringLiteral("行"),
                  QStringLiteral("智"), QStringLiteral("慧"), QStringLiteral("豆"), QStringLiteral("兑"),
                  QStringLiteral("换"), QStringLiteral("流"), QStringLiteral("量")},
      attributes);
  pinyin->setBackgroundColor(kit::Color::whiteColor());
  root->addSubview(pinyin);

  caption(root, kit::Rect(10, 440, 300, 14), QStringLiteral("文本图层"));
  auto textHost = std::make_shared<kit::View>(kit::Rect(10, 458, 355, 90));
  auto textLayer = std::make_shared<TextLayer>();
  textLayer->setFrame(textHost->bounds());
  textLayer->fillWithText(
      QStringLiteral("流量券兑换请求已收到,正在处理中。兑换成功后流量将在 24 小时内到账,请注意查收短信通知。"));
  textHost->layer()->addSublayer(textLayer);
  root->addSubview(textHost);
  root->layoutIfNeeded();

  const QImage image = write(*root, QStringLiteral("components_labels.png"));
  // Two blue cards on the first page, the third on the next (outside).
  EXPECT_TRUE(near(colorAt(image, kit::Point(15, 25)), QColor(0, 0, 255), 4));
  EXPECT_TRUE(near(colorAt(image, kit::Point(360, 25)), QColor(0, 0, 255), 4));
  EXPECT_TRUE(near(colorAt(image, kit::Point(187, 25)), QColor(251, 251, 251), 4));  // the gap between them
  // Still text centred: white text pixels around the middle, none at the left end.
  EXPECT_GT(pixelsNear(image, kit::Rect(160, 140, 55, 22), QColor(255, 255, 255), 60), 10);
  // The strip runs from x 10 to 365, so 160 to 215 is around its middle, where short centred text
  // falls; 12 to 52 is its left end, which must stay clear.
  EXPECT_EQ(pixelsNear(image, kit::Rect(12, 140, 40, 22), QColor(255, 255, 255), 60), 0);
  // The running text has moved: its first copy's start has left the strip.
  EXPECT_GT(running->backScrollView()->layer()->presentation().bounds.x(), 50);
  // Tail images: red dots after the text, at their alignments.
  for (const auto& label : tails) {
    const kit::Rect dotRect = label->tailImageView()->convertRect(label->tailImageView()->bounds(), nullptr);
    // Inset by 4 points, so only the disc's inside is counted, not its blended edge.
    EXPECT_GT(pixelsNear(image, dotRect.insetBy(4, 4), QColor(225, 75, 78), 20), 20);
  }
  // Pinyin: text at the first pair's places.
  const auto places = pinyin->placesForWidth(355);
  // Places are in the label's coordinates, so they are moved by its origin 10,280 into the
  // sheet's.
  EXPECT_GT(pixelsNear(image, places[0].han.offsetBy(10, 280), QColor(37, 37, 37), 60), 10);
  EXPECT_GT(places.back().row, 0);
  // The text layer: white text on black.
  EXPECT_TRUE(near(colorAt(image, kit::Point(12, 545)), QColor(0, 0, 0), 4));
  EXPECT_GT(pixelsNear(image, kit::Rect(10, 458, 355, 20), QColor(255, 255, 255), 60), 20);
}

// Renders the gradual bar, the spoke spinner, the thin progress line, three gauge arcs and the LED
// reading on a dark sheet.
TEST_F(ComponentsGallery, ProgressIndicatorsAndGauge) {
  auto root = sheet("#2B2B2B");
  caption(root, kit::Rect(10, 4, 300, 14), QStringLiteral("渐变进度条"));
  auto bar = std::make_shared<GradualProgressView>(kit::Rect(0, 22, 375, 4));
  bar->setTrackTintColor(hex("#3A3A3A"));
  bar->setProgressTintColor(hex("#12B7F5"));
  root->addSubview(bar);
  bar->startAnimating();

  caption(root, kit::Rect(10, 34, 300, 14), QStringLiteral("辐条指示器"));
  auto spinner = std::make_shared<DDIndicator>(kit::Rect(20, 54, 60, 60));
  root->addSubview(spinner);
  spinner->startAnimating();

  caption(root, kit::Rect(100, 34, 260, 14), QStringLiteral("细进度线(64 点以下)"));
  auto host = std::make_shared<kit::View>(kit::Rect(100, 52, 265, 130));
  host->setBackgroundColor(kit::Color::whiteColor());
  host->setClipsToBounds(true);
  root->addSubview(host);
  auto lines = std::make_shared<LineProgressManager>();
  // The line is shown 64 points below the host's top, where the checks below look for it.
  lines->showProgressUponView(host, 64);
  idle();
  advance(0.6);

  caption(root, kit::Rect(10, 196, 300, 14), QStringLiteral("仪表弧 · 25% / 75% / 100%"));
  std::vector<std::shared_ptr<yuan2_zj>> arcs;
  const float values[] = {0.25f, 0.75f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    auto arc = std::make_shared<yuan2_zj>(kit::Rect(10 + i * 122, 216, 110, 110));
    arc->setZ(values[i]);
    root->addSubview(arc);
    arcs.push_back(arc);
  }
  caption(root, kit::Rect(10, 340, 300, 14), QStringLiteral("LED 读数"));
  auto led = std::make_shared<led_jishu>(kit::Rect(40, 360, 200, 80));
  led->setZ(23.456f);
  root->addSubview(led);
  root->layoutIfNeeded();

  const QImage image = write(*root, QStringLiteral("components_progress.png"));
  // Chunks on the bar: one of them blue at 0.6 s (the first started at 0.25 s).
  const double chunkX = bar->progressChunks()[0]->layer()->presentation().frame().midX();
  // The chunk's middle is taken from its presentation frame, so it matches where the chunk is
  // drawn at 0.6 seconds.
  EXPECT_TRUE(near(colorAt(image, kit::Point(chunkX, 24)), QColor(18, 183, 245), 10));
  // The bar's right end shows the track colour #3A3A3A, which is 58,58,58.
  EXPECT_TRUE(near(colorAt(image, kit::Point(370, 24)), QColor(58, 58, 58), 6));
  // The spinner's brightest spoke is white.
  int white = pixelsNear(image, kit::Rect(20, 54, 60, 60), QColor(255, 255, 255), 30);
  EXPECT_GT(white, 20);
  // The progress line: the dim strip 3 points high 64 below the host's top.
  // (At 0.6 s the streak covers the host's left part; its right end shows the strip alone.)
  EXPECT_TRUE(near(colorAt(image, kit::Point(100 + 255, 52 + 65.5)), QColor(153, 153, 153), 20));
  EXPECT_TRUE(near(colorAt(image, kit::Point(100 + 255, 52 + 70)), QColor(255, 255, 255), 4));
  EXPECT_GT(pixelsNear(image, kit::Rect(100, 52 + 64, 265, 3), QColor(254, 204, 54), 40), 10);
  // Arcs: lit at the left for every value, at the right only when full, never at the bottom.
  for (size_t i = 0; i < arcs.size(); ++i) {
    const kit::Rect f = arcs[i]->frame();
    const double r = 55 - 6 - 2;  // bj - 2
    // Samples the arc at an angle from the centre, measured from the right side with y pointing
    // down: 0 is the right, 90 the bottom and 150 the lower left.
    auto litAt = [&](double degrees) {
      const double a = degrees * M_PI / 180;
      return colorAt(image, kit::Point(f.midX() + r * std::cos(a), f.midY() + r * std::sin(a))).lightness() > 200;
    };
    EXPECT_TRUE(litAt(150)) << i;
    EXPECT_EQ(litAt(0), i == 2) << i;  // 75 % ends short of the right side
    EXPECT_FALSE(litAt(90)) << i;
  }
  // The LED plate orange, its digits dark.
  EXPECT_TRUE(near(colorAt(image, kit::Point(48, 368)), QColor(255, 136, 20), 30));
  EXPECT_GT(pixelsNear(image, kit::Rect(60, 380, 160, 40), QColor(0, 0, 0), 60), 100);
  // Stops the running animations, so nothing keeps going after the test.
  lines->hidePView();
  spinner->stopAnimating();
  bar->stopAnimating();
}

// Builds a card from constraints alone and checks the frames they give and the colours at them.
TEST_F(ComponentsGallery, ACardLaidOutByConstraints) {
  using namespace UIView_LytConstraint;
  auto root = sheet();
  auto card = std::make_shared<kit::View>();
  card->setBackgroundColor(kit::Color::whiteColor());
  card->layer()->setCornerRadius(8);
  card->setClipsToBounds(true);
  card->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(card);
  (void)lyt_alignSidesToParentWithMargin(card, 16);
  (void)lyt_alignTopToParentWithMargin(card, 40);
  (void)lyt_setHeight(card, 200);

  auto banner = std::make_shared<kit::View>();
  banner->setBackgroundColor(hex("#12B7F5"));
  banner->setTranslatesAutoresizingMaskIntoConstraints(false);
  card->addSubview(banner);
  (void)lyt_alignTopToParent(banner);
  (void)lyt_alignSidesToParent(banner);
  (void)lyt_matchHeightToViewMultiplier(banner, card, 0.4);

  auto title = std::make_shared<kit::Label>();
  title->setText(QStringLiteral("1G 流量包"));
  title->setFont(kit::Font::boldSystemFont(20));
  title->setTranslatesAutoresizingMaskIntoConstraints(false);
  card->addSubview(title);
  (void)lyt_placeBelowViewMargin(title, banner, 12);
  (void)lyt_alignLeftToParentWithMargin(title, 16);

  auto price = std::make_shared<kit::Label>();
  price->setText(QStringLiteral("¥ 30"));
  price->setTextColor(hex("#E14B4E"));
  price->setFont(kit::Font::boldSystemFont(20));
  price->setTranslatesAutoresizingMaskIntoConstraints(false);
  card->addSubview(price);
  (void)lyt_centerYWithView(price, title);
  (void)lyt_alignRightToParentWithMargin(price, 16);

  auto buy = NormalFlatButton::button();
  buy->setTitle(QStringLiteral("立即订购"));
  buy->redEnable(true);
  buy->setTranslatesAutoresizingMaskIntoConstraints(false);
  card->addSubview(buy);
  (void)lyt_alignBottomToParentWithMargin(buy, 14);
  (void)lyt_centerXInParent(buy);
  (void)lyt_setSize(buy, kit::Size(200, 40));
  root->layoutIfNeeded();

  const QImage image = write(*root, QStringLiteral("components_constraints.png"));
  // Margins of 16 on a 375 sheet give 375 − 32 = 343 wide. The banner is 0.4 × 200 = 80 high. The
  // title starts 12 below it, at 92. The price ends 16 from the right, at 327. The button sits 14
  // above the bottom, at 200 − 14 − 40 = 146, centred at (343 − 200) / 2 = 71.5.
  EXPECT_EQ(card->frame(), kit::Rect(16, 40, 343, 200));
  EXPECT_EQ(banner->frame(), kit::Rect(0, 0, 343, 80));
  EXPECT_EQ(title->frame().origin, kit::Point(16, 92));
  EXPECT_EQ(price->frame().maxX(), 343 - 16);
  EXPECT_EQ(price->center().y, title->center().y);
  EXPECT_EQ(buy->frame(), kit::Rect(71.5, 146, 200, 40));
  // Point 30,60 is 20 points into the card, inside the banner; 96,206 lies inside the buy button.
  EXPECT_TRUE(near(colorAt(image, kit::Point(30, 60)), QColor(18, 183, 245), 4));
  EXPECT_TRUE(near(colorAt(image, kit::Point(16 + 80, 40 + 146 + 20)), QColor(225, 75, 78), 6));
  EXPECT_GT(pixelsNear(image, price->convertRect(price->bounds(), nullptr), QColor(225, 75, 78), 40), 20);
  // Point 8,300 is left of the card and below its bottom at 240, so the page colour shows.
  EXPECT_TRUE(near(colorAt(image, kit::Point(8, 300)), QColor(251, 251, 251), 2));
}

}  // namespace
