/*
 * Draws flat icons into any square by expressing each motif on a 100×100 grid, which Grid maps
 * onto the given square. draw saves the painter state, turns on antialiasing and dispatches to one
 * routine per Motif, then restores the caller's pen, brush and hints. Each routine calls fill or
 * stroke to set pen and brush before its shapes, in the ink or accent colour. drawAvatar builds a
 * face the same way, picking colours from fixed palettes by splitting its variant number into
 * mixed-radix digits. Later shapes paint over earlier ones, so the order of calls inside each
 * routine decides what shows.
 */
#include "server/PictureMotifs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace PictureMotifs {

namespace {

using DemoPictures::Motif;

// Coordinates on a 100 x 100 grid laid over the square.
class Grid {
public:
  // Keeps a copy of the target rectangle; all later mapping reads it.
  explicit Grid(const QRectF& square) : r_(square) {}
  // Maps a grid point to device coordinates. For example, x = 50 on a square with left 10 and
  // width 200 gives 10 + 100 = 110.
  [[nodiscard]] QPointF p(double x, double y) const {
    return {r_.left() + x * r_.width() / 100, r_.top() + y * r_.height() / 100};
  }
  [[nodiscard]] QRectF rect(double x, double y, double w, double h) const {
    // The top-left corner is mapped like a point, and the width and height scale by the
    // rectangle's own width and height.
    return {p(x, y), QSizeF(w * r_.width() / 100, h * r_.height() / 100)};
  }
  // Lengths for radii and pen widths scale by the width only, so on a non-square rectangle circles
  // stay round while positions stretch.
  [[nodiscard]] double u(double v) const { return v * r_.width() / 100; }

private:
  QRectF r_;
};

// Brush only, with no outline. Pen and brush persist across shapes, so each routine calls fill or
// stroke before drawing in a new style.
void fill(QPainter& painter, const QColor& colour) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
}

