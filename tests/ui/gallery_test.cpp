// The shared overlays and panels, buttons and Chinese text drawn and checked where each picture
// must show something; the pictures also go to the build folder (gallery/) for people.

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "Categories/UIButton_SSEdgeInsets.h"
#include "Categories/UIColor_Common.h"
#include "Categories/UIView_Common.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/host/Driver.h"
#include "platform/host/OffscreenRenderer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ErrorTipsView.h"
#include "ui/MyUIAlertView.h"
#include "ui/NetworkReachability.h"
#include "ui/Tip.h"

namespace {

// Folder for the saved pictures, with a trailing slash so a file name can be appended directly;
// FLOW_BINARY_DIR is joined to the literal at compile time.
const QString kGallery = QStringLiteral(FLOW_BINARY_DIR "/gallery/");

// Turns a "#RRGGBB" literal into a kit colour through UIColor_Common; every caller passes plain
// ASCII, so Latin-1 is enough.
kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

// Builds a label with a system font of the given size, a hex colour and its text; used for the
// sample screens and for the Chinese text lines.
std::shared_ptr<kit::Label> label(kit::Rect frame, const QString& text, double size, const char* color) {
  auto l = std::make_shared<kit::Label>(frame);
  l->setFont(kit::Font::systemFont(size));
  l->setTextColor(hex(color));
  l->setText(text);
  return l;
}

// A small screen with a title bar and a few rows of text, for an overlay to sit on.
std::shared_ptr<kit::View> sampleScreen(kit::Rect frame, const QString& title) {
  auto screen = std::make_shared<kit::View>(frame);
  // Clipping keeps anything added to a screen, such as a tip overlay, inside its quarter of the
  // sheet instead of spilling over the neighbouring screens.
  screen->setClipsToBounds(true);
  screen->setBackgroundColor(hex("#FBFBFB"));
  // The title bar is 44 points tall across the full width, and the title label shares that
  // rectangle so centring puts the text in the bar's middle.
  auto bar = std::make_shared<kit::View>(kit::Rect(0, 0, frame.width(), 44));
  bar->setBackgroundColor(hex("#12B7F5"));
  auto name = label(kit::Rect(0, 0, frame.width(), 44), title, 16, "#FFFFFF");
  name->setTextAlignment(kit::TextAlignment::Center);
  bar->addSubview(name);
  screen->addSubview(bar);
  const QStringList rows = {QStringLiteral("本月已用 312M/1024M"), QStringLiteral("智慧豆:2680"),
                            QStringLiteral("流量券 3 张待使用"), QStringLiteral("每日签到赢好礼")};
  // Rows start 12 points below the bar and step 36 points: row 3 sits at y 56 + 108 = 164 and is
  // 28 tall.
  for (int i = 0; i < rows.size(); ++i) {
    auto row = label(kit::Rect(12, 56 + i * 36, frame.width() - 24, 28), rows[i], 13, "#464646");
    screen->addSubview(row);
  }
  return screen;
}

QColor pixelAt(const QImage& image, kit::Point point) {
  // Pictures are rendered at scale 2, so point coordinates are doubled: (10.5, 20) reads pixel
  // (21, 40). qUnpremultiply turns a premultiplied value into plain channels and leaves opaque
  // pixels unchanged.
  return QColor::fromRgba(qUnpremultiply(image.pixel(int(point.x * 2), int(point.y * 2))));
}

// The picture at scale 2, kept in the gallery for people; the checks look at the one in memory.
QImage renderAndKeep(kit::View& root, const QString& name) {
  // The size check fixes the scale: the 375 by 667 sheet must give 750 by 1334 pixels. A failed
  // save is reported with the file name but does not stop the checks.
  const QImage image = kit::OffscreenRenderer::renderToQImage(root, 2);
  EXPECT_EQ(image.size(), QSize(int(root.bounds().width() * 2), int(root.bounds().height() * 2)));
  EXPECT_TRUE(image.save(kGallery + name)) << name.toStdString();
  return image;
}

// How many pixels of a rectangle (in points) are within the tolerance of a colour.
int countColour(const QImage& image, const kit::Rect& area, const QColor& colour, int tolerance = 24) {
  // Rows run from int(minY * 2) up to but not including int(maxY * 2): the rectangle (20, 310,
  // 335, 30) covers pixel rows 620 to 679 and columns 40 to 709, which is 40200 pixels. A pixel
  // counts when its distance is at most the tolerance.
  int count = 0;
  for (int y = int(area.minY() * 2); y < int(area.maxY() * 2); ++y) {
    for (int x = int(area.minX() * 2); x < int(area.maxX() * 2); ++x) {
      if (uitest::colorDistance(QColor::fromRgba(qUnpremultiply(image.pixel(x, y))), colour) <= tolerance) ++count;
    }
  }
  return count;
}

// How many pixels of a rectangle (in points) differ from the background by more than 40.
int inkCount(const QImage& image, const kit::Rect& area, const QColor& background) {
  // The whole rectangle's pixel count minus those within 40 of the background; a 10 by 10 point
  // rectangle has 400 pixels, so 100 means a quarter of it carries ink.
  const int all = int(area.width() * 2) * int(area.height() * 2);
  return all - countColour(image, area, background, 40);
}

// The view's bounds in the coordinates at the top of its view tree, which the pixel helpers use
// when the rendered sheet is that top at origin zero.
kit::Rect inWindow(const kit::View& view) { return view.convertRect(view.bounds(), nullptr); }

class Gallery : public flowtest::VirtualClockTest {
protected:
  // The reachability override set in ErrorTipsForms is cleared here so it cannot leak into later
  // tests; it is cleared before the base fixture tears down.
  void TearDown() override {
    NetworkReachability::setAvailabilityTestForTesting(nullptr);
    VirtualClockTest::TearDown();
  }
};

TEST_F(Gallery, TipForms) {
  // A phone-sized page that holds four sample screens.
  auto sheet = std::make_shared<kit::View>(kit::Rect(0, 0, 375, 667));
  sheet->setBackgroundColor(kit::Color::whiteColor());
  // Four 187 by 333 screens in a two-by-two grid with 1-point gutters: screen 3 sits at (188,
  // 334), and 188 + 187 = 375, 334 + 333 = 667, so the grid fills the page exactly.
  const double w = 187, h = 333;
  std::vector<std::shared_ptr<kit::View>> screens;
  const QStringList titles = {QStringLiteral("加载"), QStringLiteral("消息"), QStringLiteral("成功"),
                              QStringLiteral("错误")};
  for (int i = 0; i < 4; ++i) {
    // i % 2 picks the column and i / 2 the row.
    auto screen = sampleScreen(kit::Rect((i % 2) * (w + 1), (i / 2) * (h + 1), w, h), titles[i]);
    sheet->addSubview(screen);
    screens.push_back(screen);
  }
  // Each tip form goes onto its own screen so that all four appear in one picture.
  Tip::tipProgress(QStringLiteral("加载中..."), screens[0]);
  Tip::tipMsg(QStringLiteral("已复制到剪贴板"), screens[1]);
  Tip::tipSuccess(QStringLiteral("兑换成功"), screens[2]);
  Tip::tipError(QStringLiteral("无法连接到服务器,请检查网络或稍后再试"), screens[3]);
  idle();
  advance(0.5);  // past the fade-in, before the 2.0 s hide
  const QImage image = renderAndKeep(*sheet, QStringLiteral("tip_forms.png"));
  for (const auto& screen : screens) {
    // Finds the overlay each tip call put on its screen; the assertion stops the test if any
    // screen lacks one.
    auto overlay = ProgressOverlay::overlayForView(*screen);
    ASSERT_TRUE(overlay);
    // The overlay's box in sheet coordinates, so its edges can be compared with image pixels.
    const kit::Rect box = overlay->box()->convertRect(overlay->box()->bounds(), nullptr);
    // The box is dark, the screen around it light.
    EXPECT_LT(pixelAt(image, kit::Point(box.minX() + 3, box.midY())).lightness(), 60);
    EXPECT_GT(pixelAt(image, kit::Point(box.minX() - 4, box.midY())).lightness(), 180);
  }
  // The success picture is drawn in the accent colour inside its box.
  auto success = ProgressOverlay::overlayForView(*screens[2]);
  // The success overlay's custom view holds the picture; its frame is converted the same way as
  // the box.
  const kit::Rect picture = success->customView()->convertRect(success->customView()->bounds(), nullptr);
  // (18, 183, 245) is "#12B7F5", the same accent used for the title bar; the sample 10 points left
  // of and 8 below the picture's centre must be within 12 of it.
  EXPECT_LE(
      uitest::colorDistance(pixelAt(image, kit::Point(picture.midX() - 10, picture.midY() + 8)), QColor(18, 183, 245)),
      12);
}

TEST_F(Gallery, ErrorTipsForms) {
  auto sheet = std::make_shared<kit::View>(kit::Rect(0, 0, 375, 667));
  sheet->setBackgroundColor(kit::Color::whiteColor());
  const double w = 187, h = 333;
  std::vector<std::shared_ptr<kit::View>> hosts;
  for (int i = 0; i < 4; ++i) {
    // Plain host views in the same two-by-two grid as TipForms; the panels supply all the colour.
    auto host = std::make_shared<kit::View>(kit::Rect((i % 2) * (w + 1), (i / 2) * (h + 1), w, h));
    sheet->addSubview(host);
    hosts.push_back(host);
  }
  // Four forms: no data, a network fault while reachability reports available, the same fault
  // while it reports unavailable, and an empty cart with a two-line message.
  ErrorTipsView::show_errorView_when_nodata_onView(hosts[0]);
  // Replaces the real reachability check so both network branches can be drawn in one run; the
  // retry callbacks are empty because nothing is tapped.
  NetworkReachability::setAvailabilityTestForTesting([] { return true; });
  ErrorTipsView::show_errorView_when_netbug_onView(hosts[1], [] {});
  NetworkReachability::setAvailabilityTestForTesting([] { return false; });
  ErrorTipsView::show_errorView_when_netbug_onView(hosts[2], [] {});
  ErrorTipsView::showError_tips_when_shopcartnogoods_onViewTipMessage(
      hosts[3], QStringLiteral("购物车还是空的\n快去挑选喜欢的流量包吧"));
  const QImage image = renderAndKeep(*sheet, QStringLiteral("errortips_forms.png"));
  for (const auto& host : hosts) {
    // The panel that the show call attached to this host.
    auto panel = ErrorTipsView::panelOnView(host);
    ASSERT_TRUE(panel);
    // The picture shows (some accent in it) and the panel's background is "#FBFBFB".
    const kit::Rect picture = panel->tips_imgView()->convertRect(panel->tips_imgView()->bounds(), nullptr);
    // Scans one sample per point along the picture's middle row; x + 0.25 doubles to an even
    // pixel, e.g. x 40 reads pixel 80. Here a match must be closer than 30, a strict bound.
    int accentPixels = 0;
    for (int x = int(picture.minX()); x < int(picture.maxX()); ++x) {
      if (uitest::colorDistance(pixelAt(image, kit::Point(x + 0.25, picture.midY())), QColor(18, 183, 245)) < 30) {
        ++accentPixels;
      }
    }
    EXPECT_GT(accentPixels, 2);
    // The host's point (3, 3) in sheet coordinates; a colour within 1 of "#FBFBFB" there shows
    // that the panel's background covers the host's corner.
    const kit::Point corner = host->convertPoint(kit::Point(3, 3), nullptr);
    EXPECT_LE(uitest::colorDistance(pixelAt(image, corner), QColor(251, 251, 251)), 1);
  }
}

TEST_F(Gallery, ButtonsAndChineseText) {
  auto sheet = std::make_shared<kit::View>(kit::Rect(0, 0, 375, 667));
  // This page colour is what the rounded-corner check expects to see outside the filled button.
  sheet->setBackgroundColor(hex("#FBFBFB"));

  // A bottom bar of icon-over-label buttons, as the home screen lays them out.
  auto bar = std::make_shared<kit::View>(kit::Rect(0, 20, 375, 64));
  // The white bar is the background the icon ink check measures against.
  bar->setBackgroundColor(kit::Color::whiteColor());
  sheet->addSubview(bar);
  const QStringList names = {QStringLiteral("tipSuccess"), QStringLiteral("errortips_retry"),
                             QStringLiteral("tipError")};
  const QStringList titles = {QStringLiteral("签到"), QStringLiteral("刷新"), QStringLiteral("反馈")};
  std::vector<std::shared_ptr<kit::Button>> barButtons;
  for (int i = 0; i < 3; ++i) {
    // Three 125-point buttons fill the 375-point bar.
    auto button = std::make_shared<kit::Button>(kit::Rect(i * 125, 0, 125, 64));
    kit::Image icon = kit::Image::named(names[i]);
    // Multiplies the icon's scale by 37/26, so an image of scale 2 gets about 2.85.
    button->setImage(icon.withScale(icon.scale() * 37.0 / 26.0));
    button->setTitle(titles[i]);
    button->setTitleColor(hex("#464646"));
    button->setFont(kit::Font::systemFont(12));
    // Puts the image above the title with a 6-point gap; the check further down allows the image's
    // bottom at most half a point below the title's top.
    UIButton_SSEdgeInsets::setImageUpTitleDownWithSpacing(*button, 6);
    bar->addSubview(button);
    barButtons.push_back(button);
  }

  // Image right of the title, a gap, pinned corners, the factory's button.
  auto more = std::make_shared<kit::Button>(kit::Rect(20, 110, 150, 40));
  more->setBackgroundColor(hex("#EEEEEE"));
  more->setImage(kit::Image::named(QStringLiteral("errortips_retry")).withScale(4));
  more->setTitle(QStringLiteral("查看更多"));
  more->setTitleColor(hex("#12B7F5"));
  more->setFont(kit::Font::systemFont(14));
  // Puts the image to the right of the title; the check further down needs the title to end before
  // the image starts, within half a point.
  UIButton_SSEdgeInsets::setImageRightTitleLeftWithSpacing(*more, 6);
  sheet->addSubview(more);

  auto gap = std::make_shared<kit::Button>(kit::Rect(190, 110, 165, 40));
  gap->setBackgroundColor(hex("#12B7F5"));
  gap->setImage(kit::Image::named(QStringLiteral("tipSuccess")).withScale(4));
  gap->setTitle(QStringLiteral("立即兑换"));
  gap->setTitleColor(kit::Color::whiteColor());
  UIButton_SSEdgeInsets::setDefaultImageTitleStyleWithSpacing(*gap, 10);
  // The 6-point radius is what makes the page show through at the very corner, while a sample 8
  // points in stays inside the fill.
  gap->layer()->setCornerRadius(6);
  sheet->addSubview(gap);

  std::vector<std::shared_ptr<kit::Button>> pinnedButtons;
  // Types 5 to 8 are expected, per the corners table further down, to pin the picture top left,
  // bottom left, top right and bottom right; the buttons sit at x 20, 105, 190 and 275.
  for (int type = 5; type <= 8; ++type) {
    auto pinned = std::make_shared<kit::Button>(kit::Rect(20 + (type - 5) * 85, 170, 75, 50));
    pinnedButtons.push_back(pinned);
    pinned->setBackgroundColor(hex("#EEEEEE"));
    pinned->setImage(kit::Image::named(QStringLiteral("tipError")).withScale(4));
    UIButton_SSEdgeInsets::setEdgeInsetsWithType(*pinned, 1, type, 4);
    sheet->addSubview(pinned);
  }

  auto made = UIButton_SSEdgeInsets::createButtonWithRect(kit::Rect(20, 240, 335, 44), QStringLiteral("确定"), 1, false,
                                                          5, 3, 9, 17, true);
  made->layer()->setCornerRadius(8);
  sheet->addSubview(made);

  // Chinese text in the sizes and colours the screens use.
  const struct {
    // UTF-8 source text, turned into a QString with fromUtf8 when the label is made.
    const char* text;
    double size;
    const char* color;
  } lines[] = {{"流量银行 · 智慧豆兑换流量", 20, "#252525"},
               {"本月套餐内流量已使用 312M，剩余 712M。", 15, "#3a3a3a"},
               {"签到满七天可额外获得 50 个智慧豆，快来参加吧！", 13, "#5a82b1"},
               {"精彩内容,敬请期待...", 16, "#3a3a3a"},
               {"系统出错了...  请检查网络状态...", 16, "#E44C4C"},
               {"ABC abc 0123456789 — 中英混排 Mixed 文本", 14, "#929292"}};
  // Lines start at y 310 and step 40, so the red line (index 4) sits at 310 + 160 = 470, as its
  // check computes; after six lines y is 550, where the wrapped label starts.
  double y = 310;
  for (const auto& line : lines) {
    auto text = label(kit::Rect(20, y, 335, 30), QString::fromUtf8(line.text), line.size, line.color);
    sheet->addSubview(text);
    y += 40;
  }
  auto wrapped =
      label(kit::Rect(20, y, 335, 80),
            QStringLiteral(
                "这是一段较长的说明文字，用来查看中文在限定宽度内的自动换行与截断效果："
                "超出三行的部分会以省略号结尾，而不会被生硬地切断或溢出到控件之外。再多写一句，确保它一定超过三行。"),
            14, "#464646");
  // Three lines at most, with the overflow ended by an ellipsis, which the last two checks
  // confirm.
  wrapped->setNumberOfLines(3);
  sheet->addSubview(wrapped);

  const QImage image = renderAndKeep(*sheet, QStringLiteral("buttons_text.png"));
  for (const auto& button : barButtons) {
    EXPECT_LE(button->imageRect().maxY(), button->titleRect().minY() + 0.5);
    // The picture shows where its rectangle says, the title in grey under it.
    const kit::Rect icon = button->convertRect(button->imageRect(), nullptr);
    const kit::Rect title = button->convertRect(button->titleRect(), nullptr);
    // More than 100 pixels of the icon's rectangle must differ from the white bar by more than 40.
    EXPECT_GT(inkCount(image, icon, QColor(255, 255, 255)), 100);
    // The grey title "#464646" must show at least 11 pixels within 40 of that colour inside its
    // own rectangle.
    EXPECT_GT(countColour(image, title, QColor(0x46, 0x46, 0x46), 40), 10);
  }
  // The title before the picture: the accent title's pixels lie left of the picture's.
  const kit::Rect moreTitle = more->convertRect(more->titleRect(), nullptr);
  const kit::Rect moreImage = more->convertRect(more->imageRect(), nullptr);
  EXPECT_LT(moreTitle.maxX(), moreImage.minX() + 0.5);
  EXPECT_GT(countColour(image, moreTitle, QColor(0x12, 0xB7, 0xF5), 40), 20);
  // The filled button: accent inside its rounded corners, the page outside them, white title.
  const kit::Rect gapFrame = inWindow(*gap);
  // A 4 by 4 point square starting 8 points right of and 2 below the top-left corner is 8 by 8 =
  // 64 pixels at scale 2, and all of them must be within 2 of the accent.
  EXPECT_EQ(countColour(image, kit::Rect(gapFrame.minX() + 8, gapFrame.minY() + 2, 4, 4), QColor(0x12, 0xB7, 0xF5), 2),
            64);
  // A 0.5 by 0.5 point square is exactly one pixel; at the very corner it must show the page
  // colour because the rounding leaves it uncovered.
  EXPECT_EQ(countColour(image, kit::Rect(gapFrame.minX(), gapFrame.minY(), 0.5, 0.5), QColor(0xFB, 0xFB, 0xFB), 8), 1)
      << "the rounded corner";
  EXPECT_GT(countColour(image, gap->convertRect(gap->titleRect(), nullptr), QColor(255, 255, 255), 40), 20);
  // Pinned pictures: top left, bottom left, top right, bottom right, each in its corner only.
  const struct { bool right, bottom; } corners[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  // "#E44C4C" as (228, 76, 76); the red of the error picture must show in its pinned quarter.
  const QColor pinRed(0xE4, 0x4C, 0x4C);
  for (size_t i = 0; i < pinnedButtons.size(); ++i) {
    // Labels any failure with the button's index, which is also its row in the corners table.
    SCOPED_TRACE(i);
    const kit::Rect f = inWindow(*pinnedButtons[i]);
    // Half the frame in each direction, so every quarter is 37.5 by 25 points.
    const double w = f.width() / 2, h = f.height() / 2;
    for (const auto& quarter : corners) {
      const kit::Rect part(f.minX() + (quarter.right ? w : 0), f.minY() + (quarter.bottom ? h : 0), w, h);
      // Only the quarter matching button i's entry in the table may hold more than 20 red pixels;
      // the other three must not.
      const bool expected = quarter.right == corners[i].right && quarter.bottom == corners[i].bottom;
      EXPECT_EQ(countColour(image, part, pinRed, 40) > 20, expected);
    }
  }
  // The red line is drawn in red.
  EXPECT_GT(countColour(image, kit::Rect(20, 310 + 4 * 40, 335, 30), QColor(0xE4, 0x4C, 0x4C), 30), 40);
  // The long text needs more than three lines, so exactly three are displayed and the last one
  // ends with U+2026.
  EXPECT_EQ(wrapped->displayedLines().size(), 3);
  EXPECT_TRUE(wrapped->displayedLines().back().endsWith(QChar(0x2026)));
}

// A plain test with its own driver instead of the virtual-clock fixture; the driver runs its own
// idle and clock.
TEST(GalleryAlert, ConfirmAlertOverAScreen) {
  // Drops work still queued from earlier tests; the same call at the end keeps this test's work
  // out of later tests.
  kit::RunLoop::main().discardPending();
  kit::testing::Driver driver;
  auto controller = std::make_shared<kit::ViewController>();
  // Starts 20 points down and is 647 tall, so it ends at 667, the bottom of the 375 by 667 root
  // that the size check implies.
  auto screen = sampleScreen(kit::Rect(0, 20, 375, 647), QStringLiteral("设置"));
  controller->view()->addSubview(screen);
  driver.setRootViewController(controller);
  // -1 means the callback has not run yet.
  long tapped = -1;
  // Arguments: title, message, a callback that receives the tapped button's index, a flag, and the
  // button titles in order.
  MyUIAlertView::sharedInstance().alertTitle(QStringLiteral("退出登录"), QStringLiteral("确认要退出吗？"),
                                             [&](long index) { tapped = index; }, false,
                                             {QStringLiteral("确定"), QStringLiteral("取消")});
  driver.idle();
  driver.advance(0.5);
  const QImage image = driver.render(2);
  // 750 by 1334 is a 375 by 667 root at scale 2.
  ASSERT_EQ(image.size(), QSize(750, 1334));
  ASSERT_TRUE(image.save(kGallery + QStringLiteral("confirm_alert.png")));
  // The screen is dimmed around the white card.
  auto alert = driver.findView<kit::AlertView>();
  ASSERT_TRUE(alert);
  const kit::Rect card = alert->card()->convertRect(alert->card()->bounds(), nullptr);
  // The card's top middle must be nearly white; the screen's page colour "#FBFBFB" has lightness
  // 251, so below 200 at (5, 600) means the dimming covers the screen outside the card.
  EXPECT_GT(pixelAt(image, kit::Point(card.midX(), card.minY() + 4)).lightness(), 230);
  EXPECT_LT(pixelAt(image, kit::Point(5, 600)).lightness(), 200);
  // Taps the button by its title; "确定" is the first title, so the callback should get index 0.
  ASSERT_TRUE(driver.tapText(QStringLiteral("确定")));
  EXPECT_EQ(tapped, 0);
  kit::RunLoop::main().discardPending();
}

}  // namespace
