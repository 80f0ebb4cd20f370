/*
 * Keeps the vertical positions of a table's parts. clear and addSection collect heights, finish
 * turns them into section tops and per-row offsets, and the query methods only read those sums.
 * Each reload must therefore end with finish after the last addSection. The binary searches in
 * sectionsIn and rowsIn need positions that never decrease, which is why addSection turns negative
 * heights into zero.
 */
#include "platform/ui/TableLayout.h"

#include <algorithm>

namespace kit {

void TableLayout::clear() {
  sections_.clear();
  // Until finish runs, the content height is just the table header plus footer.
  height_ = tableHeader_ + tableFooter_;
}

void TableLayout::addSection(double headerHeight, const std::vector<double>& rowHeights, double footerHeight) {
  Section s;
  s.header = std::max(0.0, headerHeight);
  s.footer = std::max(0.0, footerHeight);
  s.heights = rowHeights;
  for (auto& h : s.heights) h = std::max(0.0, h);
  sections_.push_back(std::move(s));
}

void TableLayout::finish() {
  // Example: table header 10, section header 22, rows 44 and 44, footer 0. That gives top 10, row
  // offsets 0 and 44, rowsHeight 88 and bottom 120.
  double y = tableHeader_;
  for (auto& s : sections_) {
    s.top = y;
    s.rowTops.resize(s.heights.size());
    double r = 0;
    for (size_t i = 0; i < s.heights.size(); ++i) {
      s.rowTops[i] = r;
      r += s.heights[i];
    }
    s.rowsHeight = r;
    y = s.bottom();
  }
  height_ = y + tableFooter_;
}

long TableLayout::numberOfRows(long section) const {
  if (section < 0 || section >= long(sections_.size())) return 0;
  return long(sections_[size_t(section)].heights.size());
}

// An unknown section counts as having no rows, so any row in it fails.
bool TableLayout::contains(const IndexPath& ip) const { return ip.row >= 0 && ip.row < numberOfRows(ip.section); }

double TableLayout::tableFooterTop() const { return sections_.empty() ? tableHeader_ : sections_.back().bottom(); }

Rect TableLayout::rectForRow(const IndexPath& ip, double width) const {
  if (!contains(ip)) return Rect();
  const Section& s = sections_[size_t(ip.section)];
  return Rect(0, s.rowsTop() + s.rowTops[size_t(ip.row)], width, s.heights[size_t(ip.row)]);
}

Rect TableLayout::rectForHeader(long section, double width) const {
  if (section < 0 || section >= numberOfSections()) return Rect();
  const Section& s = sections_[size_t(section)];
  return Rect(0, s.top, width, s.header);
}

Rect TableLayout::rectForFooter(long section, double width) const {
  if (section < 0 || section >= numberOfSections()) return Rect();
  const Section& s = sections_[size_t(section)];
  return Rect(0, s.rowsTop() + s.rowsHeight, width, s.footer);
}

Rect TableLayout::rectForSection(long section, double width) const {
  if (section < 0 || section >= numberOfSections()) return Rect();
  const Section& s = sections_[size_t(section)];
  return Rect(0, s.top, width, s.bottom() - s.top);
}

std::vector<long> TableLayout::sectionsIn(double top, double bottom) const {
  std::vector<long> result;
  // The first section whose bottom lies below the band's top.
  const auto first =
      std::partition_point(sections_.begin(), sections_.end(), [&](const Section& s) { return s.bottom() <= top; });
  for (auto it = first; it != sections_.end() && it->top < bottom; ++it) {
    result.push_back(long(it - sections_.begin()));
  }
  return result;
}

std::vector<IndexPath> TableLayout::rowsIn(double top, double bottom) const {
  std::vector<IndexPath> result;
  for (long section : sectionsIn(top, bottom)) {
    const Section& s = sections_[size_t(section)];
    const double from = top - s.rowsTop();
    const double to = bottom - s.rowsTop();
    // First row whose bottom is below the band's top.
    size_t i =
        size_t(std::partition_point(s.rowTops.begin(), s.rowTops.end(), [&](double rowTop) { return rowTop <= from; }) -
               s.rowTops.begin());
    // Step back one row: the row that starts above the band's top may still reach into it.
    if (i > 0) --i;
    for (; i < s.rowTops.size() && s.rowTops[i] < to; ++i) {
      // Rows ending at or above the band's top, and rows of zero height, are left out.
      if (s.rowTops[i] + s.heights[i] > from && s.heights[i] > 0) result.emplace_back(section, long(i));
    }
  }
  return result;
}

std::optional<IndexPath> TableLayout::rowAt(double y) const {
  // A tiny band finds candidates, and the exact check below rejects them. A point in a header, in
  // a footer or past the end gives nullopt.
  const auto rows = rowsIn(y, y + 1e-6);
  for (const auto& ip : rows) {
    const Rect r = rectForRow(ip, 1);
    if (y >= r.minY() && y < r.maxY()) return ip;
  }
  return std::nullopt;
}

}  // namespace kit
