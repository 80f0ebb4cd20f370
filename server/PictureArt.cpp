/*
 * Renders a picture for a name stem from that stem alone. The stem's prefix picks a kind, and the
 * kind fixes both the canvas size and the layout routine. An MD5-derived 32-bit hash and a Look
 * supply the motif, hue, words and the placement of decorative dots; the Look comes from
 * DemoPictures, or from the hash when none is registered. draw makes a white RGB32 image of
 * sizeFor's size and hands it to one layout, which paints a gradient ground, decorations, a
 * PictureMotifs drawing and text through drawText. Nothing is kept between calls, so each picture
 * depends only on the stem and the fonts installed.
 */
#include "server/PictureArt.h"

#include <QCryptographicHash>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "server/DemoPictures.h"
#include "server/PictureMotifs.h"

namespace PictureArt {

namespace {

using DemoPictures::Look;
using DemoPictures::Motif;

// The layouts draw dispatches on; AppIcon is the catch-all for a stem whose prefix matches none
// tested in kindOf.
enum class Kind { Banner, Popup, Share, Strip, Icon, Product, AppIcon, Avatar };

// Prefixes are tested in this order and are case-sensitive. "bottom_" and "strip_" both map to
// Strip, and sizeFor tells them apart again. An empty or unknown stem falls through to AppIcon.
Kind kindOf(const QString& stem) {
  const auto starts = [&stem](const char* prefix) { return stem.startsWith(QLatin1String(prefix)); };
  if (starts("banner_")) return Kind::Banner;
  if (starts("popup_")) return Kind::Popup;
  if (starts("share_")) return Kind::Share;
  if (starts("bottom_") || starts("strip_")) return Kind::Strip;
  if (starts("pkg_") || starts("dui_")) return Kind::Icon;
  if (starts("agio_")) return Kind::Product;
  if (starts("avatar_")) return Kind::Avatar;
  return Kind::AppIcon;
}

// The first four bytes of the stem's MD5 digest, read big-endian as one 32-bit number. Each byte
// goes through quint8 first, so a negative char cannot sign-extend over the higher bits.
quint32 hashOf(const QString& stem) {
  const QByteArray digest = QCryptographicHash::hash(stem.toUtf8(), QCryptographicHash::Md5);
  return (quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16) | (quint32(quint8(digest[2])) << 8) |
         quint32(quint8(digest[3]));
}

// A name nothing describes still gets a colour and a drawing of its own, without words.
Look lookFor(const QString& stem) {
  // A look registered in DemoPictures wins. Otherwise only the motif and hue are set here, so the
  // words come from whatever a default Look holds, and drawText skips them when they are empty.
  if (auto look = DemoPictures::lookOf(stem)) return *look;
  const quint32 hash = hashOf(stem);
  Look look;
  // The low bits pick the motif and the bits from 8 upward pick the hue. For example, hash
  // 0x00012C05 gives hue 0x12C % 360 = 300.
  look.motif = static_cast<Motif>(hash % DemoPictures::kMotifCount);
  look.hue = static_cast<int>((hash >> 8) % 360);
  return look;
}

// Wraps the hue into 0..359 so callers can add offsets such as hue + 14 or hue + 30 without
// passing 359.
QColor tone(int hue, int saturation, int value) { return QColor::fromHsv(hue % 360, saturation, value); }

QFont fontOf(double pixels, bool bold) {
  QFont font;
  // An ordered list of fallback families, so the Chinese labels still find glyphs when the first
  // choices are not installed.
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                    QStringLiteral("Droid Sans Fallback"), QStringLiteral("DejaVu Sans")});
  // Sizes below 8 px are clamped to 8, the same floor at which fitted stops shrinking.
  font.setPixelSize(std::max(8, static_cast<int>(pixels)));
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

// The text in the largest size up to `pixels` that fits `width` on one line.
QFont fitted(const QString& text, double pixels, double width, bool bold) {
  QFont font = fontOf(pixels, bold);
  // Shrinks one pixel per pass and re-measures each time. At 8 px the loop stops even if the text
  // is still wider than width, and the text is then drawn wider than the box.
  while (font.pixelSize() > 8 && QFontMetricsF(font).horizontalAdvance(text) > width) {
    font.setPixelSize(font.pixelSize() - 1);
  }
  return font;
}

// Bold words are the regular face's outline stroked a little: the CJK fonts at hand have no bold
// face, and a synthesised one fills the counters of dense characters.
void drawText(QPainter& painter, const QString& text, const QRectF& box, double pixels, bool bold, const QColor& colour,
              Qt::Alignment align) {
  if (text.isEmpty()) return;
  // The bold outline is 1.8% of the requested size, but at least 0.8 px; for example, pixels 60
  // gives 1.08. The fit subtracts it from the box width so the outer half of the stroke stays
  // inside.
  const double stroke = bold ? std::max(0.8, pixels * 0.018) : 0;
  QFont font = fitted(text, pixels, box.width() - stroke, bold);
  // The regular face is used even for bold text; the weight comes from the pen stroke drawn around
  // the outline below.
  font.setBold(false);
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(text);
  // Left-aligned text starts half a stroke in, because the stroke straddles the glyph outline.
  double x = box.left() + stroke / 2;
  if (align & Qt::AlignHCenter) x = box.center().x() - width / 2;
  if (align & Qt::AlignRight) x = box.right() - width - stroke / 2;
  // Centres the span from ascent to descent on the box's middle, ignoring line spacing. For
  // example, ascent 20, descent 5 and box centre 50 give a baseline of 57.5.
  const double baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
  QPainterPath path;
  path.addText(QPointF(x, baseline), font, text);
  // save and restore keep this pen and brush from leaking into the caller's later drawing.
  painter.save();
  painter.setPen(bold ? QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) : QPen(Qt::NoPen));
  painter.setBrush(colour);
  painter.drawPath(path);
  painter.restore();
}

