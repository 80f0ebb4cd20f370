/*
 * Draws segment-display text by moving a pen position across the rectangle one cell at a time.
 * Narrow characters become dots. Every other character looks up a seven-bit mask in segmentsOf and
 * fills seven hexagonal segments: lit ones in the colour, unlit ones faint. widthOf sums the same
 * per-cell widths that draw advances by, so the total it gives is where centred and right-aligned
 * text must start. Every size is a fraction of the digit height.
 */
#include "platform/graphics/SegmentDisplay.h"

#include <cmath>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Path.h"

namespace kit {

namespace {

// Proportions of one cell, in digit heights.
constexpr double kCellWidth = 0.62;
constexpr double kNarrowWidth = 0.22;
// Segment thickness; it also sets the end gaps, the insets from the digit box and the radius of
// the dots.
constexpr double kThickness = 0.13;
constexpr double kSlant = 0.08;    // the top leans right by this much of the height
constexpr double kOffAlpha = 0.1;  // segments that are off

// The characters given a narrow cell; widthOf and draw both test this, so the measured width and
// the drawn advance agree.
bool isNarrow(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(':'); }

// A segment between two points: a long hexagon with pointed ends, a gap short of each end.
Path segment(Point from, Point to, double thickness) {
  // Unit vectors along and across the axis build the hexagon. Its tips sit a quarter thickness
  // inside each end, so segments meeting at a corner leave a gap between them, and its long sides
  // lie half a thickness either side of the axis. Example: from (0,0) to (10,0) at thickness 4
  // gives tips at (1,0) and (9,0) and long sides from x 3 to 7 at y -2 and 2.
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  // Coincident end points give an empty path instead of a division by zero.
  if (length <= 0) return Path();
  const double ux = dx / length, uy = dy / length;  // along
  const double nx = -uy, ny = ux;                   // across
  const double gap = thickness * 0.25, half = thickness * 0.5;
  const Point a(from.x + ux * gap, from.y + uy * gap), b(to.x - ux * gap, to.y - uy * gap);
  Path path;
  path.moveTo(a);
  path.addLineTo(Point(a.x + ux * half + nx * half, a.y + uy * half + ny * half));
  path.addLineTo(Point(b.x - ux * half + nx * half, b.y - uy * half + ny * half));
  path.addLineTo(b);
  path.addLineTo(Point(b.x - ux * half - nx * half, b.y - uy * half - ny * half));
  path.addLineTo(Point(a.x + ux * half - nx * half, a.y + uy * half - ny * half));
  path.close();
  return path;
}

}  // namespace

std::optional<unsigned> SegmentDisplay::segmentsOf(QChar character) {
  static const unsigned digits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  // Only ASCII digits index the table, because isDigit also accepts digits of other scripts, whose
  // code minus '0' would fall outside it.
  if (character.isDigit() && character.unicode() < 128) return digits[character.unicode() - '0'];
  switch (character.unicode()) {
    case ' ': return 0x00;
    case '-': return 0x40;
    case 'A': return 0x77;
    case 'b': return 0x7C;
    case 'C': return 0x39;
    case 'd': return 0x5E;
    case 'E': return 0x79;
    case 'F': return 0x71;
    case 'H': return 0x76;
    case 'L': return 0x38;
    case 'o': return 0x5C;
    case 'P': return 0x73;
    case 'r': return 0x50;
    case 'U': return 0x3E;
    default: return std::nullopt;
  }
}

double SegmentDisplay::widthOf(const QString& text, double digitHeight) {
  double width = 0;
  // Every character takes a full cell unless it is narrow, whether or not it has a segment form,
  // matching the advance in draw.
  for (const QChar c : text) width += (isNarrow(c) ? kNarrowWidth : kCellWidth) * digitHeight;
  return width;
}

void SegmentDisplay::draw(DrawingContext& context, const QString& text, const Rect& rect, double digitHeight,
                          const Color& color, TextAlignment alignment) {
  if (text.isEmpty() || digitHeight <= 0) return;
  const double total = widthOf(text, digitHeight);
  double x = rect.x();
  // Any other alignment keeps the left edge; text wider than the rectangle starts outside it,
  // since nothing is clipped here.
  if (alignment == TextAlignment::Center) x = rect.x() + (rect.width() - total) / 2;
  if (alignment == TextAlignment::Right) x = rect.maxX() - total;
  const double top = rect.y() + (rect.height() - digitHeight) / 2;
  const double h = digitHeight, t = kThickness * digitHeight;
  // A point of the cell's box (u across, v down, both 0 to 1), leaning with the slant.
  auto at = [&](double left, double width, double u, double v) {
    // The slant moves a point right in proportion to its height above the bottom: v = 1 moves it
    // not at all, v = 0 by kSlant times the digit height.
    return Point(left + u * width + (1 - v) * kSlant * h, top + v * h);
  };
  // Fill colours change per segment, so the context's state is saved here and restored after the
  // last cell.
  context.save();
  for (const QChar c : text) {
    if (isNarrow(c)) {
      const double w = kNarrowWidth * h;
      // Dots have a radius of 0.55 thickness; the full stop rests on the bottom line, and the
      // colon's two dots are centred at 0.3 and 0.75 of the height.
      const double r = t * 0.55;
      context.setFillColor(color);
      if (c == QLatin1Char('.')) {
        const Point p = at(x, w, 0.45, 1.0);
        context.fillEllipseInRect(Rect(p.x - r, p.y - 2 * r, 2 * r, 2 * r));
      } else {
        for (const double v : {0.3, 0.75}) {
          const Point p = at(x, w, 0.45, v);
          context.fillEllipseInRect(Rect(p.x - r, p.y - r, 2 * r, 2 * r));
        }
      }
      x += w;
      continue;
    }
    const double cell = kCellWidth * h;
    // The digit box is 70% of the cell, starting 12% in, leaving room for the slant and a space
    // before the next cell.
    const double left = x + cell * 0.12, width = cell * 0.7;
    if (const auto lit = segmentsOf(c)) {
      const double inset = t * 0.5;
      // Corners are inset by half a thickness, expressed as fractions of the box, so
      // full-thickness segments stay inside it.
      const double u0 = inset / width, u1 = 1 - inset / width, v0 = inset / h, v1 = 1 - inset / h;
      const Point corners[6] = {at(left, width, u0, v0), at(left, width, u1, v0), at(left, width, u1, 0.5),
                                at(left, width, u1, v1), at(left, width, u0, v1), at(left, width, u0, 0.5)};
      // a b c d e f g as pairs of the corners above
      const int ends[7][2] = {{0, 1}, {1, 2}, {2, 3}, {4, 3}, {5, 4}, {0, 5}, {5, 2}};
      // Bit s of the mask selects segment s, in the order a to g. Unlit segments are still drawn,
      // at a tenth of the colour's alpha.
      for (int s = 0; s < 7; ++s) {
        const bool on = (*lit >> s) & 1u;
        context.setFillColor(on ? color : color.withAlpha(color.alpha() * kOffAlpha));
        context.fill(segment(corners[ends[s][0]], corners[ends[s][1]], t));
      }
    }
    // A character without a segment form still advances a full cell, which is left empty.
    x += cell;
  }
  context.restore();
}

}  // namespace kit
