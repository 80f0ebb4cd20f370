#pragma once

// A web page's own pop-ups as the user sees them in a picture of the screen: a select's open list
// and a date field's chooser, each known by what the engine paints of it where it must show (the
// list's border, its lit row and the text of every row; the chooser's border, its month, the names
// of the week's days and its days). How much of the page a box hides says nothing: the engine
// shows a pop-up as a blank box until it has painted it, and a list paints its rows in the
// select's own colour, often the page's.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

namespace flowtest {

// The colour of the list's lit row.
inline const QColor kListHighlight(0x1E, 0x90, 0xFF);

namespace popuplook {

inline bool near(QRgb pixel, const QColor& colour, int slack = 8) {
  return std::abs(qRed(pixel) - colour.red()) <= slack && std::abs(qGreen(pixel) - colour.green()) <= slack &&
         std::abs(qBlue(pixel) - colour.blue()) <= slack;
}
// A pixel of a pop-up's border: grey; lighter, and tinted by the page under it, where a window
// draws the pop-up smaller than the engine painted it or its edge between two pixels.
inline bool borderGrey(QRgb pixel) {
  const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
  const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
  return high - low <= 24 && qGray(pixel) >= 0x50 && qGray(pixel) <= 0xD8;
}
// Text on a light ground.
inline bool dark(QRgb pixel) { return qGray(pixel) < 100; }

// The pixels of the area (clipped to the picture) for which `is` holds.
inline int count(const QImage& shot, const QRect& area, const std::function<bool(QRgb)>& is) {
  const QRect inside = area & shot.rect();
  int n = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) n += is(shot.pixel(x, y)) ? 1 : 0;
  }
  return n;
}
// Nine in ten pixels of the area, all of it inside the picture, are the border's.
inline bool borderLine(const QImage& shot, const QRect& area) {
  if (area.isEmpty() || (area & shot.rect()) != area) return false;
  return count(shot, area, borderGrey) * 10 >= area.width() * area.height() * 9;
}

}  // namespace popuplook

// An open list as a picture shows it, in the picture's pixels.
struct ShownList {
  // The border's outer edges.
  QRect frame;
  int rows = 0;
  // The lit row, from the top.
  int litRow = -1;
  // The rows with text on them.
  int rowsWithText = 0;

  [[nodiscard]] bool whole() const { return rows > 0 && rowsWithText == rows; }
  // A row's height.
  [[nodiscard]] double rowHeight() const { return rows > 0 ? double(frame.height() - 2) / rows : 0; }
  [[nodiscard]] QString describe() const {
    return QStringLiteral("a list at (%1, %2) %3x%4 px: %5 rows, row %6 lit, %7 with text")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(rows)
        .arg(litRow)
        .arg(rowsWithText);
  }
};