// A diagonal gradient from a light, softer tone to a darker, more saturated one 14 degrees further
// round the hue wheel. A radius of 0 gives square corners. The pen is left as NoPen and the brush
// as the gradient.
void gradientGround(QPainter& painter, const QRectF& area, int hue, double radius = 0) {
  QLinearGradient ground(area.topLeft(), area.bottomRight());
  ground.setColorAt(0, tone(hue, 170, 245));
  ground.setColorAt(1, tone(hue + 14, 210, 200));
  painter.setPen(Qt::NoPen);
  painter.setBrush(ground);
  if (radius > 0) {
    painter.drawRoundedRect(area, radius, radius);
  } else {
    painter.drawRect(area);
  }
}

// Soft circles and sparkles over a campaign's ground, as designers put behind the words.
void decorate(QPainter& painter, const QRectF& area, quint32 hash) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 34));
  // Sizes follow the shorter side, so the circles stay proportional on both wide and tall
  // canvases.
  const double unit = std::min(area.width(), area.height());
  painter.drawEllipse(QPointF(area.right() - unit * 0.25, area.top() + unit * 0.1), unit * 0.55, unit * 0.55);
  painter.drawEllipse(QPointF(area.left() + unit * 0.15, area.bottom()), unit * 0.35, unit * 0.35);
  painter.setBrush(QColor(255, 255, 255, 150));
  // Six sparkles, each positioned from a further 5-bit shift of the hash. Later ones see fewer
  // bits: at i = 5 only the hash's top 7 bits remain.
  for (int i = 0; i < 6; ++i) {
    const quint32 bits = hash >> (i * 5);
    // Along the top and bottom edges and right of the words' column, clear of the words.
    const double x = area.left() + area.width() * (0.4 + 0.55 * ((bits % 97) / 97.0));
    const double band = area.height() * 0.06 * (((bits >> 3) % 89) / 89.0);
    // Even-numbered sparkles sit near the top and odd ones near the bottom, each pushed inward by
    // up to 6% of the height.
    const double y =
        (i % 2 == 0) ? area.top() + area.height() * 0.02 + band : area.bottom() - area.height() * 0.03 - band;
    // The radius grows by 0, 1 or 2 px with i % 3, a fixed step whatever the canvas size.
    painter.drawEllipse(QPointF(x, y), unit * 0.012 + (i % 3), unit * 0.012 + (i % 3));
  }
}

