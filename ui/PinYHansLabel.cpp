/*
 * Lays the pairs out by measuring each syllable and character on one line and adding a cell of the
 * wider width plus 10, wrapping when the running x passes the width. placesForWidth keeps the
 * positions, and drawRect draws both strings there with the label's attributes. heightForPins
 * repeats the same walk to sum the row heights.
 */
#include "ui/PinYHansLabel.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/TextMeasure.h"

namespace {

kit::Size measure(const QString& text, const kit::TextAttributes& attributes) {
  // A 1e6 x 1e6 box keeps the text on one line, so the size is its natural extent.
  return kit::text::boundingRect(text, kit::Size(1e6, 1e6), 0, attributes).size;
}

}  // namespace

PinYHansLabel::PinYHansLabel(const kit::Rect& frame) : kit::Label(frame) {}

PinYHansLabel::PinYHansLabel(const kit::Rect& frame, const QStringList& pins, const QStringList& hans,
                             const kit::TextAttributes& attributes)
    : kit::Label(frame) {
  fillWithPinYins(pins, hans, attributes);
}

void PinYHansLabel::fillWithPinYins(const QStringList& pins, const QStringList& hans,
                                    const kit::TextAttributes& attributes) {
  // If either list is empty, the old pairs, attributes and flag stay as they were.
  if (pins.isEmpty() || hans.isEmpty()) return;
  baselineAdjustment_ = 1;
  pins_ = pins;
  hans_ = hans;
  attributes_ = attributes;
  setNeedsDisplay();
}

std::vector<PinYHansLabel::PairPlace> PinYHansLabel::placesForWidth(double width) const {
  std::vector<PairPlace> places;
  if (pins_.size() != hans_.size() || pins_.isEmpty()) return places;
  double x = 0;
  std::int64_t row = 0;
  for (qsizetype i = 0; i < pins_.size(); ++i) {
    const kit::Size p = measure(pins_[i], attributes_);
    const kit::Size c = measure(hans_[i], attributes_);
    const double m = std::max(p.width, c.width);
    const double cell = m + 10;
    // x is the cell's right edge. A cell crossing the width starts the next row at its own width;
    // for example, width 100 and cells of 40 give right edges 40 and 80, then 120 wraps to row 1
    // at 40.
    x += cell;
    if (x > width) {
      ++row;
      x = cell;
    }
    // Both strings are centred on the content's centre, m/2 left of the right edge, which puts the
    // 10-point gap on the cell's left.
    const double cx = x - m / 2;
    // Row r's top is r times this pair's own heights plus 10r + 10. The added 20 puts row 0's
    // syllable at y 30 and its character p.height + 10 below.
    const double top = (p.height + c.height) * double(row) + (double(row) * 10 + 10);
    places.push_back(PairPlace{kit::Rect(cx - p.width / 2, top + 20, p.width, p.height),
                               kit::Rect(cx - c.width / 2, top + p.height + 10 + 20, c.width, c.height), row});
  }
  return places;
}

void PinYHansLabel::drawRect(kit::DrawingContext& context, const kit::Rect& rect) {
  // row_ and col_ restart on each draw and end as the row of the last pair and its index within
  // that row.
  row_ = 0;
  col_ = 0;
  const auto places = placesForWidth(rect.width());
  for (size_t i = 0; i < places.size(); ++i) {
    if (places[i].row != row_) {
      row_ = places[i].row;
      col_ = 0;
    }
    context.drawText(pins_[qsizetype(i)], places[i].pinyin, attributes_);
    context.drawText(hans_[qsizetype(i)], places[i].han, attributes_);
    ++col_;
  }
}

double PinYHansLabel::heightForPins(const QStringList& pins, const QStringList& hans,
                                    const kit::TextAttributes& attributes, double width) {
  if (pins.size() != hans.size() || pins.isEmpty()) return 0.0;
  double x = 0, sum = 0, lastWrap = 0, pair = 0;
  for (qsizetype i = 0; i < pins.size(); ++i) {
    const kit::Size p = measure(pins[i], attributes);
    const kit::Size c = measure(hans[i], attributes);
    const double m = std::max(p.width, c.width);
    // pair keeps the last pair's height plus 40, which is the answer for a single row.
    pair = p.height + c.height + 40;
    x += m + 10;
    if (x > width) {
      // Each wrap adds the pair height plus 40, and the last wrap's height plus 20 is added once
      // more. For example, heights of 20 and 30 with one wrap give 90 + 70 = 160.
      lastWrap = p.height + c.height + 20;
      sum += p.height + c.height + 40;
      x = m + 10;
    }
  }
  return std::max(pair, lastWrap + sum);
}
