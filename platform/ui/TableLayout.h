#pragma once

#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace kit {

// The vertical geometry of a table: the table header, then per section its header, its rows and
// its footer, then the table footer. Heights are given once per reload and kept as running
// sums, so finding the rows in a band of the content is a binary search.
class TableLayout {
public:
  void clear();
  void setTableHeaderHeight(double height) { tableHeader_ = height; }
  void setTableFooterHeight(double height) { tableFooter_ = height; }
  // Sections are added in order, each with its header, row and footer heights.
  void addSection(double headerHeight, const std::vector<double>& rowHeights, double footerHeight);
  // Recomputes the running sums after the sections were added or changed.
  void finish();

  [[nodiscard]] long numberOfSections() const { return long(sections_.size()); }
  [[nodiscard]] long numberOfRows(long section) const;
  [[nodiscard]] bool contains(const IndexPath& indexPath) const;
  [[nodiscard]] double contentHeight() const { return height_; }
  // The top of the table footer, after the last section.
  [[nodiscard]] double tableFooterTop() const;

  // In content coordinates, full width.
  [[nodiscard]] Rect rectForRow(const IndexPath& indexPath, double width) const;
  [[nodiscard]] Rect rectForHeader(long section, double width) const;
  [[nodiscard]] Rect rectForFooter(long section, double width) const;
  [[nodiscard]] Rect rectForSection(long section, double width) const;
  // The rows that overlap the band from top to bottom, in order.
  [[nodiscard]] std::vector<IndexPath> rowsIn(double top, double bottom) const;
  // The sections that overlap the band.
  [[nodiscard]] std::vector<long> sectionsIn(double top, double bottom) const;
  [[nodiscard]] std::optional<IndexPath> rowAt(double y) const;

private:
  struct Section {
    double top = 0;
    double header = 0;
    double footer = 0;
    std::vector<double> heights;
    std::vector<double> rowTops;  // relative to the first row
    double rowsHeight = 0;
    [[nodiscard]] double rowsTop() const { return top + header; }
    [[nodiscard]] double bottom() const { return top + header + rowsHeight + footer; }
  };
  std::vector<Section> sections_;
  double tableHeader_ = 0;
  double tableFooter_ = 0;
  double height_ = 0;
};

}  // namespace kit