// The drawing in a light disc, as campaigns show their subject.
void motifInDisc(QPainter& painter, const Look& look, const QPointF& centre, double radius) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 70));
  // A translucent halo 12% wider sits behind the near-opaque disc.
  painter.drawEllipse(centre, radius * 1.12, radius * 1.12);
  painter.setBrush(QColor(255, 255, 255, 235));
  painter.drawEllipse(centre, radius, radius);
  // The motif's square is 1.25 radius on a side. Its corners are 0.625 × √2 ≈ 0.88 radius from the
  // centre, so even they stay inside the disc.
  const double side = radius * 1.25;
  PictureMotifs::draw(painter, look.motif, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side),
                      tone(look.hue, 200, 215), tone(look.hue + 30, 120, 255).lighter(110));
}

// A pill with its words, as an action a campaign invites.
void button(QPainter& painter, const QRectF& box, const QString& text, int hue) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xFF, 0xE0, 0x6A));
  // A corner radius of half the height turns the ends into semicircles.
  painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  // The words are inset a third of the height on each side to clear the rounded ends. They are
  // always bold, requested at half the height, and drawn in a dark shade of the hue.
  drawText(painter, text, box.adjusted(box.height() / 3, 0, -box.height() / 3, 0), box.height() * 0.5, true,
           tone(hue, 230, 170), Qt::AlignHCenter);
}

// Wide campaign pictures: words on the left, the drawing on the right.
void drawWide(QPainter& painter, const QSize& size, const Look& look, quint32 hash, bool withButton) {
  const QRectF area(QPointF(0, 0), QSizeF(size));
  gradientGround(painter, area, look.hue);
  decorate(painter, area, hash);
  const double h = size.height();
  // The disc's radius is 36% of the height, unless 16% of the width is smaller. For a 640×256
  // banner: min(92.16, 102.4) = 92.16, centred 133.6 px from the right edge.
  const double radius = std::min(h * 0.36, size.width() * 0.16);
  motifInDisc(painter, look, QPointF(size.width() - radius * 1.45, h / 2), radius);
  const double left = size.width() * 0.07;
  // The text column runs from 7% of the width to just left of the disc. For the banner: 640 −
  // 267.3 − 62.7 ≈ 310 px.
  const double textWidth = size.width() - radius * 2.9 - left * 1.4;
  // Canvases under 160 px high, which are the strip sizes 150 and 120, get larger relative text
  // and never a button. Banners (256) and share pictures (at least 300) are not tight.
  const bool tight = h < 160;
  drawText(painter, look.title, QRectF(left, h * (tight ? 0.14 : 0.2), textWidth, h * 0.3), h * (tight ? 0.3 : 0.2),
           true, Qt::white, Qt::AlignLeft);
  drawText(painter, look.subtitle, QRectF(left, h * (tight ? 0.5 : 0.5), textWidth, h * 0.2), h * (tight ? 0.17 : 0.1),
           false, QColor(255, 255, 255, 230), Qt::AlignLeft);
  if (withButton && !tight) {
    // The button is at most half the text column wide and at most 0.62 of the height, so it stays
    // short on wide canvases.
    button(painter, QRectF(left, h * 0.72, std::min(textWidth * 0.5, h * 0.62), h * 0.15), QStringLiteral("立即参与"),
           look.hue);
  }
}

