// Draws a sample of views and a sheet of Chinese text and checks what the pictures show at known
// points; the pictures also go to the build folder (gallery/, names starting "view_") for
// people to look at.

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>
#include <numbers>

#include "UiTestSupport.h"
#include "platform/graphics/ImageContext.h"
#include "platform/host/OffscreenRenderer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextLayer.h"

using namespace kit;

namespace {

const QString kGallery = QStringLiteral(FLOW_BINARY_DIR "/gallery");

Color hex(unsigned rgb) {
  return Color::fromRGBA(((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
}

std::shared_ptr<Label> label(Rect frame, const QString& text, double size, Color color) {
  auto l = std::make_shared<Label>(frame);
  l->setFont(Font::systemFont(size));
  l->setTextColor(color);
  l->setText(text);
  return l;
}

Image icon(Color color) {
  ImageContext context(Size(24, 24), false, 0);
  auto& c = context.context();
  c.setFillColor(color);
  c.fillEllipseInRect(Rect(2, 2, 20, 20));
  c.setFillColor(Color::whiteColor());
  c.fillRect(Rect(10, 6, 4, 12));
  return context.image();
}

QColor rgb(unsigned value) { return QColor::fromRgb(value); }

QRect area(const Rect& r) { return QRect(int(r.x()), int(r.y()), int(r.width()), int(r.height())); }

// The picture at scale 1, so that pixels are points; written at the device scale for people.
QImage renderAndKeep(View& screen, const QString& name) {
  const QImage picture = OffscreenRenderer::renderToQImage(screen, 1);
  Error error;
  EXPECT_TRUE(OffscreenRenderer::writePng(screen, kGallery + QStringLiteral("/") + name, &error, 2))
      << error.description.toStdString();
  return picture;
}

std::shared_ptr<TextLayer> noteLayer(TextAlignment alignment) {
  auto note = std::make_shared<TextLayer>();
  note->setFrame(Rect(20, 550, 335, 100));
  note->setString(QStringLiteral("流量券兑换请求已收到，正在处理中。这是一个会换行的文字层，两端对齐。"));
  note->setFontSize(15);
  note->setForegroundColor(hex(0x252525));
  note->setWrapped(true);
  note->setAlignmentMode(alignment);
  return note;
}

}  // namespace

TEST(ViewGallery, ControlsSheet) {
  auto screen = std::make_shared<View>(Rect(0, 0, 375, 667));
  screen->setBackgroundColor(hex(0xFBFBFB));

  // A top area like the home screen's: accent background, a usage ring with its value.
  auto top = std::make_shared<View>(Rect(0, 0, 375, 250));
  auto sky = std::make_shared<GradientLayer>();
  sky->setFrame(top->bounds());
  sky->setColors({hex(0x12B7F5), hex(0x0E7FB0)});
  top->layer()->addSublayer(sky);
  screen->addSubview(top);
  const Point c(187.5, 120);
  auto track = std::make_shared<ShapeLayer>();
  track->setPath(Path::arc(c, 80, 0.75 * std::numbers::pi, 2.25 * std::numbers::pi, true));
  track->setFillColor(std::nullopt);
  track->setStrokeColor(Color::whiteColor());
  track->setLineWidth(10);
  track->setLineCap(LineCap::Round);
  top->layer()->addSublayer(track);
  auto arc = std::make_shared<ShapeLayer>();
  arc->setPath(track->path());
  arc->setFillColor(std::nullopt);
  arc->setStrokeColor(Color::fromRGBA(27 / 255.0, 133 / 255.0, 195 / 255.0));
  arc->setLineWidth(10);
  arc->setLineCap(LineCap::Round);
  arc->setStrokeEnd(0.62);
  top->layer()->addSublayer(arc);
  auto percent = label(Rect(112, 90, 151, 60), QStringLiteral("62%"), 44, Color::whiteColor());
  percent->setFont(Font::named(QStringLiteral("HelveticaNeue-Thin"), 44));
  percent->setTextAlignment(TextAlignment::Center);
  top->addSubview(percent);
  auto used = label(Rect(137, 150, 100, 20), QStringLiteral("620M/1000M"), 14, hex(0x6DCAF7));
  used->setTextAlignment(TextAlignment::Center);
  top->addSubview(used);
  top->addSubview(label(Rect(275, 10, 100, 20), QStringLiteral("智慧豆:128"), 16, hex(0x6DCAF7)));
  auto calibrate = std::make_shared<Button>(Rect(117.5, 205, 140, 30));
  calibrate->setTitle(QStringLiteral("流量校准"));
  calibrate->setFont(Font::systemFont(14));
  calibrate->layer()->setCornerRadius(15);
  calibrate->layer()->setBorderWidth(1);
  calibrate->layer()->setBorderColor(hex(0x6DCAF7));
  calibrate->setClipsToBounds(true);
  top->addSubview(calibrate);

  // A card with a shadow holding buttons of several kinds.
  auto card = std::make_shared<View>(Rect(15, 265, 345, 120));
  card->setBackgroundColor(Color::whiteColor());
  card->layer()->setCornerRadius(8);
  card->layer()->setShadowOpacity(0.3);
  card->layer()->setShadowOffset(Size(0, 2));
  card->layer()->setShadowRadius(6);
  screen->addSubview(card);
  auto primary = std::make_shared<Button>(Rect(15, 15, 150, 40));
  primary->setTitle(QStringLiteral("确定"));
  primary->setBackgroundColor(hex(0x12B7F5));
  primary->layer()->setCornerRadius(4);
  card->addSubview(primary);
  auto pressed = std::make_shared<Button>(Rect(180, 15, 150, 40));
  pressed->setTitle(QStringLiteral("取消"));
  pressed->setTitleColor(hex(0x464646));
  pressed->setBackgroundColor(hex(0xBEBEBE));
  pressed->layer()->setCornerRadius(4);
  pressed->setHighlighted(true);
  card->addSubview(pressed);
  const char* titles[] = {"福利", "消息", "分享", "玩赚"};
  const unsigned colours[] = {0xF89800, 0x12B7F5, 0xE44C4C, 0x5a82b1};
  for (int i = 0; i < 4; ++i) {
    auto tab = std::make_shared<Button>(Rect(15 + i * 80, 65, 75, 50));
    tab->setImage(icon(hex(colours[i])));
    tab->setTitle(QString::fromUtf8(titles[i]));
    tab->setTitleColor(Color::grayColor());
    tab->setFont(Font::systemFont(12));
    const Size t = tab->titleLabel()->sizeThatFits(Size());
    tab->setTitleEdgeInsets(EdgeInsets(0, -24, -(24 + 2), 0));
    tab->setImageEdgeInsets(EdgeInsets(-(t.height + 2), 0, 0, -t.width));
    card->addSubview(tab);
  }

  // Small controls in a row.
  auto on = std::make_shared<Switch>(Rect(20, 400, 0, 0));
  on->setOn(true);
  screen->addSubview(on);
  screen->addSubview(std::make_shared<Switch>(Rect(85, 400, 0, 0)));
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Gray);
  spinner->setCenter(Point(170, 415));
  spinner->startAnimating();
  screen->addSubview(spinner);
  auto dots = std::make_shared<PageControl>(Rect(200, 397, 160, 37));
  dots->setNumberOfPages(5);
  dots->setCurrentPage(2);
  dots->setPageIndicatorTintColor(Color::lightGrayColor());
  dots->setCurrentPageIndicatorTintColor(hex(0x12B7F5));
  screen->addSubview(dots);
  auto progress = std::make_shared<ProgressView>(Rect(20, 450, 335, 2));
  progress->setProgress(0.4);
  screen->addSubview(progress);

  // Alpha, rotation, a clipped image view, a text layer.
  auto faded = std::make_shared<View>(Rect(20, 470, 100, 60));
  faded->setBackgroundColor(hex(0xE44C4C));
  faded->setAlpha(0.5);
  faded->addSubview(label(Rect(0, 0, 100, 60), QStringLiteral("半透明"), 16, Color::whiteColor()));
  screen->addSubview(faded);
  auto turned = std::make_shared<View>(Rect(140, 480, 80, 40));
  turned->setBackgroundColor(hex(0xF89800));
  turned->setTransform(AffineTransform::makeRotation(-0.3));
  screen->addSubview(turned);
  auto avatar = std::make_shared<ImageView>(Rect(240, 465, 70, 70));
  avatar->setImage(icon(hex(0x12B7F5)));
  avatar->setContentMode(ContentMode::ScaleAspectFill);
  avatar->layer()->setCornerRadius(35);
  avatar->layer()->setBorderWidth(2);
  avatar->layer()->setBorderColor(Color::whiteColor());
  avatar->setClipsToBounds(true);
  screen->addSubview(avatar);
  auto note = noteLayer(TextAlignment::Justified);
  screen->layer()->addSublayer(note);

  const QImage image = renderAndKeep(*screen, QStringLiteral("view_controls.png"));
  ASSERT_EQ(image.size(), QSize(375, 667));
  const auto at = [&](int x, int y) { return uitest::pixel(image, x, y); };
  // The top area's gradient runs from the accent at the top to the darker blue at the bottom.
  EXPECT_LE(uitest::distance(at(5, 1), rgb(0x12B7F5)), 4);
  EXPECT_LE(uitest::distance(at(5, 248), rgb(0x0E7FB0)), 4);
  // The ring: the progress colour where the arc has reached (the left), the white track where
  // it has not (the right), the gradient inside.
  EXPECT_LE(uitest::distance(at(107, 120), rgb(0x1B85C3)), 8);
  EXPECT_LE(uitest::distance(at(268, 120), rgb(0xFFFFFF)), 8);
  EXPECT_GT(uitest::distance(at(187, 60), rgb(0xFFFFFF)), 60);
  // The card's shadow darkens the background just under it; further down it is gone.
  EXPECT_LT(at(187, 388).red(), 0xFB - 8);
  EXPECT_LE(uitest::distance(at(187, 394), rgb(0xFBFBFB)), 2);
  // The primary button's fill; the on switch is tinted where the off one is light grey.
  EXPECT_LE(uitest::distance(at(36, 285), rgb(0x12B7F5)), 3);
  EXPECT_GT(at(30, 415).green(), at(30, 415).red() + 60);
  EXPECT_LT(uitest::distance(at(95, 415), QColor(230, 230, 230)), 30);
  // Half-transparent red over the background.
  EXPECT_LE(uitest::distance(at(110, 524), QColor(240, 164, 164)), 3);
  // The orange box turned counter-clockwise: its top-left corner is now background, its centre
  // and the spot above its old top edge near the right are orange.
  EXPECT_LE(uitest::distance(at(180, 500), rgb(0xF89800)), 3);
  EXPECT_LE(uitest::distance(at(142, 482), rgb(0xFBFBFB)), 3);
  EXPECT_LE(uitest::distance(at(210, 478), rgb(0xF89800)), 3);
  // The avatar is clipped to a circle: its frame's corner shows the background, the picture
  // shows inside (blue disc, white bar in the middle).
  EXPECT_LE(uitest::distance(at(242, 467), rgb(0xFBFBFB)), 3);
  EXPECT_LE(uitest::distance(at(257, 500), rgb(0x12B7F5)), 6);
  EXPECT_LE(uitest::distance(at(275, 500), rgb(0xFFFFFF)), 6);

  // The justified text layer: its first line is spread to the right edge, where the same text
  // aligned left stops short; its last line starts at the left edge in both.
  auto plain = std::make_shared<View>(Rect(0, 0, 375, 667));
  plain->setBackgroundColor(hex(0xFBFBFB));
  plain->layer()->addSublayer(noteLayer(TextAlignment::Left));
  const QImage left = OffscreenRenderer::renderToQImage(*plain, 1);
  const QRect firstLine(20, 550, 335, 16);
  const QRect justifiedInk = uitest::inkBounds(image, firstLine, rgb(0xFBFBFB));
  const QRect leftInk = uitest::inkBounds(left, firstLine, rgb(0xFBFBFB));
  ASSERT_FALSE(justifiedInk.isEmpty());
  ASSERT_FALSE(leftInk.isEmpty());
  EXPECT_EQ(justifiedInk.left(), leftInk.left());
  EXPECT_GE(justifiedInk.right(), 352);
  EXPECT_GE(justifiedInk.right() - leftInk.right(), 2);
  const QRect secondLine(20, 572, 335, 16);
  EXPECT_EQ(uitest::inkBounds(image, secondLine, rgb(0xFBFBFB)).left(),
            uitest::inkBounds(left, secondLine, rgb(0xFBFBFB)).left());
}

TEST(ViewGallery, ChineseTextSheet) {
  auto screen = std::make_shared<View>(Rect(0, 0, 375, 667));
  screen->setBackgroundColor(Color::whiteColor());
  double y = 20;
  auto add = [&](std::shared_ptr<Label> l, double height) {
    l->setFrame(Rect(15, y, 345, height));
    screen->addSubview(l);
    auto rule = std::make_shared<View>(Rect(15, y + height + 4, 345, 0.5));
    rule->setBackgroundColor(hex(0xEEEEEE));
    screen->addSubview(rule);
    y += height + 10;
  };
  for (const double size : {10.0, 12.0, 14.0, 17.0, 22.0}) {
    add(label(Rect(), QStringLiteral("%1pt 智慧豆兑换流量 ABC abc 0123").arg(size), size, hex(0x252525)), size * 1.4);
  }
  auto bold = label(Rect(), QStringLiteral("粗体：流量快到碗里来"), 17, hex(0x464646));
  bold->setFont(Font::boldSystemFont(17));
  add(bold, 24);
  auto wrapped = label(Rect(),
                       QStringLiteral("多行文字：您的账号可能在其它设备上登录或超时，请重新登录。"
                                      "流量券兑换请求已收到，正在处理中。"),
                       14, hex(0x939393));
  wrapped->setNumberOfLines(0);
  add(wrapped, 60);
  auto tail =
      label(Rect(), QStringLiteral("尾部截断：这一行文字太长了所以会在结尾处显示省略号的样子"), 15, hex(0x464646));
  add(tail, 20);
  auto head =
      label(Rect(), QStringLiteral("头部截断：这一行文字太长了所以会在开头处显示省略号的样子"), 15, hex(0x464646));
  head->setLineBreakMode(LineBreakMode::TruncatingHead);
  add(head, 20);
  auto middle =
      label(Rect(), QStringLiteral("中间截断：这一行文字太长了所以会在中间处显示省略号的样子"), 15, hex(0x464646));
  middle->setLineBreakMode(LineBreakMode::TruncatingMiddle);
  add(middle, 20);
  auto centred = label(Rect(), QStringLiteral("居中：很抱歉，IOS暂不支持此功能"), 15, hex(0xE44C4C));
  centred->setTextAlignment(TextAlignment::Center);
  add(centred, 20);
  auto right = label(Rect(), QStringLiteral("右对齐：2015-06-01 12:30"), 13, hex(0x989898));
  right->setTextAlignment(TextAlignment::Right);
  add(right, 18);

  TextAttributes base;
  base.font = Font::systemFont(16);
  base.foregroundColor = hex(0x464646);
  AttributedString mixed(QStringLiteral("剩余 "), base);
  TextAttributes big;
  big.font = Font::named(QStringLiteral("HelveticaNeue-Thin"), 40);
  big.foregroundColor = hex(0x12B7F5);
  mixed.append(QStringLiteral("512"), big);
  TextAttributes unit = base;
  unit.foregroundColor = hex(0xF89800);
  unit.underline = true;
  mixed.append(QStringLiteral(" MB 流量"), unit);
  auto attributed = std::make_shared<Label>();
  attributed->setAttributedText(mixed);
  add(attributed, 50);

  TextAttributes spaced = base;
  ParagraphStyle p;
  p.lineSpacing = 8;
  spaced.paragraphStyle = p;
  auto airy = std::make_shared<Label>();
  airy->setNumberOfLines(0);
  airy->setAttributedText(AttributedString(
      QStringLiteral("行距 8 点：分享赚取智慧豆，邀请好友一起玩赚，每日签到领取奖励，新用户礼包等你来拿。"), spaced));
  add(airy, 80);

  const QImage image = renderAndKeep(*screen, QStringLiteral("view_chinese_text.png"));
  ASSERT_EQ(image.size(), QSize(375, 667));
  const QColor white(255, 255, 255);
  const auto inkOf = [&](const Label& l) { return uitest::inkBounds(image, area(l.frame()), white); };
  // Every line is drawn, from the left edge of its label unless aligned otherwise.
  for (const auto& sub : screen->subviews()) {
    const auto* l = dynamic_cast<const Label*>(sub.get());
    if (!l) continue;
    SCOPED_TRACE(l->text().toStdString());
    const QRect ink = inkOf(*l);
    ASSERT_FALSE(ink.isEmpty());
    if (l->textAlignment() == TextAlignment::Left) EXPECT_LE(ink.left(), 17);
  }
  // The centred red line sits around the middle; the right-aligned date ends at the right edge.
  const QRect centredInk = inkOf(*centred);
  EXPECT_NEAR((centredInk.left() + centredInk.right()) / 2.0, 187.5, 2);
  EXPECT_GT(uitest::countColour(image, centredInk, rgb(0xE44C4C), 30), 20);
  EXPECT_GE(inkOf(*right).right(), 356);
  EXPECT_GT(inkOf(*right).left(), 150);
  // Truncated lines fill their width and stop inside it, at either end.
  for (const auto& cut : {tail, head, middle}) {
    const QRect ink = inkOf(*cut);
    EXPECT_LE(ink.left(), 17);
    EXPECT_GE(ink.right(), 340);
    EXPECT_LE(ink.right(), 360);
  }
  // The wrapped text takes more than one line.
  EXPECT_GT(inkOf(*wrapped).height(), 20);
  // The attributed line: the big thin "512" in the accent, the underlined unit in orange.
  const QRect mixedInk = inkOf(*attributed);
  EXPECT_GT(mixedInk.height(), 28) << "the 40-point figures";
  EXPECT_GT(uitest::countColour(image, mixedInk, rgb(0x12B7F5), 30), 30);
  EXPECT_GT(uitest::countColour(image, mixedInk, rgb(0xF89800), 30), 30);
  // Eight points between lines: the spaced paragraph's two lines lie further apart than the
  // wrapped label's.
  EXPECT_GT(inkOf(*airy).height(), inkOf(*wrapped).height());
}

TEST(ViewGallery, WritePngReportsAnEmptyViewAndABadPath) {
  View empty;
  Error error;
  EXPECT_FALSE(OffscreenRenderer::writePng(empty, kGallery + QStringLiteral("/empty.png"), &error));
  EXPECT_EQ(error.domainText(), QStringLiteral("OffscreenRenderer"));
  View some(Rect(0, 0, 10, 10));
  EXPECT_FALSE(OffscreenRenderer::writePng(some, QStringLiteral("/proc/no/such/place.png"), &error));
  EXPECT_FALSE(error.description.isEmpty());
  EXPECT_TRUE(OffscreenRenderer::renderToImage(empty).isNull());
  const Image picture = OffscreenRenderer::renderToImage(some, 3);
  EXPECT_EQ(picture.pixelWidth(), 30);
  EXPECT_EQ(picture.size(), Size(10, 10));
}