// Outline only, with round caps and joins so strokes end softly.
void stroke(QPainter& painter, const QColor& colour, double width) {
  QPen pen(colour, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
}

// Converts grid pairs to device points without closing the shape. drawPolygon closes it, while
// drawPolyline leaves it open, as the calendar's check mark needs.
QPolygonF polygon(const Grid& g, std::initializer_list<std::pair<double, double>> points) {
  QPolygonF made;
  for (const auto& [x, y] : points) made << g.p(x, y);
  return made;
}

// Ten vertices every 36 degrees, starting straight up, alternating outer and inner radius in grid
// units. It uses whatever pen and brush are current.
void star(QPainter& painter, const Grid& g, double cx, double cy, double outer, double inner) {
  QPolygonF points;
  for (int i = 0; i < 10; ++i) {
    const double radius = (i % 2 == 0) ? outer : inner;
    const double angle = -M_PI / 2 + i * M_PI / 5;
    points << g.p(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
  }
  painter.drawPolygon(points);
}

// The head is a circle of radius 11·scale whose centre sits 12·scale below top. The body is the
// upper half of a circle of diameter 40·scale whose box starts at top + 27·scale, which puts its
// flat edge at top + 47·scale.
void person(QPainter& painter, const Grid& g, double cx, double top, double scale) {
  painter.drawEllipse(g.p(cx, top + 12 * scale), g.u(11 * scale), g.u(11 * scale));
  QPainterPath body;
  const QRectF shoulders = g.rect(cx - 20 * scale, top + 27 * scale, 40 * scale, 40 * scale);
  body.moveTo(shoulders.left(), shoulders.center().y());
  // From 180 degrees with a negative sweep, the arc runs clockwise from the left through the top
  // to the right, giving a dome.
  body.arcTo(shoulders, 180, -180);
  body.closeSubpath();
  painter.drawPath(body);
}

void drawPhone(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  fill(painter, ink);
  // The body is drawn first, then the screen, then the bars and button in ink over the screen.
  painter.drawRoundedRect(g.rect(28, 6, 44, 88), g.u(8), g.u(8));
  fill(painter, accent);
  painter.drawRoundedRect(g.rect(33, 15, 34, 64), g.u(3), g.u(3));
  fill(painter, ink);
  for (int bar = 0; bar < 4; ++bar) {
    const double height = 10 + bar * 10;
    // Each bar's top is 72 − height, so bars of height 10, 20, 30 and 40 share a baseline at 72.
    painter.drawRoundedRect(g.rect(37 + bar * 7.5, 72 - height, 5, height), g.u(1.5), g.u(1.5));
  }
  painter.drawEllipse(g.p(50, 86.5), g.u(3), g.u(3));
}

void drawGift(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  fill(painter, ink);
  painter.drawRoundedRect(g.rect(16, 46, 68, 46), g.u(4), g.u(4));
  // The lid overlaps the top of the box. The accent ribbon drawn next runs down over both.
  painter.drawRoundedRect(g.rect(10, 32, 80, 16), g.u(4), g.u(4));
  fill(painter, accent);
  painter.drawRect(g.rect(44, 32, 12, 60));
  // stroke clears the brush, so the two bow loops come out as rings, not discs.
  stroke(painter, ink, g.u(6));
  painter.drawEllipse(g.rect(26, 12, 22, 18));
  painter.drawEllipse(g.rect(52, 12, 22, 18));
  fill(painter, accent);
  painter.drawEllipse(g.p(50, 30), g.u(6), g.u(6));
}

void drawCalendar(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  fill(painter, ink);
  painter.drawRoundedRect(g.rect(12, 18, 76, 72), g.u(8), g.u(8));
  fill(painter, accent);
  // The header is drawn rounded, then a plain rectangle over its lower part squares off the bottom
  // corners, leaving only the top ones rounded.
  painter.drawRoundedRect(g.rect(12, 18, 76, 20), g.u(8), g.u(8));
  painter.drawRect(g.rect(12, 30, 76, 8));
  fill(painter, ink);
  // The two binding rings reach above the body, from y 8 to 28.
  painter.drawRoundedRect(g.rect(28, 8, 8, 20), g.u(4), g.u(4));
  painter.drawRoundedRect(g.rect(64, 8, 8, 20), g.u(4), g.u(4));
  stroke(painter, accent, g.u(8));
  painter.drawPolyline(polygon(g, {{32, 62}, {45, 75}, {70, 50}}));
}

void drawBeans(QPainter& painter, const Grid& g, const QColor&, const QColor&) {
  // Beans are golden whatever the picture's colour.
  const QColor gold(0xF8, 0xC1, 0x2E);
  const QColor shine(0xFF, 0xE8, 0x9A);
  const QColor edge(0xC9, 0x8A, 0x10);
  // Each bean is drawn in its own translated and rotated frame, so the ellipse axes tilt. save and
  // restore undo the transform before the next bean.
  const struct { double x, y, angle; } beans[] = {{34, 60, -25}, {64, 62, 20}, {50, 34, 0}};
  for (const auto& bean : beans) {
    painter.save();
    painter.translate(g.p(bean.x, bean.y));
    painter.rotate(bean.angle);
    fill(painter, edge);
    // A darker copy shifted 2 units down, drawn first, shows as a rim under the gold bean.
    painter.drawEllipse(QPointF(0, g.u(2)), g.u(17), g.u(25));
    fill(painter, gold);
    painter.drawEllipse(QPointF(0, 0), g.u(17), g.u(25));
    fill(painter, shine);
    // The highlight sits up and to the left in the bean's rotated frame, so it tilts with the
    // bean.
    painter.drawEllipse(QPointF(-g.u(6), -g.u(9)), g.u(4.5), g.u(9));
    painter.restore();
  }
}

void drawFriends(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  fill(painter, accent);
  // The smaller back figure is drawn first in accent, so the larger ink figure in front overlaps
  // it.
  person(painter, g, 66, 14, 0.95);
  fill(painter, ink);
  person(painter, g, 38, 24, 1.1);
  fill(painter, ink);
  // A badge at the lower right with a stroked plus sign drawn over it.
  painter.drawEllipse(g.p(80, 78), g.u(12), g.u(12));
  stroke(painter, accent, g.u(4.5));
  painter.drawLine(g.p(80, 71), g.p(80, 85));
  painter.drawLine(g.p(73, 78), g.p(87, 78));
}

void drawVideo(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  fill(painter, ink);
  painter.drawRoundedRect(g.rect(8, 18, 84, 58), g.u(9), g.u(9));
  // A stand under the screen; the accent play triangle is drawn on the screen afterwards.
  painter.drawRoundedRect(g.rect(30, 82, 40, 7), g.u(3), g.u(3));
  fill(painter, accent);
  painter.drawPolygon(polygon(g, {{42, 33}, {64, 47}, {42, 61}}));
}

void drawMusic(QPainter& painter, const Grid& g, const QColor& ink, const QColor&) {
  fill(painter, ink);
  // A slanted beam joining the two stems; the note heads are ellipses at the stems' bottoms.
  painter.drawPolygon(polygon(g, {{36, 22}, {82, 10}, {82, 24}, {36, 36}}));
  painter.drawRect(g.rect(36, 22, 7, 52));
  painter.drawRect(g.rect(75, 10, 7, 56));
  painter.drawEllipse(g.p(30, 76), g.u(13), g.u(10));
  painter.drawEllipse(g.p(69, 68), g.u(13), g.u(10));
}

void drawGame(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  fill(painter, ink);
  QPainterPath pad;
  // The default fill rule is odd-even, so the overlapping body and grips would cut holes where
  // they cross. simplified() merges them into one outline first.
  pad.addRoundedRect(g.rect(8, 28, 84, 46), g.u(22), g.u(22));
  pad.addEllipse(g.rect(10, 44, 30, 40));
  pad.addEllipse(g.rect(60, 44, 30, 40));
  painter.drawPath(pad.simplified());
  fill(painter, accent);
  // Two crossing rectangles form the cross on the left; two accent dots form the buttons on the
  // right.
  painter.drawRect(g.rect(22, 46, 16, 6));
  painter.drawRect(g.rect(27, 41, 6, 16));
  painter.drawEllipse(g.p(66, 45), g.u(4.5), g.u(4.5));
  painter.drawEllipse(g.p(76, 54), g.u(4.5), g.u(4.5));
}

void drawFood(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  stroke(painter, ink, g.u(5));
  painter.drawLine(g.p(58, 10), g.p(82, 44));
  painter.drawLine(g.p(68, 8), g.p(88, 40));
  stroke(painter, accent, g.u(4));
  // Two S-shaped steam curves, each a single cubic rising from y 40 to y 16.
  for (double x : {32.0, 46.0}) {
    QPainterPath steam;
    steam.moveTo(g.p(x, 40));
    steam.cubicTo(g.p(x - 6, 32), g.p(x + 6, 26), g.p(x, 16));
    painter.drawPath(steam);
  }
  fill(painter, ink);
  QPainterPath bowl;
  const QRectF round = g.rect(10, 26, 80, 64);
  bowl.moveTo(round.left(), round.center().y());
  // From 180 degrees with a positive sweep of 180, the arc runs counterclockwise through the
  // bottom, giving the lower half as the bowl.
  bowl.arcTo(round, 180, 180);
  bowl.closeSubpath();
  painter.drawPath(bowl);
  fill(painter, accent);
  // The rim is drawn after the bowl so it lies across the bowl's top edge.
  painter.drawRoundedRect(g.rect(6, 54, 88, 6), g.u(3), g.u(3));
}

void drawCoin(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  fill(painter, accent);
  // An accent circle offset 6 units down and right, drawn first, shows as an edge behind the ink
  // coin.
  painter.drawEllipse(g.p(54, 54), g.u(38), g.u(38));
  fill(painter, ink);
  painter.drawEllipse(g.p(48, 48), g.u(38), g.u(38));
  stroke(painter, accent, g.u(6));
  // A V-shaped top, a stem and two crossbars, all stroked in accent on the coin.
  painter.drawPolyline(polygon(g, {{34, 28}, {48, 46}, {62, 28}}));
  painter.drawLine(g.p(48, 46), g.p(48, 72));
  painter.drawLine(g.p(36, 50), g.p(60, 50));
  painter.drawLine(g.p(36, 61), g.p(60, 61));
}

void drawFilm(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  fill(painter, ink);
  painter.drawRoundedRect(g.rect(10, 20, 80, 62), g.u(6), g.u(6));
  fill(painter, accent);
  // Six sprocket holes 12.5 units apart in a top row and a bottom row.
  for (int hole = 0; hole < 6; ++hole) {
    painter.drawRoundedRect(g.rect(15 + hole * 12.5, 24, 7, 7), g.u(1.5), g.u(1.5));
    painter.drawRoundedRect(g.rect(15 + hole * 12.5, 71, 7, 7), g.u(1.5), g.u(1.5));
  }
  painter.drawPolygon(polygon(g, {{42, 38}, {62, 51}, {42, 64}}));
}

void drawBook(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  fill(painter, ink);
  // Two pages mirrored about x = 50 meet at a spine, which is stroked in accent down the middle.
  painter.drawPolygon(polygon(g, {{8, 22}, {30, 16}, {50, 24}, {50, 86}, {30, 78}, {8, 84}}));
  painter.drawPolygon(polygon(g, {{92, 22}, {70, 16}, {50, 24}, {50, 86}, {70, 78}, {92, 84}}));
  stroke(painter, accent, g.u(3.5));
  painter.drawLine(g.p(50, 26), g.p(50, 84));
  for (double y : {36.0, 48.0, 60.0}) {
    // Text lines slope upward toward the spine on the left page and downward away from it on the
    // right.
    painter.drawLine(g.p(16, y), g.p(40, y - 4));
    painter.drawLine(g.p(60, y - 4), g.p(84, y));
  }
}

void drawMoon(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  QPainterPath moon;
  moon.addEllipse(g.p(44, 54), g.u(34), g.u(34));
  QPainterPath bite;
  bite.addEllipse(g.p(62, 40), g.u(30), g.u(30));
  fill(painter, ink);
  // Subtracting an offset circle from the disc leaves a crescent.
  painter.drawPath(moon.subtracted(bite));
  fill(painter, accent);
  star(painter, g, 74, 22, 10, 4.5);
  star(painter, g, 86, 52, 6, 2.7);
}

void drawStar(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  fill(painter, ink);
  star(painter, g, 50, 54, 44, 19);
  fill(painter, accent);
  // A small accent star 2 units lower, inside the large ink star.
  star(painter, g, 50, 56, 18, 8);
}

void drawTicket(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  QPainterPath ticket;
  ticket.addRoundedRect(g.rect(6, 24, 88, 52), g.u(6), g.u(6));
  QPainterPath notches;
  notches.addEllipse(g.p(6, 50), g.u(9), g.u(9));
  notches.addEllipse(g.p(94, 50), g.u(9), g.u(9));
  fill(painter, ink);
  // Half-circle notches are cut from both short ends of the ticket.
  painter.drawPath(ticket.subtracted(notches));
  QPen dashes(accent, g.u(3), Qt::DashLine);
  // The dashed pen is set directly. The brush left from fill does not affect the tear line, since
  // lines use only the pen.
  painter.setPen(dashes);
  painter.drawLine(g.p(66, 30), g.p(66, 70));
  fill(painter, accent);
  painter.drawRoundedRect(g.rect(18, 38, 36, 8), g.u(3), g.u(3));
  painter.drawRoundedRect(g.rect(18, 54, 24, 8), g.u(3), g.u(3));
}

void drawSun(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  stroke(painter, ink, g.u(6));
  // Eight rays every 45 degrees, stroked from radius 32 to 44, leaving a gap outside the disc of
  // radius 24.
  for (int ray = 0; ray < 8; ++ray) {
    const double angle = ray * M_PI / 4;
    painter.drawLine(g.p(50 + 32 * std::cos(angle), 50 + 32 * std::sin(angle)),
                     g.p(50 + 44 * std::cos(angle), 50 + 44 * std::sin(angle)));
  }
  fill(painter, ink);
  painter.drawEllipse(g.p(50, 50), g.u(24), g.u(24));
  fill(painter, accent);
  painter.drawEllipse(g.p(50, 50), g.u(14), g.u(14));
}

void drawHouse(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  fill(painter, ink);
  // A seven-point outline whose eaves reach 10 units past each wall.
  painter.drawPolygon(polygon(g, {{50, 8}, {94, 46}, {84, 46}, {84, 90}, {16, 90}, {16, 46}, {6, 46}}));
  fill(painter, accent);
  painter.drawRoundedRect(g.rect(40, 60, 20, 30), g.u(3), g.u(3));
  // A heart over the door: the family.
  QPainterPath heart;
  heart.moveTo(g.p(50, 52));
  // Two cubic lobes that start and end at the point (50, 52) and meet at the dip (50, 36).
  heart.cubicTo(g.p(36, 42), g.p(40, 28), g.p(50, 36));
  heart.cubicTo(g.p(60, 28), g.p(64, 42), g.p(50, 52));
  painter.drawPath(heart);
}

void drawPlane(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  fill(painter, ink);
  painter.drawPolygon(polygon(g, {{92, 14}, {8, 46}, {38, 56}, {44, 88}, {58, 64}, {80, 78}}));
  fill(painter, accent);
  // The accent triangle shares the nose and two lower points of the body, drawn over it as a fold.
  painter.drawPolygon(polygon(g, {{92, 14}, {38, 56}, {44, 88}}));
}

void drawChat(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  fill(painter, ink);
  painter.drawEllipse(g.rect(8, 14, 84, 62));
  // The tail triangle overlaps the bubble's lower left, so together they form one shape.
  painter.drawPolygon(polygon(g, {{24, 64}, {18, 90}, {44, 72}}));
  fill(painter, accent);
  for (double x : {32.0, 50.0, 68.0}) painter.drawEllipse(g.p(x, 45), g.u(6), g.u(6));
}

void drawBag(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  stroke(painter, ink, g.u(6));
  // Arc angles are in sixteenths of a degree; 0 to 180·16 runs from the right over the top, giving
  // the handle. The body is drawn afterward just below the handle's ends.
  painter.drawArc(g.rect(32, 8, 36, 40), 0, 180 * 16);
  fill(painter, ink);
  painter.drawPolygon(polygon(g, {{18, 30}, {82, 30}, {90, 92}, {10, 92}}));
  fill(painter, accent);
  star(painter, g, 50, 62, 16, 7);
}

void drawPiggy(QPainter& painter, const Grid& g, const QColor& ink, const QColor& accent) {
  fill(painter, ink);
  painter.drawEllipse(g.rect(12, 30, 72, 56));
  painter.drawPolygon(polygon(g, {{30, 36}, {34, 18}, {46, 32}}));
  painter.drawRoundedRect(g.rect(24, 76, 12, 16), g.u(3), g.u(3));
  painter.drawRoundedRect(g.rect(60, 76, 12, 16), g.u(3), g.u(3));
  // The snout at the right edge, rounder than the legs.
  painter.drawRoundedRect(g.rect(78, 50, 14, 16), g.u(5), g.u(5));
  fill(painter, accent);
  painter.drawRoundedRect(g.rect(40, 36, 22, 6), g.u(3), g.u(3));
  painter.drawEllipse(g.p(30, 52), g.u(3.5), g.u(3.5));
  // A coin dropping in.
  painter.drawEllipse(g.p(51, 20), g.u(10), g.u(10));
}

}  // namespace

// save and restore bracket the whole drawing, so the fill and stroke calls inside never change the
// caller's pen, brush or render hints. The switch has no default, so a motif value outside these
// cases draws nothing.
void draw(QPainter& painter, Motif motif, const QRectF& square, const QColor& ink, const QColor& accent) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const Grid g(square);
  switch (motif) {
    case Motif::Phone: drawPhone(painter, g, ink, accent); break;
    case Motif::Gift: drawGift(painter, g, ink, accent); break;
    case Motif::Calendar: drawCalendar(painter, g, ink, accent); break;
    case Motif::Beans: drawBeans(painter, g, ink, accent); break;
    case Motif::Friends: drawFriends(painter, g, ink, accent); break;
    case Motif::Video: drawVideo(painter, g, ink, accent); break;
    case Motif::Music: drawMusic(painter, g, ink, accent); break;
    case Motif::Game: drawGame(painter, g, ink, accent); break;
    case Motif::Food: drawFood(painter, g, ink, accent); break;
    case Motif::Coin: drawCoin(painter, g, ink, accent); break;
    case Motif::Film: drawFilm(painter, g, ink, accent); break;
    case Motif::Book: drawBook(painter, g, ink, accent); break;
    case Motif::Moon: drawMoon(painter, g, ink, accent); break;
    case Motif::Star: drawStar(painter, g, ink, accent); break;
    case Motif::Ticket: drawTicket(painter, g, ink, accent); break;
    case Motif::Sun: drawSun(painter, g, ink, accent); break;
    case Motif::House: drawHouse(painter, g, ink, accent); break;
    case Motif::Plane: drawPlane(painter, g, ink, accent); break;
    case Motif::Chat: drawChat(painter, g, ink, accent); break;
    case Motif::Bag: drawBag(painter, g, ink, accent); break;
    case Motif::Piggy: drawPiggy(painter, g, ink, accent); break;
  }
  painter.restore();
}