void drawPopup(QPainter& painter, const QSize& size, const Look& look, quint32 hash) {
  const QRectF area(QPointF(0, 0), QSizeF(size));
  gradientGround(painter, area, look.hue);
  decorate(painter, area, hash);
  const double w = size.width();
  const double h = size.height();
  // The disc's radius is 26% of the width, centred at 32% of the height. For 540×720 that is
  // radius 140.4 at (270, 230.4).
  motifInDisc(painter, look, QPointF(w / 2, h * 0.32), w * 0.26);
  drawText(painter, look.title, QRectF(w * 0.08, h * 0.58, w * 0.84, h * 0.1), h * 0.07, true, Qt::white,
           Qt::AlignHCenter);
  drawText(painter, look.subtitle, QRectF(w * 0.08, h * 0.68, w * 0.84, h * 0.06), h * 0.04, false,
           QColor(255, 255, 255, 230), Qt::AlignHCenter);
  // A button spanning the middle 56% of the width, below the subtitle.
  button(painter, QRectF(w * 0.22, h * 0.8, w * 0.56, h * 0.09), QStringLiteral("立即领取"), look.hue);
}

// A package's icon: its data amount large, its kind under it, the drawing small in a corner.
void drawIcon(QPainter& painter, const QSize& size, const Look& look) {
  // Only the width is read, because sizeFor gives every icon kind a square canvas.
  const double s = size.width();
  painter.fillRect(QRectF(0, 0, s, s), Qt::white);
  // The 4% inset leaves a white margin around a rounded card whose corner radius is 16% of the
  // side.
  gradientGround(painter, QRectF(0, 0, s, s).adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04), look.hue, s * 0.16);
  PictureMotifs::draw(painter, look.motif, QRectF(s * 0.62, s * 0.1, s * 0.26, s * 0.26), QColor(255, 255, 255, 215),
                      tone(look.hue, 120, 250));
  // The title is requested at 34% of the side and shrinks through drawText if it is too wide for
  // 80% of the side.
  drawText(painter, look.title, QRectF(s * 0.1, s * 0.3, s * 0.8, s * 0.38), s * 0.34, true, Qt::white,
           Qt::AlignHCenter);
  drawText(painter, look.subtitle, QRectF(s * 0.1, s * 0.68, s * 0.8, s * 0.16), s * 0.13, false,
           QColor(255, 255, 255, 230), Qt::AlignHCenter);
}

// A discount product, as wide as the product list's cards: its name and offer on a light ground,
// the drawing in a disc on the right.
void drawProduct(QPainter& painter, const QSize& size, const Look& look, quint32 hash) {
  const double w = size.width();
  const double h = size.height();
  QLinearGradient ground(0, 0, w, h);
  ground.setColorAt(0, tone(look.hue, 30, 255));
  ground.setColorAt(1, tone(look.hue, 75, 250));
  // A near-white tint of the hue instead of the saturated ground the other layouts use, so the
  // title can be drawn in a dark tone.
  painter.fillRect(QRectF(0, 0, w, h), ground);
  painter.setPen(Qt::NoPen);
  painter.setBrush(tone(look.hue, 60, 255));
  // A large circle partly off the canvas. For 690×300 its centre is (565.8, 30) with radius 210.
  painter.drawEllipse(QPointF(w * 0.82, h * 0.1), h * 0.7, h * 0.7);
  painter.setBrush(QColor(255, 255, 255, 120));
  // Five dots near the bottom, taken from 6-bit shifts of the hash. Their x falls between 5% and
  // 55% of the width, and their y alternates between 88% and 96% of the height.
  for (int i = 0; i < 5; ++i) {
    const quint32 bits = hash >> (i * 6);
    painter.drawEllipse(QPointF(w * (0.05 + 0.5 * ((bits % 61) / 61.0)), h * (0.88 + 0.08 * (i % 2))), h * 0.02,
                        h * 0.02);
  }
  // The disc's radius is 34% of the height, which is 102 px for 690×300, centred 153 px from the
  // right edge.
  const double radius = h * 0.34;
  painter.setBrush(Qt::white);
  painter.drawEllipse(QPointF(w - radius * 1.5, h / 2), radius, radius);
  const double side = radius * 1.3;
  PictureMotifs::draw(painter, look.motif, QRectF(w - radius * 1.5 - side / 2, h / 2 - side / 2, side, side),
                      tone(look.hue, 200, 215), tone(look.hue + 30, 90, 255));
  const double left = w * 0.07;
  // For 690×300: 690 − 326.4 − 72.45 ≈ 291 px of text column.
  const double textWidth = w - radius * 3.2 - left * 1.5;
  drawText(painter, look.title, QRectF(left, h * 0.2, textWidth, h * 0.26), h * 0.18, true, tone(look.hue, 210, 150),
           Qt::AlignLeft);
  if (!look.subtitle.isEmpty()) {
    // The subtitle is measured at the size it will fit, leaving 0.16 of the height as padding, so
    // the pill can hug the text.
    const QFont font = fitted(look.subtitle, h * 0.1, textWidth - h * 0.16, false);
    // The pill is the text's advance plus 0.08 of the height on each side, capped at the column
    // width.
    const double pill = std::min(textWidth, QFontMetricsF(font).horizontalAdvance(look.subtitle) + h * 0.16);
    const QRectF tag(left, h * 0.56, pill, h * 0.17);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tone(look.hue, 200, 225));
    painter.drawRoundedRect(tag, tag.height() / 2, tag.height() / 2);
    // drawText fits against the pill's own width with no stroke. That width is at least the
    // measured advance, so the text lands at the size measured above.
    drawText(painter, look.subtitle, tag, h * 0.1, false, Qt::white, Qt::AlignHCenter);
  }
}