// The list whose lit row shows in `area` of the picture: a band of the highlight colour inside the
// list's grey border, the border's lines above and below it and its sides a pixel or two beside
// it. None where no such band shows: a blank box, a page, a list not painted yet.
inline std::optional<ShownList> findList(const QImage& shot, const QRect& area) {
  using namespace popuplook;
  const QRect inside = area & shot.rect();
  const auto lit = [](QRgb p) { return near(p, kListHighlight); };
  // The lit row's first line and its ends (its text starts past its left end and ends before its
  // right one).
  int top = -1, left = -1, right = -1;
  for (int y = inside.top(); y <= inside.bottom() && top < 0; ++y) {
    int first = -1, last = -1;
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (!lit(shot.pixel(x, y))) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first >= 0 && last - first >= 16) {
      top = y;
      left = first;
      right = last;
    }
  }
  if (top < 0) return std::nullopt;
  const int width = right - left + 1;
  int bottom = top;  // past the lit row's lines
  while (bottom < shot.height() && count(shot, QRect(left, bottom, width, 1), lit) * 2 >= width) ++bottom;
  const int litLines = bottom - top;
  // The border's lines: the first across the lit row's width above it and below it, no further
  // than the list's other rows could reach (a hundred rows of the lit row's height).
  const auto lineFrom = [&](int y, int step) {
    for (int n = 0; n < 100 * litLines && y >= 0 && y < shot.height(); ++n, y += step) {
      if (borderLine(shot, QRect(left, y, width, 1))) return y;
    }
    return -1;
  };
  const int frameTop = lineFrom(top - 1, -1);
  const int frameBottom = lineFrom(bottom, 1);
  if (frameTop < 0 || frameBottom < 0) return std::nullopt;
  // Its sides: the first column within three pixels of the lit row's ends that is the border's
  // down the list's other rows (beside the lit row the border may take on its colour).
  const auto sideFrom = [&](int x, int step) {
    for (int n = 0; n < 3 && x >= 0 && x < shot.width(); ++n, x += step) {
      int lines = 0, grey = 0;
      for (int y = frameTop; y <= frameBottom; ++y) {
        if (y >= top - 1 && y <= bottom) continue;
        ++lines;
        grey += borderGrey(shot.pixel(x, y)) ? 1 : 0;
      }
      if (grey * 10 >= lines * 9) return x;
    }
    return -1;
  };
  const int frameLeft = sideFrom(left - 1, -1);
  const int frameRight = sideFrom(right + 1, 1);
  if (frameLeft < 0 || frameRight < 0) return std::nullopt;

  ShownList list;
  list.frame = QRect(QPoint(frameLeft, frameTop), QPoint(frameRight, frameBottom));
  const QRect rows = list.frame.adjusted(1, 1, -1, -1);
  list.rows = std::max(1, int(std::lround(double(rows.height()) / litLines)));
  const double rowHeight = list.rowHeight();
  list.litRow = std::clamp(int(std::lround((top - rows.top()) / rowHeight)), 0, list.rows - 1);
  // Each row's text, with more ink than half a row's height in pixels: on the lit row, lighter
  // than the highlight on its lines; on the others, dark.
  const int enough = std::max(6, litLines / 2);
  for (int row = 0; row < list.rows; ++row) {
    int ink = 0;
    if (row == list.litRow) {
      ink = count(shot, QRect(left, top, width, litLines),
                  [](QRgb p) { return qGray(p) > qGray(kListHighlight.rgb()) + 50; });
    } else {
      const int from = rows.top() + int(std::lround(row * rowHeight));
      const int to = rows.top() + int(std::lround((row + 1) * rowHeight));
      ink = count(shot, QRect(rows.left(), from, rows.width(), to - from), dark);
    }
    list.rowsWithText += ink >= enough ? 1 : 0;
  }
  return list;
}

inline QString describe(const std::optional<ShownList>& list) {
  return list ? list->describe() : QStringLiteral("no list");
}

// Whether the picture shows the whole date chooser whose border's outer edges are `frame` (the
// picture's pixels, `scale` of them a point, a pixel or two either way): its border, its month's
// name in its header, the week's days under it and the days below them, each written where the
// chooser writes it. What it shows there goes to `seen`.
inline bool chooserShown(const QImage& shot, const QRect& frame, double scale, QString* seen = nullptr) {
  using namespace popuplook;
  // Each edge's middle (the corners are round), on its line or a line or two off it.
  const int slack = 2;
  const int alongX = frame.width() / 10;
  const int alongY = frame.height() / 10;
  const auto edge = [&](bool across, int at) {
    for (int off = -slack; off <= slack; ++off) {
      const QRect line = across ? QRect(frame.left() + alongX, at + off, frame.width() - 2 * alongX, 1)
                                : QRect(at + off, frame.top() + alongY, 1, frame.height() - 2 * alongY);
      if (borderLine(shot, line)) return true;
    }
    return false;
  };
  const bool border =
      edge(true, frame.top()) && edge(true, frame.bottom()) && edge(false, frame.left()) && edge(false, frame.right());
  // Its parts in points from its top left corner, and the ink each has at the least, in points.
  struct Part {
    const char* name;
    QRectF inPoints;
    double ink;
  };
  const Part parts[] = {
      {"month", QRectF(10, 14, 80, 18), 30},
      {"week days", QRectF(10, 50, 200, 16), 30},
      {"days", QRectF(10, 80, 200, 150), 100},
  };
  bool written = true;
  QString inks;
  for (const Part& part : parts) {
    const QRect area(frame.left() + int(part.inPoints.x() * scale), frame.top() + int(part.inPoints.y() * scale),
                     int(part.inPoints.width() * scale), int(part.inPoints.height() * scale));
    const int ink = count(shot, area, dark);
    written = written && ink >= part.ink * scale * scale;
    inks += QStringLiteral(", %1 ink %2").arg(QString::fromLatin1(part.name)).arg(ink);
  }
  if (seen) *seen = QStringLiteral("the chooser's border %1").arg(border ? "drawn" : "missing") + inks;
  return border && written;
}

}  // namespace flowtest