void drawAvatar(QPainter& painter, const QRectF& square, unsigned variant) {
  static const QColor grounds[] = {QColor(0xCF, 0xE8, 0xFB), QColor(0xFD, 0xE2, 0xD4), QColor(0xDD, 0xF3, 0xE0),
                                   QColor(0xEC, 0xE0, 0xFA)};
  static const QColor skins[] = {QColor(0xF6, 0xD5, 0xBD), QColor(0xF1, 0xC8, 0xA8), QColor(0xE8, 0xBA, 0x98)};
  static const QColor hairs[] = {QColor(0x2E, 0x22, 0x1E), QColor(0x4A, 0x30, 0x24), QColor(0x1F, 0x1F, 0x2A)};
  static const QColor clothes[] = {QColor(0xF0, 0x6F, 0x7F), QColor(0x3F, 0x9B, 0xE0), QColor(0x5C, 0xB8, 0x7A),
                                   QColor(0xF2, 0xA1, 0x3B)};
  // The variant is read as mixed-radix digits of 4, 3, 3, 4 and 2, giving 288 combinations before
  // the pattern repeats. For example, 150 gives ground 2, skin 1, hair 0, clothes 0, and (150/144)
  // % 2 = 1 means short hair.
  const QColor ground = grounds[variant % 4];
  const QColor skin = skins[(variant / 4) % 3];
  const QColor hair = hairs[(variant / 12) % 3];
  const QColor cloth = clothes[(variant / 36) % 4];
  const bool longHair = (variant / 144) % 2 == 0;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const Grid g(square);
  fill(painter, ground);
  // The ground covers the whole square first, before any layer of the figure.
  painter.drawRect(square);
  // Long hair falls behind the shoulders.
  if (longHair) {
    fill(painter, hair);
    // Long hair is drawn before the shoulders and face so both cover it, leaving it visible only
    // around and behind the head.
    painter.drawRoundedRect(g.rect(24, 24, 52, 62), g.u(24), g.u(24));
  }
  // Shoulders and neck.
  fill(painter, cloth);
  // The ellipse runs to grid y = 132, past the square's bottom, so only its top shows as
  // shoulders.
  painter.drawEllipse(g.rect(12, 76, 76, 56));
  fill(painter, skin);
  painter.drawRoundedRect(g.rect(42, 60, 16, 22), g.u(6), g.u(6));
  // A lighter collar shaped like a V over the neck's base.
  fill(painter, cloth.lighter(125));
  painter.drawPolygon(polygon(g, {{40, 78}, {50, 90}, {60, 78}, {56, 76}, {50, 83}, {44, 76}}));
  // The face.
  fill(painter, skin);
  // The face, then two ears at its sides at eye height.
  painter.drawEllipse(g.rect(29, 22, 42, 48));
  painter.drawEllipse(g.p(29, 47), g.u(4), g.u(6));
  painter.drawEllipse(g.p(71, 47), g.u(4), g.u(6));
  // Hair over the forehead.
  fill(painter, hair);
  QPainterPath top;
  // Three cubic segments outline the hair cap. It starts low on the left, arcs over the head to
  // the right temple, and curves back along the forehead.
  top.moveTo(g.p(27, 48));
  top.cubicTo(g.p(22, 14), g.p(78, 6), g.p(73, 48));
  top.cubicTo(g.p(70, 34), g.p(58, 28), g.p(46, 32));
  top.cubicTo(g.p(38, 35), g.p(31, 38), g.p(27, 48));
  painter.drawPath(top);
  // Eyes, cheeks and a smile.
  fill(painter, QColor(0x2B, 0x2B, 0x33));
  painter.drawEllipse(g.p(41, 48), g.u(2.6), g.u(3.2));
  painter.drawEllipse(g.p(59, 48), g.u(2.6), g.u(3.2));
  fill(painter, QColor(0xF3, 0x9C, 0x9C, 150));
  painter.drawEllipse(g.p(36, 56), g.u(4), g.u(2.5));
  painter.drawEllipse(g.p(64, 56), g.u(4), g.u(2.5));
  stroke(painter, QColor(0xC0, 0x5A, 0x5A), g.u(2));
  // The arc starts at 200 degrees and sweeps 140, in sixteenths of a degree, running along the
  // ellipse's lower part to form a smile.
  painter.drawArc(g.rect(44, 52, 12, 9), 200 * 16, 140 * 16);
  painter.restore();
}

}  // namespace PictureMotifs