// An application's or account's icon: the drawing in white on a rounded coloured square.
void drawAppIcon(QPainter& painter, const QSize& size, const Look& look) {
  const double s = size.width();
  painter.fillRect(QRectF(0, 0, s, s), Qt::white);
  // The corners are rounder (22% of the side) than those of package icons.
  gradientGround(painter, QRectF(0, 0, s, s).adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04), look.hue, s * 0.22);
  PictureMotifs::draw(painter, look.motif, QRectF(s * 0.22, s * 0.2, s * 0.56, s * 0.56), Qt::white,
                      tone(look.hue, 200, 230));
}

}  // namespace

// Reuses kindOf, so a stem's size always matches the layout draw picks for it. Share heights step
// by 40 from hash % 4, giving 300, 340, 380 or 420.
QSize sizeFor(const QString& stem) {
  switch (kindOf(stem)) {
    case Kind::Banner: return {640, 256};
    case Kind::Popup: return {540, 720};
    case Kind::Share: return {600, 300 + static_cast<int>(hashOf(stem) % 4) * 40};
    // The home screen's bottom advertisements are small cards; strips run across a screen (5:1).
    case Kind::Strip: return stem.startsWith(QLatin1String("strip_")) ? QSize(750, 150) : QSize(320, 120);
    // The product list's cards (2.3:1).
    case Kind::Product: return {690, 300};
    // Icon, AppIcon and Avatar all land here and get 160×160.
    default: return {160, 160};
  }
}

QImage draw(const QString& stem) {
  const QSize size = sizeFor(stem);
  // RGB32 has no alpha channel, and the white fill gives an opaque base that translucent shapes
  // blend against.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The hash is computed once and shared by the decorations, the product dots and the avatar
  // variant.
  const quint32 hash = hashOf(stem);
  const Look look = lookFor(stem);
  switch (kindOf(stem)) {
    case Kind::Banner: drawWide(painter, size, look, hash, true); break;
    case Kind::Share: drawWide(painter, size, look, hash, true); break;
    case Kind::Strip: drawWide(painter, size, look, hash, false); break;
    case Kind::Popup: drawPopup(painter, size, look, hash); break;
    case Kind::Icon: drawIcon(painter, size, look); break;
    case Kind::Product: drawProduct(painter, size, look, hash); break;
    case Kind::AppIcon: drawAppIcon(painter, size, look); break;
    // The avatar ignores the Look; its whole appearance comes from the hash.
    case Kind::Avatar: PictureMotifs::drawAvatar(painter, QRectF(0, 0, size.width(), size.height()), hash); break;
  }
  return image;
}

}  // namespace PictureArt
